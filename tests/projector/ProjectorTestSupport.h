// A host that records what the projector asks of it, movies and packages made by the writers,
// and a private folder per test.
#pragma once

#include "commandshandler/CommandsHandler.h"
#include "commandsplugin/CommandsPlugin.h"
#include "package/PackageSource.h"
#include "projector/Projector.h"
#include "projector/ProjectorHost.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kiv::projector::test {

using Bytes = std::vector<unsigned char>;

// A one-frame movie of that SWF version, uncompressed so its header byte is plain to see.
Bytes MakeMovie(int version, const std::string& label = "movie");
// A loader holding both placeholders once.
Bytes MakeLoader();
Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);
bool Contains(const Bytes& haystack, const std::string& needle);
// Every path below the folder, relative, sorted.
std::vector<std::string> ListTree(const std::filesystem::path& folder);

package::FormSource Form(const std::string& name, int version);

// A module that only says when it was initialised.
class CRecordingModule : public CCommandsPlugin
{
public:
    CRecordingModule(const std::wstring& strName, std::vector<std::wstring>& vLog,
                     bool bAccept = true)
        : CCommandsPlugin(L"test", L"1.0.0", strName, true), m_vLog(vLog), m_bAccept(bAccept)
    {}
    bool Initialise() override
    {
        m_vLog.push_back(GetModuleName());
        return m_bAccept;
    }

private:
    std::vector<std::wstring>& m_vLog;
    bool m_bAccept;
};

struct SCreatedWindow
{
    int id = 0;
    std::wstring strFormName;
    SPreparedMovie movie;
};

class CTestHost : public CProjectorHost
{
public:
    explicit CTestHost(const std::filesystem::path& tempFolder);

    bool LoadPlayer(const std::wstring& strResourcePath) override;
    bool AskPassword(const CPackage& package, std::wstring& strEntered) override;
    bool LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler& handler) override;
    CCommandsPlugin* GetBuiltInModule(EBuiltInModule module) override;
    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    void ShowSplash(const CPackage& package) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void GetScreenSize(int& width, int& height) override;
    std::wstring GetProgramPath() override;
    std::wstring GetTempFolder() override;
    void ReportProblem(const std::wstring& strLine) override;

    std::wstring m_strTempFolder;
    std::wstring m_strProgramPath;
    Bytes m_vLoader = MakeLoader();
    bool m_bHaveLoader = true;
    bool m_bPlayerLoads = true;
    bool m_bPasswordAnswered = true;
    std::wstring m_strPassword;
    int m_failWindowId = -1;
    int m_screenWidth = 1280;
    int m_screenHeight = 800;
    bool m_bSplashShown = false;
    std::vector<std::wstring> m_vExtensionFolders;
    std::vector<std::wstring> m_vModuleLog;
    std::map<EBuiltInModule, std::unique_ptr<CRecordingModule>> m_mModules;
    std::vector<SCreatedWindow> m_vWindows;
    // Files present in the temporary folder when each window was created.
    std::vector<std::vector<std::string>> m_vTreeAtWindow;
    std::vector<std::wstring> m_vProblems;
};

class ProjectorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path PathOf(const std::string& name) const { return m_dir / name; }
    // Mac: <dir>/Resources/kiv.dat. Windows: a program file with the package appended.
    std::wstring WriteMacPackage(const package::PackageSource& source);
    std::wstring WriteWindowsProgram(const package::PackageSource& source);
    // A projector of that flavour on its own dispatcher, started from `source`.
    std::unique_ptr<CProjector> MakeProjector(EFlavour flavour);
    // The package's enciphered variables are made for this build's wchar_t unless wideCharSize
    // says otherwise.
    bool Start(CProjector& projector, const package::PackageSource& source,
               unsigned wideCharSize = 0);

    std::filesystem::path m_dir;
    std::filesystem::path m_temp;
    std::unique_ptr<CTestHost> m_host;
    std::unique_ptr<CCommandsHandler> m_handler;
};

} // namespace kiv::projector::test
