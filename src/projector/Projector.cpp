#include "projector/Projector.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/EventRaiser.h"
#include "commandsplugin/CommandsPlugin.h"
#include "encryption/EncryptedString.h"
#include "package/PackageForm.h"
#include "projector/CommandLine.h"
#include "projector/ProjectorHost.h"
#include "system/SysStringHelper.h"

namespace {

std::wstring DecipheredOr(const CEncryptedString* pValue)
{
    return pValue != nullptr ? pValue->GetString() : std::wstring(kVariableNotFound);
}

} // namespace

CProjector& CProjector::GetSingleton()
{
    static CProjector projector;
    return projector;
}

CProjector::CProjector() : CProjector(nullptr, kBuildFlavour, CCommandsHandler::GetSingleton()) {}

CProjector::CProjector(CProjectorHost* pHost, EFlavour flavour, CCommandsHandler& handler)
    : m_pHost(pHost), m_flavour(flavour), m_handler(handler), m_libraryModule(*this)
{}

CProjector::~CProjector()
{
    // At process exit the built-in module singletons, made after the projector, are already
    // gone and have released their commands themselves; only the rest is left to release.
    m_vBuiltInModules.clear();
    Release();
}

void CProjector::StoreCmdLineParams(int argc, const char* const* argv)
{
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        m_vCmdLineParams.push_back(argv[i] != nullptr ? helper.FromUTF8(argv[i]) : std::wstring());
    }
}

std::wstring CProjector::GetCMDParam(int index) const
{
    if (m_flavour == EFlavour::Mac) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_vCmdLineParams.size()) {
            return m_vCmdLineParams[static_cast<std::size_t>(index)];
        }
        return std::wstring();
    }
    // Windows asks the system every time and never hands out the program's own name.
    std::vector<std::wstring> vArgs;
    if (!kiv::projector::ReadSystemCommandLine(vArgs)) {
        vArgs = m_vCmdLineParams;
    }
    if (index > 0 && static_cast<std::size_t>(index) < vArgs.size()) {
        return vArgs[static_cast<std::size_t>(index)];
    }
    return std::wstring();
}

std::wstring CProjector::FindGlobalVar(const std::wstring& strName) const
{
    return DecipheredOr(m_package.FindGlobalVar(strName));
}

std::wstring CProjector::FindSecureVar(const std::wstring& strName) const
{
    return DecipheredOr(m_package.FindSecureVar(strName));
}

int CProjector::GetNumberOfForms() const
{
    return static_cast<int>(m_package.m_vPackageForms.size());
}

CPackageForm* CProjector::GetPackageForm(int index) const
{
    if (index < 0 || index >= GetNumberOfForms()) {
        return nullptr;
    }
    return m_package.m_vPackageForms[static_cast<std::size_t>(index)];
}

void CProjector::AddForm(CCommandsHandlerForm* pForm)
{
    if (pForm == nullptr) {
        return;
    }
    m_vForms.push_back(pForm);
    const int id = pForm->GetId();
    m_handler.Add_Form(id, pForm);
    if (id == 0) {
        m_pMainForm = pForm;
    }
}

void CProjector::ReleaseForms()
{
    std::vector<CCommandsHandlerForm*> vForms;
    vForms.swap(m_vForms);
    m_pMainForm = nullptr;
    for (CCommandsHandlerForm* pForm : vForms) {
        m_handler.Delete_Form(pForm->GetId());
        delete pForm;
    }
}

bool CProjector::IsFormFlash8(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_vFormsFlash8.size()) {
        return false;
    }
    return m_vFormsFlash8[static_cast<std::size_t>(index)];
}

void CProjector::SetTitle(const std::wstring& strTitle)
{
    m_strCurrentTitle = strTitle;
    if (m_pMainForm != nullptr) {
        m_pMainForm->settitle(strTitle);
    }
}

void CProjector::SwitchFullScreen(bool bOn)
{
    if (m_pMainForm != nullptr) {
        m_pMainForm->showFullScreen(bOn ? L"true" : L"false");
    }
}

void CProjector::OnAppMinimise()
{
    if (m_pMainForm != nullptr) {
        m_pMainForm->minimize();
    }
}

void CProjector::OnAppMaximise()
{
    if (m_pMainForm != nullptr) {
        m_pMainForm->maximize();
    }
}

void CProjector::OnAppRestore()
{
    if (m_pMainForm != nullptr) {
        m_pMainForm->restore();
    }
}

// The flag goes first so that the close the main form now makes is let through.
void CProjector::OnAppExit()
{
    if (m_pMainForm == nullptr) {
        return;
    }
    m_bExitHandler = false;
    m_pMainForm->close();
}

void CProjector::OnAppExitHandler()
{
    if (m_pMainForm == nullptr) {
        return;
    }
    kiv::events::RaiseAppExit(*m_pMainForm);
}

void CProjector::Release()
{
    if (m_pHost != nullptr && !m_vForms.empty()) {
        m_pHost->BeginShutdown();
    }
    DiscardNotifications();
    ReleaseForms();
    // Extension libraries may live in the private folder: unload them before it goes.
    m_handler.Release();
    ReleaseBuiltInModules();
    DeleteTempSwfs();
    RemoveWindowsRunFolder();
}

void CProjector::ReleaseBuiltInModules()
{
    for (CCommandsPlugin* pModule : m_vBuiltInModules) {
        pModule->Release();
    }
    m_vBuiltInModules.clear();
}
