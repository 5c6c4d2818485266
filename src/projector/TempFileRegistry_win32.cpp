#include "projector/TempFileRegistry.h"

// The Windows host ends through its message loop and the projector's shutdown; no signal can
// cut it short, so there is nothing to remember.
CTempFileRegistry& CTempFileRegistry::GetSingleton()
{
    static CTempFileRegistry registry;
    return registry;
}

void CTempFileRegistry::AddFolder(const std::wstring&) {}

void CTempFileRegistry::Add(const std::wstring&) {}

void CTempFileRegistry::Forget(const std::wstring&) {}

void CTempFileRegistry::RemoveAllNow() {}

int CTempFileRegistry::Count() const
{
    return 0;
}
