// Windows printing through GDI: the stock fixed-pitch font, one line per text line, one page.
#pragma once

#include "projector/application/PrintService.h"

class CGdiPrintService : public CPrintService
{
public:
    bool Print(const SPrintJob& job) override;
};
