// A stand-in for the player control: an in-process COM server that does what the kit uses of a
// player's scripting interface, written from its published descriptions. It plays nothing: it
// paints its window with the stage colour of the movie's SWF header, records every request, and
// lets a test act as "the movie" through WM_COPYDATA to its window (StandInChannel.h).
#include "ControlIds.h"
#include "StandInChannel.h"
#include "StandInMovie.h"
#include "winrunner/playerkit/KitSite.h"

#include <windows.h>

#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using kiv::playerkit::kCommandDispid;
using kiv::playerkit::kControlClsid;
using kiv::playerkit::kEventsIid;
using kiv::playerkit::kFlashCallDispid;
using kiv::playerkit::kScriptingIid;
namespace standin = kiv::standin;

// Module handle kept from attach. It owns the registered window class and is passed to
// CreateWindowExW for every control window.
HINSTANCE g_hInstance = nullptr;
// g_objects counts live CStandIn objects and g_locks counts LockServer holds; DllCanUnloadNow
// allows unloading only when both are zero.
LONG g_objects = 0;
LONG g_locks = 0;

// Which step the control refuses, for the tests of a control that will not be hosted.
bool Refuses(const char* pszWhat)
{
    // The match is exact and case-sensitive against "create", "scripting" or "events" as used
    // below; when the variable is unset, nothing is refused.
    const char* psz = std::getenv("KIV_STANDIN_REFUSE");
    return psz != nullptr && std::strcmp(psz, pszWhat) == 0;
}

// A BSTR is read with SysStringLen, so embedded nulls survive and a null BSTR yields empty text.
// Other types go through VariantChangeType, e.g. VT_I4 42 becomes "42", and a failed conversion
// yields empty text.
std::wstring Text(const VARIANT& v)
{
    if (v.vt == VT_BSTR) {
        return std::wstring(v.bstrVal != nullptr ? v.bstrVal : L"",
                            v.bstrVal != nullptr ? SysStringLen(v.bstrVal) : 0);
    }
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_BSTR))) {
        return std::wstring();
    }
    std::wstring str(copy.bstrVal != nullptr ? copy.bstrVal : L"",
                     copy.bstrVal != nullptr ? SysStringLen(copy.bstrVal) : 0);
    VariantClear(&copy);
    return str;
}

// A failed conversion gives 0, so a non-numeric text such as "abc" counts as 0. That is why
// LoadMovie with a non-numeric layer still loads, and why an empty VARIANT passes the GotoFrame
// check.
LONG Number(const VARIANT& v)
{
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_I4))) {
        return 0;
    }
    return copy.lVal;
}

// The caller owns the new BSTR in *pResult. A null result pointer means no answer is wanted, so
// nothing is allocated.
void ReturnText(VARIANT* pResult, const std::wstring& str)
{
    if (pResult != nullptr) {
        VariantInit(pResult);
        pResult->vt = VT_BSTR;
        pResult->bstrVal = SysAllocStringLen(str.data(), static_cast<UINT>(str.size()));
    }
}

// Members of the scripting interface the stand-in answers, by name.
const wchar_t* const kMembers[] = {
    L"CallFunction", L"SetReturnValue", L"SetVariable", L"GetVariable",
    L"LoadMovie",    L"Movie",          L"FlashVars",   L"BackgroundColor",
    L"ScaleMode",    L"AlignMode",      L"WMode",       L"Base",
    L"Menu",         L"Stop",           L"GotoFrame",   L"TGotoLabel",
    L"Scale",        L"BGColor",
};
// A member's DISPID is kFirstMember plus its index in kMembers, so "CallFunction" is 100, "Movie"
// is 105 and "BGColor" is 117. Invoke subtracts this base to index back, which makes the array's
// order the DISPID contract.
constexpr DISPID kFirstMember = 100;

class CStandIn;

// The control's single event point, embedded in CStandIn. Its reference count is the owner's, so a
// handed-out point keeps the control alive. Cookies are 1-based slot numbers, and a slot is never
// reused, only set to null.
class CConnectionPoint : public IConnectionPoint
{
public:
    explicit CConnectionPoint(CStandIn& owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        *pIID = kEventsIid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // The sink must answer QueryInterface for kEventsIid; that reference is held until Unadvise,
    // Close or destruction. The cookie is the new slot count, so the first sink gets 1 and the
    // second 2, and they stay valid after either is unadvised.
    STDMETHODIMP Advise(IUnknown* pSink, DWORD* pCookie) override
    {
        IDispatch* pDispatch = nullptr;
        if (pSink == nullptr ||
            FAILED(pSink->QueryInterface(kEventsIid, reinterpret_cast<void**>(&pDispatch)))) {
            return CONNECT_E_CANNOTCONNECT;
        }
        m_vSinks.push_back(pDispatch);
        *pCookie = static_cast<DWORD>(m_vSinks.size());
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        // Cookie 0, one past the slots, or an already cleared slot all fail, so a second Unadvise
        // of the same cookie returns CONNECT_E_NOCONNECTION.
        if (cookie == 0 || cookie > m_vSinks.size() || m_vSinks[cookie - 1] == nullptr) {
            return CONNECT_E_NOCONNECTION;
        }
        m_vSinks[cookie - 1]->Release();
        m_vSinks[cookie - 1] = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override
    {
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }

    // Sends one event to every sink; args in call order.
    void Fire(DISPID dispid, const std::vector<std::wstring>& vArgs)
    {
        // DISPPARAMS holds arguments last first, so a call-order list {"a","b"} becomes
        // rgvarg[0]="b" and rgvarg[1]="a".
        std::vector<VARIANT> vReversed;
        for (auto it = vArgs.rbegin(); it != vArgs.rend(); ++it) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(it->c_str());
            vReversed.push_back(v);
        }
        DISPPARAMS params = {vReversed.data(), nullptr, static_cast<UINT>(vReversed.size()), 0};
        // Iterating a snapshot keeps the loop valid if a sink calls Advise or Unadvise while
        // handling the event, since either call can change m_vSinks.
        const std::vector<IDispatch*> vSinks = m_vSinks;
        for (IDispatch* pSink : vSinks) {
            if (pSink != nullptr) {
                pSink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                              nullptr, nullptr, nullptr);
            }
        }
        // The BSTRs are freed only after every sink has returned; the sinks' results are not read.
        for (VARIANT& v : vReversed) {
            VariantClear(&v);
        }
    }
    // Clears every slot, so later Unadvise calls for those cookies report no connection. Close and
    // the destructor both call it, and the second call finds nothing left to release.
    void ReleaseAll()
    {
        for (IDispatch*& p : m_vSinks) {
            if (p != nullptr) {
                p->Release();
                p = nullptr;
            }
        }
    }

private:
    CStandIn& m_owner;
    std::vector<IDispatch*> m_vSinks;
};

// One COM object serves the OLE embedding, in-place window, scripting dispatch and event container
// interfaces. A host sets the client site, activates through DoVerb, then scripts members through
// Invoke while tests drive "the movie" through WM_COPYDATA. Both routes append to one request log.
class CStandIn : public IOleObject,
                 public IOleInPlaceObject,
                 public IDispatch,
                 public IConnectionPointContainer
{
public:
    CStandIn() : m_point(*this) { InterlockedIncrement(&g_objects); }
    CStandIn(const CStandIn&) = delete;
    CStandIn& operator=(const CStandIn&) = delete;

    // ---- IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // IUnknown is always answered through the IOleObject base, so every interface returns the
        // same identity pointer for it.
        if (riid == IID_IUnknown || riid == IID_IOleObject) {
            *ppv = static_cast<IOleObject*>(this);
        } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
            *ppv = static_cast<IOleInPlaceObject*>(this);
        } else if (riid == IID_IDispatch || riid == kScriptingIid) {
            // Only the scripting IID is refused; a host that asks for plain IID_IDispatch still
            // gets the dispatch interface.
            if (riid == kScriptingIid && Refuses("scripting")) {
                return E_NOINTERFACE;
            }
            *ppv = static_cast<IDispatch*>(this);
        } else if (riid == IID_IConnectionPointContainer) {
            *ppv = static_cast<IConnectionPointContainer*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
    // The destructor is private, so the object is deleted only here, when the last reference goes.
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return static_cast<ULONG>(refs);
    }

    // ---- IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pSite) override
    {
        // The previous site is released before replacing it, so repeated calls do not leak
        // references.
        if (m_pSite != nullptr) {
            m_pSite->Release();
        }
        m_pSite = pSite;
        // A null site detaches the control; only this case is logged directly, while attaching is
        // logged through the ambient line.
        if (m_pSite == nullptr) {
            Record(L"SetClientSite(none)");
            return S_OK;
        }
        m_pSite->AddRef();
        // Ambients are read as soon as a site arrives, which fits the OLEMISC_SETCLIENTSITEFIRST
        // status reported below.
        ReadAmbients();
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** ppSite) override
    {
        *ppSite = m_pSite;
        if (m_pSite != nullptr) {
            m_pSite->AddRef();
        }
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Close removes the window and drops event sinks but keeps the client site until
    // SetClientSite(nullptr) or destruction.
    STDMETHODIMP Close(DWORD) override
    {
        Record(L"Close");
        InPlaceDeactivate();
        m_point.ReleaseAll();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** ppData) override
    {
        *ppData = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* pSite, LONG, HWND hParent,
                        LPCRECT prcPos) override
    {
        // Only the three activating verbs are accepted; any other verb returns OLEOBJ_E_NOVERBS
        // without touching the window.
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW &&
            verb != OLEIVERB_UIACTIVATE) {
            return OLEOBJ_E_NOVERBS;
        }
        // A site passed with the verb takes precedence over the stored one. A repeat call while
        // the window exists returns S_OK and changes nothing.
        return InPlaceActivate(pSite != nullptr ? pSite : m_pSite, hParent, prcPos);
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnum) override
    {
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override
    {
        *pClsid = kControlClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* ppsz) override
    {
        *ppsz = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL* pSize) override
    {
        // Stage pixels become HIMETRIC at 96 pixels per inch (2540 units per inch), truncated: a
        // 550x400 stage gives 14552x10583.
        pSize->cx = m_stage.width * 2540 / 96;
        pSize->cy = m_stage.height * 2540 / 96;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink*, DWORD* pConnection) override
    {
        *pConnection = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** ppEnum) override
    {
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* pStatus) override
    {
        *pStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                   OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleWindow / IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        *phwnd = m_hWnd;
        // Before activation or after deactivation the handle is null and the call fails.
        return m_hWnd != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override
    {
        // With no window this is a no-op, so Close, the destructor and a host can all call it.
        if (m_hWnd == nullptr) {
            return S_OK;
        }
        // The window is destroyed before the site is told and released, so no paint or message
        // reaches the control after the site is notified.
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        if (m_pInPlaceSite != nullptr) {
            m_pInPlaceSite->OnInPlaceDeactivate();
            m_pInPlaceSite->Release();
            m_pInPlaceSite = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT prcPos, LPCRECT) override
    {
        // Only the position rectangle is used; the clip rectangle is ignored, and calls before
        // activation are dropped.
        if (m_hWnd != nullptr && prcPos != nullptr) {
            MoveWindow(m_hWnd, prcPos->left, prcPos->top, prcPos->right - prcPos->left,
                       prcPos->bottom - prcPos->top, TRUE);
        }
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // ---- IDispatch: the scripting interface.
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
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                               DISPID* rgDispId) override
    {
        HRESULT hr = S_OK;
        // Names match case-insensitively, so "movie" gets 105. Each unmatched name gets
        // DISPID_UNKNOWN and makes the whole call return DISP_E_UNKNOWNNAME, while the matched
        // names keep their IDs.
        for (UINT i = 0; i < cNames; ++i) {
            rgDispId[i] = DISPID_UNKNOWN;
            for (std::size_t m = 0; m < sizeof kMembers / sizeof kMembers[0]; ++m) {
                if (_wcsicmp(rgszNames[i], kMembers[m]) == 0) {
                    rgDispId[i] = kFirstMember + static_cast<DISPID>(m);
                }
            }
            if (rgDispId[i] == DISPID_UNKNOWN) {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* pParams,
                        VARIANT* pResult, EXCEPINFO*, UINT*) override
    {
        // IDs outside 100..117 fail here before any argument is read.
        const DISPID index = dispid - kFirstMember;
        if (index < 0 || index >= static_cast<DISPID>(sizeof kMembers / sizeof kMembers[0])) {
            return DISP_E_MEMBERNOTFOUND;
        }
        std::vector<VARIANT> vArgs;
        if (pParams != nullptr) {
            // Arguments are turned back into call order; named arguments are not looked at.
            for (UINT i = pParams->cArgs; i > 0; --i) {
                vArgs.push_back(pParams->rgvarg[i - 1]);
            }
        }
        // Any flag set including DISPATCH_PROPERTYPUT counts as a put; method calls and property
        // gets both go the call path.
        return Member(kMembers[index], (flags & DISPATCH_PROPERTYPUT) != 0, vArgs, pResult);
    }

    // ---- IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        *ppCP = nullptr;
        // Only the events IID has a point, and KIV_STANDIN_REFUSE=events hides even that one.
        if (riid != kEventsIid || Refuses("events")) {
            return CONNECT_E_NOCONNECTION;
        }
        *ppCP = &m_point;
        m_point.AddRef();
        return S_OK;
    }

    // ---- The window and the automation channel.
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = reinterpret_cast<CStandIn*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // The CStandIn pointer arrives as lpCreateParams from CreateWindowExW and is stored at
        // WM_NCCREATE. Messages before that, and WM_NCCREATE itself, fall through to
        // DefWindowProcW because pThis is still null.
        if (message == WM_NCCREATE) {
            auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        } else if (pThis != nullptr) {
            switch (message) {
            case WM_PAINT:
                pThis->Paint();
                return 0;
            case WM_ERASEBKGND:
                // Returning 1 skips background erasing; Paint fills the whole client area anyway.
                return 1;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                // The coordinates are cast to short so positions left of or above the window keep
                // their sign; an x word of 0xFFFE reads as -2.
                pThis->Record(
                    std::wstring(message == WM_LBUTTONDOWN ? L"click left " : L"click right ") +
                    std::to_wstring(static_cast<short>(LOWORD(lParam))) + L"," +
                    std::to_wstring(static_cast<short>(HIWORD(lParam))));
                return 0;
            case WM_COPYDATA:
                // wParam carries the sender's own window, where the answer goes.
                return pThis->Automation(reinterpret_cast<HWND>(wParam),
                                         *reinterpret_cast<COPYDATASTRUCT*>(lParam));
            default:
                break;
            }
        }
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }

private:
    ~CStandIn()
    {
        // The same teardown as Close runs here, then the site reference is dropped before the
        // object count falls.
        InPlaceDeactivate();
        m_point.ReleaseAll();
        if (m_pSite != nullptr) {
            m_pSite->Release();
        }
        InterlockedDecrement(&g_objects);
    }

    void Record(const std::wstring& strLine)
    {
        // While recording is off, lines are discarded rather than kept for later.
        if (m_bRecording) {
            m_vLog.push_back(strLine);
        }
    }

    // Each ambient is read through the site's IDispatch as a property get. A failed read shows as
    // "?", e.g. "ambient usermode=? backcolor=?", and a site without IDispatch gives "ambient
    // none".
    void ReadAmbients()
    {
        IDispatch* pAmbient = nullptr;
        std::wstring strLine = L"ambient";
        if (SUCCEEDED(
                m_pSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pAmbient)))) {
            for (DISPID id : {DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_BACKCOLOR}) {
                VARIANT v;
                VariantInit(&v);
                DISPPARAMS none = {nullptr, nullptr, 0, 0};
                const HRESULT hr =
                    pAmbient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                     &v, nullptr, nullptr);
                strLine += id == DISPID_AMBIENT_USERMODE ? L" usermode=" : L" backcolor=";
                strLine += SUCCEEDED(hr) ? Text(v) : L"?";
                VariantClear(&v);
            }
            pAmbient->Release();
        } else {
            strLine += L" none";
        }
        Record(strLine);
    }

    HRESULT InPlaceActivate(IOleClientSite* pSite, HWND hParent, LPCRECT prcPos)
    {
        // An active control reports success again without asking the site anything.
        if (m_hWnd != nullptr) {
            return S_OK;
        }
        if (pSite == nullptr ||
            FAILED(pSite->QueryInterface(IID_IOleInPlaceSite,
                                         reinterpret_cast<void**>(&m_pInPlaceSite)))) {
            return E_UNEXPECTED;
        }
        // Any answer other than S_OK, S_FALSE included, counts as a refusal; the site reference is
        // dropped so a later activation can retry.
        if (m_pInPlaceSite->CanInPlaceActivate() != S_OK) {
            m_pInPlaceSite->Release();
            m_pInPlaceSite = nullptr;
            return E_FAIL;
        }
        m_pInPlaceSite->OnInPlaceActivate();
        HWND hSiteWindow = nullptr;
        m_pInPlaceSite->GetWindow(&hSiteWindow);
        IOleInPlaceFrame* pFrame = nullptr;
        IOleInPlaceUIWindow* pDoc = nullptr;
        RECT pos = {};
        RECT clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof info;
        const bool bContext =
            SUCCEEDED(m_pInPlaceSite->GetWindowContext(&pFrame, &pDoc, &pos, &clip, &info));
        if (pDoc != nullptr) {
            pDoc->Release();
        }
        if (pFrame != nullptr) {
            // The frame is told there is no UI-active object; the control offers no menus or
            // toolbars.
            pFrame->SetActiveObject(nullptr, nullptr);
            pFrame->Release();
        }
        // The position comes from the window context when that call succeeds, otherwise from the
        // DoVerb rectangle, and otherwise stays an empty rectangle at 0,0.
        if (!bContext && prcPos != nullptr) {
            pos = *prcPos;
        }
        HWND hHost = hSiteWindow != nullptr ? hSiteWindow : hParent;
        // Passing this as the creation parameter is what lets WindowProc find the object; the
        // site's window is preferred as parent over hParent.
        m_hWnd = CreateWindowExW(0, standin::kWindowClass, L"", WS_CHILD | WS_VISIBLE, pos.left,
                                 pos.top, pos.right - pos.left, pos.bottom - pos.top, hHost,
                                 nullptr, g_hInstance, this);
        Record(std::wstring(L"activated frame=") + (pFrame != nullptr ? L"yes" : L"no") +
               L" site=" + (hSiteWindow != nullptr ? L"yes" : L"no"));
        return m_hWnd != nullptr ? S_OK : E_FAIL;
    }

    // A file the movie asks for, through the host's resource route.
    bool Fetch(const std::wstring& strUrl, std::vector<unsigned char>& vBytes,
               std::wstring& strOutcome)
    {
        vBytes.clear();
        kiv::playerkit::IResourceSite* pResources = nullptr;
        if (m_pSite == nullptr ||
            FAILED(m_pSite->QueryInterface(kiv::playerkit::kResourceSiteIid,
                                           reinterpret_cast<void**>(&pResources)))) {
            strOutcome = L"no route";
            return false;
        }
        IStream* pStream = nullptr;
        const HRESULT hr = pResources->OpenResource(strUrl.c_str(), &pStream);
        pResources->Release();
        if (FAILED(hr) || pStream == nullptr) {
            strOutcome = L"declined";
            return false;
        }
        unsigned char buffer[65536];
        ULONG read = 0;
        // Reads go in 64 KiB chunks until a read fails or returns nothing. Either way ends the
        // loop, and the count reports the bytes gathered up to then.
        while (SUCCEEDED(pStream->Read(buffer, sizeof buffer, &read)) && read > 0) {
            vBytes.insert(vBytes.end(), buffer, buffer + read);
        }
        pStream->Release();
        strOutcome = L"ok " + std::to_wstring(vBytes.size());
        return true;
    }

    void LoadMovieFrom(const std::wstring& strUrl)
    {
        std::vector<unsigned char> vBytes;
        std::wstring strOutcome;
        const bool bFetched = Fetch(strUrl, vBytes, strOutcome);
        // The fetch outcome is always recorded. The stage changes only when the fetch succeeded
        // and the header parsed; otherwise the earlier size and colour stay.
        Record(L"resource(" + strUrl + L") " + strOutcome);
        standin::SStage stage;
        if (bFetched && standin::ReadStage(vBytes.data(), vBytes.size(), stage)) {
            m_stage = stage;
            Record(L"stage " + standin::DescribeStage(m_stage));
        }
        if (m_hWnd != nullptr) {
            // The repaint request keeps the background, since Paint covers the whole client area
            // anyway.
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
    }

    HRESULT Member(const std::wstring& strName, bool bPut, const std::vector<VARIANT>& vArgs,
                   VARIANT* pResult)
    {
        // A put is logged as "Movie=m.swf" and a call as "SetVariable(x|5)", with arguments joined
        // by "|" in call order.
        if (m_bRecording) {
            std::wstring strLine = strName + (bPut ? L"=" : L"(");
            for (std::size_t i = 0; i < vArgs.size(); ++i) {
                strLine += (i == 0 ? L"" : L"|") + Text(vArgs[i]);
            }
            if (!bPut) {
                strLine += L")";
            }
            Record(strLine);
        }
        const std::wstring strFirst = vArgs.empty() ? std::wstring() : Text(vArgs[0]);
        if (bPut) {
            // Every put stores its first argument under the member name. Putting BackgroundColor
            // or BGColor only stores text; the painted colour comes from the movie's stage alone.
            m_mProperties[strName] = strFirst;
            if (strName == L"Movie") {
                LoadMovieFrom(strFirst);
            }
            return S_OK;
        }
        if (strName == L"CallFunction") {
            // The answer wraps the request, so "abc" returns "<string>abc</string>", and no
            // argument returns "<string></string>".
            ReturnText(pResult, L"<string>" + strFirst + L"</string>");
        } else if (strName == L"SetReturnValue") {
            // The answer is picked up by kCommandCall when a sink calls this while the call event
            // is firing.
            m_strReturnValue = strFirst;
            m_bReturned = true;
        } else if (strName == L"SetVariable") {
            if (vArgs.size() < 2) {
                return DISP_E_BADPARAMCOUNT;
            }
            m_mVariables[strFirst] = Text(vArgs[1]);
        } else if (strName == L"GetVariable") {
            const auto it = m_mVariables.find(strFirst);
            if (it == m_mVariables.end()) {
                // An unknown variable fails rather than returning empty, unlike kCommandVariable,
                // which answers "(unset)".
                return E_FAIL;
            }
            ReturnText(pResult, it->second);
        } else if (strName == L"LoadMovie") {
            if (vArgs.size() < 2) {
                return DISP_E_BADPARAMCOUNT;
            }
            // Only layer 0 loads; calls for other layers are just recorded.
            if (Number(vArgs[0]) == 0) {
                LoadMovieFrom(Text(vArgs[1]));
            }
        } else if (strName == L"GotoFrame" && Number(vArgs.empty() ? VARIANT{} : vArgs[0]) < 0) {
            return E_INVALIDARG;
        } else {
            // Property reads answer what was put; Stop, GotoFrame and TGotoLabel only record.
            const auto it = m_mProperties.find(strName);
            if (it != m_mProperties.end()) {
                ReturnText(pResult, it->second);
            }
        }
        return S_OK;
    }

    void Paint()
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(m_hWnd, &ps);
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        // The brush is made and deleted on every paint, so a changed stage colour shows on the
        // next repaint.
        HBRUSH hBrush = CreateSolidBrush(m_stage.colour);
        FillRect(hdc, &rc, hBrush);
        DeleteObject(hBrush);
        EndPaint(m_hWnd, &ps);
    }

    LRESULT Automation(HWND hReplyTo, const COPYDATASTRUCT& data)
    {
        std::wstring strText;
        if (data.lpData != nullptr && data.cbData >= sizeof(wchar_t)) {
            // The text is cbData/2 UTF-16 units, and trailing nulls are stripped, so senders may
            // include the terminator or leave it out; an odd trailing byte is dropped.
            strText.assign(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
            while (!strText.empty() && strText.back() == L'\0') {
                strText.pop_back();
            }
        }
        std::wstring strReply;
        switch (data.dwData) {
        case standin::kCommandCall:
            // The earlier answer is cleared so a stale return value is never reported. Sinks run
            // synchronously inside Fire, so any SetReturnValue they make is already in place on
            // the next line.
            m_strReturnValue.clear();
            m_bReturned = false;
            Record(L"movie calls " + strText);
            m_point.Fire(kFlashCallDispid, {strText});
            strReply = m_bReturned ? m_strReturnValue : L"(no answer)";
            break;
        case standin::kCommandFs:
            // The command event takes the text and an empty second argument; unlike a call, it is
            // not recorded.
            m_point.Fire(kCommandDispid, {strText, L""});
            strReply = L"fired";
            break;
        case standin::kCommandLog:
            for (const std::wstring& strLine : m_vLog) {
                strReply += strLine + L"\n";
            }
            break;
        case standin::kCommandResource: {
            std::vector<unsigned char> vBytes;
            // The file is fetched only to report the outcome; unlike a Movie put, the stage is not
            // parsed.
            Fetch(strText, vBytes, strReply);
            Record(L"resource(" + strText + L") " + strReply);
            break;
        }
        case standin::kCommandStage:
            strReply = standin::DescribeStage(m_stage);
            break;
        case standin::kCommandRecording:
            // Any text other than exactly "off", an empty one included, turns recording on.
            m_bRecording = strText != L"off";
            strReply = m_bRecording ? L"on" : L"off";
            break;
        case standin::kCommandVariable: {
            const auto it = m_mVariables.find(strText);
            strReply = it != m_mVariables.end() ? it->second : L"(unset)";
            break;
        }
        default:
            // Unknown codes get no reply and return 0 to the sender.
            return 0;
        }
        if (hReplyTo != nullptr) {
            // The size counts the terminating null, so "ok 10" is sent as 6 units, or 12 bytes.
            // The reply is sent while the sender's own WM_COPYDATA is still being handled.
            COPYDATASTRUCT reply = {standin::kReply,
                                    static_cast<DWORD>((strReply.size() + 1) * sizeof(wchar_t)),
                                    const_cast<wchar_t*>(strReply.c_str())};
            SendMessageW(hReplyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                         reinterpret_cast<LPARAM>(&reply));
        }
        return 1;
    }

    friend class CConnectionPoint;
    // Starts at 1 for the creator's reference, which CreateInstance gives up after its
    // QueryInterface.
    LONG m_refs = 1;
    IOleClientSite* m_pSite = nullptr;
    // Held from a successful CanInPlaceActivate until InPlaceDeactivate.
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    // Non-null only while the control's window exists, which is what the activation, deactivation
    // and GetWindow checks test.
    HWND m_hWnd = nullptr;
    CConnectionPoint m_point;
    // Replaced only by a movie whose stage header parses; GetExtent, Paint and kCommandStage all
    // read it.
    standin::SStage m_stage;
    std::vector<std::wstring> m_vLog;
    // Filled by SetVariable and read by GetVariable and kCommandVariable.
    std::map<std::wstring, std::wstring> m_mVariables;
    // Keys are the kMembers spellings, since Invoke passes those and not the caller's names, so
    // "movie" and "Movie" share one entry.
    std::map<std::wstring, std::wstring> m_mProperties;
    std::wstring m_strReturnValue;
    bool m_bReturned = false;
    bool m_bRecording = true;
};

// The point answers only its own two interfaces; its IUnknown is not the control's identity
// pointer.
STDMETHODIMP CConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CConnectionPoint::AddRef()
{
    return m_owner.AddRef();
}
STDMETHODIMP_(ULONG) CConnectionPoint::Release()
{
    return m_owner.Release();
}
// The container is the owner itself, reached through the IConnectionPointContainer base.
STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    *ppCPC = &m_owner;
    m_owner.AddRef();
    return S_OK;
}

// A single static factory whose AddRef and Release never delete anything. Whether the module stays
// loaded depends on g_locks and g_objects instead.
class CFactory : public IClassFactory
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (pOuter != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        if (Refuses("create")) {
            return E_OUTOFMEMORY;
        }
        // The new object holds one reference; QueryInterface adds the caller's, and Release drops
        // the creation reference. So a failed QueryInterface destroys the object, and success
        // leaves exactly one reference.
        auto* pObject = new CStandIn;
        const HRESULT hr = pObject->QueryInterface(riid, ppv);
        pObject->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL bLock) override
    {
        if (bLock) {
            InterlockedIncrement(&g_locks);
        } else {
            InterlockedDecrement(&g_locks);
        }
        return S_OK;
    }
};

CFactory g_factory;

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_hInstance = hInstance;
        // Thread attach and detach notices are turned off because nothing here is kept per thread.
        DisableThreadLibraryCalls(hInstance);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CStandIn::WindowProc;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = standin::kWindowClass;
        // The class must exist before any InPlaceActivate, since CreateWindowExW looks it up by
        // kWindowClass.
        RegisterClassExW(&wc);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterClassW(standin::kWindowClass, hInstance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    *ppv = nullptr;
    // Only the control's CLSID is served; every other class is refused before the factory is
    // touched.
    if (rclsid != kControlClsid) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return g_factory.QueryInterface(riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    // S_FALSE keeps the module loaded while any control object or server lock remains.
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

} // extern "C"
