#import <AppKit/AppKit.h>

#include "wrappermac/MacSpeech.h"

#include "system/SysStringHelper.h"
#include "wrappermac/MacHost.h"

CMacSpeech::~CMacSpeech()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CMacSpeech::Speak(const std::wstring& strText)
{
    if (strText.empty()) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts.push_back(CSysStringHelper::GetSingleton().ToUTF8(strText));
        if (!m_thread.joinable()) {
            m_thread = std::thread(&CMacSpeech::Run, this);
        }
    }
    m_wake.notify_all();
    return true;
}

// The synthesiser is made at the first text and kept; without one, texts are dropped.
void CMacSpeech::Run()
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSSpeechSynthesizer* synthesiser = [[NSSpeechSynthesizer alloc] initWithVoice:nil];
    MacTrace(synthesiser != nil ? "speech ready" : "speech unavailable");
    for (;;) {
        std::string strText;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_bStop || !m_texts.empty(); });
            if (m_bStop) {
                break;
            }
            strText = m_texts.front();
            m_texts.pop_front();
        }
        if (synthesiser != nil) {
            NSAutoreleasePool* inner = [[NSAutoreleasePool alloc] init];
            [synthesiser startSpeakingString:[NSString stringWithUTF8String:strText.c_str()]];
            [inner release];
        }
    }
    [synthesiser release];
    [pool release];
}
