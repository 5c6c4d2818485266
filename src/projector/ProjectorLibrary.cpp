// Copying the package's library files out for the movie.
#include "projector/Projector.h"

#include "package/PackageBinary.h"
#include "projector/LibraryNames.h"
#include "system/SysFile.h"
#include "system/System.h"

#include <cstring>
#include <memory>

using namespace kiv::projector;

namespace {

// Room after the text so that it always ends, whatever the file holds.
constexpr int kTextPadding = 4;

} // namespace

bool CProjector::lib_extractToFile(const std::wstring& strName, const std::wstring& strPath) const
{
    if (strName.empty() || strPath.empty()) {
        return false;
    }
    const CPackageBinary* pFile = m_package.FindFile(strName);
    unsigned char* pData = nullptr;
    int length = 0;
    if (pFile == nullptr || !pFile->UnPackDataAndDecrypt(&pData, length)) {
        return false;
    }
    CSysFile file;
    const bool bWritten = file.Open(strPath, L"wb+") && file.Write(pData, length) == length;
    file.Close();
    delete[] pData;
    return bWritten;
}

std::wstring CProjector::lib_extractToVar(const std::wstring& strName) const
{
    if (strName.empty()) {
        return std::wstring();
    }
    const CPackageBinary* pFile = m_package.FindFile(strName);
    unsigned char* pData = nullptr;
    int length = 0;
    if (pFile == nullptr || !pFile->UnPackDataAndDecrypt(&pData, length)) {
        return std::wstring();
    }
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(length) + kTextPadding]());
    std::memcpy(text.get(), pData, static_cast<std::size_t>(length));
    delete[] pData;
    wchar_t* pWide = CSystem::GetSingleton().CharStrToWideCharStr(std::string(text.get()));
    if (pWide == nullptr) {
        return std::wstring();
    }
    std::wstring strText(pWide);
    delete[] pWide;
    return strText;
}

std::wstring CProjector::ExecutionFolder() const
{
    return CSystem::GetSingleton().GetCWD();
}

void CProjector::lib_extractToExecPath(const std::wstring& strName,
                                       const std::wstring& strRelPath) const
{
    if (strName.empty() || strRelPath.empty()) {
        return;
    }
    lib_extractToFile(strName, WithSeparator(ExecutionFolder()) + strRelPath);
}

// Stored names are joined to the folder as they are, subfolders included; a name that would
// climb out of the folder or start somewhere else is passed over.
void CProjector::lib_extractAllToDir(const std::wstring& strFolder) const
{
    if (strFolder.empty()) {
        return;
    }
    const std::wstring strTarget = WithSeparator(strFolder);
    for (const auto& entry : m_package.m_mFiles) {
        if (IsContainedLibraryName(entry.first)) {
            lib_extractToFile(entry.first, strTarget + entry.first);
        }
    }
}

void CProjector::lib_extractAllToExecPath() const
{
    lib_extractAllToDir(ExecutionFolder());
}
