// Movie preparation and the temporary files it leaves until shutdown.
#include "projector/Projector.h"

#include "package/PackageForm.h"
#include "projector/PrivateFiles.h"
#include "projector/ProjectorHost.h"
#include "projector/RunFolderOwner.h"
#include "projector/RunIdentity.h"
#include "projector/TempFileRegistry.h"
#include "system/NativePath.h"
#include "system/System.h"

#include <filesystem>
#include <memory>
#include <system_error>

using namespace kiv::projector;

namespace {

bool FileExists(const std::wstring& strPath)
{
    std::error_code error;
    return std::filesystem::exists(ToFsPath(strPath), error);
}

// Unscrambled piece by piece into the file: start-up never holds a second copy of a movie.
bool UnpackMovie(const CPackageForm& form, const std::wstring& strFolder,
                 const std::wstring& strName)
{
    return WritePrivateFileFrom(
        strFolder, strName, [&form](const PieceWriter& write) { return form.UnpackSWFTo(write); });
}

} // namespace

void CProjector::RememberTempFile(const std::wstring& strPath)
{
    m_vTempFiles.push_back(strPath);
    CTempFileRegistry::GetSingleton().Add(strPath);
}

std::wstring CProjector::GetOrCreateMacRunFolder()
{
    if (!m_strMacRunFolder.empty()) {
        return m_strMacRunFolder;
    }
    const std::wstring strBase =
        m_pHost != nullptr ? m_pHost->GetTempFolder() : CSystem::GetSingleton().GetTempPath();
    if (strBase.empty()) {
        return std::wstring();
    }
    RemoveAbandonedRunFolders(strBase, RunFolderKind(m_flavour));
    // A folder of our own keeps two running applications from sharing numbered names.
    const std::wstring strDir = WithSeparator(strBase) + RunFolderName(RunFolderNumber());
    if (!CreatePrivateFolder(strDir)) {
        return std::wstring();
    }
    if (!m_runFolderOwner.Claim(strDir, RunFolderKind(m_flavour))) {
        std::error_code error;
        std::filesystem::remove(ToFsPath(strDir), error);
        return std::wstring();
    }
    CTempFileRegistry::GetSingleton().AddFolder(strDir);
    m_strMacRunFolder = strDir;
    return m_strMacRunFolder;
}

bool CProjector::UnpackSwfs()
{
    const std::wstring strResources = WithSeparator(m_strResourcePath);
    const std::wstring strRunFolder = GetOrCreateMacRunFolder();
    const std::wstring strRunPrefix = WithSeparator(strRunFolder);
    std::vector<unsigned char> vLoader;
    const bool bHaveLoader = m_pHost != nullptr && m_pHost->GetLoaderMovie(vLoader);
    for (int index = 0; index < GetNumberOfForms(); ++index) {
        CPackageForm& form = *GetPackageForm(index);
        // The player's request for this name must always reach the package.
        const std::wstring strServed = strResources + MacLoaderFileName(index);
        if (FileExists(strServed)) {
            CSystem::GetSingleton().DeleteFile(strServed);
        }
        const int version = form.GetSWFVersion();
        if (version > kLoaderVersion) {
            m_vFormsFlash8.push_back(false);
            continue;
        }
        // Without a temporary folder the names would start at the file-system root, which a
        // privileged process could write to: stop here instead.
        if (strRunFolder.empty()) {
            return false;
        }
        if (version < kLoaderVersion) {
            form.SetSWFVersion(kLoaderVersion);
        }
        RememberTempFile(strRunPrefix + MacMovieFileName(index));
        if (!UnpackMovie(form, strRunFolder, MacMovieFileName(index))) {
            return false;
        }
        // A missing loader is not fatal: the player's request for it is answered from the
        // package and the movie runs without the bridge.
        if (bHaveLoader) {
            std::vector<unsigned char> vFormLoader = vLoader;
            ReplaceFirst(vFormLoader, kFormIdPlaceholder, FormIdText(index));
            ReplaceFirst(vFormLoader, kPortPlaceholder, PortText(index));
            RememberTempFile(strRunPrefix + MacLoaderFileName(index));
            WritePrivateFile(strRunFolder, MacLoaderFileName(index), vFormLoader.data(),
                             vFormLoader.size());
        }
        m_vFormsFlash8.push_back(true);
    }
    return true;
}

SPreparedMovie CProjector::MacMovieFor(int id) const
{
    SPreparedMovie movie;
    movie.bFlash8 = IsFormFlash8(id);
    movie.strPath =
        (movie.bFlash8 ? WithSeparator(m_strMacRunFolder) : WithSeparator(m_strResourcePath)) +
        MacLoaderFileName(id);
    return movie;
}

bool CProjector::PrepareWindowsForm(int id, CPackageForm& form, SPreparedMovie& movie)
{
    const std::wstring strFolder = WithSeparator(m_strWindowsRunFolder);
    const int version = form.GetSWFVersion();
    if (version > kLoaderVersion) {
        // Straight from memory to the player: the movie never touches the disk.
        unsigned char* pMovie = nullptr;
        int length = 0;
        if (!form.UnpackSWFToRam(&pMovie, length)) {
            return false;
        }
        movie.vMovie.assign(pMovie, pMovie + length);
        delete[] pMovie;
        movie.bFlash8 = false;
        m_vFormsFlash8.push_back(false);
        return true;
    }
    if (version < kLoaderVersion) {
        form.SetSWFVersion(kLoaderVersion);
    }
    RememberTempFile(strFolder + WindowsMovieFileName(id));
    if (!UnpackMovie(form, m_strWindowsRunFolder, WindowsMovieFileName(id))) {
        return false;
    }
    std::vector<unsigned char> vLoader;
    if (m_pHost == nullptr || !m_pHost->GetLoaderMovie(vLoader) ||
        !ReplaceFirst(vLoader, kFormIdPlaceholder, FormIdText(id))) {
        return false;
    }
    const std::wstring strLoader = strFolder + WindowsLoaderFileName(id);
    RememberTempFile(strLoader);
    if (!WritePrivateFile(m_strWindowsRunFolder, WindowsLoaderFileName(id), vLoader.data(),
                          vLoader.size())) {
        return false;
    }
    movie.bFlash8 = true;
    movie.strPath = strLoader;
    m_vFormsFlash8.push_back(true);
    return true;
}

void CProjector::DeleteTempSwfs()
{
    CTempFileRegistry& registry = CTempFileRegistry::GetSingleton();
    for (const std::wstring& strPath : m_vTempFiles) {
        CSystem::GetSingleton().DeleteFile(strPath);
        registry.Forget(strPath);
    }
    m_vTempFiles.clear();
    if (!m_strMacRunFolder.empty()) {
        m_runFolderOwner.Release();
        std::error_code error;
        std::filesystem::remove(ToFsPath(m_strMacRunFolder), error);
        registry.Forget(m_strMacRunFolder);
        m_strMacRunFolder.clear();
    }
}

void CProjector::RemoveWindowsRunFolder()
{
    if (m_strWindowsRunFolder.empty()) {
        return;
    }
    m_runFolderOwner.Release();
    const std::filesystem::path folder(m_strWindowsRunFolder);
    std::error_code error;
    // Files still in use stay; the folder removal below takes what it can.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
    std::filesystem::remove_all(folder, error);
    CTempFileRegistry::GetSingleton().Forget(m_strWindowsRunFolder);
    m_strWindowsRunFolder.clear();
}
