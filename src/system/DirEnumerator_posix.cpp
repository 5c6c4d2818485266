#include "system/DirEnumerator.h"

#include "system/SysStringHelper.h"
#include "system/System.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace {

// Sorted, so a folder lists the same way on every file system.
std::vector<std::string> EntryNames(const std::string& dir)
{
    std::vector<std::string> vNames;
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr) {
        return vNames;
    }
    while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            vNames.push_back(name);
        }
    }
    closedir(handle);
    std::sort(vNames.begin(), vNames.end());
    return vNames;
}

bool HasExtension(const std::string& name, const std::string& ext)
{
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, ext) == 0;
}

// Folders are matched too (a Mac extension is a ".bundle" folder) and walked into; symbolic links
// to folders are not followed, so a link cycle cannot trap the walk.
void Walk(const std::string& root, const std::string& relative, const std::string& ext,
          std::vector<std::wstring>& vFiles)
{
    const std::string dir = relative.empty() ? root : root + "/" + relative;
    for (const std::string& name : EntryNames(dir)) {
        std::string entryRelative = relative;
        if (!entryRelative.empty()) {
            entryRelative += '/';
        }
        entryRelative += name;
        if (HasExtension(name, ext)) {
            vFiles.push_back(CSysStringHelper::GetSingleton().PathFromNative(entryRelative));
        }
        struct stat info;
        std::string entryPath = dir;
        entryPath += '/';
        entryPath += name;
        if (lstat(entryPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            Walk(root, entryRelative, ext, vFiles);
        }
    }
}

std::wstring ParentOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

bool CDirEnumerator::FindFiles(const std::wstring& strDir, const std::wstring& strExt,
                               std::vector<std::wstring>& vFiles) const
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    std::string root = strings.PathToNative(strDir);
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (!root.empty()) {
        Walk(root, std::string(), strings.PathToNative(strExt), vFiles);
    }
    return !vFiles.empty();
}

std::wstring CDirEnumerator::GetResourcePath() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_strResourcePathOverride.empty()) {
            return m_strResourcePathOverride;
        }
    }
    // X.app/Contents/MacOS/prog -> X.app/Contents/Resources
    const std::wstring contents = ParentOf(ParentOf(CSystem::GetSingleton().GetProgramPath()));
    if (contents.empty()) {
        return std::wstring();
    }
    return contents + L"/Resources";
}
