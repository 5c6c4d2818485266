#include "system/SysPluginLoader.h"

#include "system/SysStringHelper.h"

#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "X.bundle" holds its executable either the Mac way (Contents/MacOS/X) or flat (X); empty when
// the folder holds neither, so a folder that is no bundle fails like an unloadable library.
std::string BundleExecutable(std::string bundle)
{
    while (bundle.size() > 1 && bundle.back() == '/') {
        bundle.pop_back();
    }
    const std::size_t slash = bundle.find_last_of('/');
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    const std::string flat = bundle + "/" + name;
    const std::string macLayout = bundle + "/Contents/MacOS/" + name;
    for (const std::string& candidate : {macLayout, flat}) {
        if (IsRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::string();
}

// A cut-off file makes dlopen fault instead of fail, so the file is checked first.
bool IsWholeLibrary(const std::string& path)
{
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    const std::string reason =
        kiv::library::CheckLibraryFile(fp, CSysPluginLoader::LibraryFormat());
    if (fp != nullptr) {
        std::fclose(fp);
    }
    if (!reason.empty()) {
        kiv::library::ReportRefusedLibrary(path, reason);
    }
    return reason.empty();
}

} // namespace

kiv::library::ELibraryFormat CSysPluginLoader::LibraryFormat()
{
#ifdef __APPLE__
    return kiv::library::ELibraryFormat::MachO;
#else
    return kiv::library::ELibraryFormat::Elf;
#endif
}

CSysPluginLoader::~CSysPluginLoader()
{
    Close();
}

bool CSysPluginLoader::Open(const std::wstring& strPath)
{
    if (!Close()) {
        return false;
    }
    const std::string bundle = CSysStringHelper::GetSingleton().PathToNative(strPath);
    if (bundle.empty() || !IsFolder(bundle)) {
        return false;
    }
    const std::string executable = BundleExecutable(bundle);
    if (executable.empty() || !IsWholeLibrary(executable)) {
        return false;
    }
    // RTLD_LOCAL keeps one extension's symbols from answering for another's.
    m_Handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_Handle != nullptr;
}

bool CSysPluginLoader::Close()
{
    if (m_Handle == nullptr) {
        return true;
    }
    const bool bClosed = dlclose(m_Handle) == 0;
    m_Handle = nullptr;
    return bClosed;
}

void* CSysPluginLoader::GetFunction(const std::string& strName) const
{
    if (m_Handle == nullptr || strName.empty()) {
        return nullptr;
    }
    return dlsym(m_Handle, strName.c_str());
}
