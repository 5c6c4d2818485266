/*
 * Loads the player control from a byte image into a private temporary folder, keeps it in the one
 * process-wide g_pControl, and registers the player window class whose procedure owns one CPlayer
 * per window. WM_NCCREATE refuses the window unless a control is loaded, WM_CREATE activates the
 * control, and WM_NCDESTROY frees the player. Host requests arrive as kit messages whose lParam
 * block HandleKitMessage fills in; the exported helpers build those blocks and send them. The
 * control's file requests end in OfferResource, which walks the handlers added to the loaded
 * control, and UnloadControl expects every player window to be gone first.
 */
#include "winrunner/playerkit/PlayerKit.h"

#include "ControlIds.h"
#include "projector/PrivateFiles.h"
#include "system/LibraryImageCheck.h"
#include "winrunner/playerkit/ComObject.h"
#include "winrunner/playerkit/PlayerSite.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace kiv::playerkit {
namespace {

// PlayerWindowOf reads class names into a 32-character buffer, so this name must stay under 32
// characters or it would never match.
constexpr wchar_t kPlayerClassName[] = L"KIVPLAYERWINDOW";
// Joined to the private folder by LoadControlFromMemory; RemoveControlFiles deletes the resulting
// path.
constexpr wchar_t kControlFileName[] = L"player.ocx";

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);

// pUser is handed back to the handler on each call and is also the key RemoveResourceHandler
// matches on.
struct SHandler
{
    ResourceHandler handler;
    void* pUser;
};

// Records each step a load completed so that both failure cleanup and UnloadControl can undo it;
// an empty string or null handle marks a step that was never reached.
struct SLoadedControl
{
    std::wstring strFolder;
    std::wstring strFile;
    HMODULE hModule = nullptr;
    IClassFactory* pFactory = nullptr;
    // OfferResource tries these in insertion order and stops at the first that answers S_OK with a
    // stream.
    std::vector<SHandler> vHandlers;
};

// One control per process; the window procedure and the sites reach it through here.
SLoadedControl* g_pControl = nullptr;

// The file goes before the folder, since RemoveDirectoryW only removes an empty directory; an
// empty name skips its step.
void RemoveControlFiles(const SLoadedControl& control)
{
    if (!control.strFile.empty()) {
        DeleteFileW(control.strFile.c_str());
    }
    if (!control.strFolder.empty()) {
        RemoveDirectoryW(control.strFolder.c_str());
    }
}

// Returns a newly created folder path without a trailing backslash, or an empty string when the
// temporary path cannot be read or all 100 names are refused.
std::wstring NewPrivateFolder()
{
    wchar_t szTemp[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminator when the path fits, and the size it
    // needs when it does not, hence the check against MAX_PATH.
    const DWORD length = GetTempPathW(MAX_PATH, szTemp);
    if (length == 0 || length > MAX_PATH) {
        return std::wstring();
    }
    // The folder name is appended directly, so the base must end in a separator.
    std::wstring strBase(szTemp, length);
    if (strBase.back() != L'\\') {
        strBase += L'\\';
    }
    // The process id and a counter keep two runs (and two loads in one run) apart.
    static unsigned counter = 0;
    // Each attempt bumps the counter, so when kivctl1234_1 is refused the next try is kivctl1234_2
    // rather than the same name again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring strFolder = strBase + L"kivctl" +
                                       std::to_wstring(GetCurrentProcessId()) + L"_" +
                                       std::to_wstring(++counter);
        if (kiv::projector::CreatePrivateFolder(strFolder)) {
            return strFolder;
        }
    }
    return std::wstring();
}

LRESULT CALLBACK PlayerWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers under the executable's module handle, the same handle CreatePlayerWindow and
// UnloadControl pass.
bool RegisterPlayerClass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PlayerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPlayerClassName;
    // A second load in the same process finds the class there already.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The CPlayer stored by WM_NCCREATE; null before that message and after WM_NCDESTROY clears it.
CPlayer* PlayerOf(HWND hWnd)
{
    return reinterpret_cast<CPlayer*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// The window procedure has already checked that lParam is non-null. Each case stores the control's
// HRESULT in the block and returns 0, so callers read results from the block, never from the
// message result.
LRESULT HandleKitMessage(CPlayer& player, UINT message, LPARAM lParam)
{
    switch (message) {
    case kMsgQueryInterface: {
        auto* p = reinterpret_cast<SKitInterface*>(lParam);
        p->hr = player.QueryControl(*p->pIid, &p->pInterface);
        return 0;
    }
    case kMsgLoadFromMemory: {
        auto* p = reinterpret_cast<SKitMemory*>(lParam);
        p->hr = player.LoadFromMemory(p->pData, p->size);
        return 0;
    }
    case kMsgEnableMenu: {
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        p->hr = player.PutBool(L"Menu", p->value != 0);
        return 0;
    }
    case kMsgSetOpacity: {
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        p->hr = player.SetOpacity(p->value);
        return 0;
    }
    case kMsgGetOpacity: {
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        p->value = player.GetOpacity();
        p->hr = S_OK;
        return 0;
    }
    case kMsgCallFunction: {
        auto* p = reinterpret_cast<SKitCall*>(lParam);
        std::wstring strAnswer;
        p->hr = player.CallText(L"CallFunction", {p->pszRequest}, &strAnswer);
        // Copies at most answerLength characters and then writes a terminator, so the buffer needs
        // answerLength + 1 characters: a 10-character answer with answerLength 4 keeps 4
        // characters and a terminator at index 4. On failure strAnswer is empty and only the
        // terminator is written.
        if (p->pszAnswer != nullptr && p->answerLength >= 0) {
            const std::size_t n =
                std::min(strAnswer.size(), static_cast<std::size_t>(p->answerLength));
            strAnswer.copy(p->pszAnswer, n);
            p->pszAnswer[n] = L'\0';
        }
        return 0;
    }
    case kMsgReturnValue: {
        auto* p = reinterpret_cast<SKitText*>(lParam);
        p->hr = player.CallText(L"SetReturnValue", {p->pszText}, nullptr);
        return 0;
    }
    case kMsgStop: {
        // Only hr is set; the block's value is not read.
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        p->hr = player.CallText(L"Stop", {}, nullptr);
        return 0;
    }
    case kMsgGoToFrame: {
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        p->hr = player.CallNumber(L"GotoFrame", p->value, nullptr);
        return 0;
    }
    case kMsgLoadMovie: {
        auto* p = reinterpret_cast<SKitLevelUrl*>(lParam);
        p->hr = player.CallNumber(L"LoadMovie", p->level, p->pszUrl);
        return 0;
    }
    case kMsgGoToLabel: {
        auto* p = reinterpret_cast<SKitPair*>(lParam);
        p->hr = player.CallText(L"TGotoLabel", {p->pszFirst, p->pszSecond}, nullptr);
        return 0;
    }
    case kMsgSetVariable: {
        auto* p = reinterpret_cast<SKitPair*>(lParam);
        p->hr = player.CallText(L"SetVariable", {p->pszFirst, p->pszSecond}, nullptr);
        return 0;
    }
    case kMsgGetVariable: {
        auto* p = reinterpret_cast<SKitGetVariable*>(lParam);
        std::wstring strValue;
        p->hr = player.CallText(L"GetVariable", {p->pszName}, &strValue);
        // A null buffer makes this a size query that reports characters without the terminator.
        // With a buffer, length counts the terminator: length 5 and a 10-character value give 4
        // characters plus terminator, and a length of 0 or less writes nothing.
        if (p->pszBuffer == nullptr) {
            p->length = static_cast<int>(strValue.size());
        } else if (p->length > 0) {
            const std::size_t n =
                std::min(strValue.size(), static_cast<std::size_t>(p->length - 1));
            strValue.copy(p->pszBuffer, n);
            p->pszBuffer[n] = L'\0';
        }
        return 0;
    }
    case kMsgScaleMode:
    case kMsgAlignMode:
    case kMsgBackground: {
        auto* p = reinterpret_cast<SKitNumber*>(lParam);
        // The three number messages differ only in the property they set.
        const wchar_t* pszName = message == kMsgScaleMode   ? L"ScaleMode"
                                 : message == kMsgAlignMode ? L"AlignMode"
                                                            : L"BackgroundColor";
        p->hr = player.PutNumber(pszName, p->value);
        return 0;
    }
    default:
        break;
    }
    // The remaining kit messages each set one text property; IsKitMessage lets only listed
    // messages reach this point.
    const wchar_t* pszProperty = nullptr;
    switch (message) {
    case kMsgMovie:
        pszProperty = L"Movie";
        break;
    case kMsgWindowMode:
        pszProperty = L"WMode";
        break;
    case kMsgBase:
        pszProperty = L"Base";
        break;
    case kMsgScale:
        pszProperty = L"Scale";
        break;
    case kMsgBackgroundText:
        pszProperty = L"BGColor";
        break;
    case kMsgFlashVars:
        pszProperty = L"FlashVars";
        break;
    default:
        return 0;
    }
    auto* p = reinterpret_cast<SKitText*>(lParam);
    p->hr = player.PutText(pszProperty, p->pszText);
    return 0;
}

// Must list exactly the messages HandleKitMessage handles; a message left off falls through to the
// window procedure's own switch and DefWindowProcW.
bool IsKitMessage(UINT message)
{
    switch (message) {
    case kMsgQueryInterface:
    case kMsgLoadFromMemory:
    case kMsgEnableMenu:
    case kMsgSetOpacity:
    case kMsgGetOpacity:
    case kMsgCallFunction:
    case kMsgReturnValue:
    case kMsgStop:
    case kMsgGoToFrame:
    case kMsgLoadMovie:
    case kMsgGoToLabel:
    case kMsgSetVariable:
    case kMsgGetVariable:
    case kMsgScaleMode:
    case kMsgAlignMode:
    case kMsgBackground:
    case kMsgMovie:
    case kMsgWindowMode:
    case kMsgBase:
    case kMsgScale:
    case kMsgBackgroundText:
    case kMsgFlashVars:
        return true;
    default:
        return false;
    }
}

// The CPlayer is created at WM_NCCREATE so every later message finds it through PlayerOf; messages
// sent before it or after WM_NCDESTROY go straight to DefWindowProcW.
LRESULT CALLBACK PlayerWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Returning FALSE here makes CreateWindowExW fail with null, so no player window exists
        // without a loaded control.
        if (g_pControl == nullptr || g_pControl->pFactory == nullptr) {
            return FALSE;
        }
        auto* pPlayer = new CPlayer(hWnd);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pPlayer));
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    CPlayer* pPlayer = PlayerOf(hWnd);
    if (pPlayer == nullptr) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    if (IsKitMessage(message)) {
        // A kit message without a block has nowhere to put its answer and is dropped.
        if (lParam == 0) {
            return 0;
        }
        return HandleKitMessage(*pPlayer, message, lParam);
    }
    switch (message) {
    case WM_CREATE:
        // A control that cannot be made or hosted fails the window, and so the form.
        return pPlayer->Activate(g_pControl->pFactory) ? 0 : -1;
    case WM_SIZE:
        pPlayer->Resize();
        break;
    // Returning 1 reports the background as erased, so the window never paints over the control.
    case WM_ERASEBKGND:
        return 1;
    // The pointer is cleared before the player is freed, so messages arriving during Deactivate or
    // later go to DefWindowProcW; Deactivate does nothing when WM_DESTROY already ran it, and
    // Release deletes the player.
    case WM_NCDESTROY: {
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        pPlayer->Deactivate();
        pPlayer->Release();
        break;
    }
    // Lets the control go while the window still exists; the call at WM_NCDESTROY then finds
    // nothing left.
    case WM_DESTROY:
        pPlayer->Deactivate();
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

// SendMessageW is synchronous, so a block on the caller's stack is filled in by the time this
// returns.
LRESULT SendKit(HWND hPlayer, UINT message, void* pBlock)
{
    return SendMessageW(hPlayer, message, 0, reinterpret_cast<LPARAM>(pBlock));
}

} // namespace

// Reached from CPlayer::OpenResource for every URL except the in-memory movie. E_FAIL when no
// control is loaded or every handler declines.
HRESULT OfferResource(LPCWSTR pszUrl, IStream** ppStream)
{
    if (g_pControl == nullptr) {
        return E_FAIL;
    }
    // A copy: a handler may add or remove handlers while it runs.
    const std::vector<SHandler> vHandlers = g_pControl->vHandlers;
    for (const SHandler& h : vHandlers) {
        // A handler that answers S_OK but leaves the stream null counts as declining.
        if (h.handler(pszUrl, ppStream, g_pControl, h.pUser) == S_OK && *ppStream != nullptr) {
            return S_OK;
        }
    }
    return E_FAIL;
}

// Refuses a second load while a control is loaded, as well as null or empty input.
HKITCONTROL LoadControlFromMemory(const void* pData, std::size_t size)
{
    if (g_pControl != nullptr || pData == nullptr || size == 0) {
        return nullptr;
    }
    // A truncated or foreign image would fault inside the loader instead of failing it.
    if (!kiv::library::CheckLibraryImage(static_cast<const unsigned char*>(pData), size,
                                         kiv::library::ELibraryFormat::Pe)
             .empty()) {
        return nullptr;
    }
    auto* pControl = new SLoadedControl;
    pControl->strFolder = NewPrivateFolder();
    bool bOk = !pControl->strFolder.empty() &&
               kiv::projector::WritePrivateFile(pControl->strFolder, kControlFileName, pData, size);
    if (bOk) {
        pControl->strFile = pControl->strFolder + L"\\" + kControlFileName;
        pControl->hModule = LoadLibraryW(pControl->strFile.c_str());
        bOk = pControl->hModule != nullptr;
    }
    if (bOk) {
        // DllGetClassObject is the standard in-process server export; asking it directly for the
        // kit's class avoids any registry lookup.
        auto getClassObject = reinterpret_cast<GetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(pControl->hModule, "DllGetClassObject")));
        bOk = getClassObject != nullptr &&
              SUCCEEDED(getClassObject(kControlClsid, IID_IClassFactory,
                                       reinterpret_cast<void**>(&pControl->pFactory))) &&
              pControl->pFactory != nullptr;
    }
    // The class is registered only once the factory is in hand.
    bOk = bOk && RegisterPlayerClass();
    // Undoes whatever was done in reverse order: the factory before the library holding its code,
    // and the library before its file, which Windows keeps locked while loaded.
    if (!bOk) {
        SafeRelease(pControl->pFactory);
        if (pControl->hModule != nullptr) {
            FreeLibrary(pControl->hModule);
        }
        RemoveControlFiles(*pControl);
        delete pControl;
        return nullptr;
    }
    // Published only when complete, so the window procedure never sees a half-loaded control.
    g_pControl = pControl;
    return pControl;
}

// Ignores null and any handle other than the loaded one. The factory is released before
// FreeLibrary removes its code, and the file is removed only after FreeLibrary.
void UnloadControl(HKITCONTROL hControl)
{
    auto* pControl = static_cast<SLoadedControl*>(hControl);
    if (pControl == nullptr || pControl != g_pControl) {
        return;
    }
    SafeRelease(pControl->pFactory);
    UnregisterClassW(kPlayerClassName, GetModuleHandleW(nullptr));
    // Objects of the library may still be on their way out through COM's own references.
    CoFreeUnusedLibraries();
    FreeLibrary(pControl->hModule);
    RemoveControlFiles(*pControl);
    g_pControl = nullptr;
    delete pControl;
}

// Null gives an empty string; a non-null handle is read without checking it against g_pControl.
const wchar_t* ControlFolder(HKITCONTROL hControl)
{
    const auto* pControl = static_cast<const SLoadedControl*>(hControl);
    return pControl != nullptr ? pControl->strFolder.c_str() : L"";
}

// A null handler is ignored; the same pair can be added twice, and then both entries are tried.
void AddResourceHandler(HKITCONTROL hControl, ResourceHandler handler, void* pUser)
{
    auto* pControl = static_cast<SLoadedControl*>(hControl);
    if (pControl != nullptr && handler != nullptr) {
        pControl->vHandlers.push_back({handler, pUser});
    }
}

// Removes every entry carrying pUser, whichever function it names.
void RemoveResourceHandler(HKITCONTROL hControl, void* pUser)
{
    auto* pControl = static_cast<SLoadedControl*>(hControl);
    if (pControl == nullptr) {
        return;
    }
    auto& v = pControl->vHandlers;
    for (auto it = v.begin(); it != v.end();) {
        it = it->pUser == pUser ? v.erase(it) : it + 1;
    }
}

// Reads the screen's colour depth through the desktop DC, so 16-bit colour passes and 8-bit does
// not; UpdateLayeredWindow is looked up in the already-loaded user32.
bool TransparencyAvailable()
{
    HDC hdc = GetDC(nullptr);
    const int bits = GetDeviceCaps(hdc, BITSPIXEL);
    ReleaseDC(nullptr, hdc);
    HMODULE hUser = GetModuleHandleW(L"user32.dll");
    return bits > 15 && hUser != nullptr && GetProcAddress(hUser, "UpdateLayeredWindow") != nullptr;
}

// Refuses any handle but the loaded control; WM_NCCREATE checks g_pControl again while the window
// is made.
HWND CreatePlayerWindow(HKITCONTROL hControl, DWORD exStyle, LPCWSTR pszTitle, DWORD style, int x,
                        int y, int width, int height, HWND hParent, HMENU hMenu,
                        HINSTANCE hInstance, void* pParam)
{
    if (hControl == nullptr || hControl != g_pControl) {
        return nullptr;
    }
    (void)hInstance;
    // The class belongs to the program; the instance given is the caller's.
    return CreateWindowExW(exStyle, kPlayerClassName, pszTitle, style, x, y, width, height, hParent,
                           hMenu, GetModuleHandleW(nullptr), pParam);
}

// Walks up through parents, so a child window created by the control maps to the player holding
// it; returns the first window of the player class.
HWND PlayerWindowOf(HWND hWnd)
{
    for (HWND h = hWnd; h != nullptr; h = GetAncestor(h, GA_PARENT)) {
        wchar_t szClass[32] = {};
        GetClassNameW(h, szClass, 32);
        if (std::wcscmp(szClass, kPlayerClassName) == 0) {
            return h;
        }
    }
    return nullptr;
}

// The block starts as E_FAIL, so a message that was dropped or not handled reads as failure.
bool CallFunction(HWND hPlayer, LPCWSTR pszRequest, LPWSTR pszAnswer, int answerLength)
{
    SKitCall block = {pszRequest, pszAnswer, answerLength, E_FAIL};
    SendKit(hPlayer, kMsgCallFunction, &block);
    return SUCCEEDED(block.hr);
}

bool SetReturnValue(HWND hPlayer, LPCWSTR pszText)
{
    SKitText block = {pszText, E_FAIL};
    SendKit(hPlayer, kMsgReturnValue, &block);
    return SUCCEEDED(block.hr);
}

// *ppv receives null when nothing answered, since the block starts empty.
HRESULT QueryControlInterface(HWND hPlayer, const IID& iid, void** ppv)
{
    SKitInterface block = {&iid, nullptr, E_FAIL};
    SendKit(hPlayer, kMsgQueryInterface, &block);
    *ppv = block.pInterface;
    return block.hr;
}

} // namespace kiv::playerkit
