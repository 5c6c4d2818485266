#include "system/DirEnumerator.h"

#include "system/System.h"
#include "system/WinApiNames.h"

namespace {

bool HasExtension(const std::wstring& name, const std::wstring& ext)
{
    const std::size_t dot = name.find_last_of(L'.');
    return dot != std::wstring::npos && name.compare(dot + 1, std::wstring::npos, ext) == 0;
}

void Walk(const std::wstring& root, const std::wstring& relative, const std::wstring& ext,
          std::vector<std::wstring>& vFiles)
{
    const std::wstring dir = relative.empty() ? root : root + L"\\" + relative;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring entryRelative = relative.empty() ? name : relative + L"\\" + name;
        if (HasExtension(name, ext)) {
            vFiles.push_back(entryRelative);
        }
        const DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            Walk(root, entryRelative, ext, vFiles);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

bool CDirEnumerator::FindFiles(const std::wstring& strDir, const std::wstring& strExt,
                               std::vector<std::wstring>& vFiles) const
{
    std::wstring root = strDir;
    while (root.size() > 1 && (root.back() == L'\\' || root.back() == L'/')) {
        root.pop_back();
    }
    if (!root.empty()) {
        Walk(root, std::wstring(), strExt, vFiles);
    }
    return !vFiles.empty();
}

// Windows programs carry their resources inside the program file; the program's folder is the
// nearest thing to a resource folder.
std::wstring CDirEnumerator::GetResourcePath() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_strResourcePathOverride.empty()) {
            return m_strResourcePathOverride;
        }
    }
    const std::wstring program = CSystem::GetSingleton().GetProgramPath();
    const std::size_t slash = program.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
}
