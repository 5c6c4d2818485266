// Temporary paths that must go even when the process is ended by a signal. The handler only
// unlinks and removes folders by names converted beforehand, then lets the signal take its
// normal course. Windows hosts end through their message loop, so the registry is idle there.
#pragma once

#include <string>

class CTempFileRegistry
{
public:
    static CTempFileRegistry& GetSingleton();

    // Remembers a file or folder; the first call installs the handlers for SIGTERM, SIGINT and
    // SIGHUP. Paths too long for a slot, or beyond the slot count, are skipped.
    void Add(const std::wstring& strPath);
    // Forgets a path once it has been removed the ordinary way.
    void Forget(const std::wstring& strPath);
    // What the handler does: unlink every remembered path, then remove the remembered folders.
    void RemoveAllNow();
    int Count() const;

private:
    CTempFileRegistry() = default;
};
