// "say" on GNUstep: the system synthesiser, driven from a thread of its own, because reaching the
// speech server can take seconds and the movie's call must return at once.
#pragma once

#include "projector/application/SpeechService.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CMacSpeech : public CSpeechService
{
public:
    CMacSpeech() = default;
    ~CMacSpeech() override;
    CMacSpeech(const CMacSpeech&) = delete;
    CMacSpeech& operator=(const CMacSpeech&) = delete;

    // Hands the text to the speech thread and returns true; an empty text speaks nothing.
    bool Speak(const std::wstring& strText) override;

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::string> m_texts;
    std::thread m_thread;
    bool m_bStop = false;
};
