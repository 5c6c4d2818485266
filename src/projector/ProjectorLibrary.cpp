// Copying the package's library files out for the movie.
#include "projector/Projector.h"

#include "package/PackageBinary.h"
#include "projector/LibraryNames.h"
#include "system/FileBeneath.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <cstring>
#include <memory>

using namespace kiv::projector;

namespace {

struct SUnpacked
{
    std::unique_ptr<unsigned char[]> data;
    std::size_t length = 0;
};

// False when the package has no such file: nothing is opened, let alone emptied, for it.
bool Unpack(const CPackage& package, const std::wstring& strName, SUnpacked& unpacked)
{
    const CPackageBinary* pFile = package.FindFile(strName);
    unsigned char* pData = nullptr;
    int length = 0;
    if (pFile == nullptr || !pFile->UnPackDataAndDecrypt(&pData, length)) {
        return false;
    }
    unpacked.data.reset(pData);
    unpacked.length = static_cast<std::size_t>(length);
    return true;
}

// The folder is the movie's or the user's choice; below it the name may only lead into folders
// that already exist, never through a link someone planted there.
bool ExtractBeneath(const CPackage& package, const std::wstring& strName,
                    const std::wstring& strFolder, const std::wstring& strRelative)
{
    SUnpacked unpacked;
    if (!Unpack(package, strName, unpacked)) {
        return false;
    }
    std::string strError;
    return WriteAllAndClose(OpenForWritingBeneath(strFolder, strRelative, false, strError),
                            unpacked.data.get(), unpacked.length);
}

} // namespace

bool CProjector::lib_extractToFile(const std::wstring& strName, const std::wstring& strPath) const
{
    if (strName.empty() || strPath.empty()) {
        return false;
    }
    SUnpacked unpacked;
    if (!Unpack(m_package, strName, unpacked)) {
        return false;
    }
    // The movie named this path outright, links and all; it still never empties a device.
    std::string strError;
    return WriteAllAndClose(OpenRegularForWriting(strPath, strError), unpacked.data.get(),
                            unpacked.length);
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
    // Library text is UTF-8 on every flavour, whatever the process's locale says: a character
    // that does not decode becomes U+FFFD instead of emptying the whole text. As before, the text
    // ends at its first NUL; a leading byte order mark is not part of it.
    std::unique_ptr<unsigned char[]> owned(pData);
    const char* begin = reinterpret_cast<const char*>(pData);
    const char* end = static_cast<const char*>(std::memchr(begin, '\0', length));
    std::string bytes(begin, end != nullptr ? end : begin + length);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    }
    return CSysStringHelper::GetSingleton().FromUTF8(bytes);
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
    ExtractBeneath(m_package, strName, ExecutionFolder(), strRelPath);
}

// Stored names are joined to the folder as they are, subfolders included (when they exist); a
// name that would climb out of the folder or start somewhere else is passed over.
void CProjector::lib_extractAllToDir(const std::wstring& strFolder) const
{
    if (strFolder.empty()) {
        return;
    }
    for (const auto& entry : m_package.m_mFiles) {
        if (IsContainedLibraryName(entry.first)) {
            ExtractBeneath(m_package, entry.first, strFolder, entry.first);
        }
    }
}

void CProjector::lib_extractAllToExecPath() const
{
    lib_extractAllToDir(ExecutionFolder());
}
