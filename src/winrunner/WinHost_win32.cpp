/*
 * Hosts the player on Windows: it loads the embedded player control, decides whether a package may
 * start in the current screensaver mode, and creates the form windows with the owners they need.
 * It also provides the built-in screensaver and kiosk modules, the password prompt, the loader
 * movie, the tray icon and the release of everything at the end. LoadPlayer must succeed, and
 * SetRules must have been called, before CreateFormWindow returns any form. The main form it
 * creates is remembered in m_pMainForm, which AddTrayIcon, IsMainFormQuitting and later forms use
 * as their owner. CWinApplicationOperations ends the run through the main form's window, and it
 * minimises that form to the tray.
 */
#include "winrunner/WinHost.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/EventRaiser.h"
#include "package/Package.h"
#include "package/PackageForm.h"
#include "projector/CommandsPluginApplicationScreensaver.h"
#include "projector/Projector.h"
#include "system/MessageBox.h"
#include "system/System.h"
#include "winrunner/WinAppMenus.h"
#include "winrunner/WinForm.h"
#include "winrunner/WinKioskKit.h"
#include "winrunner/WinResources.h"
#include "winrunner/WinStartupWindows.h"
#include "winrunner/playerkit/PlayerKit.h"

namespace kiv::winrunner {
namespace kit = kiv::playerkit;

namespace {

// Finds the resource of type kBinaryResourceType with the given integer id and reports its bytes.
// It returns false when the resource is missing, cannot be locked or is empty. The pointer refers
// to the module's own resource memory, so it is never freed by the caller.
bool ResourceBytes(HINSTANCE hInstance, int id, const void*& pData, std::size_t& size)
{
    HRSRC hInfo = FindResourceW(hInstance, MAKEINTRESOURCEW(id), kBinaryResourceType);
    if (hInfo == nullptr) {
        return false;
    }
    HGLOBAL hData = LoadResource(hInstance, hInfo);
    pData = hData != nullptr ? LockResource(hData) : nullptr;
    // The size is read even when the lock failed; the return value still rejects that case.
    size = SizeofResource(hInstance, hInfo);
    return pData != nullptr && size > 0;
}

} // namespace

// The constructing thread is recorded so that WakeLoop can post to it, so the host must be built
// on the thread that runs the message loop.
CWinHost::CWinHost(HINSTANCE hInstance) : m_hInstance(hInstance), m_uiThread(GetCurrentThreadId())
{}

CWinHost::~CWinHost()
{
    // The null checks in ReleasePlayer make the owner window and control steps do nothing when Run
    // has already released them.
    ReleasePlayer();
}

// The path argument is ignored; the control always comes from the kControlResource bytes. Both the
// form windows and the hidden owner window use kFormClassName, and a second registration simply
// fails.
bool CWinHost::LoadPlayer(const std::wstring&)
{
    // The form class comes first; its registration result does not matter.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CWinForm::FormWindowProc;
    wc.hInstance = m_hInstance;
    wc.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kFormClassName;
    RegisterClassExW(&wc);

    const void* pData = nullptr;
    std::size_t size = 0;
    // Without these bytes m_hControl stays null and CreateFormWindow refuses every form.
    if (!ResourceBytes(m_hInstance, kControlResource, pData, size)) {
        return false;
    }
    m_hControl = kit::LoadControlFromMemory(pData, size);
    return m_hControl != nullptr;
}

bool CWinHost::AcceptPackage(const CPackage& package)
{
    using kiv::screensaver::EMode;
    // The flag is kept for CreateFormWindow, which passes it on to each form.
    m_bScreensaverPackage = package.GetProjectType() == kiv::package::EProjectType::Screensaver;
    if (!m_bScreensaverPackage) {
        return true;
    }
    CSystem& system = CSystem::GetSingleton();
    // m_screensaver holds the parsed command-line switches. Refused and Configure stop the start
    // after a message box, Preview needs a live window to host the movie, and every other mode
    // lets the package run.
    switch (m_screensaver.mode) {
    case EMode::Refused:
        system.ShowMessageBox(m_screensaver.strProblem, package.m_strTitle, KIV_MSGBOX_TYPE_OK);
        return false;
    case EMode::Preview: {
        // The number given on the command line is taken as a window handle, so /p 1234 names the
        // window whose handle value is 1234.
        const auto hParent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(m_screensaver.window));
        if (!IsWindow(hParent)) {
            system.ShowMessageBox(L"The preview switch /p was given " +
                                      std::to_wstring(m_screensaver.window) +
                                      L", which is not a window.",
                                  package.m_strTitle, KIV_MSGBOX_TYPE_OK);
            return false;
        }
        m_hPreviewParent = hParent;
        return true;
    }
    case EMode::Configure:
        // Nothing to configure: the movie is the whole screensaver.
        system.ShowMessageBox(L"This screensaver has no settings to change.", package.m_strTitle,
                              KIV_MSGBOX_TYPE_OK);
        // This records that the refusal came from the settings request rather than a failure;
        // WinMain then exits with 0 and shows no start-up error.
        m_bConfigured = true;
        return false;
    default:
        return true;
    }
}

// The screensaver module is a process-wide singleton. The kiosk kit and module are built on the
// first request and then reused, with the kit made first because the module is given a reference
// to it. Any other module gives null.
CCommandsPlugin* CWinHost::GetPlatformModule(EBuiltInModule module)
{
    if (module == EBuiltInModule::Screensaver) {
        return &CCommandsPluginApplicationScreensaver::GetSingleton();
    }
    if (module == EBuiltInModule::Kiosk) {
        if (m_pKioskModule == nullptr) {
            m_pKioskKit = std::make_unique<CWinKioskKit>(m_hInstance);
            m_pKioskModule = std::make_unique<CCommandsPluginApplicationKiosk>(*m_pKioskKit);
        }
        return m_pKioskModule.get();
    }
    return nullptr;
}

bool CWinHost::AskPassword(const CPackage& package, std::wstring& strEntered)
{
    return AskStartupPassword(m_hInstance, package.m_strTitle, strEntered);
}

// The bytes are copied so the caller's vector does not depend on resource memory.
bool CWinHost::GetLoaderMovie(std::vector<unsigned char>& vLoader)
{
    const void* pData = nullptr;
    std::size_t size = 0;
    if (!ResourceBytes(m_hInstance, kLoaderResource, pData, size)) {
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(pData);
    vLoader.assign(p, p + size);
    return true;
}

void CWinHost::GetScreenSize(int& width, int& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

CCommandsHandlerForm* CWinHost::CreateFormWindow(int id, CPackageForm& packageForm,
                                                 const SPreparedMovie& movie)
{
    // Rules arrive through SetRules and the control through LoadPlayer; a form cannot be built
    // without either.
    if (m_pRules == nullptr || m_hControl == nullptr) {
        return nullptr;
    }
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    HWND hOwner = nullptr;
    // Id 0 is the main form. It is owned by the hidden window when the package wants no taskbar
    // button. That window is made once, off-screen and never shown. Every later form is owned by
    // the main form.
    if (id == 0) {
        // An owner that is a hidden tool window keeps the main form off the taskbar.
        if (!package.m_bTaskbarButton && m_hOwnerWindow == nullptr) {
            m_hOwnerWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClassName, L"", 0, -128, -128,
                                             64, 64, nullptr, nullptr, m_hInstance, nullptr);
        }
        hOwner = m_hOwnerWindow;
    } else if (m_pMainForm != nullptr) {
        hOwner = static_cast<HWND>(m_pMainForm->GetHWND());
    }
    // On success the caller receives this object; it is deleted here only when initialisation
    // fails.
    auto* pForm = new CWinForm(id, m_hInstance, hOwner, *m_pRules, m_hControl);
    // The second flag is true only for a screensaver package in Show mode. The preview parent
    // stays null unless AcceptPackage accepted a Preview.
    pForm->SetScreensaver(m_bScreensaverPackage,
                          m_bScreensaverPackage &&
                              m_screensaver.mode == kiv::screensaver::EMode::Show,
                          m_hPreviewParent);
    // The main form pointer is set before Initialise and cleared again on failure, so a failed
    // main form leaves no stale pointer behind.
    if (id == 0) {
        m_pMainForm = pForm;
    }
    if (!pForm->Initialise(packageForm, movie)) {
        if (m_pMainForm == pForm) {
            m_pMainForm = nullptr;
        }
        delete pForm;
        return nullptr;
    }
    return pForm;
}

void CWinHost::PrepareMenus()
{
    CWinAppMenus::Get().Prepare();
}

void CWinHost::AddTrayIcon(const CPackage& package)
{
    // Before the main form exists there is no window to give the icon, so nothing happens.
    if (m_pMainForm != nullptr) {
        CWinAppMenus::Get().ShowIcon(m_hInstance, package,
                                     CProjector::GetSingleton().GetWindowsRunFolder(),
                                     static_cast<HWND>(m_pMainForm->GetHWND()));
    }
}

bool CWinHost::FinishStartup()
{
    return true;
}

void CWinHost::BeginShutdown()
{
    CWinAppMenus::Get().RemoveIcon();
}

// WM_NULL is posted to the thread rather than to a window; it only wakes GetMessageW in Run's loop
// so kit.RunDue gets another turn.
void CWinHost::WakeLoop()
{
    PostThreadMessageW(m_uiThread, WM_NULL, 0, 0);
}

bool CWinHost::IsMainFormQuitting() const
{
    const CCommandsHandlerForm* pMain = CProjector::GetSingleton().GetMainForm();
    // This is true only while the projector still has a main form and this host's own main form
    // reports that it is quitting.
    return pMain != nullptr && m_pMainForm != nullptr && m_pMainForm->IsQuitting();
}

// The main form is only forgotten here, not deleted. The owner window is destroyed before the
// control is unloaded. Each handle is reset so a second call skips it.
void CWinHost::ReleasePlayer()
{
    CWinAppMenus::Get().Release();
    m_pMainForm = nullptr;
    if (m_hOwnerWindow != nullptr) {
        DestroyWindow(m_hOwnerWindow);
        m_hOwnerWindow = nullptr;
    }
    if (m_hControl != nullptr) {
        kit::UnloadControl(m_hControl);
        m_hControl = nullptr;
    }
}

void CWinApplicationOperations::EndWithCode(int code)
{
    // The exit code is stored first, so it is already set while WM_CLOSE is handled synchronously.
    // Without a main form, only the code is stored.
    GetProjector().SetExitCode(code);
    if (CCommandsHandlerForm* pMain = GetProjector().GetMainForm()) {
        SendMessageW(static_cast<HWND>(pMain->GetHWND()), WM_CLOSE, 0, 0);
    }
}

void CWinApplicationOperations::MinimiseMainFormToTray(CCommandsHandlerForm& mainForm)
{
    const auto hWnd = static_cast<HWND>(mainForm.GetHWND());
    const auto hInstance = static_cast<HINSTANCE>(mainForm.GetHInstance());
    // When the tray icon is placed, the form is minimised and then hidden. Otherwise the window
    // stays visible and only the minimised event is raised, with the client size and the outer
    // size; for an outer rectangle of 0,0 to 816,639 that is 816 by 639.
    if (CWinAppMenus::Get().PutIconForMinimise(hInstance, hWnd)) {
        // The form's minimise raises its events; hiding takes it off the taskbar.
        mainForm.minimize();
        ShowWindow(hWnd, SW_HIDE);
        return;
    }
    CSystem::GetSingleton().ShowMessageBox(L"Unable to Set Tray Icon", L"ERROR",
                                           KIV_MSGBOX_TYPE_OK);
    RECT client = {};
    RECT outer = {};
    GetClientRect(hWnd, &client);
    GetWindowRect(hWnd, &outer);
    kiv::events::RaiseWindowMinimized(mainForm, client.right, client.bottom,
                                      outer.right - outer.left, outer.bottom - outer.top);
}

} // namespace kiv::winrunner
