/*
 * Default print service: prints nothing and always answers false.
 */
#include "projector/application/PrintService.h"

bool CPrintService::Print(const SPrintJob&)
{
    return false;
}
