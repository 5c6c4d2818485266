#include "system/Win32MessageBoxPresenter.h"

#include "system/MessageBox.h"
#include "system/WinApiNames.h"

namespace {

thread_local HHOOK t_relabelHook = nullptr;

bool IsDialogWindow(HWND window)
{
    wchar_t className[16] = {};
    return GetClassNameW(window, className, 16) > 0 && lstrcmpW(className, L"#32770") == 0;
}

LRESULT CALLBACK RelabelAbortIgnore(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (IsDialogWindow(box)) {
            SetDlgItemTextW(box, IDOK, L"&Abort");
            SetDlgItemTextW(box, IDCANCEL, L"&Ignore");
        }
    }
    return CallNextHookEx(t_relabelHook, code, wParam, lParam);
}

} // namespace

unsigned Win32MessageBoxStyle(unsigned flags)
{
    unsigned style = 0;
    switch (flags & KIV_MSGBOX_ICON_MASK) {
    case KIV_MSGBOX_ICON_QUESTION:
        style |= MB_ICONQUESTION;
        break;
    case KIV_MSGBOX_ICON_ERROR:
        style |= MB_ICONERROR;
        break;
    case KIV_MSGBOX_ICON_INFO:
        style |= MB_ICONINFORMATION;
        break;
    case KIV_MSGBOX_ICON_WARNING:
        style |= MB_ICONWARNING;
        break;
    default:
        break;
    }
    switch (flags & KIV_MSGBOX_TYPE_MASK) {
    case KIV_MSGBOX_TYPE_OKCANCEL:
    case KIV_MSGBOX_TYPE_ABORTIGNORE:
        style |= MB_OKCANCEL;
        break;
    case KIV_MSGBOX_TYPE_RETRYCANCEL:
        style |= MB_RETRYCANCEL;
        break;
    case KIV_MSGBOX_TYPE_YESNO:
        style |= MB_YESNO;
        break;
    case KIV_MSGBOX_TYPE_YESNOCANCEL:
        style |= MB_YESNOCANCEL;
        break;
    default:
        style |= MB_OK;
        break;
    }
    return style;
}

int TranslateWin32MessageBoxResult(int id, unsigned flags)
{
    const bool bAbortIgnore = (flags & KIV_MSGBOX_TYPE_MASK) == KIV_MSGBOX_TYPE_ABORTIGNORE;
    switch (id) {
    case IDOK:
        return static_cast<int>(bAbortIgnore ? KIV_MSGBOX_RESULT_ABORT : KIV_MSGBOX_RESULT_OK);
    case IDCANCEL:
        return static_cast<int>(bAbortIgnore ? KIV_MSGBOX_RESULT_IGNORE : KIV_MSGBOX_RESULT_CANCEL);
    case IDABORT:
        return static_cast<int>(KIV_MSGBOX_RESULT_ABORT);
    case IDRETRY:
        return static_cast<int>(KIV_MSGBOX_RESULT_RETRY);
    case IDIGNORE:
        return static_cast<int>(KIV_MSGBOX_RESULT_IGNORE);
    case IDYES:
        return static_cast<int>(KIV_MSGBOX_RESULT_YES);
    case IDNO:
        return static_cast<int>(KIV_MSGBOX_RESULT_NO);
    default:
        return static_cast<int>(KIV_MSGBOX_RESULT_NONE);
    }
}

int CWin32MessageBoxPresenter::Present(const std::wstring& message, const std::wstring& caption,
                                       unsigned flags, void* hwnd)
{
    HWND owner = hwnd != nullptr ? static_cast<HWND>(hwnd) : GetDesktopWindow();
    const bool bAbortIgnore = (flags & KIV_MSGBOX_TYPE_MASK) == KIV_MSGBOX_TYPE_ABORTIGNORE;
    // The hook lives only for this thread and only while the box is up, so no other window of the
    // program is ever relabelled.
    HHOOK previousHook = t_relabelHook;
    if (bAbortIgnore) {
        t_relabelHook =
            SetWindowsHookExW(WH_CBT, RelabelAbortIgnore, nullptr, GetCurrentThreadId());
    }
    const int id =
        MessageBoxW(owner, message.c_str(), caption.c_str(), Win32MessageBoxStyle(flags));
    if (bAbortIgnore) {
        if (t_relabelHook != nullptr) {
            UnhookWindowsHookEx(t_relabelHook);
        }
        t_relabelHook = previousHook;
    }
    return TranslateWin32MessageBoxResult(id, flags);
}

CMessageBoxPresenter& GetDefaultMessageBoxPresenter()
{
    static CWin32MessageBoxPresenter presenter;
    return presenter;
}
