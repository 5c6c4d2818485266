// Recursive file search and the application's resource folder.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class CDirEnumerator
{
public:
    static CDirEnumerator& GetSingleton();

    // Appends the path (relative to strDir) of every file below strDir whose extension equals
    // strExt exactly (no dot); true when vFiles is then non-empty.
    bool FindFiles(const std::wstring& strDir, const std::wstring& strExt,
                   std::vector<std::wstring>& vFiles) const;

    // The bundle's Resources folder, without a trailing separator: for a program at
    // X.app/Contents/MacOS/prog that is X.app/Contents/Resources. On Windows, the program's folder.
    std::wstring GetResourcePath() const;
    // Hosts and tests that keep their resources elsewhere; an empty path restores the default.
    void SetResourcePath(const std::wstring& strPath);

private:
    mutable std::mutex m_mutex;
    std::wstring m_strResourcePathOverride;
};
