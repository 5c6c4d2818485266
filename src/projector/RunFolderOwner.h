// Which process a run's temporary folder belongs to, so that a later run can tell the folder of
// a run that ended without its cleanup (killed, crashed, power lost) from a live one. The folder
// holds a lock file that its run keeps locked for as long as it lives; the system drops the lock
// with the process however it ends, so a reused process id is never taken for the owner.
#pragma once

#include "system/Flavour.h"

#include <string>

namespace kiv::projector {

// What a run's claim names it: runs of one flavour clean up only after each other.
std::string RunFolderKind(EFlavour flavour);

// The lock file's name inside a run folder.
extern const wchar_t* const kRunFolderLockName;

class CRunFolderOwner
{
public:
    CRunFolderOwner() = default;
    ~CRunFolderOwner();
    CRunFolderOwner(const CRunFolderOwner&) = delete;
    CRunFolderOwner& operator=(const CRunFolderOwner&) = delete;

    // Marks a folder this process has just created as its own: the lock file is created, locked,
    // and names strKind and this process. False (and nothing held) when that fails.
    bool Claim(const std::wstring& strFolder, const std::string& strKind);
    // Removes the lock file and lets the lock go; before the folder itself is removed.
    void Release();
    bool IsHeld() const { return m_handle >= 0; }

private:
    std::wstring m_strLockPath;
    long long m_handle = -1;
};

// Removes every folder in strBase named like a run folder whose lock file names strKind and is
// no longer locked by anyone. A folder without a readable claim is left: it may be a run that is
// still starting, or not ours. Returns how many were removed.
int RemoveAbandonedRunFolders(const std::wstring& strBase, const std::string& strKind);

} // namespace kiv::projector
