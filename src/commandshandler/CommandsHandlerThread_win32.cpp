// The Windows module update thread.
#include "commandshandler/CommandsHandler.h"

#include <windows.h>

namespace {

constexpr DWORD kUpdatePeriodMs = 40;
constexpr DWORD kStopTimeoutMs = 10000;

} // namespace

struct SUpdateThread
{
    static DWORD WINAPI Entry(LPVOID pParameter)
    {
        static_cast<CCommandsHandler*>(pParameter)->UpdateLoop();
        return 0;
    }
};

bool CCommandsHandler::InitialiseThread()
{
    if (m_thread != nullptr) {
        return true;
    }
    // Unnamed, so no other process can signal or share it.
    m_threadQuit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_threadQuit == nullptr) {
        return false;
    }
    DWORD threadId = 0;
    m_thread = CreateThread(nullptr, 0, &SUpdateThread::Entry, this, 0, &threadId);
    if (m_thread == nullptr) {
        CloseHandle(m_threadQuit);
        m_threadQuit = nullptr;
        return false;
    }
    m_threadId = threadId;
    return true;
}

void CCommandsHandler::UpdateLoop()
{
    while (WaitForSingleObject(m_threadQuit, 0) != WAIT_OBJECT_0) {
        if (m_bInitialised) {
            SendModuleUpdate();
        }
        Sleep(kUpdatePeriodMs);
    }
}

void CCommandsHandler::ReleaseThread()
{
    if (m_thread == nullptr) {
        return;
    }
    SetEvent(m_threadQuit);
    if (WaitForSingleObject(m_thread, kStopTimeoutMs) != WAIT_OBJECT_0) {
        // A module stuck in its update must not keep the program from ending.
        TerminateThread(m_thread, 0);
    }
    CloseHandle(m_thread);
    CloseHandle(m_threadQuit);
    m_thread = nullptr;
    m_threadQuit = nullptr;
    m_threadId = 0;
}
