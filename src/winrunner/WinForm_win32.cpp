/*
 * Creates and runs a form's Win32 windows: a frame window plus the player window that shows the
 * movie, either as a child of the frame or, for transparent forms, as a separate layered popup
 * kept over an invisible layered frame. Initialise starts a fade thread, builds the windows,
 * subclasses the player, hands over the movie and only then sets m_bReady, which gates the fade
 * steps and most reports to the window rules. Messages reach OnMessage through FormWindowProc,
 * which finds the form from the pointer stored at WM_NCCREATE, and through PlayerSubclassProc,
 * which finds it in the player table and forwards whatever it does not consume. Closing the main
 * form sets m_bQuit, either at once or when the fade thread's fade-out ends, and posts WM_NULL so
 * the waiting message loop wakes and sees the flag.
 */
#include "winrunner/WinForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/FunctionCallString.h"
#include "encryption/EncryptedString.h"
#include "hostkit/FormEntry.h"
#include "package/Package.h"
#include "package/PackageEnums.h"
#include "package/PackageForm.h"
#include "projector/Projector.h"
#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/CommandsPluginApplication.h"
#include "system/System.h"
#include "winrunner/ResourceHandler.h"
#include "winrunner/WinAppMenus.h"
#include "winrunner/WinImages.h"
#include "winrunner/WinStartupWindows.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace kiv::winrunner {
namespace kit = kiv::playerkit;
using kiv::package::EStartState;
using kiv::package::EWindowKind;
using kiv::package::EWindowStyle;

namespace {

// Milliseconds the fade thread sleeps between steps.
constexpr DWORD kFadeTick = 10;
// StopFadeThread waits at most this many milliseconds before terminating the thread.
constexpr DWORD kFadeThreadWait = 10000;
// Timer id for watching a screensaver preview's parent window, checked every kPreviewWatchPeriod
// milliseconds.
constexpr UINT_PTR kPreviewWatch = 0x5C5;
constexpr UINT kPreviewWatchPeriod = 250;

// Reads the form pointer FormWindowProc stored at WM_NCCREATE; null before then and after the
// destructor clears it.
CWinForm* FormOf(HWND hWnd)
{
    return reinterpret_cast<CWinForm*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// The table from player window to form, used on the UI thread only.
std::vector<std::pair<HWND, CWinForm*>>& PlayerTable()
{
    // The player's subclass procedure gets only the player's handle, so it finds its form here by
    // a linear search.
    static std::vector<std::pair<HWND, CWinForm*>> table;
    return table;
}

CWinForm* FormOfPlayer(HWND hPlayer)
{
    for (const auto& entry : PlayerTable()) {
        if (entry.first == hPlayer) {
            return entry.second;
        }
    }
    return nullptr;
}

void ForgetPlayer(HWND hPlayer)
{
    auto& table = PlayerTable();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [hPlayer](const auto& e) { return e.first == hPlayer; }),
                table.end());
}

} // namespace

CWinForm::CWinForm(int id, HINSTANCE hInstance, HWND hOwner, CWindowRules& rules, void* hControl)
    : m_id(id), m_hInstance(hInstance), m_hOwner(hOwner), m_rules(rules), m_hControl(hControl)
{
    // Tray clicks report "function" as their menu type until trayMenu_setmenuType changes it.
    m_strTrayMenuType = L"function";
}

CWinForm::~CWinForm()
{
    // The fade thread is stopped first so it no longer touches the windows torn down below.
    StopFadeThread();
    kit::RemoveResourceHandler(m_hControl, this);
    if (m_hPlayer != nullptr) {
        ForgetPlayer(m_hPlayer);
        // The original procedure is put back only while the player window still exists.
        if (m_previousPlayerProc != nullptr && IsWindow(m_hPlayer)) {
            SetWindowLongPtrW(m_hPlayer, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(m_previousPlayerProc));
        }
        DestroyWindow(m_hPlayer);
        m_hPlayer = nullptr;
    }
    if (m_hWnd != nullptr) {
        // Clearing the pointer first sends the messages DestroyWindow produces to DefWindowProcW
        // instead of OnMessage.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    if (m_hMask != nullptr) {
        DeleteObject(m_hMask);
    }
}

// ---- Creation.

bool CWinForm::Initialise(const CPackageForm& entry, const SPreparedMovie& movie)
{
    // The fade thread starts before the windows exist; FadeStep does nothing until m_bReady is set
    // at the end.
    if (!StartFadeThread()) {
        return false;
    }
    const CProjector& projector = CProjector::GetSingleton();
    SetName(entry.m_strName);
    const int x = projector.GetXFromPackageForm(&entry);
    const int y = projector.GetYFromPackageForm(&entry);
    const int width = projector.GetWidthFromPackageForm(&entry);
    const int height = projector.GetHeightFromPackageForm(&entry);
    const EWindowKind kind = entry.GetKind();
    const SFormFade fade = FormFade(entry);
    m_bFadeIn = fade.bFadeIn;
    m_bFadeOut = fade.bFadeOut;
    m_fadeStep = fade.delay;
    m_targetAlpha = entry.m_alpha;
    m_leftMouse = entry.m_leftMouse;
    m_middleMouse = entry.m_middleMouse;
    m_rightMouse = entry.m_rightMouse;
    m_bEscapeCloses = entry.m_bEscapeCloses;
    m_bAltF4Closes = entry.m_bAltF4Closes;
    m_bTopmost = entry.m_bTopmost;
    m_bClip = entry.m_bClip;
    m_clipWidth = entry.m_clipWidth;
    m_clipHeight = entry.m_clipHeight;
    m_clipColour = entry.m_clipColour;
    // Transparent forms get a separate layered player window; every other kind gets a child
    // player.
    SetTransparent(kind == EWindowKind::Transparent);

    const bool bCreated = IsTransparent() ? CreateTransparentWindow(entry, x, y, width, height)
                                          : CreateNormalWindow(entry, x, y, width, height);
    if (!bCreated) {
        return false;
    }
    // Registered before subclassing so PlayerSubclassProc finds the form from the first message it
    // sees.
    PlayerTable().emplace_back(m_hPlayer, this);
    // The previous procedure is kept for forwarding and for restoring it on close or destruction.
    m_previousPlayerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        m_hPlayer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWinForm::PlayerSubclassProc)));
    kit::AddResourceHandler(m_hControl, &ServeResource, this);
    m_bBackgroundPainted = true;
    kit::SKitNumber menu = {1, E_FAIL};
    SendPlayer(kit::kMsgEnableMenu, &menu);
    m_strCaption = FormWindowTitle(entry);
    SetWindowTextW(m_hWnd, m_strCaption.c_str());
    // A failed load returns with m_bReady still false, so fades and rule reports stay off.
    if (!HandOverMovie(entry, movie)) {
        return false;
    }
    // In a preview this timer ends the saver once its parent window is gone.
    if (m_id == 0 && m_hPreviewParent != nullptr) {
        SetTimer(m_hWnd, kPreviewWatch, kPreviewWatchPeriod, nullptr);
    }
    m_bReady = true;
    return true;
}

bool CWinForm::CreateNormalWindow(const CPackageForm& entry, int x, int y, int width, int height)
{
    const bool bCaptionHidden = entry.m_bHideCaption;
    DWORD b = WS_CLIPCHILDREN | WS_CAPTION;
    if (entry.m_bMinimiseButton) {
        b |= WS_MINIMIZEBOX;
    }
    if (entry.m_bMaximiseButton) {
        b |= WS_MAXIMIZEBOX;
    }
    // d is the base style: a caption-hidden form is a bordered popup, otherwise caption plus the
    // chosen minimise, maximise and close buttons; only SizeableStandard and SizeableTool keep the
    // thick frame added below.
    DWORD d = bCaptionHidden ? WS_POPUP | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU
                             : b | (entry.m_bCloseButton ? WS_SYSMENU : 0);
    DWORD style = d | WS_THICKFRAME;
    DWORD exStyle = 0;
    switch (entry.GetStyle()) {
    case EWindowStyle::SizeableStandard:
        break;
    case EWindowStyle::Tool:
        style = d;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    case EWindowStyle::SizeableTool:
        exStyle = WS_EX_TOOLWINDOW;
        break;
    case EWindowStyle::Dialog:
        // A dialog ignores the minimise and maximise buttons.
        style = bCaptionHidden ? WS_POPUP | WS_CLIPCHILDREN | WS_DLGFRAME
                               : WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
        break;
    case EWindowStyle::NoBorder:
        style = WS_POPUP | WS_CLIPCHILDREN;
        break;
    default:
        style = d;
        break;
    }
    const EWindowKind kind = entry.GetKind();
    if (kind == EWindowKind::Alpha) {
        exStyle |= WS_EX_LAYERED;
        m_bLayered = true;
    }
    if (kind == EWindowKind::Shaped) {
        // Shaped forms are bare popups so the region alone forms their outline.
        style = WS_POPUP | WS_CLIPCHILDREN;
    }
    const EStartState start = entry.GetStartState();
    if (start == EStartState::Minimised) {
        style |= WS_MINIMIZE;
    } else if (start == EStartState::Maximised) {
        style |= WS_MAXIMIZE;
    }
    if (entry.m_bVisible) {
        style |= WS_VISIBLE;
    }
    int outerX = x;
    int outerY = y;
    int outerWidth = width;
    int outerHeight = height;
    HWND hParent = m_hOwner;
    if (m_id == 0 && m_hPreviewParent != nullptr) {
        RECT parent = {};
        GetClientRect(m_hPreviewParent, &parent);
        // The main form in a preview becomes a child filling the preview parent's client area,
        // with no extended style.
        outerX = 0;
        outerY = 0;
        outerWidth = parent.right;
        outerHeight = parent.bottom;
        exStyle = 0;
        style = WS_CHILD | WS_VISIBLE;
        hParent = m_hPreviewParent;
    } else if (m_id == 0 && m_bSaverFullScreen) {
        // Full-screen saver: a topmost popup covering the primary screen.
        outerX = 0;
        outerY = 0;
        outerWidth = GetSystemMetrics(SM_CXSCREEN);
        outerHeight = GetSystemMetrics(SM_CYSCREEN);
        exStyle = WS_EX_TOPMOST;
        style = WS_POPUP | WS_VISIBLE;
    } else if (m_id == 0 && CProjector::GetSingleton().GetPackage().GetProjectType() ==
                                kiv::package::EProjectType::Kiosk) {
        // Kiosk projects cover the screen too, without being topmost.
        outerX = 0;
        outerY = 0;
        outerWidth = GetSystemMetrics(SM_CXSCREEN);
        outerHeight = GetSystemMetrics(SM_CYSCREEN);
        exStyle = 0;
        style = WS_POPUP | WS_VISIBLE;
    } else {
        // Outside these cases width and height are the client size: AdjustWindowRectEx adds the
        // frame, so an 800×600 movie gets an outer window larger by the caption and borders.
        RECT rc = {0, 0, width, height};
        AdjustWindowRectEx(&rc, style, FALSE, exStyle);
        outerWidth = rc.right - rc.left;
        outerHeight = rc.bottom - rc.top;
    }
    // The splash shows and finishes before the main window is created, except in a preview.
    if (m_id == 0 && m_hPreviewParent == nullptr) {
        ShowSplashAndWait(m_hInstance, CProjector::GetSingleton().GetPackage(), *this, nullptr);
    }
    // this goes as the creation parameter; FormWindowProc stores it at WM_NCCREATE.
    m_hWnd = CreateWindowExW(exStyle, kFormClassName, L"", style | WS_CLIPCHILDREN, outerX, outerY,
                             outerWidth, outerHeight, hParent, nullptr, m_hInstance, this);
    if (m_hWnd == nullptr) {
        return false;
    }
    if (start == EStartState::Maximised) {
        ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
    } else if (start == EStartState::Minimised) {
        ShowWindow(m_hWnd, SW_SHOWMINIMIZED);
    }
    // Layered forms start invisible when fading in; FadeStep then raises the opacity.
    if (m_bLayered) {
        if (m_bFadeIn) {
            m_fadeAlpha = 0;
            ApplyOpacity(0);
        } else {
            ApplyOpacity(m_targetAlpha);
        }
    }
    if (kind == EWindowKind::Shaped) {
        std::vector<unsigned char> vMask;
        unsigned char* pMask = nullptr;
        int length = 0;
        if (!entry.UnpackMaskToRam(&pMask, length)) {
            return false;
        }
        // The unpacked mask is copied and its buffer freed; the bitmap stays in m_hMask for
        // WM_PAINT.
        vMask.assign(pMask, pMask + length);
        delete[] pMask;
        m_hMask = BitmapFromImage(vMask);
        if (m_hMask == nullptr) {
            return false;
        }
        HRGN hRegion = RegionFromBitmap(m_hMask, 0, 0);
        if (hRegion != nullptr) {
            SetWindowRgn(m_hWnd, hRegion, TRUE);
        }
        m_bShaped = true;
    }
    UpdateWindow(m_hWnd);
    if (m_bTopmost) {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The player fills the client area; FitPlayer then centres it when clipping.
    m_hPlayer = kit::CreatePlayerWindow(
        m_hControl, 0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | kit::kPlayerStyleBit, 0, 0,
        client.right, client.bottom, m_hWnd, nullptr, m_hInstance, nullptr);
    if (m_hPlayer == nullptr) {
        return false;
    }
    PlayerText(kit::kMsgWindowMode, L"opaque");
    FitPlayer();
    return true;
}

bool CWinForm::CreateTransparentWindow(const CPackageForm& entry, int x, int y, int width,
                                       int height)
{
    if (!kit::TransparencyAvailable()) {
        return false;
    }
    // The frame is made layered at alpha 0 below, so it never shows; the movie draws in a separate
    // layered popup at the same screen rectangle, kept aligned by FollowWithPlayer.
    m_hWnd = CreateWindowExW(WS_EX_LAYERED, kFormClassName, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             x, y, width, height, m_hOwner, nullptr, m_hInstance, this);
    if (m_hWnd == nullptr) {
        return false;
    }
    SetLayeredWindowAttributes(m_hWnd, 0, 0, LWA_ALPHA);
    m_hPlayer =
        kit::CreatePlayerWindow(m_hControl, WS_EX_LAYERED, L"", WS_POPUP | kit::kPlayerStyleBit, x,
                                y, width, height, m_hWnd, nullptr, m_hInstance, nullptr);
    if (m_hPlayer == nullptr) {
        return false;
    }
    if (m_id == 0 && m_hPreviewParent == nullptr) {
        ShowSplashAndWait(m_hInstance, CProjector::GetSingleton().GetPackage(), *this, m_hWnd);
    }
    UpdateWindow(m_hPlayer);
    const EStartState start = entry.GetStartState();
    // The player carries the start state, since the frame itself is invisible.
    ShowWindow(m_hPlayer, !entry.m_bVisible                 ? SW_HIDE
                          : start == EStartState::Minimised ? SW_MINIMIZE
                          : start == EStartState::Maximised ? SW_SHOWMAXIMIZED
                                                            : SW_SHOW);
    if (m_bTopmost) {
        SetWindowPos(m_hPlayer, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Clamped here because FadeStep compares against it; ApplyOpacity clamps again.
    m_targetAlpha = std::clamp(m_targetAlpha, 0, 255);
    if (m_bFadeIn) {
        m_fadeAlpha = 0;
        ApplyOpacity(0);
    } else {
        ApplyOpacity(m_targetAlpha);
    }
    SetFocus(m_hWnd);
    return true;
}

// CreateNormalWindow, HandOverMovie and the window procedures read these, so they take effect only
// when set before Initialise.
void CWinForm::SetScreensaver(bool bScreensaver, bool bFullScreen, HWND hPreviewParent)
{
    m_bScreensaver = bScreensaver;
    m_bSaverFullScreen = bFullScreen;
    m_hPreviewParent = hPreviewParent;
}

bool CWinForm::HandOverPreview(const CPackageForm& entry)
{
    unsigned char* pData = nullptr;
    int length = 0;
    // A package without a preview movie shows its form's own.
    if (!entry.UnpackPreviewToRam(&pData, length) || length <= 0) {
        delete[] pData;
        pData = nullptr;
        if (!entry.UnpackSWFToRam(&pData, length)) {
            return false;
        }
    }
    // The unique_ptr frees the buffer on every return below.
    const std::unique_ptr<unsigned char[]> owner(pData);
    // The fourth byte of a SWF file is its version; 9 or later selects the Flash 9 call path.
    SetFlash9(length > 3 && pData[3] >= 9);
    kit::SKitMemory block = {pData, static_cast<DWORD>(length), E_FAIL};
    SendPlayer(kit::kMsgLoadFromMemory, &block);
    // ExactFit stretches the movie to the preview's size.
    PlayerText(kit::kMsgScale, L"ExactFit");
    return SUCCEEDED(block.hr);
}

bool CWinForm::HandOverMovie(const CPackageForm& entry, const SPreparedMovie& movie)
{
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    std::wstring strVars;
    // Global variables are joined as flash variables, e.g. "a=1&b=2"; a null value gives "name=".
    for (const auto& [strName, pValue] : package.m_mGlobalVars) {
        if (!strVars.empty()) {
            strVars += L"&";
        }
        strVars += strName + L"=" + (pValue != nullptr ? pValue->GetString() : std::wstring());
    }
    PlayerText(kit::kMsgFlashVars, strVars);
    if (m_id == 0 && m_hPreviewParent != nullptr) {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        // A preview parent the size of the screen gets the full movie rather than the preview.
        if (client.right != GetSystemMetrics(SM_CXSCREEN) ||
            client.bottom != GetSystemMetrics(SM_CYSCREEN)) {
            return HandOverPreview(entry);
        }
    }
    // Scaling with kept aspect gives ShowAll, scaling without it ExactFit, and no scaling NoScale.
    const wchar_t* pszScale =
        entry.m_bScale ? (entry.m_bKeepAspect ? L"ShowAll" : L"ExactFit") : L"NoScale";
    // Movies not marked Flash 8 load from memory with the working folder as base; Flash 8 movies
    // load by path.
    if (!movie.bFlash8) {
        SetFlash9(true);
        PlayerText(kit::kMsgBase, CSystem::GetSingleton().GetCWD());
        kit::SKitMemory block = {movie.vMovie.data(), static_cast<DWORD>(movie.vMovie.size()),
                                 E_FAIL};
        SendPlayer(kit::kMsgLoadFromMemory, &block);
        PlayerText(kit::kMsgScale, pszScale);
        return SUCCEEDED(block.hr);
    }
    SetFlash9(false);
    const bool bLoaded = PlayerText(kit::kMsgMovie, movie.strPath);
    // Clipped forms show the movie unscaled in their fixed-size player.
    PlayerText(kit::kMsgScale, m_bClip ? L"NoScale" : pszScale);
    // The package keeps 0x00RRGGBB; the player wants red and blue the other way round.
    const unsigned c = entry.m_backgroundColour;
    // e.g. 0x00112233 becomes 0x00332211.
    kit::SKitNumber colour = {
        static_cast<LONG>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)), E_FAIL};
    SendPlayer(kit::kMsgBackground, &colour);
    return bLoaded;
}

// ---- Helpers.

LRESULT CWinForm::SendPlayer(UINT message, void* pBlock) const
{
    // Without a player nothing is sent, so any block keeps its E_FAIL.
    if (m_hPlayer == nullptr) {
        return 0;
    }
    return SendMessageW(m_hPlayer, message, 0, reinterpret_cast<LPARAM>(pBlock));
}

bool CWinForm::PlayerText(UINT message, const std::wstring& strText) const
{
    kit::SKitText block = {strText.c_str(), E_FAIL};
    SendPlayer(message, &block);
    // True only when the player set hr to success.
    return SUCCEEDED(block.hr);
}

void CWinForm::FitPlayer()
{
    if (m_hPlayer == nullptr || m_hWnd == nullptr) {
        return;
    }
    // A transparent form's player is a popup, not a child, so it follows the window's screen
    // rectangle instead of the client area.
    if (IsTransparent()) {
        FollowWithPlayer();
        return;
    }
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (m_bClip) {
        // Clipped: the player keeps its clip size centred in the client; e.g. an 800×600 client
        // and a 400×300 clip put it at (200, 150).
        MoveWindow(m_hPlayer, rc.right / 2 - m_clipWidth / 2, rc.bottom / 2 - m_clipHeight / 2,
                   m_clipWidth, m_clipHeight, TRUE);
    } else {
        MoveWindow(m_hPlayer, 0, 0, rc.right, rc.bottom, TRUE);
    }
}

void CWinForm::FollowWithPlayer()
{
    if (m_hPlayer == nullptr || !IsTransparent()) {
        return;
    }
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    // SWP_NOZORDER keeps the player's place in the z-order.
    SetWindowPos(m_hPlayer, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

SWindowSize CWinForm::Size() const
{
    RECT client = {};
    RECT outer = {};
    GetClientRect(m_hWnd, &client);
    GetWindowRect(m_hWnd, &outer);
    return {client.right - client.left, client.bottom - client.top, outer.right - outer.left,
            outer.bottom - outer.top};
}

EWindowState CWinForm::State() const
{
    // Maximised is checked before minimised; anything else is Normal.
    if (IsZoomed(m_hWnd)) {
        return EWindowState::Maximised;
    }
    return IsIconic(m_hWnd) ? EWindowState::Minimised : EWindowState::Normal;
}

bool CWinForm::ApplyOpacity(int alpha)
{
    // e.g. 300 becomes 255 and -5 becomes 0.
    const int value = std::clamp(alpha, 0, 255);
    if (IsTransparent()) {
        kit::SKitNumber block = {value, E_FAIL};
        SendPlayer(kit::kMsgSetOpacity, &block);
        // m_alpha changes only when the player accepts the value.
        if (SUCCEEDED(block.hr)) {
            m_alpha = value;
        }
        return SUCCEEDED(block.hr);
    }
    const LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    // The layered style is added on demand, so any non-transparent form can take an opacity.
    if ((exStyle & WS_EX_LAYERED) == 0) {
        SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    if (!SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(value), LWA_ALPHA)) {
        return false;
    }
    m_alpha = value;
    return true;
}

// The movie's sizes and positions go through the same screen rule as the package's.
void CWinForm::SetGeometry(int x, int y, int width, int height)
{
    const SFormRect fitted = CProjector::GetSingleton().FitOnScreen({x, y, width, height});
    MoveWindow(m_hWnd, fitted.x, fitted.y, fitted.width, fitted.height, TRUE);
}

void CWinForm::SetStyleBit(LONG bit, bool bOn)
{
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    SetWindowLongW(m_hWnd, GWL_STYLE, bOn ? style | bit : style & ~bit);
    // The redraw repaints the frame so a changed button or system menu shows at once.
    RedrawWindow(m_hWnd, nullptr, nullptr,
                 RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

bool CWinForm::SetRegionFromImage(const std::wstring& strFile, int x, int y)
{
    std::vector<unsigned char> vImage;
    if (!ReadWholeFile(strFile, vImage)) {
        return false;
    }
    HBITMAP hBitmap = BitmapFromImage(vImage);
    if (hBitmap == nullptr) {
        return false;
    }
    HRGN hRegion = RegionFromBitmap(hBitmap, x, y);
    // The old mask is freed only after the new bitmap exists; a failed read or decode leaves the
    // previous shape in place.
    if (m_hMask != nullptr) {
        DeleteObject(m_hMask);
    }
    m_hMask = hBitmap;
    if (hRegion != nullptr) {
        // A successful SetWindowRgn hands the region to the system.
        SetWindowRgn(m_hWnd, hRegion, TRUE);
    }
    m_bShaped = true;
    return true;
}

void CWinForm::EdgeTest()
{
    RECT work = {};
    RECT rc = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(m_hWnd, &rc);
    // Touching an edge counts: a window whose left equals the work area's left reports bLeft.
    const bool bLeft = work.left >= rc.left;
    const bool bRight = rc.right >= work.right;
    const bool bTop = work.top >= rc.top;
    const bool bBottom = rc.bottom >= work.bottom;
    if (bLeft || bRight || bTop || bBottom) {
        kiv::events::RaiseEdgeHits(*this, bLeft, bRight, bTop, bBottom);
    }
}

void CWinForm::DropFiles(HDROP hDrop)
{
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of files.
    const UINT count = DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::wstring> vPaths;
    for (UINT i = 0; i < count; ++i) {
        wchar_t szPath[1025] = {};
        // Paths longer than 1024 characters are truncated.
        DragQueryFileW(hDrop, i, szPath, 1024);
        vPaths.emplace_back(szPath);
    }
    // Released before the rules run; they get only the copied paths.
    DragFinish(hDrop);
    m_rules.OnFilesDropped(*this, vPaths);
}

// ---- Closing.

void CWinForm::CloseForm()
{
    // Only the main form (id 0) ends the application; other forms are hidden.
    if (m_id != 0) {
        hide();
        return;
    }
    if (m_bFadeOut) {
        // With fade-out, the fade thread hides the window and sets m_bQuit when the opacity drops
        // below zero.
        m_bCloseRequested = true;
        return;
    }
    m_bQuit = true;
    ShowWindow(m_hWnd, SW_HIDE);
    // The loop may be waiting for a message; this one ends its wait.
    PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CWinForm::StopPlayback()
{
    kit::SKitNumber block = {0, E_FAIL};
    SendPlayer(kit::kMsgStop, &block);
}

// ---- Fade thread.

bool CWinForm::StartFadeThread()
{
    // Manual-reset and unsignalled: once set it stays set, so every later check in the loop sees
    // it.
    m_hQuitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hQuitEvent == nullptr) {
        return false;
    }
    DWORD threadId = 0;
    m_hFadeThread = CreateThread(nullptr, 0, &CWinForm::FadeThread, this, 0, &threadId);
    return m_hFadeThread != nullptr;
}

void CWinForm::StopFadeThread()
{
    if (m_hFadeThread != nullptr) {
        SetEvent(m_hQuitEvent);
        if (WaitForSingleObject(m_hFadeThread, kFadeThreadWait) != WAIT_OBJECT_0) {
            TerminateThread(m_hFadeThread, 0);
        }
        CloseHandle(m_hFadeThread);
        m_hFadeThread = nullptr;
    }
    if (m_hQuitEvent != nullptr) {
        CloseHandle(m_hQuitEvent);
        m_hQuitEvent = nullptr;
    }
}

DWORD WINAPI CWinForm::FadeThread(LPVOID pParam)
{
    auto* pForm = static_cast<CWinForm*>(pParam);
    // last 0 means no timestamp has been taken yet.
    DWORD last = 0;
    int accumulator = 0;
    // Decided at the first step after ready: the settings are read after the thread starts.
    bool bFadeInDone = false;
    bool bFadeOutStarted = false;
    // The event is polled without waiting, about every kFadeTick milliseconds.
    while (WaitForSingleObject(pForm->m_hQuitEvent, 0) != WAIT_OBJECT_0) {
        pForm->FadeStep(last, accumulator, bFadeInDone, bFadeOutStarted);
        Sleep(kFadeTick);
    }
    return 0;
}

void CWinForm::FadeStep(DWORD& last, int& accumulator, bool& bFadeInDone, bool& bFadeOutStarted)
{
    if (!m_bReady) {
        return;
    }
    const DWORD now = timeGetTime();
    // Without fade-in, the fade-in phase is skipped at the first ready step.
    if (!bFadeInDone && !m_bFadeIn) {
        bFadeInDone = true;
    }
    if (!bFadeInDone) {
        if (last == 0) {
            last = now;
        }
        // Elapsed milliseconds accumulate and each m_fadeStep of them adds one to the opacity;
        // e.g. a step of 4 and 10 ms elapsed add 2 and carry 2.
        accumulator += static_cast<int>(now - last);
        last = now;
        if (accumulator >= m_fadeStep) {
            m_fadeAlpha += accumulator / m_fadeStep;
            accumulator %= m_fadeStep;
        }
        // Passing the target ends the fade-in at exactly the target.
        if (m_fadeAlpha > m_targetAlpha) {
            m_fadeAlpha = m_targetAlpha;
            bFadeInDone = true;
        }
        ApplyOpacity(m_fadeAlpha);
        return;
    }
    // Fade-out runs only after fade-in is over and CloseForm has asked for it.
    if (!m_bFadeOut || !m_bCloseRequested) {
        return;
    }
    if (!bFadeOutStarted) {
        bFadeOutStarted = true;
        last = now;
        accumulator = 0;
        // Starts from the current opacity, not the target.
        m_fadeAlpha = m_alpha;
    }
    accumulator += static_cast<int>(now - last);
    last = now;
    if (accumulator >= m_fadeStep) {
        m_fadeAlpha -= accumulator / m_fadeStep;
        accumulator %= m_fadeStep;
    }
    if (m_fadeAlpha < 0) {
        // Below zero the fade is over: the window is hidden, the flags reset and the alpha put
        // back to the target; the main form then quits.
        m_fadeAlpha = m_targetAlpha;
        ShowWindow(m_hWnd, SW_HIDE);
        if (m_hPlayer != nullptr && IsTransparent()) {
            ShowWindow(m_hPlayer, SW_HIDE);
        }
        m_bCloseRequested = false;
        bFadeOutStarted = false;
        if (m_id == 0) {
            m_bQuit = true;
            PostMessageW(m_hWnd, WM_NULL, 0, 0);
        }
        return;
    }
    ApplyOpacity(m_fadeAlpha);
}

// ---- Window procedures.

LRESULT CALLBACK CWinForm::FormWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the form pointer; messages that come before it go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* pForm = static_cast<CWinForm*>(pCreate->lpCreateParams);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pForm));
        if (pForm != nullptr) {
            pForm->m_hWnd = hWnd;
        }
    }
    CWinForm* pForm = FormOf(hWnd);
    // The handle check keeps a stored pointer from answering for another window.
    if (pForm == nullptr || pForm->m_hWnd != hWnd) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return pForm->OnMessage(message, wParam, lParam);
}

LRESULT CWinForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        if (m_id == 0) {
            CCommandsHandler::GetSingleton().ReleaseThread();
            // A preview goes with the window it is shown in.
            if (m_hPreviewParent != nullptr) {
                // A preview ends with its window; the quit is posted to the thread's queue since
                // this window takes no more messages.
                m_bQuit = true;
                // This window takes no more messages; the thread's queue wakes the loop.
                PostMessageW(nullptr, WM_NULL, 0, 0);
            }
        }
        break;
    case WM_TIMER:
        // Ends a preview whose parent window no longer exists.
        if (wParam == kPreviewWatch && m_hPreviewParent != nullptr && !IsWindow(m_hPreviewParent)) {
            m_bQuit = true;
            PostMessageW(nullptr, WM_NULL, 0, 0);
        }
        break;
    case WM_MOVE:
    case WM_MOVING: {
        FollowWithPlayer();
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        // A minimised window's position is not reported.
        if (m_bReady && !IsIconic(m_hWnd)) {
            m_rules.OnMoved(*this, rc.left, rc.top);
        }
        break;
    }
    case WM_SIZING: {
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        m_rules.OnMoved(*this, rc.left, rc.top);
        break;
    }
    case WM_SIZE: {
        if (m_bConstraints && wParam != SIZE_MINIMIZED) {
            RECT rc;
            GetWindowRect(m_hWnd, &rc);
            const int width = rc.right - rc.left;
            const int height = rc.bottom - rc.top;
            // std::max keeps the upper bound at least the lower, as std::clamp needs; e.g. a
            // minimum width of 300 with a maximum of 200 clamps any width to 300.
            const int clampedWidth =
                std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
            const int clampedHeight =
                std::clamp(height, m_minHeight, std::max(m_minHeight, m_maxHeight));
            if (clampedWidth != width || clampedHeight != height) {
                MoveWindow(m_hWnd, rc.left, rc.top, clampedWidth, clampedHeight, TRUE);
                // The MoveWindow brings another WM_SIZE, which runs the rest with the clamped
                // size.
                return 1;
            }
        }
        FitPlayer();
        if (m_bReady && wParam != SIZE_MINIMIZED) {
            m_rules.OnResized(
                *this, wParam == SIZE_MAXIMIZED ? EWindowState::Maximised : EWindowState::Normal,
                Size());
        }
        break;
    }
    case WM_GETMINMAXINFO:
        if (m_bConstraints) {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
            pInfo->ptMinTrackSize = {m_minWidth, m_minHeight};
            pInfo->ptMaxTrackSize = {m_maxWidth, m_maxHeight};
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED:
        if (m_bReady) {
            EdgeTest();
        }
        break;
    case WM_SETFOCUS:
        OutputDebugStringA(("setfocus main form " + std::to_string(m_id) + "\n").c_str());
        if (m_bReady) {
            m_rules.OnFocus(*this, true);
        }
        return 0;
    case WM_KILLFOCUS: {
        OutputDebugStringA(("killfocus main form " + std::to_string(m_id) + "\n").c_str());
        const HWND hTo = reinterpret_cast<HWND>(wParam);
        // Focus moving into the player, or into a child of it, is not a loss of focus.
        if (m_bReady && hTo != m_hPlayer && (hTo == nullptr || GetParent(hTo) != m_hPlayer)) {
            m_rules.OnFocus(*this, false);
        }
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (m_bReady) {
            m_rules.OnAppActivation(wParam != FALSE);
        }
        break;
    case WM_ERASEBKGND:
        // Reports the background erased so nothing is painted under the player.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(m_hWnd, &ps);
        // Clipped forms fill the client area around the player with the clip colour; shaped forms
        // draw the mask bitmap.
        if (m_bClip && m_bBackgroundPainted) {
            RECT rc;
            GetClientRect(m_hWnd, &rc);
            HBRUSH hBrush = CreateSolidBrush(m_clipColour);
            FillRect(hdc, &rc, hBrush);
            DeleteObject(hBrush);
        } else if (m_bShaped && m_bReady && m_hMask != nullptr) {
            HDC hMem = CreateCompatibleDC(hdc);
            HGDIOBJ hOld = SelectObject(hMem, m_hMask);
            BITMAP bm = {};
            GetObjectW(m_hMask, sizeof bm, &bm);
            BitBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCCOPY);
            SelectObject(hMem, hOld);
            DeleteDC(hMem);
        }
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // The rules decide; not passing WM_CLOSE on keeps the system from destroying the window.
        Apply(m_rules.OnCloseBox(*this));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Keys not consumed go on to DefWindowProcW.
        return OnPlayerMessage(message, wParam, lParam) == 0
                   ? 0
                   : DefWindowProcW(m_hWnd, message, wParam, lParam);
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            // The main form minimises to the tray when the host asks for it.
            if (m_id == 0 &&
                CCommandsPluginApplication::GetSingleton().GetHostOperations().IsMinimiseToTray()) {
                CCommandsPluginApplication::GetSingleton().GetHostOperations().Minimize(m_id);
                return 0;
            }
            ShowWindow(m_hWnd, SW_SHOWMINIMIZED);
            m_rules.OnStateChanged(*this, EWindowState::Minimised, Size());
            return 0;
        case SC_MAXIMIZE:
            kiv::events::RaiseFormMaximize(*this, Size().clientWidth, Size().clientHeight,
                                           Size().width, Size().height);
            // Maximise and restore raise their event and then fall through to DefWindowProcW, so
            // the sizes are those from before the change.
            break;
        case SC_RESTORE:
            kiv::events::RaiseFormRestore(*this, Size().clientWidth, Size().clientHeight,
                                          Size().width, Size().height);
            break;
        default:
            break;
        }
        break;
    case WM_DROPFILES:
        DropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COMMAND:
        // A zero high word marks a menu command; accelerator and control notifications are left
        // alone.
        if (wParam <= 0xFFFF) {
            DispatchMenuCommand(static_cast<int>(wParam));
        }
        break;
    case WM_INITMENU:
        if (m_hMenuBar != nullptr && reinterpret_cast<HMENU>(wParam) == m_hMenuBar) {
            RebuildMainMenu();
        }
        break;
    case kTrayMessage:
        if (m_id == 0) {
            OnTrayNotify(wParam, lParam);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        // A call from the player goes to the commands handler; the result returns wrapped in
        // string tags, and 1 marks it handled.
        if (pHeader != nullptr && pHeader->code == kit::kNotifyCall &&
            pHeader->hwndFrom == m_hPlayer) {
            const auto* pCall = reinterpret_cast<const kit::SKitCallNotify*>(lParam);
            const std::wstring strResult = CCommandsHandler::GetSingleton().OnExecuteCommandEI(
                pCall->pszRequest != nullptr ? pCall->pszRequest : L"");
            kit::SetReturnValue(m_hPlayer, (L"<string>" + strResult + L"</string>").c_str());
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Keys and focus as both the form window and the player window see them; 0 when consumed.
LRESULT CWinForm::OnPlayerMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && m_bEscapeCloses) {
        Apply(m_rules.OnEscapeKey(*this));
        return 0;
    }
    // Alt+F4 is always consumed; it reaches the rules only with the exit handler on or when the
    // package lets it close the form.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) {
        if (IsExitHandlerOn()) {
            Apply(m_rules.OnCloseKey(*this));
        } else if (m_bAltF4Closes) {
            Apply(m_rules.OnCloseKey(*this));
        }
        return 0;
    }
    return 1;
}

// Returns true when the player must not see the mouse message.
bool CWinForm::OnPlayerMouse(UINT message, POINT point)
{
    POINT screen = point;
    ClientToScreen(m_hPlayer, &screen);
    if (message == WM_MOUSEMOVE) {
        if (m_bDragging && m_bDrag) {
            const RECT rc = [this] {
                RECT r = {};
                GetWindowRect(m_hWnd, &r);
                return r;
            }();
            // The window follows the cursor from where the drag began; e.g. window at (100,100),
            // press at (150,120), cursor now at (160,125) puts it at (110,105).
            MoveWindow(m_hWnd, m_dragWindow.x + screen.x - m_dragCursor.x,
                       m_dragWindow.y + screen.y - m_dragCursor.y, rc.right - rc.left,
                       rc.bottom - rc.top, TRUE);
        }
        return false;
    }
    const bool bDown =
        message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    const int mode = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? m_leftMouse
                     : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? m_rightMouse
                                                                            : m_middleMouse;
    auto noteAnchor = [&] {
        RECT rc = {};
        GetWindowRect(m_hWnd, &rc);
        m_dragCursor = screen;
        m_dragWindow = {rc.left, rc.top};
        m_bDragging = true;
    };
    // Mode 1 swallows every button message.
    if (mode == 1) {
        return true;
    }
    // Mode 2 drags with the button itself: the press anchors, the release ends it, and the player
    // sees neither.
    if (mode == 2) {
        if (bDown) {
            if (!m_bDrag) {
                startDrag();
            }
            noteAnchor();
        } else {
            if (m_bDrag) {
                stopDrag();
            }
            m_bDragging = false;
        }
        return true;
    }
    // The movie gets the button; a drag the movie switched on follows the left one.
    if (message == WM_RBUTTONUP) {
        ShowContextMenu(screen);
    }
    if (message == WM_LBUTTONDOWN && m_bDrag) {
        noteAnchor();
    } else if (message == WM_LBUTTONUP) {
        m_bDragging = false;
    }
    return false;
}

bool CWinForm::IsScreensaverExit(UINT message)
{
    if (!m_bScreensaver) {
        return false;
    }
    if (message == WM_KEYDOWN) {
        return m_bScrKeyPressExits;
    }
    if (!m_bScrMouseMoveExits) {
        return false;
    }
    if (message == WM_LBUTTONDOWN) {
        return m_leftMouse == 0;
    }
    if (message != WM_MOUSEMOVE) {
        return false;
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    // The first move only records the cursor; a recorded (0,0) counts as none.
    if (m_scrCursor.x == 0 && m_scrCursor.y == 0) {
        m_scrCursor = cursor;
        return false;
    }
    // Both coordinates must change: (500,300) then (501,300) does not exit.
    return cursor.x != m_scrCursor.x && cursor.y != m_scrCursor.y;
}

void CWinForm::EndScreensaver()
{
    if (m_hPreviewParent != nullptr) {
        DWORD_PTR result = 0;
        // A preview asks its parent to end by sending a mouse move, giving up after 2 seconds if
        // the parent hangs.
        SendMessageTimeoutW(m_hPreviewParent, WM_MOUSEMOVE, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
        return;
    }
    // Run with "/s" the screensaver is the whole application; without a switch nobody asked it
    // to end.
    if (m_bSaverFullScreen) {
        if (auto* pMain = dynamic_cast<CWinForm*>(CProjector::GetSingleton().GetMainForm())) {
            pMain->CloseForm();
        }
    }
}

LRESULT CALLBACK CWinForm::PlayerSubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWinForm* pForm = FormOfPlayer(hWnd);
    if (pForm == nullptr || pForm->m_previousPlayerProc == nullptr) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    // Held locally for the forward at the end.
    const WNDPROC previous = pForm->m_previousPlayerProc;
    if (pForm->IsScreensaverExit(message)) {
        // The input still reaches the movie.
        pForm->EndScreensaver();
    }
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (pForm->OnPlayerMessage(message, wParam, lParam) == 0) {
            return 0;
        }
        break;
    case WM_SETFOCUS:
        OutputDebugStringA(("setfocus child form " + std::to_string(pForm->m_id) + "\n").c_str());
        // The player's own focus messages are swallowed; WM_KILLFOCUS still tells the rules,
        // unless focus goes to the form or to a child of the player.
        return 0;
    case WM_KILLFOCUS: {
        OutputDebugStringA(("killfocus child form " + std::to_string(pForm->m_id) + "\n").c_str());
        const HWND hTo = reinterpret_cast<HWND>(wParam);
        if (pForm->m_bReady && hTo != pForm->m_hWnd && (hTo == nullptr || GetParent(hTo) != hWnd)) {
            pForm->m_rules.OnFocus(*pForm, false);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (pForm->OnPlayerMouse(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            // A consumed mouse message returns 1 and is not forwarded.
            return 1;
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(previous, hWnd, message, wParam, lParam);
}

} // namespace kiv::winrunner
