#include "projector/RunFolderOwner.h"

namespace kiv::projector {

const wchar_t* const kRunFolderLockName = L"owner.lock";

// The Windows hosts end through their message loop and remove their folder there; a run ended
// by the task manager leaves it to the system's temporary-file cleanup.
CRunFolderOwner::~CRunFolderOwner() = default;

bool CRunFolderOwner::Claim(const std::wstring& /*strFolder*/, const std::string& /*strKind*/)
{
    return true;
}

void CRunFolderOwner::Release() {}

int RemoveAbandonedRunFolders(const std::wstring& /*strBase*/, const std::string& /*strKind*/)
{
    return 0;
}

} // namespace kiv::projector
