/*
 * Binds the kiosk library embedded in the program. Bind writes the resource bytes into the run's
 * folder, loads the file, and resolves each name in kKioskEntryPoints into the same index of
 * m_entries. Each wrapper finds its entry by name and calls it only when it is bound. Until Bind
 * succeeds, and after Unbind, the calls do nothing and IsGinaInstalled reports false.
 */
#include "winrunner/WinKioskKit.h"

#include "projector/MoviePreparation.h"
#include "projector/PrivateFiles.h"
#include "projector/Projector.h"
#include "winrunner/WinResources.h"

#include <cstring>

namespace kiv::winrunner {
namespace {

// This is a linear search by name. The list's length is returned as the "not found" value.
std::size_t EntryIndex(const char* pszName)
{
    for (std::size_t i = 0; i < std::size(kKioskEntryPoints); ++i) {
        if (std::strcmp(kKioskEntryPoints[i], pszName) == 0) {
            return i;
        }
    }
    return std::size(kKioskEntryPoints);
}

// The result is null both for a name not in the list and for an entry that is not bound.
template <class Fn> Fn Entry(const FARPROC* entries, const char* pszName)
{
    const std::size_t index = EntryIndex(pszName);
    // The entry's real type is known from the kit's description, not from the pointer; the cast
    // goes through the generic function pointer type.
    return index < std::size(kKioskEntryPoints)
               ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entries[index]))
               : nullptr;
}

} // namespace

CWinKioskKit::CWinKioskKit(HINSTANCE hInstance) : m_hInstance(hInstance) {}

CWinKioskKit::~CWinKioskKit()
{
    Unbind();
}

bool CWinKioskKit::Bind()
{
    // Unbinding first releases a library from an earlier Bind before it is loaded again.
    Unbind();
    HRSRC hInfo = FindResourceW(m_hInstance, MAKEINTRESOURCEW(kKioskResource), kBinaryResourceType);
    HGLOBAL hData = hInfo != nullptr ? LoadResource(m_hInstance, hInfo) : nullptr;
    const void* pData = hData != nullptr ? LockResource(hData) : nullptr;
    const DWORD size = hInfo != nullptr ? SizeofResource(m_hInstance, hInfo) : 0;
    // The folder is recorded before any check, so GetFolder reports it even when the write or load
    // fails.
    m_strFolder = CProjector::GetSingleton().GetWindowsRunFolder();
    if (pData == nullptr || size == 0 || m_strFolder.empty() ||
        !kiv::projector::WritePrivateFile(m_strFolder, kKioskLibraryName, pData, size)) {
        return false;
    }
    const std::wstring strPath = kiv::projector::WithSeparator(m_strFolder) + kKioskLibraryName;
    m_hLibrary = LoadLibraryW(strPath.c_str());
    if (m_hLibrary == nullptr) {
        return false;
    }
    // Binding is all or nothing: one missing entry point unloads the library and clears every
    // entry.
    for (std::size_t i = 0; i < std::size(kKioskEntryPoints); ++i) {
        m_entries[i] = GetProcAddress(m_hLibrary, kKioskEntryPoints[i]);
        if (m_entries[i] == nullptr) {
            Unbind();
            return false;
        }
    }
    return true;
}

void CWinKioskKit::Unbind()
{
    // The entries are cleared along with the library, so no wrapper can call into a module that is
    // no longer loaded.
    for (FARPROC& entry : m_entries) {
        entry = nullptr;
    }
    if (m_hLibrary != nullptr) {
        FreeLibrary(m_hLibrary);
        m_hLibrary = nullptr;
    }
}

void CWinKioskKit::DisableKey(void* hWindow, int key, int modifiers, int disable)
{
    if (auto fn = Entry<DisableKeyFn>(m_entries, "wlDisableKey")) {
        fn(static_cast<HWND>(hWindow), static_cast<UINT>(key), static_cast<UINT>(modifiers),
           disable);
    }
}

void CWinKioskKit::DisableItem(int item, int disable)
{
    if (auto fn = Entry<DisableItemFn>(m_entries, "wlDisableItem")) {
        fn(item, disable);
    }
}

void CWinKioskKit::InstallGina(int value)
{
    if (auto fn = Entry<GinaFn>(m_entries, "wlInstallGina")) {
        fn(value);
    }
}

void CWinKioskKit::UninstallGina(int value)
{
    if (auto fn = Entry<GinaFn>(m_entries, "wlUninstallGina")) {
        fn(value);
    }
}

bool CWinKioskKit::IsGinaInstalled()
{
    auto fn = Entry<IsGinaFn>(m_entries, "wlIsGinaInstalled");
    // Any non-zero BOOL counts as installed.
    return fn != nullptr && fn() != FALSE;
}

} // namespace kiv::winrunner
