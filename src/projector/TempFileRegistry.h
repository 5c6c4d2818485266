// Temporary paths that must go even when the process is ended by a signal. The handler only makes
// system calls on names converted and folders opened beforehand, then lets the signal take its
// normal course. Windows hosts end through their message loop, so the registry is idle there.
#pragma once

#include <string>

class CTempFileRegistry
{
public:
    static CTempFileRegistry& GetSingleton();

    // Remembers a private folder of the run and opens it now: the handler empties it however
    // many files it holds, announced or not, then removes it. Paths later added below it need no
    // slot of their own. Falls back to Add when the folder cannot be opened.
    void AddFolder(const std::wstring& strPath);
    // Remembers a file or folder; the first call (of either) installs the handlers for SIGTERM,
    // SIGINT and SIGHUP. Paths too long for a slot, or beyond the slot count, are skipped.
    void Add(const std::wstring& strPath);
    // Forgets a path or folder once it has been removed the ordinary way.
    void Forget(const std::wstring& strPath);
    // What the handler does once the termination hooks have run: unlink every remembered path,
    // empty and remove the remembered folders.
    void RemoveAllNow();
    // Remembered folders and the paths that took a slot.
    int Count() const;

private:
    CTempFileRegistry() = default;
};
