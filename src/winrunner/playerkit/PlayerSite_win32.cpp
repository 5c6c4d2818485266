/*
 * Hosts the control inside a player window: CPlayer creates it from the class factory, hands it a
 * CPlayerSite, subscribes a CEventSink to its events connection point and then makes it in-place
 * active. The site and sink hold raw back-pointers to the player, which Deactivate detaches before
 * dropping its own references, so calls the control makes afterwards find no player and fail or do
 * nothing. Scripting calls go through CPlayer::Invoke, which resolves member names once and caches
 * their DISPIDs. File requests come back through the site to CPlayer::OpenResource, which serves
 * the in-memory movie itself and hands every other URL to OfferResource.
 */
#include "winrunner/playerkit/PlayerSite.h"

#include "ControlIds.h"
#include "winrunner/playerkit/ComObject.h"
#include "winrunner/playerkit/KitSite.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <olectl.h>

#include <algorithm>
#include <cstring>

namespace kiv::playerkit {

// The frame the control may ask for menus, borders and its active object; a player has none of
// these, so everything is accepted and nothing changes.
class CPlayerFrame : public IOleInPlaceFrame, public CRefCounted
{
public:
    // Keeps the player window only to report its root owner as the frame window.
    explicit CPlayerFrame(HWND hWnd) : m_hWnd(hWnd) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IOleInPlaceFrame derives from IOleInPlaceUIWindow and IOleWindow, so one pointer answers
        // all four IIDs.
        if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
            riid == IID_IOleInPlaceFrame) {
            *ppv = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // Reports the root owner, not the player window, matching the hwndFrame that GetWindowContext
    // fills in.
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        *phwnd = GetAncestor(m_hWnd, GA_ROOTOWNER);
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // INPLACE_E_NOTOOLSPACE tells the control that no toolbar space is available.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE means the frame did not use the keystroke, leaving it to the control.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND m_hWnd;
};

// The container side the control talks to: client site, in-place site, ambient properties and
// the resource route.
class CPlayerSite : public IOleClientSite,
                    public IOleInPlaceSite,
                    public IDispatch,
                    public IResourceSite,
                    public CRefCounted
{
public:
    // Starts with the CRefCounted count of 1, which is the reference CPlayer holds until
    // Deactivate.
    explicit CPlayerSite(CPlayer* pPlayer) : m_pPlayer(pPlayer) {}
    // Called by CPlayer::Deactivate; afterwards GetWindow and GetWindowContext fail,
    // CanInPlaceActivate answers S_FALSE and OpenResource fails.
    void Detach() { m_pPlayer = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered through IOleClientSite so every query for it yields the same
        // pointer, as COM identity requires.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *ppv = static_cast<IOleClientSite*>(this);
        } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
            *ppv = static_cast<IOleInPlaceSite*>(this);
        } else if (riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
        } else if (riid == kResourceSiteIid) {
            *ppv = static_cast<IResourceSite*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // One AddRef covers whichever interface was handed out, since all share the one
        // CRefCounted count.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // ---- IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override
    {
        *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // ---- IOleWindow / IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        if (m_pPlayer == nullptr) {
            return E_FAIL;
        }
        *phwnd = m_pPlayer->GetWindow();
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // S_FALSE, once detached, tells the control it may not activate in place.
    STDMETHODIMP CanInPlaceActivate() override { return m_pPlayer != nullptr ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Each call makes a new frame whose starting count of 1 becomes the caller's reference. No
    // document window is offered, and the position and clip rectangles are both the whole client
    // area.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                  LPRECT prcPosRect, LPRECT prcClipRect,
                                  LPOLEINPLACEFRAMEINFO pFrameInfo) override
    {
        if (m_pPlayer == nullptr) {
            return E_FAIL;
        }
        const HWND hWnd = m_pPlayer->GetWindow();
        *ppFrame = new CPlayerFrame(hWnd);
        *ppDoc = nullptr;
        GetClientRect(hWnd, prcPosRect);
        *prcClipRect = *prcPosRect;
        if (pFrameInfo != nullptr) {
            pFrameInfo->fMDIApp = FALSE;
            // The same root owner that CPlayerFrame::GetWindow reports.
            pFrameInfo->hwndFrame = GetAncestor(hWnd, GA_ROOTOWNER);
            pFrameInfo->haccel = nullptr;
            pFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // The control's own requested rectangle is not applied: Resize fits it back to the client
    // area.
    STDMETHODIMP OnPosRectChange(LPCRECT) override
    {
        if (m_pPlayer != nullptr) {
            m_pPlayer->Resize();
        }
        return S_OK;
    }

    // ---- IDispatch: the ambient properties.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    // Ambient properties by DISPID: user mode rather than design mode, no dead UI, hatching, grab
    // handles or message reflection, the system window colour as background and the user's locale.
    // Any other DISPID returns DISP_E_MEMBERNOTFOUND.
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pResult,
                        EXCEPINFO*, UINT*) override
    {
        if (pResult == nullptr) {
            return E_INVALIDARG;
        }
        // The result is initialised first, so it holds VT_EMPTY even when the DISPID is unknown.
        VariantInit(pResult);
        switch (dispid) {
        case DISPID_AMBIENT_USERMODE:
            pResult->vt = VT_BOOL;
            pResult->boolVal = VARIANT_TRUE;
            return S_OK;
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_MESSAGEREFLECT:
            pResult->vt = VT_BOOL;
            pResult->boolVal = VARIANT_FALSE;
            return S_OK;
        case DISPID_AMBIENT_BACKCOLOR:
            pResult->vt = VT_I4;
            pResult->lVal = static_cast<LONG>(GetSysColor(COLOR_WINDOW));
            return S_OK;
        case DISPID_AMBIENT_LOCALEID:
            pResult->vt = VT_I4;
            pResult->lVal = static_cast<LONG>(GetUserDefaultLCID());
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // ---- IResourceSite
    STDMETHODIMP OpenResource(LPCWSTR pszUrl, IStream** ppStream) override
    {
        // *ppStream is cleared right after the pointer check, so every failure below leaves it
        // null.
        if (ppStream == nullptr) {
            return E_POINTER;
        }
        *ppStream = nullptr;
        if (m_pPlayer == nullptr || pszUrl == nullptr) {
            return E_FAIL;
        }
        return m_pPlayer->OpenResource(pszUrl, ppStream);
    }

private:
    CPlayer* m_pPlayer;
};

// The dispatch interface the control's connection point calls with its events.
class CEventSink : public IDispatch, public CRefCounted
{
public:
    // Like the site, starts with a count of 1 that CPlayer holds until Deactivate detaches and
    // releases it.
    explicit CEventSink(CPlayer* pPlayer) : m_pPlayer(pPlayer) {}
    void Detach() { m_pPlayer = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Also answers the events IID, the interface the connection point may query for during
        // Advise.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kEventsIid) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*,
                        EXCEPINFO*, UINT*) override
    {
        // Command events (FSCommand) and the rest get the default treatment: none.
        if (dispid != kFlashCallDispid || m_pPlayer == nullptr || pParams == nullptr ||
            pParams->cArgs < 1) {
            return S_OK;
        }
        // DISPPARAMS stores arguments last-first, so the event's first argument sits at cArgs - 1:
        // with two arguments it is rgvarg[1].
        const VARIANT& arg = pParams->rgvarg[pParams->cArgs - 1];
        // A first argument that is not a string is ignored; a null BSTR is passed up as an empty
        // string.
        if (arg.vt == VT_BSTR) {
            m_pPlayer->OnFlashCall(arg.bstrVal != nullptr ? arg.bstrVal : L"");
        }
        return S_OK;
    }

private:
    CPlayer* m_pPlayer;
};

// Steps run in a fixed order: create the object, require the scripting interface, set the client
// site, connect the sink, then activate in place. Any failure after creation calls Deactivate to
// release what was gained and returns false, which fails WM_CREATE.
bool CPlayer::Activate(IClassFactory* pFactory)
{
    if (FAILED(pFactory->CreateInstance(nullptr, IID_IOleObject,
                                        reinterpret_cast<void**>(&m_pObject))) ||
        m_pObject == nullptr) {
        // Reset so no stray pointer outlives a failed creation; nothing else was acquired yet, so
        // Deactivate is not needed.
        m_pObject = nullptr;
        return false;
    }
    if (FAILED(m_pObject->QueryInterface(kScriptingIid, reinterpret_cast<void**>(&m_pScript))) ||
        m_pScript == nullptr) {
        m_pScript = nullptr;
        Deactivate();
        return false;
    }
    // m_bActive is set together with the site so that Deactivate cleans up from here on, even when
    // a later step fails.
    m_pSite = new CPlayerSite(this);
    m_bActive = true;
    if (FAILED(m_pObject->SetClientSite(m_pSite))) {
        Deactivate();
        return false;
    }
    IConnectionPointContainer* pContainer = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer,
                                            reinterpret_cast<void**>(&pContainer))) &&
        pContainer != nullptr) {
        if (SUCCEEDED(pContainer->FindConnectionPoint(kEventsIid, &m_pPoint)) &&
            m_pPoint != nullptr) {
            m_pSink = new CEventSink(this);
            // A failed Advise leaves m_cookie at 0, which the check below treats as no connection.
            if (FAILED(m_pPoint->Advise(m_pSink, &m_cookie))) {
                m_cookie = 0;
            }
        }
        pContainer->Release();
    }
    // Without the call event the movie could never reach the host.
    if (m_cookie == 0) {
        Deactivate();
        return false;
    }
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // Activates within the player window over its full client rectangle, taken just before.
    if (FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_pSite, 0, m_hWnd, &rc))) {
        Deactivate();
        return false;
    }
    // The in-place interface is optional: without it Resize and Deactivate skip their in-place
    // steps.
    m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace));
    return true;
}

// Reverses Activate: events stop first so none arrive mid-teardown, then the sink is detached,
// in-place state left, the object closed and its site cleared, and the site released last.
// Detaching before Release matters because the control may still hold its own references to the
// sink and site.
void CPlayer::Deactivate()
{
    // A second call finds m_bActive false and m_pObject null and returns at once.
    if (!m_bActive && m_pObject == nullptr) {
        return;
    }
    m_bActive = false;
    if (m_pPoint != nullptr && m_cookie != 0) {
        m_pPoint->Unadvise(m_cookie);
        m_cookie = 0;
    }
    SafeRelease(m_pPoint);
    if (m_pSink != nullptr) {
        m_pSink->Detach();
        m_pSink->Release();
        m_pSink = nullptr;
    }
    if (m_pInPlace != nullptr) {
        m_pInPlace->InPlaceDeactivate();
        SafeRelease(m_pInPlace);
    }
    SafeRelease(m_pScript);
    if (m_pObject != nullptr) {
        m_pObject->Close(OLECLOSE_NOSAVE);
        // Clearing the client site drops the control's reference to the site before the player
        // releases its own below.
        m_pObject->SetClientSite(nullptr);
        SafeRelease(m_pObject);
    }
    if (m_pSite != nullptr) {
        m_pSite->Detach();
        m_pSite->Release();
        m_pSite = nullptr;
    }
}

// Keeps the control's position and clip rectangles equal to the client area; reached from WM_SIZE
// and from OnPosRectChange.
void CPlayer::Resize()
{
    if (m_pInPlace != nullptr) {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        m_pInPlace->SetObjectRects(&rc, &rc);
    }
}

HRESULT CPlayer::QueryControl(const IID& iid, void** ppv)
{
    *ppv = nullptr;
    if (m_pObject == nullptr) {
        return E_FAIL;
    }
    return m_pObject->QueryInterface(iid, ppv);
}

// Keeps a copy of the bytes and points the Movie property at kMemoryMovieUrl; the control then
// asks the site for that URL and OpenResource serves this copy. A later load replaces the copy.
HRESULT CPlayer::LoadFromMemory(const void* pData, DWORD size)
{
    if (pData == nullptr || size == 0) {
        return E_INVALIDARG;
    }
    const auto* p = static_cast<const unsigned char*>(pData);
    m_vMemoryMovie.assign(p, p + size);
    return PutText(L"Movie", kMemoryMovieUrl);
}

// Clamps first: -5 becomes 0 and 300 becomes 255. Fails unless the window has WS_EX_LAYERED, and
// m_opacity changes only when the system took the value, so GetOpacity reports the last applied
// opacity, 255 at the start.
HRESULT CPlayer::SetOpacity(LONG value)
{
    const LONG clamped = value < 0 ? 0 : (value > 255 ? 255 : value);
    if ((GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) {
        return E_FAIL;
    }
    if (!SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(clamped), LWA_ALPHA)) {
        return E_FAIL;
    }
    m_opacity = clamped;
    return S_OK;
}

// The DISPID cache compares name pointers, not text, so equal strings at different addresses are
// looked up and stored separately. A failed lookup returns its HRESULT and caches nothing.
HRESULT CPlayer::Invoke(const wchar_t* pszName, WORD flags, std::vector<VARIANT>& vArgs,
                        VARIANT* pResult)
{
    if (m_pScript == nullptr) {
        return E_FAIL;
    }
    DISPID dispid = DISPID_UNKNOWN;
    const auto found =
        std::find_if(m_vDispids.begin(), m_vDispids.end(),
                     [pszName](const auto& entry) { return entry.first == pszName; });
    if (found != m_vDispids.end()) {
        dispid = found->second;
    } else {
        auto* pszMember = const_cast<LPOLESTR>(pszName);
        const HRESULT hr =
            m_pScript->GetIDsOfNames(IID_NULL, &pszMember, 1, LOCALE_USER_DEFAULT, &dispid);
        if (FAILED(hr)) {
            return hr;
        }
        m_vDispids.emplace_back(pszName, dispid);
    }
    // Arguments go in reverse order.
    std::vector<VARIANT> vReversed(vArgs.rbegin(), vArgs.rend());
    // The reversed copy is shallow, so the BSTRs stay owned by vArgs and are freed by the caller's
    // ClearArgs, not here.
    DISPPARAMS params = {vReversed.empty() ? nullptr : vReversed.data(), nullptr,
                         static_cast<UINT>(vReversed.size()), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put must name its single argument DISPID_PROPERTYPUT, as IDispatch requires for
    // puts.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    return m_pScript->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, pResult,
                             nullptr, nullptr);
}

namespace {

// A null string becomes an empty BSTR; the caller owns it and frees it with VariantClear.
VARIANT TextArg(LPCWSTR psz)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(psz != nullptr ? psz : L"");
    return v;
}

VARIANT NumberArg(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Frees the BSTRs TextArg allocated; number and boolean VARIANTs hold nothing to free.
void ClearArgs(std::vector<VARIANT>& vArgs)
{
    for (VARIANT& v : vArgs) {
        VariantClear(&v);
    }
}

} // namespace

// Passes each text as a string argument in the order given and calls the member as a method.
// pResult, when given, is cleared and filled only on success with a string result, so a failure or
// a non-string answer leaves it empty.
HRESULT CPlayer::CallText(const wchar_t* pszName, std::initializer_list<LPCWSTR> args,
                          std::wstring* pResult)
{
    std::vector<VARIANT> vArgs;
    for (LPCWSTR psz : args) {
        vArgs.push_back(TextArg(psz));
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Invoke(pszName, DISPATCH_METHOD, vArgs, &result);
    ClearArgs(vArgs);
    if (pResult != nullptr) {
        pResult->clear();
        if (SUCCEEDED(hr) && result.vt == VT_BSTR && result.bstrVal != nullptr) {
            pResult->assign(result.bstrVal, SysStringLen(result.bstrVal));
        }
    }
    VariantClear(&result);
    return hr;
}

// The number always goes first and the text second when given: LoadMovie gets level and URL,
// GotoFrame only the frame.
HRESULT CPlayer::CallNumber(const wchar_t* pszName, LONG value, LPCWSTR pszText)
{
    std::vector<VARIANT> vArgs = {NumberArg(value)};
    if (pszText != nullptr) {
        vArgs.push_back(TextArg(pszText));
    }
    const HRESULT hr = Invoke(pszName, DISPATCH_METHOD, vArgs, nullptr);
    ClearArgs(vArgs);
    return hr;
}

HRESULT CPlayer::PutText(const wchar_t* pszName, LPCWSTR pszValue)
{
    std::vector<VARIANT> vArgs = {TextArg(pszValue)};
    const HRESULT hr = Invoke(pszName, DISPATCH_PROPERTYPUT, vArgs, nullptr);
    ClearArgs(vArgs);
    return hr;
}

HRESULT CPlayer::PutNumber(const wchar_t* pszName, LONG value)
{
    // No ClearArgs follows, since a VT_I4 owns nothing.
    std::vector<VARIANT> vArgs = {NumberArg(value)};
    return Invoke(pszName, DISPATCH_PROPERTYPUT, vArgs, nullptr);
}

HRESULT CPlayer::PutBool(const wchar_t* pszName, bool bValue)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = bValue ? VARIANT_TRUE : VARIANT_FALSE;
    std::vector<VARIANT> vArgs = {v};
    return Invoke(pszName, DISPATCH_PROPERTYPUT, vArgs, nullptr);
}

// The memory URL gets a new HGLOBAL-backed stream that frees its memory on final release, and the
// caller owns the returned reference; an empty copy declines it. Every other URL goes to the
// host's handlers.
HRESULT CPlayer::OpenResource(LPCWSTR pszUrl, IStream** ppStream)
{
    if (std::wcscmp(pszUrl, kMemoryMovieUrl) == 0) {
        if (m_vMemoryMovie.empty()) {
            return E_FAIL;
        }
        IStream* pStream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream))) {
            return E_FAIL;
        }
        ULONG written = 0;
        pStream->Write(m_vMemoryMovie.data(), static_cast<ULONG>(m_vMemoryMovie.size()), &written);
        const LARGE_INTEGER start = {};
        // Rewinds after writing, as IResourceSite promises a stream at its start.
        pStream->Seek(start, STREAM_SEEK_SET, nullptr);
        *ppStream = pStream;
        return S_OK;
    }
    return OfferResource(pszUrl, ppStream);
}

// The notification is sent, not posted, so pszRequest is valid only while the parent handles it; a
// parent that keeps the request must copy it. idFrom is whatever GetDlgCtrlID reports for the
// player window.
void CPlayer::OnFlashCall(LPCWSTR pszRequest)
{
    SKitCallNotify notify = {};
    notify.header.hwndFrom = m_hWnd;
    notify.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
    notify.header.code = kNotifyCall;
    notify.pszRequest = pszRequest;
    // A popup player's parent is its owner, the form window.
    const HWND hTarget = GetParent(m_hWnd);
    // A player with neither parent nor owner has no one to tell, and the call is dropped.
    if (hTarget != nullptr) {
        SendMessageW(hTarget, WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
    }
}

} // namespace kiv::playerkit
