#include "system/System.h"

#include "system/DirEnumerator.h"
#include "system/MessageBoxPresenter.h"
#include "system/SysStringHelper.h"
#include "system/TerminalMessageBoxPresenter.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>

namespace {

const std::wstring kBundleSuffix = L".app";

std::wstring ParentOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos) {
        return std::wstring();
    }
    return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::wstring ProcessWorkingFolder()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) {
        return std::wstring();
    }
    return CSysStringHelper::GetSingleton().PathFromNative(buffer);
}

} // namespace

CMessageBoxPresenter& GetDefaultMessageBoxPresenter()
{
    static CTerminalMessageBoxPresenter presenter;
    return presenter;
}

void CSystem::DeleteFile(const std::wstring& filename) const
{
    const std::string name = CSysStringHelper::GetSingleton().PathToNative(filename);
    if (!name.empty()) {
        std::remove(name.c_str());
    }
}

// The execution folder of a Mac application is the folder holding its bundle: for
// /Apps/X.app/Contents/MacOS/prog that is /Apps. A program that does not live in a bundle (a test,
// a command-line build) has no such folder and uses the process's working folder instead.
std::wstring CSystem::GetCWD() const
{
    for (std::wstring path = GetProgramPath(); path.size() > 1; path = ParentOf(path)) {
        if (EndsWith(path, kBundleSuffix)) {
            return ParentOf(path);
        }
    }
    return ProcessWorkingFolder();
}

bool CSystem::GetFileList(const std::wstring& strSpec, std::vector<std::wstring>& vFiles) const
{
    const std::size_t slash = strSpec.find_last_of(L'/');
    const std::wstring strDir = slash == std::wstring::npos ? L"." : strSpec.substr(0, slash);
    std::wstring strPattern = slash == std::wstring::npos ? strSpec : strSpec.substr(slash + 1);
    if (strPattern.compare(0, 2, L"*.") == 0) {
        strPattern.erase(0, 2);
    }
    return CDirEnumerator::GetSingleton().FindFiles(strDir, strPattern, vFiles);
}

char* CSystem::WideCharStrToCharStr(const std::wstring& str) const
{
    const std::size_t size = std::wcstombs(nullptr, str.c_str(), 0);
    if (size == static_cast<std::size_t>(-1)) {
        return nullptr;
    }
    char* copy = new (std::nothrow) char[size + 1];
    if (copy != nullptr) {
        std::wcstombs(copy, str.c_str(), size + 1);
    }
    return copy;
}

wchar_t* CSystem::CharStrToWideCharStr(const std::string& str) const
{
    const std::size_t size = std::mbstowcs(nullptr, str.c_str(), 0);
    if (size == static_cast<std::size_t>(-1)) {
        return nullptr;
    }
    wchar_t* copy = new (std::nothrow) wchar_t[size + 1];
    if (copy != nullptr) {
        std::mbstowcs(copy, str.c_str(), size + 1);
    }
    return copy;
}

std::wstring CSystem::GetTempPath() const
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::wstring path = (tmpdir != nullptr && *tmpdir != '\0')
                            ? CSysStringHelper::GetSingleton().PathFromNative(tmpdir)
                            : std::wstring(L"/tmp/");
    if (path.back() != L'/') {
        path.push_back(L'/');
    }
    return path;
}

std::wstring CSystem::GetProgramPath() const
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return std::wstring();
    }
    buffer[length] = '\0';
    return CSysStringHelper::GetSingleton().PathFromNative(buffer);
}
