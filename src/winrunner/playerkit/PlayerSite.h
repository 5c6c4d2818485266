// One hosted control: the player window's side of OLE. The player owns the control's interfaces,
// its client site (with in-place site, ambient properties and the resource route), the frame and
// the event sink on the control's connection point.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <oleidl.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kiv::playerkit {

class CPlayerSite;
class CPlayerFrame;
class CEventSink;

// Offers a request to the handlers the host added (PlayerKit.cpp).
HRESULT OfferResource(LPCWSTR pszUrl, IStream** ppStream);

class CPlayer
{
public:
    explicit CPlayer(HWND hWnd) : m_hWnd(hWnd) {}
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Creates the control, gives it the site and makes it in-place active in the window.
    bool Activate(IClassFactory* pFactory);
    // Disconnects the sink and lets the control go; a second call does nothing.
    void Deactivate();
    void Resize();
    void Release() { delete this; }

    HWND GetWindow() const { return m_hWnd; }
    HRESULT QueryControl(const IID& iid, void** ppv);
    HRESULT LoadFromMemory(const void* pData, DWORD size);
    HRESULT SetOpacity(LONG value);
    LONG GetOpacity() const { return m_opacity; }

    // Methods and properties of the scripting interface, by name.
    HRESULT CallText(const wchar_t* pszName, std::initializer_list<LPCWSTR> args,
                     std::wstring* pResult);
    HRESULT CallNumber(const wchar_t* pszName, LONG value, LPCWSTR pszText);
    HRESULT PutText(const wchar_t* pszName, LPCWSTR pszValue);
    HRESULT PutNumber(const wchar_t* pszName, LONG value);
    HRESULT PutBool(const wchar_t* pszName, bool bValue);

    // From the site: the movie handed over in memory, or the host's handlers.
    HRESULT OpenResource(LPCWSTR pszUrl, IStream** ppStream);
    // From the sink: a movie's ExternalInterface call, told to the window's parent.
    void OnFlashCall(LPCWSTR pszRequest);

private:
    HRESULT Invoke(const wchar_t* pszName, WORD flags, std::vector<VARIANT>& vArgs,
                   VARIANT* pResult);

    HWND m_hWnd;
    IOleObject* m_pObject = nullptr;
    IOleInPlaceObject* m_pInPlace = nullptr;
    IDispatch* m_pScript = nullptr;
    IConnectionPoint* m_pPoint = nullptr;
    DWORD m_cookie = 0;
    CPlayerSite* m_pSite = nullptr;
    CEventSink* m_pSink = nullptr;
    // Member names are the kit's literals, so their addresses identify them.
    std::vector<std::pair<const wchar_t*, DISPID>> m_vDispids;
    std::vector<unsigned char> m_vMemoryMovie;
    LONG m_opacity = 255;
    bool m_bActive = false;
};

} // namespace kiv::playerkit
