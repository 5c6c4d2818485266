// Both hosts' start-up sequences. The steps that need windows, dialogs or the player are the
// host's; the order and the failure rules are kept here.
#include "projector/Projector.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/CommandsPlugin.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "package/PackageLocator.h"
#include "projector/PrivateFiles.h"
#include "projector/ProjectorHost.h"
#include "projector/RunIdentity.h"
#include "projector/TempFileRegistry.h"
#include "system/MessageBox.h"
#include "system/NativePath.h"
#include "system/Platform.h"
#include "system/SecretText.h"
#include "system/SysFile.h"
#include "system/System.h"

#include <filesystem>
#include <system_error>

bool CProjector::Initialise(const std::wstring& strResourcePath)
{
    if (m_pHost == nullptr) {
        return false;
    }
    m_strResourcePath = strResourcePath;
    m_strStartupProblem.clear();
    if (!m_pHost->LoadPlayer(strResourcePath)) {
        return false;
    }
    m_pHost->LoadExtensionModules(strResourcePath, m_handler);
    if (!InitCommandModules()) {
        return false;
    }
    if (!ReadMacPackage(strResourcePath)) {
        return false;
    }
    // The movie reads the application title back ("gettitle") on this flavour too.
    m_strCurrentTitle = m_package.m_strTitle;
    return UnpackSwfs();
}

bool CProjector::ReadMacPackage(const std::wstring& strResourcePath)
{
    std::wstring strPath = strResourcePath;
    if (strPath.empty() || strPath.back() != L'/') {
        strPath += L'/';
    }
    strPath += kiv::package::kResourcePackageFileName;
    CSysFile file;
    if (!file.Open(strPath, L"rb")) {
        m_strStartupProblem = L"no " + strPath;
        return false;
    }
    const bool bRead = m_package.Read(0, file);
    file.Close();
    if (!bRead) {
        m_strStartupProblem = strPath + L" is damaged or not a package";
        return false;
    }
    if (!CheckPackageFlavour()) {
        return false;
    }
    if (GetNumberOfForms() == 0) {
        m_strStartupProblem = strPath + L" holds no forms";
        return false;
    }
    return CheckFormCount(strPath);
}

bool CProjector::CheckFormCount(const std::wstring& strPackage)
{
    if (GetNumberOfForms() <= kMostForms) {
        return true;
    }
    m_strStartupProblem = strPackage + L" holds " + std::to_wstring(GetNumberOfForms()) +
                          L" forms, more than the " + std::to_wstring(kMostForms) +
                          L" a run may hold";
    return false;
}

bool CProjector::CheckPackageFlavour()
{
    // Enciphered variables are deciphered as this build's wchar_t: text made for the other
    // width would come out as nonsense, so such a package does not start.
    const unsigned packageWidth = m_package.GetEvidentWideCharSize();
    if (packageWidth == 0 || packageWidth == kWideCharSize) {
        return true;
    }
    auto describe = [](std::size_t width) {
        return width == 2 ? std::wstring(L"Windows flavour (UTF-16)")
                          : std::wstring(L"Mac flavour (UTF-32)");
    };
    m_strStartupProblem = L"the package's enciphered variables were made for the " +
                          describe(packageWidth) + L" and this runtime is the " +
                          describe(kWideCharSize) + L": rebuild the package with \"target\": \"" +
                          (kWideCharSize == 2 ? L"windows" : L"mac") + L"\"";
    return false;
}

bool CProjector::OpenLaunchForms()
{
    if (m_pHost == nullptr || GetNumberOfForms() == 0) {
        return false;
    }
    if (m_package.m_bSplash) {
        m_pHost->ShowSplash(m_package);
    }
    if (!CreatePackageForms()) {
        return false;
    }
    m_handler.Initialised();
    return true;
}

bool CProjector::InitialiseWindows()
{
    if (m_pHost == nullptr) {
        return false;
    }
    m_strStartupProblem.clear();
    m_bStartupEndedByUser = false;
    if (!kiv::package::ReadPackageFromProgram(m_pHost->GetProgramPath(), m_package)) {
        m_strStartupProblem = L"no readable package in " + m_pHost->GetProgramPath();
        return false;
    }
    if (!CheckPackageFlavour() || !CheckFormCount(L"the package")) {
        return false;
    }
    if (GetNumberOfForms() == 0) {
        m_strStartupProblem = L"the package holds no forms";
        return false;
    }
    ApplyProjectType();
    if (!m_pHost->AcceptPackage(m_package) || !m_pHost->LoadPlayer(std::wstring())) {
        return false;
    }
    if (m_package.m_bPassword) {
        std::wstring strEntered;
        if (!m_pHost->AskPassword(m_package, strEntered)) {
            kiv::secret::Wipe(strEntered);
            m_bStartupEndedByUser = true;
            return false;
        }
        // The typed text goes as soon as it was compared; the comparison's time tells nothing
        // about how much of it was right.
        const bool bRight = kiv::secret::Equals(strEntered, m_package.m_strPassword);
        kiv::secret::Wipe(strEntered);
        if (!bRight) {
            CSystem::GetSingleton().ShowMessageBox(L"Password is incorrect!", m_package.m_strTitle,
                                                   KIV_MSGBOX_TYPE_OK);
            m_bStartupEndedByUser = true;
            return false;
        }
    }
    if (!CreateWindowsRunFolder() || !WriteExtensionEntries()) {
        return false;
    }
    LoadWindowsExtensions();
    m_pHost->PrepareMenus();
    m_strCurrentTitle = m_package.m_strTitle;
    ApplyProjectType();
    if (!InitCommandModules() || !CreatePackageForms()) {
        return false;
    }
    if (m_pMainForm != nullptr && m_package.m_bTrayIcon) {
        m_pHost->AddTrayIcon(m_package);
    }
    if (!m_pHost->FinishStartup()) {
        return false;
    }
    m_handler.Initialised();
    return true;
}

void CProjector::ApplyProjectType()
{
    using kiv::package::EProjectType;
    m_bScreensaverMode = m_package.GetProjectType() == EProjectType::Screensaver;
    m_bKioskMode = m_package.GetProjectType() == EProjectType::Kiosk;
}

bool CProjector::CreateWindowsRunFolder()
{
    const std::wstring strBase = m_pHost->GetTempFolder();
    if (strBase.empty()) {
        return false;
    }
    const std::string strKind = kiv::projector::RunFolderKind(m_flavour);
    kiv::projector::RemoveAbandonedRunFolders(strBase, strKind);
    const std::wstring strDir = kiv::projector::WithSeparator(strBase) +
                                kiv::projector::RunFolderName(kiv::projector::RunFolderNumber());
    if (!kiv::projector::CreatePrivateFolder(strDir)) {
        return false;
    }
    if (!m_runFolderOwner.Claim(strDir, strKind)) {
        std::error_code error;
        std::filesystem::remove(ToFsPath(strDir), error);
        return false;
    }
    m_strWindowsRunFolder = strDir;
    CTempFileRegistry::GetSingleton().AddFolder(strDir);
    return true;
}

bool CProjector::WriteExtensionEntries()
{
    const std::wstring strFolder = kiv::projector::WithSeparator(m_strWindowsRunFolder);
    for (std::size_t i = 0; i < m_package.m_vModules.size(); ++i) {
        unsigned char* pData = nullptr;
        int length = 0;
        if (!m_package.m_vModules[i]->UnPackDataAndDecrypt(&pData, length)) {
            return false;
        }
        const std::wstring strName = std::to_wstring(i) + L".kvx";
        RememberTempFile(strFolder + strName);
        const bool bWritten = kiv::projector::WritePrivateFile(
            m_strWindowsRunFolder, strName, pData, static_cast<std::size_t>(length));
        delete[] pData;
        if (!bWritten) {
            return false;
        }
    }
    return true;
}

void CProjector::LoadWindowsExtensions()
{
    if (!m_pHost->LoadExtensionModules(m_strWindowsRunFolder, m_handler)) {
        m_pHost->LoadExtensionModules(CSystem::GetSingleton().GetCWD(), m_handler);
    }
}

bool CProjector::InitCommandModules()
{
    std::vector<EBuiltInModule> vOrder;
    if (m_flavour == EFlavour::Mac) {
        vOrder = {EBuiltInModule::Application, EBuiltInModule::Library, EBuiltInModule::Timer};
    } else {
        vOrder.push_back(EBuiltInModule::Application);
        if (m_bKioskMode) {
            vOrder.push_back(EBuiltInModule::Kiosk);
        }
        vOrder.push_back(EBuiltInModule::Library);
        if (m_bScreensaverMode) {
            vOrder.push_back(EBuiltInModule::Screensaver);
        }
        vOrder.push_back(EBuiltInModule::Timer);
    }
    for (EBuiltInModule module : vOrder) {
        CCommandsPlugin* pModule = m_pHost != nullptr ? m_pHost->GetBuiltInModule(module) : nullptr;
        if (pModule == nullptr && module == EBuiltInModule::Library) {
            pModule = &m_libraryModule;
        }
        // A host without that module (a test, a host still being written) simply lacks it.
        if (pModule == nullptr) {
            continue;
        }
        if (!pModule->Initialise()) {
            return false;
        }
        m_vBuiltInModules.push_back(pModule);
        m_handler.AddPluginLookup(pModule->GetModuleName(), pModule);
    }
    return true;
}

bool CProjector::CreatePackageForms()
{
    for (int index = 0; index < GetNumberOfForms(); ++index) {
        CPackageForm& form = *GetPackageForm(index);
        const int id = m_nextFormId;
        SPreparedMovie movie;
        if (m_flavour == EFlavour::Windows) {
            if (!PrepareWindowsForm(id, form, movie)) {
                return false;
            }
        } else {
            movie = MacMovieFor(id);
        }
        if (OpenFormWindow(id, form, movie) == nullptr) {
            return false;
        }
    }
    return true;
}

CCommandsHandlerForm* CProjector::OpenFormWindow(int id, CPackageForm& form,
                                                 const SPreparedMovie& movie)
{
    CCommandsHandlerForm* pForm = m_pHost->CreateFormWindow(id, form, movie);
    if (pForm == nullptr) {
        return nullptr;
    }
    ++m_nextFormId;
    if (pForm->GetName().empty()) {
        pForm->SetName(form.m_strName);
    }
    AddForm(pForm);
    return pForm;
}
