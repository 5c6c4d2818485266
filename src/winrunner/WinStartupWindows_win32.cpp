/*
 * Shows the two windows that come before the movie. For the password dialog, AskStartupPassword
 * passes a SPasswordDialog through DialogBoxParamW. PasswordProc keeps it in DWLP_USER and, on OK
 * or Cancel, copies the text out and then wipes its own copies. For the splash, ShowSplashAndWait
 * builds the bitmap and a topmost popup whose SSplashState pointer travels through WM_CREATE into
 * GWLP_USERDATA. It then pumps messages until SplashProc's timer handler sets bDone, and finally
 * frees the bitmap and the window.
 */
#include "winrunner/WinStartupWindows.h"

#include "commandshandler/EventRaiser.h"
#include "package/ImageFiles.h"
#include "package/Package.h"
#include "system/SecretText.h"
#include "winrunner/WinImages.h"

#include <mmsystem.h>

#include <memory>
#include <vector>

namespace kiv::winrunner {
namespace {

// This leaves room for 259 characters and the terminator.
constexpr int kPasswordCapacity = 260; // 259 characters and the terminator
constexpr UINT_PTR kSplashTimer = 13107;
// The timer period is in milliseconds, and it also bounds each wait in the splash loop.
constexpr UINT kSplashPeriod = 20;
constexpr DWORD kSplashSettle = 25;

// Both pointers refer to the caller's strings, which outlive the modal dialog.
struct SPasswordDialog
{
    const std::wstring* pTitle;
    std::wstring* pEntered;
};

INT_PTR CALLBACK PasswordProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The dialog data is stored here because WM_COMMAND receives no lParam that carries it.
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        const auto* pDialog = reinterpret_cast<const SPasswordDialog*>(lParam);
        SetWindowTextW(hDlg, pDialog->pTitle->c_str());
        return TRUE;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        // Other commands, such as notifications from the edit box, are left to the default dialog
        // handling.
        if (id != IDOK && id != IDCANCEL) {
            return FALSE;
        }
        const auto* pDialog =
            reinterpret_cast<const SPasswordDialog*>(GetWindowLongPtrW(hDlg, DWLP_USER));
        wchar_t szText[kPasswordCapacity] = {};
        // The text is copied for Cancel as well, so strEntered is overwritten either way; the
        // caller tells the two apart only by the result.
        const UINT length = GetDlgItemTextW(hDlg, kPasswordEdit, szText, kPasswordCapacity);
        if (pDialog != nullptr) {
            pDialog->pEntered->assign(szText, length);
        }
        // Neither this buffer nor the edit control keeps the text once it was handed on.
        kiv::secret::Wipe(szText, kPasswordCapacity);
        SetDlgItemTextW(hDlg, kPasswordEdit, L"");
        // The button id becomes the return value of DialogBoxParamW.
        EndDialog(hDlg, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// One instance on ShowSplashAndWait's stack is shared by the splash loop and SplashProc while the
// window exists.
struct SSplashState
{
    HBITMAP hImage = nullptr;
    int displayTime = 0;
    int elapsed = 0;
    DWORD lastTick = 0;
    CCommandsHandlerForm* pForm = nullptr;
    bool bDone = false;
};

LRESULT CALLBACK SplashProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    // Messages that come before WM_CREATE find no state and go straight to DefWindowProcW.
    auto* pState = reinterpret_cast<SSplashState*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pState != nullptr && message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT client = {};
        GetClientRect(hWnd, &client);
        BITMAP bm = {};
        GetObjectW(pState->hImage, sizeof bm, &bm);
        HDC hMem = CreateCompatibleDC(hdc);
        HGDIOBJ hOld = SelectObject(hMem, pState->hImage);
        // The whole bitmap is stretched to the client area, which is the package's splash size, so
        // an image of another size is scaled.
        StretchBlt(hdc, 0, 0, client.right, client.bottom, hMem, 0, 0, bm.bmWidth, bm.bmHeight,
                   SRCCOPY);
        SelectObject(hMem, hOld);
        DeleteDC(hMem);
        EndPaint(hWnd, &ps);
        return 0;
    }
    if (pState != nullptr && message == WM_TIMER && wParam == kSplashTimer && !pState->bDone) {
        const DWORD now = timeGetTime();
        // Elapsed time is measured from timeGetTime differences rather than by counting ticks, so
        // late timer messages still count in full. The unsigned subtraction copes with the counter
        // wrapping. With a display time of 3000, the splash ends at the first tick after more than
        // 3000 ms.
        pState->elapsed += static_cast<int>(now - pState->lastTick);
        pState->lastTick = now;
        if (pState->elapsed > pState->displayTime) {
            ShowWindow(hWnd, SW_HIDE);
            KillTimer(hWnd, kSplashTimer);
            kiv::events::RaiseSplashClosed(*pState->pForm);
            pState->bDone = true;
        }
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

// UnpackSplashToRam's buffer is released with delete[] on every return, and the bitmap is built
// from a copy of its bytes.
HBITMAP SplashBitmap(const CPackage& package)
{
    unsigned char* pData = nullptr;
    int length = 0;
    if (!package.UnpackSplashToRam(&pData, length)) {
        return nullptr;
    }
    const std::unique_ptr<unsigned char[]> owner(pData);
    if (!kiv::package::IsUsableBitmapImage(pData, static_cast<std::size_t>(length))) {
        return nullptr;
    }
    return BitmapFromImage(std::vector<unsigned char>(pData, pData + length));
}

} // namespace

bool AskStartupPassword(HINSTANCE hInstance, const std::wstring& strTitle, std::wstring& strEntered)
{
    SPasswordDialog dialog = {&strTitle, &strEntered};
    // The dialog is modal to the desktop. Anything other than IDOK, including a failure to create
    // the dialog, gives false.
    const INT_PTR result =
        DialogBoxParamW(hInstance, MAKEINTRESOURCEW(kPasswordDialog), GetDesktopWindow(),
                        &PasswordProc, reinterpret_cast<LPARAM>(&dialog));
    return result == IDOK;
}

void ShowSplashAndWait(HINSTANCE hInstance, const CPackage& package, CCommandsHandlerForm& mainForm,
                       HWND hOwner)
{
    // With no splash, or with a width or height of zero or less, nothing is shown and no time is
    // spent.
    if (!package.m_bSplash || package.m_splashWidth <= 0 || package.m_splashHeight <= 0) {
        return;
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &SplashProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kSplashClassName;
    // A class left over from an earlier call counts as registered.
    const bool bRegistered =
        RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    SSplashState state;
    state.hImage = bRegistered ? SplashBitmap(package) : nullptr;
    if (state.hImage == nullptr) {
        return;
    }
    state.displayTime = package.m_splashTime;
    state.pForm = &mainForm;
    // The window is centred: a 1920 by 1080 screen and a 400 by 300 splash give 760, 390.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - package.m_splashWidth / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - package.m_splashHeight / 2;
    HWND hSplash = CreateWindowExW(0, kSplashClassName, L"", WS_POPUP, x, y, package.m_splashWidth,
                                   package.m_splashHeight, hOwner, nullptr, hInstance, &state);
    // The window never took the bitmap, so it is freed here.
    if (hSplash == nullptr) {
        DeleteObject(state.hImage);
        return;
    }
    SetWindowPos(hSplash, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hSplash, SW_SHOW);
    UpdateWindow(hSplash);
    SetTimer(hSplash, kSplashTimer, kSplashPeriod, nullptr);
    // The first interval is counted from here, after the window is shown and painted.
    state.lastTick = timeGetTime();
    while (!state.bDone) {
        MSG msg;
        // Peeking first means GetMessageW only runs when a message is waiting, so it never blocks
        // this loop.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            // Waits for the next message instead of spinning; the timer brings one every 20 ms.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kSplashPeriod, QS_ALLINPUT);
        }
    }
    // The timer handler has already hidden the window and raised the closing events; the short
    // sleeps come before and after it is torn down.
    Sleep(kSplashSettle);
    DeleteObject(state.hImage);
    DestroyWindow(hSplash);
    Sleep(kSplashSettle);
}

} // namespace kiv::winrunner
