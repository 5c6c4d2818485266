// The per-form operations of the Windows slot list, acting on the real windows.
#include "winrunner/WinForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/PlayerXml.h"
#include "projector/Projector.h"
#include "projector/application/CommandsPluginApplication.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace kiv::winrunner {
namespace kit = kiv::playerkit;

namespace {

// Numbers arrive as text and read the way wcstol reads them.
int ToInt(const std::wstring& str)
{
    // e.g. "12px" gives 12, " 7" gives 7, and "abc" or an empty string gives 0.
    return static_cast<int>(std::wcstol(str.c_str(), nullptr, 10));
}

// Splits on every occurrence of the separator and keeps empty parts: "a|b||c" with "|" gives "a",
// "b", "", "c", and an empty text gives one empty part. An empty separator returns the whole text
// as one part.
std::vector<std::wstring> Split(const std::wstring& strText, const std::wstring& strSeparator)
{
    std::vector<std::wstring> vParts;
    if (strSeparator.empty()) {
        vParts.push_back(strText);
        return vParts;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = strText.find(strSeparator, from);
        if (at == std::wstring::npos) {
            vParts.push_back(strText.substr(from));
            return vParts;
        }
        vParts.push_back(strText.substr(from, at - from));
        // Continuing after the whole separator lets separators longer than one character work.
        from = at + strSeparator.size();
    }
}

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

} // namespace

int CWinForm::GetId()
{
    return m_id;
}

void* CWinForm::GetHWND()
{
    return m_hWnd;
}

void* CWinForm::GetHInstance()
{
    return m_hInstance;
}

void* CWinForm::GetPlayerHWND()
{
    return m_hPlayer;
}

bool CWinForm::IsTopmost()
{
    return m_bTopmost;
}

const wchar_t* CWinForm::GetCaption()
{
    return m_strCaption.c_str();
}

void CWinForm::addMask(const std::wstring& strX, const std::wstring& strY,
                       const std::wstring& strImage)
{
    // The image is read from the file and its region placed at the given offset through
    // SetRegionFromImage.
    SetRegionFromImage(strImage, ToInt(strX), ToInt(strY));
}

bool CWinForm::callFunction(const std::wstring& strFunction, const std::wstring& strArgumentText,
                            const std::wstring& strSeparator)
{
    const std::vector<std::wstring> vArgs = Split(strArgumentText, strSeparator);
    // Flash 9 movies are called through the player's function-call interface; older ones get the
    // call written into a variable.
    if (IsFlash9()) {
        // Arguments are text; escaped, a "<" or "&" in one cannot break the request's XML.
        const std::wstring strRequest = kiv::bridge::BuildPlayerInvoke(strFunction, vArgs);
        wchar_t szAnswer[1024] = {};
        // The answer is read into the buffer and dropped; 1023 leaves room for the terminator, and
        // this path reports true whatever the player answers.
        kit::CallFunction(m_hPlayer, strRequest.c_str(), szAnswer, 1023);
        return true;
    }
    // e.g. function "f" with arguments "a" and "b" gives "f", separator, "a", separator, "b", all
    // in one variable value.
    std::wstring strValue = strFunction;
    for (const std::wstring& strArg : vArgs) {
        strValue += kiv::bridge::tokens::kFieldSeparator + strArg;
    }
    return SetVariable(kiv::bridge::tokens::kCallFunctionVariable, strValue);
}

bool CWinForm::callFunctionUnicode(const std::wstring& strFunction,
                                   const std::wstring& strArgumentText,
                                   const std::wstring& strSeparator)
{
    return callFunction(strFunction, strArgumentText, strSeparator);
}

void CWinForm::constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                           const std::wstring& strMinWidth, const std::wstring& strMinHeight)
{
    // Maxima are kept as given; both limits apply through WM_GETMINMAXINFO and the WM_SIZE clamp
    // once m_bConstraints is set.
    m_maxWidth = ToInt(strMaxWidth);
    m_maxHeight = ToInt(strMaxHeight);
    // A minimum beyond the screen would make the window that large.
    const SFormRect least =
        CProjector::GetSingleton().FitOnScreen({0, 0, ToInt(strMinWidth), ToInt(strMinHeight)});
    m_minWidth = least.width;
    m_minHeight = least.height;
    m_bConstraints = true;
}

void CWinForm::dndDisable()
{
    DragAcceptFiles(m_hWnd, FALSE);
}

void CWinForm::dndEnable()
{
    DragAcceptFiles(m_hWnd, TRUE);
}

void CWinForm::goToFrame(const std::wstring& strFrame)
{
    // hr starts as E_FAIL; the result is not checked here.
    kit::SKitNumber block = {ToInt(strFrame), E_FAIL};
    SendPlayer(kit::kMsgGoToFrame, &block);
}

void CWinForm::goToLabel(const std::wstring& strLabel)
{
    kit::SKitPair block = {L"/", strLabel.c_str(), E_FAIL};
    SendPlayer(kit::kMsgGoToLabel, &block);
}

void CWinForm::hide()
{
    ShowWindow(m_hWnd, SW_HIDE);
    // A transparent form's player is a separate popup window, so it has to be hidden on its own.
    if (m_hPlayer != nullptr) {
        ShowWindow(m_hPlayer, SW_HIDE);
    }
}

void CWinForm::hideMask()
{
    // Clearing the region makes the window rectangular again and stops WM_PAINT drawing the mask;
    // the mask bitmap itself is kept.
    m_bShaped = false;
    SetWindowRgn(m_hWnd, nullptr, TRUE);
}

void CWinForm::hideCaption(const std::wstring& strFlag)
{
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    // Only the text "false" shows the caption; any other value hides it.
    if (strFlag == L"false") {
        SetWindowLongW(m_hWnd, GWL_STYLE, style | WS_CAPTION);
        const RECT rc = WindowRect(m_hWnd);
        // Moving the window makes the system compute the new frame.
        MoveWindow(m_hWnd, rc.left - 1, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    } else if ((style & WS_CAPTION) != 0) {
        SetWindowLongW(m_hWnd, GWL_STYLE, style & ~WS_CAPTION);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateWindow(m_hWnd);
    }
}

void CWinForm::maximize()
{
    ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
    const SWindowSize size = Size();
    // Reports client size, then outer size, as measured after the window has been maximised.
    kiv::events::RaiseFormMaximize(*this, size.clientWidth, size.clientHeight, size.width,
                                   size.height);
}

void CWinForm::minimize()
{
    ShowWindow(m_hWnd, SW_SHOWMINIMIZED);
    // The rules hear of the new state together with the size after the change.
    m_rules.OnStateChanged(*this, EWindowState::Minimised, Size());
}

void CWinForm::restore()
{
    ShowWindow(m_hWnd, SW_RESTORE);
    m_rules.OnStateChanged(*this, EWindowState::Normal, Size());
}

void CWinForm::setFocus()
{
    SetFocus(m_hWnd);
}

void CWinForm::setStatusBarText(const std::wstring& strText)
{
    if (m_hStatusBar != nullptr) {
        SendMessageW(m_hStatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(strText.c_str()));
    }
}

void CWinForm::shake(const std::wstring& strCount)
{
    const RECT rc = WindowRect(m_hWnd);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // Each round moves the window 2 pixels down-right, then up-left, with 10 ms pauses that block
    // this thread; "5" takes about 100 ms. A count of zero or less only puts the window back.
    for (int i = 0; i < ToInt(strCount); ++i) {
        MoveWindow(m_hWnd, rc.left + 2, rc.top + 2, width, height, TRUE);
        Sleep(10);
        MoveWindow(m_hWnd, rc.left - 2, rc.top - 2, width, height, TRUE);
        Sleep(10);
    }
    // Ends at the position read before the first move.
    MoveWindow(m_hWnd, rc.left, rc.top, width, height, TRUE);
}

void CWinForm::show()
{
    ShowWindow(m_hWnd, SW_SHOW);
    if (m_hPlayer != nullptr) {
        ShowWindow(m_hPlayer, SW_SHOW);
    }
}

void CWinForm::showFullScreen(const std::wstring&) {}

void CWinForm::showInScreen(const std::wstring&) {}

void CWinForm::showMask(const std::wstring& strImage)
{
    SetRegionFromImage(strImage, 0, 0);
}

std::wstring CWinForm::showModal()
{
    // m_bModal holds for the loop's lifetime; the result starts empty, so a window hidden without
    // one being set returns an empty string.
    m_bModal = true;
    CCommandsPluginApplication& application = CCommandsPluginApplication::GetSingleton();
    application.SetModalResult(std::wstring());
    show();
    MSG msg;
    // The nested loop dispatches every message of this thread, so other windows stay live; it ends
    // when this window is hidden, on WM_QUIT or on a GetMessageW error.
    while (IsWindowVisible(m_hWnd) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    m_bModal = false;
    return application.GetModalResult();
}

void CWinForm::showStatusBar()
{
    if (m_hStatusBar == nullptr) {
        // Created once, with child id 100; later calls only show it again.
        m_hStatusBar =
            CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 1, 1, 100,
                            1, m_hWnd, reinterpret_cast<HMENU>(100), m_hInstance, nullptr);
    }
    if (m_hStatusBar != nullptr) {
        ShowWindow(m_hStatusBar, SW_SHOW);
    }
}

void CWinForm::startDrag()
{
    m_bDrag = true;
}

void CWinForm::stopDrag()
{
    m_bDrag = false;
}

int CWinForm::getalpha()
{
    // A transparent form's opacity lives in the player; if the player does not answer, the block
    // keeps 0.
    if (IsTransparent()) {
        kit::SKitNumber block = {0, E_FAIL};
        SendPlayer(kit::kMsgGetOpacity, &block);
        return block.value;
    }
    // For other forms, the last value ApplyOpacity set.
    return m_alpha;
}

void CWinForm::setalpha(const std::wstring& strValue)
{
    ApplyOpacity(ToInt(strValue));
}

void CWinForm::setbaseURL(const std::wstring& strURL)
{
    PlayerText(kit::kMsgBase, strURL);
}

void CWinForm::setbgColor(const std::wstring& strColour)
{
    PlayerText(kit::kMsgBackgroundText, strColour);
}

int CWinForm::getheight()
{
    const RECT rc = WindowRect(m_hWnd);
    return rc.bottom - rc.top;
}

void CWinForm::setheight(const std::wstring& strValue)
{
    // Each position and size setter reads the other three values from the current window rectangle
    // and goes through SetGeometry, so the screen rule applies; e.g. setheight("300") keeps x, y
    // and width.
    SetGeometry(getx(), gety(), getwidth(), ToInt(strValue));
}

bool CWinForm::getisCreated()
{
    return false;
}

void CWinForm::settitle(const std::wstring& strTitle)
{
    SetWindowTextW(m_hWnd, strTitle.c_str());
}

void CWinForm::settitleUnicode(const std::wstring& strTitle)
{
    settitle(strTitle);
}

std::wstring CWinForm::gettitle()
{
    wchar_t szTitle[2049] = {};
    // 2048 counts the terminator, so at most 2047 characters are read; std::max turns a negative
    // length into an empty string.
    const int length = GetWindowTextW(m_hWnd, szTitle, 2048);
    return std::wstring(szTitle, static_cast<std::size_t>(std::max(length, 0)));
}

bool CWinForm::getvisible()
{
    return IsWindowVisible(m_hWnd) != FALSE;
}

void CWinForm::setvisible(const std::wstring& strFlag)
{
    if (strFlag == L"false") {
        hide();
    } else {
        show();
    }
}

int CWinForm::getwidth()
{
    const RECT rc = WindowRect(m_hWnd);
    return rc.right - rc.left;
}

void CWinForm::setwidth(const std::wstring& strValue)
{
    SetGeometry(getx(), gety(), ToInt(strValue), getheight());
}

std::wstring CWinForm::getwindowState()
{
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    // Maximised is checked first; the result is one of "max", "min" or "nor".
    if ((style & WS_MAXIMIZE) != 0) {
        return L"max";
    }
    return (style & WS_MINIMIZE) != 0 ? L"min" : L"nor";
}

int CWinForm::getx()
{
    return WindowRect(m_hWnd).left;
}

void CWinForm::setx(const std::wstring& strValue)
{
    SetGeometry(ToInt(strValue), gety(), getwidth(), getheight());
}

int CWinForm::gety()
{
    return WindowRect(m_hWnd).top;
}

void CWinForm::sety(const std::wstring& strValue)
{
    SetGeometry(getx(), ToInt(strValue), getwidth(), getheight());
}

void CWinForm::setshowMaxBtn(bool bShow)
{
    SetStyleBit(WS_MAXIMIZEBOX, bShow);
}

void CWinForm::setshowMinBtn(bool bShow)
{
    SetStyleBit(WS_MINIMIZEBOX, bShow);
}

void CWinForm::setshowSysBtn(bool bShow)
{
    SetStyleBit(WS_SYSMENU, bShow);
}

void CWinForm::close()
{
    // The main form (id 0) closes through CloseForm, which ends the application or starts the
    // fade-out.
    if (m_id == 0) {
        CloseForm();
        return;
    }
    hide();
    if (m_hPlayer != nullptr) {
        kit::SKitNumber block = {0, E_FAIL};
        SendPlayer(kit::kMsgStop, &block);
        // The original procedure is restored before destruction so the subclass procedure does not
        // see the player's last messages.
        if (m_previousPlayerProc != nullptr) {
            SetWindowLongPtrW(m_hPlayer, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(m_previousPlayerProc));
        }
        const HWND hPlayer = m_hPlayer;
        // m_hPlayer is cleared before DestroyWindow, so SendPlayer and the destructor no longer
        // reach the player.
        m_hPlayer = nullptr;
        DestroyWindow(hPlayer);
    }
    CCommandsHandler::GetSingleton().Delete_Form(m_id);
}

void CWinForm::setstyle(const std::wstring& strStyle)
{
    LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    bool bWrite = true;
    // Each known name sets the tool-window and thick-frame bits; e.g. "sizeabletool" turns both
    // on, while "noborder" turns both off and clears the border.
    if (strStyle == L"standard") {
        exStyle &= ~WS_EX_TOOLWINDOW;
        style &= ~WS_THICKFRAME;
    } else if (strStyle == L"sizeablestandard") {
        exStyle &= ~WS_EX_TOOLWINDOW;
        style |= WS_THICKFRAME;
    } else if (strStyle == L"tool") {
        exStyle |= WS_EX_TOOLWINDOW;
        style &= ~WS_THICKFRAME;
    } else if (strStyle == L"sizeabletool") {
        exStyle |= WS_EX_TOOLWINDOW;
        style |= WS_THICKFRAME;
    } else if (strStyle == L"dialog") {
        style = (style & ~WS_THICKFRAME) | WS_DLGFRAME | WS_BORDER;
        exStyle &= ~WS_EX_TOOLWINDOW;
    } else if (strStyle == L"noborder") {
        style &= ~(WS_THICKFRAME | WS_BORDER);
        exStyle &= ~WS_EX_TOOLWINDOW;
    } else {
        bWrite = false;
    }
    if (bWrite) {
        // Every known name except "dialog" and "noborder" ends with a thin border.
        if (strStyle != L"dialog" && strStyle != L"noborder") {
            style |= WS_BORDER;
        }
        SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle);
        SetWindowLongW(m_hWnd, GWL_STYLE, style);
    }
    // SWP_FRAMECHANGED makes the system recompute the frame from the style just written; this call
    // runs even for an unknown name.
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void CWinForm::settype(const std::wstring&) {}

// The mouse handling reads the package's modes; these record the movie's word only.
void CWinForm::setleftmousebtn(const std::wstring& strMode)
{
    // Any other word leaves the mode unchanged.
    if (strMode == L"send") {
        m_leftMouse = 0;
    } else if (strMode == L"drag") {
        m_leftMouse = 1;
    } else if (strMode == L"ignore") {
        m_leftMouse = 2;
    }
}

void CWinForm::setrightmousebtn(const std::wstring&) {}

void CWinForm::setmiddlemousebtn(const std::wstring&) {}

void CWinForm::setvariable(const std::wstring& strName, const std::wstring& strValue)
{
    SetVariable(strName, strValue);
}

bool CWinForm::SetScaleMode(int mode)
{
    // hr starts as E_FAIL, so a player that does not answer, or no player at all (SendPlayer then
    // sends nothing), reads as failure.
    kit::SKitNumber block = {mode, E_FAIL};
    SendPlayer(kit::kMsgScaleMode, &block);
    return SUCCEEDED(block.hr);
}

bool CWinForm::SetAlignMode(int mode)
{
    kit::SKitNumber block = {mode, E_FAIL};
    SendPlayer(kit::kMsgAlignMode, &block);
    return SUCCEEDED(block.hr);
}

std::wstring CWinForm::GetVariable(const std::wstring& strName)
{
    // Asked twice: first with no buffer to learn the length, then with a buffer one longer for the
    // terminator; e.g. "abc" reports 3 and gets a buffer of 4.
    kit::SKitGetVariable block = {strName.c_str(), nullptr, 0, E_FAIL};
    SendPlayer(kit::kMsgGetVariable, &block);
    if (FAILED(block.hr) || block.length < 0) {
        return std::wstring();
    }
    std::vector<wchar_t> vBuffer(static_cast<std::size_t>(block.length) + 1, L'\0');
    block.pszBuffer = vBuffer.data();
    block.length = static_cast<int>(vBuffer.size());
    // hr is reset so the second answer is judged on its own.
    block.hr = E_FAIL;
    SendPlayer(kit::kMsgGetVariable, &block);
    if (FAILED(block.hr)) {
        return std::wstring();
    }
    // The string stops at the first null character in the buffer.
    return vBuffer.data();
}

bool CWinForm::LoadMovie(int level, const std::wstring& strURL)
{
    kit::SKitLevelUrl block = {level, strURL.c_str(), E_FAIL};
    SendPlayer(kit::kMsgLoadMovie, &block);
    return SUCCEEDED(block.hr);
}

bool CWinForm::SetSWFDir(const std::wstring& strFolder)
{
    // Same message as setbaseURL.
    return PlayerText(kit::kMsgBase, strFolder);
}

bool CWinForm::SetVariable(const std::wstring& strName, const std::wstring& strValue)
{
    kit::SKitPair block = {strName.c_str(), strValue.c_str(), E_FAIL};
    SendPlayer(kit::kMsgSetVariable, &block);
    return SUCCEEDED(block.hr);
}

void CWinForm::EnableExitHandler()
{
    CKitForm::EnableExitHandler();
}

void CWinForm::setScrMouseMoveExists(bool bExits)
{
    m_bScrMouseMoveExits = bExits;
}

void CWinForm::setScrKeyPressExists(bool bExits)
{
    m_bScrKeyPressExits = bExits;
}

bool CWinForm::TransmitEventCallback(const std::wstring& strInvokeXml)
{
    if (m_hPlayer == nullptr) {
        // Without a player there is nothing to call; the call still reports true.
        return true;
    }
    wchar_t szAnswer[1024] = {};
    kit::CallFunction(m_hPlayer, strInvokeXml.c_str(), szAnswer, 1023);
    return true;
}

bool CWinForm::TransmitEventVariable(const std::wstring& strFunction,
                                     const std::wstring& strJoinedArguments)
{
    // Same variable format as callFunction's non-Flash-9 path, with the arguments already joined
    // by the caller.
    return SetVariable(kiv::bridge::tokens::kCallFunctionVariable,
                       strFunction + kiv::bridge::tokens::kFieldSeparator + strJoinedArguments);
}

} // namespace kiv::winrunner
