#include "system/SysPluginLoader.h"

#include "system/SysFile.h"
#include "system/SysStringHelper.h"

#include <windows.h>

namespace {

// A cut-off file would reach the system loader's mapping, so the file is checked first.
bool IsWholeLibrary(const std::wstring& strPath)
{
    CSysFile file;
    const std::string reason = kiv::library::CheckLibraryFile(
        file.Open(strPath, L"rb") ? file.GetHandle() : nullptr, CSysPluginLoader::LibraryFormat());
    if (!reason.empty()) {
        kiv::library::ReportRefusedLibrary(CSysStringHelper::GetSingleton().ToUTF8(strPath),
                                           reason);
    }
    return reason.empty();
}

} // namespace

kiv::library::ELibraryFormat CSysPluginLoader::LibraryFormat()
{
    return kiv::library::ELibraryFormat::Pe;
}

CSysPluginLoader::~CSysPluginLoader()
{
    Close();
}

bool CSysPluginLoader::Open(const std::wstring& strPath)
{
    if (!Close() || strPath.empty() || !IsWholeLibrary(strPath)) {
        return false;
    }
    // The library's own start-up code runs here.
    m_Handle = LoadLibraryW(strPath.c_str());
    return m_Handle != nullptr;
}

bool CSysPluginLoader::Close()
{
    if (m_Handle == nullptr) {
        return true;
    }
    const bool bFreed = FreeLibrary(static_cast<HMODULE>(m_Handle)) != 0;
    m_Handle = nullptr;
    return bFreed;
}

void* CSysPluginLoader::GetFunction(const std::string& strName) const
{
    if (m_Handle == nullptr || strName.empty()) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_Handle), strName.c_str()));
}
