// The player kit: loads the player control from bytes without registering it, hosts it as an
// in-place-active OLE control in player windows of its own class, and lets the host drive it with
// window messages. A movie's ExternalInterface call reaches the player window's parent (the owner,
// for a popup player) as WM_NOTIFY with code kNotifyCall. Everything runs on the UI thread.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstddef>

namespace kiv::playerkit {

// Messages to a player window; lParam points to the block named beside each.
enum EKitMessage : UINT {
    kMsgQueryInterface = 5121, // SKitInterface
    kMsgLoadFromMemory = 5122, // SKitMemory
    kMsgEnableMenu = 5125,     // SKitNumber (1 enables the player's own context menu)
    kMsgSetOpacity = 5128,     // SKitNumber (0..255)
    kMsgGetOpacity = 5129,     // SKitNumber (out)
    kMsgCallFunction = 5132,   // SKitCall
    kMsgReturnValue = 5135,    // SKitText
    kMsgStop = 5380,           // SKitNumber (result only)
    kMsgGoToFrame = 5385,      // SKitNumber
    kMsgLoadMovie = 5392,      // SKitLevelUrl
    kMsgGoToLabel = 5396,      // SKitPair (target, label)
    kMsgSetVariable = 5406,    // SKitPair (name, value)
    kMsgGetVariable = 5408,    // SKitGetVariable
    kMsgScaleMode = 5429,      // SKitNumber
    kMsgAlignMode = 5431,      // SKitNumber
    kMsgBackground = 5433,     // SKitNumber (COLORREF)
    kMsgMovie = 5438,          // SKitText (a path)
    kMsgWindowMode = 5444,     // SKitText
    kMsgBase = 5454,           // SKitText
    kMsgScale = 5458,          // SKitText
    kMsgBackgroundText = 5466, // SKitText
    kMsgFlashVars = 5482,      // SKitText
};

// WM_NOTIFY code of a movie's ExternalInterface call; the header is an SKitCallNotify.
inline constexpr UINT kNotifyCall = 5114;

// The kit's own style bit, passed in every player window's style.
inline constexpr DWORD kPlayerStyleBit = 1;

// Every block carries the control's answer in hr (E_FAIL until the request ran).
struct SKitInterface
{
    const IID* pIid;
    void* pInterface;
    HRESULT hr;
};
struct SKitMemory
{
    const void* pData;
    DWORD size;
    HRESULT hr;
};
struct SKitNumber
{
    LONG value;
    HRESULT hr;
};
struct SKitText
{
    LPCWSTR pszText;
    HRESULT hr;
};
struct SKitPair
{
    LPCWSTR pszFirst;
    LPCWSTR pszSecond;
    HRESULT hr;
};
struct SKitLevelUrl
{
    LONG level;
    LPCWSTR pszUrl;
    HRESULT hr;
};
struct SKitCall
{
    LPCWSTR pszRequest;
    LPWSTR pszAnswer; // may be null
    int answerLength; // characters, the terminator excluded
    HRESULT hr;
};
// Sent first with pszBuffer null: length comes back as the characters needed.
struct SKitGetVariable
{
    LPCWSTR pszName;
    LPWSTR pszBuffer;
    int length;
    HRESULT hr;
};
struct SKitCallNotify
{
    NMHDR header;
    LPCWSTR pszRequest;
};

// Serves a movie's file request: S_OK with a stream at its start, E_FAIL to decline.
using ResourceHandler = HRESULT (*)(LPCWSTR pszUrl, IStream** ppStream, void* hControl,
                                    void* pUser);

// The loaded control: one per process.
using HKITCONTROL = void*;

// Writes the control's bytes to a private folder under the system's temporary folder, loads the
// library there and takes its class factory. Null on any failure, with nothing left on disk.
HKITCONTROL LoadControlFromMemory(const void* pData, std::size_t size);
// Releases the factory, unloads the library and removes its file and folder. Player windows must
// be gone first.
void UnloadControl(HKITCONTROL hControl);
// The folder the control was written to (for checks), empty when none.
const wchar_t* ControlFolder(HKITCONTROL hControl);

void AddResourceHandler(HKITCONTROL hControl, ResourceHandler handler, void* pUser);
void RemoveResourceHandler(HKITCONTROL hControl, void* pUser);

// A layered player needs more than 15 bits per pixel and UpdateLayeredWindow.
bool TransparencyAvailable();

// CreateWindowExW with the kit's player class; null when the control could not be created or
// refused an interface the kit needs.
HWND CreatePlayerWindow(HKITCONTROL hControl, DWORD exStyle, LPCWSTR pszTitle, DWORD style, int x,
                        int y, int width, int height, HWND hParent, HMENU hMenu,
                        HINSTANCE hInstance, void* pParam);

// The player window a window belongs to (itself, or the control's window inside it); null for any
// other window.
HWND PlayerWindowOf(HWND hWnd);

bool CallFunction(HWND hPlayer, LPCWSTR pszRequest, LPWSTR pszAnswer, int answerLength);
bool SetReturnValue(HWND hPlayer, LPCWSTR pszText);
HRESULT QueryControlInterface(HWND hPlayer, const IID& iid, void** ppv);

} // namespace kiv::playerkit
