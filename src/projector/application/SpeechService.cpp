/*
 * Always answers false without speaking, whatever text it is given.
 */
#include "projector/application/SpeechService.h"

bool CSpeechService::Speak(const std::wstring&)
{
    return false;
}
