// Text to speech for "say". Hosts with a synthesiser override Speak; the default is mute, so a
// headless run never blocks on audio.
#pragma once

#include <string>

class CSpeechService
{
public:
    virtual ~CSpeechService() = default;

    // Windows returns once the text has been spoken, the Mac at once; true when it was spoken.
    virtual bool Speak(const std::wstring& strText);
};
