// Windows speech through SAPI: a fresh voice per text, spoken before Speak returns.
#pragma once

#include "projector/application/SpeechService.h"

class CSapiSpeechService : public CSpeechService
{
public:
    bool Speak(const std::wstring& strText) override;
};
