/*
 * Loads a plug-in bundle's executable with dlopen, swaps function tables with it, and drives
 * embedded instances through the plug-in's table. CPluginHost is a singleton that holds the
 * library handle, both tables, one window object whose class answers yes to nearly every query,
 * and a mutex-guarded map from each instance's pdata to its CPluginInstance and CPluginView. The
 * KIV_NPN_ functions make up the browser table: most refuse or do nothing, GetURLNotify serves
 * local files or passes remote URLs to kivCurl, and Evaluate sends script text through OnEI to the
 * commands handler. CPluginHost::Initialise has to succeed before CPluginInstance::Initialise,
 * because instances copy the plug-in table in PrepareInstance. Callbacks find an instance only
 * after AddInstance has registered the pointer the plug-in stored in pdata.
 */
#include "wrappermac/PluginHost.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ScriptCallConverter.h"
#include "system/SysStringHelper.h"
#include "wrappermac/CurlStream.h"
#include "wrappermac/PluginStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace {

// Not const, because the plug-in's new function takes the type as a plain char*.
char kMimeType[] = "application/x-shockwave-flash";
// Identifiers handed to the plug-in are these arrays' addresses, so GetProperty compares pointers
// rather than text.
const char kLocation[] = "location";
const char kTop[] = "top";
// Returned as the answer to the first evaluation only; see TakeFirstEvaluation.
const char kAcknowledgement[] = "<string>kiv-acknowledgement</string>";

// A heap copy the plug-in frees through the browser's MemFree.
void SetStringResult(NPVariant* result, const std::string& str)
{
    // Allocated with malloc to pair with the free in MemFree and ReleaseVariantValue; the
    // terminator is copied too, although UTF8Length leaves it out. If allocation fails the result
    // becomes Void rather than a string with no characters.
    auto* p = static_cast<char*>(std::malloc(str.size() + 1));
    if (p == nullptr) {
        result->type = NPVariantType_Void;
        return;
    }
    std::memcpy(p, str.c_str(), str.size() + 1);
    result->type = NPVariantType_String;
    result->value.stringValue.UTF8Characters = p;
    result->value.stringValue.UTF8Length = static_cast<std::uint32_t>(str.size());
}

// Looks the instance up by the pdata the plug-in stored. A null npp or an unregistered pdata gives
// null and leaves *ppView untouched.
CPluginInstance* FindByNpp(NPP npp, CPluginView** ppView = nullptr)
{
    flash_t found;
    if (npp == nullptr || !CPluginHost::GetSingleton().FindInstance(npp->pdata, found)) {
        return nullptr;
    }
    if (ppView != nullptr) {
        *ppView = found.pView;
    }
    return found.pInstance;
}

bool ReadWhole(const std::string& strPath, std::vector<unsigned char>& vBytes)
{
    struct stat info
    {
    };
    // Fails on an empty path, a missing path or anything that is not a regular file, such as a
    // directory, before any open is tried.
    if (strPath.empty() || stat(strPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reads to end of file and replaces whatever vBytes held before.
    vBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// ---- The browser functions the plug-in calls.
extern "C" {

static NPError KIV_NPN_GetURL(NPP, const char*, const char*)
{
    // Handing a URL to the user's browser comes with the network part of the host; until then
    // the plug-in hears that nothing was opened, with or without a target.
    return NPERR_GENERIC_ERROR;
}
// Like GetURL, the remaining stream functions refuse: the plug-in gets an error, or zero bytes
// written.
static NPError KIV_NPN_PostURL(NPP, const char*, const char*, std::uint32_t, const char*, NPBool)
{
    return NPERR_GENERIC_ERROR;
}
static NPError KIV_NPN_RequestRead(NPStream*, NPByteRange*)
{
    return NPERR_GENERIC_ERROR;
}
static NPError KIV_NPN_NewStream(NPP, NPMIMEType, const char*, NPStream**)
{
    return NPERR_GENERIC_ERROR;
}
static std::int32_t KIV_NPN_Write(NPP, NPStream*, std::int32_t, void*)
{
    return 0;
}
static NPError KIV_NPN_DestroyStream(NPP, NPStream*, NPReason)
{
    return NPERR_GENERIC_ERROR;
}
static void KIV_NPN_Status(NPP, const char*) {}
// A fixed identity string, the same for every instance.
static const char* KIV_NPN_UserAgent(NPP)
{
    return "Mozilla/5.0 (Macintosh; U; Intel Mac OS X; en) AppleWebKit/419 (KHTML, like Gecko) "
           "Safari/419.3";
}
// Same allocator as SetStringResult and ReleaseVariantValue, so memory may cross between host and
// plug-in in either direction.
static void* KIV_NPN_MemAlloc(std::uint32_t size)
{
    return std::malloc(size);
}
static void KIV_NPN_MemFree(void* p)
{
    std::free(p);
}
static std::uint32_t KIV_NPN_MemFlush(std::uint32_t)
{
    return 0;
}
static void KIV_NPN_ReloadPlugins(NPBool) {}
static void* KIV_NPN_GetJavaEnv()
{
    return nullptr;
}
static void* KIV_NPN_GetJavaPeer(NPP)
{
    return nullptr;
}

// A null URL or a javascript: URL is rejected as invalid. A remote URL goes to kivCurl, which
// returns its own result. Otherwise up to three local paths are tried in order; for example
// "movies/a.swf" with the application folder "/app" tries "/app/movies/a.swf", then "movies/a.swf"
// relative to the working directory, then "/app/a.swf".
static NPError KIV_NPN_GetURLNotify(NPP npp, const char* url, const char* target, void* notifyData)
{
    if (url == nullptr) {
        return NPERR_INVALID_URL;
    }
    const std::string strUrl(url);
    // compare clamps to the string's length, so URLs shorter than eleven characters just fail to
    // match; the test is case-sensitive.
    if (strUrl.compare(0, 11, "javascript:") == 0) {
        return NPERR_INVALID_URL;
    }
    CPluginInstance* pInstance = FindByNpp(npp);
    if (pInstance == nullptr) {
        return NPERR_GENERIC_ERROR;
    }
    // An empty answer means the URL is not remote, and anything not remote is treated as a local
    // path.
    const std::string strRemote = RemoteUrlOf(strUrl);
    if (!strRemote.empty()) {
        return kivCurl::GetSingleton().GetURLNotify(npp, strRemote.c_str(), target, notifyData);
    }
    const std::string strLocal = LocalPathOfUrl(strUrl);
    std::string strDir = CSysStringHelper::GetSingleton().PathToNative(
        CPluginHost::GetSingleton().GetApplicationFolder());
    // Ends the folder with one slash so that plain concatenation forms a path.
    if (!strDir.empty() && strDir.back() != '/') {
        strDir += '/';
    }
    std::vector<unsigned char> vBytes;
    bool bRead =
        (!strDir.empty() && ReadWhole(strDir + strLocal, vBytes)) || ReadWhole(strLocal, vBytes);
    const std::size_t slash = strLocal.rfind('/');
    if (!bRead && slash != std::string::npos && !strDir.empty()) {
        bRead = ReadWhole(strDir + strLocal.substr(slash + 1), vBytes);
    }
    bool bOk = false;
    // Keeps the length below 2^31 so it fits the signed 32-bit offsets and lengths the stream
    // write calls take.
    if (bRead && vBytes.size() < 0x7fffffffU) {
        bOk = UploadStream(*pInstance, url, notifyData, vBytes.data(),
                           static_cast<std::uint32_t>(vBytes.size()));
    }
    // Every outcome of the local branch notifies the plug-in before returning, an unreadable file
    // included, which is reported as a network error.
    pInstance->SendNotify(url, bOk ? NPRES_DONE : NPRES_NETWORK_ERR, notifyData);
    return bOk ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
}

static NPError KIV_NPN_PostURLNotify(NPP npp, const char* url, const char* target,
                                     std::uint32_t length, const char* buffer, NPBool bFile,
                                     void* notifyData)
{
    // Forwarded unchanged, with no null check here.
    return kivCurl::GetSingleton().PostURLNotify(npp, url, target, length, buffer, bFile,
                                                 notifyData);
}

static NPError KIV_NPN_GetValue(NPP, NPNVariable variable, void* value)
{
    switch (variable) {
    // Every instance receives the same host-owned window object, and its reference count is not
    // raised.
    case NPNVWindowNPObject:
        *static_cast<NPObject**>(value) = CPluginHost::GetSingleton().GetWindowObject();
        return NPERR_NO_ERROR;
    case NPNVpluginDrawingModel:
        // Only Core Graphics is on offer; the plug-in has to choose it through SetValue.
        return NPERR_NO_ERROR;
    // Both answers are written as true.
    case NPNVsupportsQuickDrawBool:
    case NPNVsupportsCoreGraphicsBool:
        *static_cast<NPBool*>(value) = 1;
        return NPERR_NO_ERROR;
    }
    return NPERR_GENERIC_ERROR;
}

static NPError KIV_NPN_SetValue(NPP, NPPVariable variable, void* value)
{
    switch (variable) {
    // Accepted and otherwise ignored.
    case NPPVpluginTransparentBool:
        return NPERR_NO_ERROR;
    case NPPVpluginDrawingModel:
        // The argument carries the model number itself rather than a pointer to it; any model
        // other than Core Graphics is refused.
        if (reinterpret_cast<std::intptr_t>(value) == NPDrawingModelCoreGraphics) {
            CPluginHost::GetSingleton().SetCoreGraphicsDrawing();
            return NPERR_NO_ERROR;
        }
        return NPERR_GENERIC_ERROR;
    // Falls through to the error return below.
    case NPPVpluginWindowBool:
        break;
    }
    return NPERR_GENERIC_ERROR;
}

static void KIV_NPN_InvalidateRect(NPP npp, NPRect* rect)
{
    CPluginView* pView = nullptr;
    if (rect != nullptr && FindByNpp(npp, &pView) != nullptr && pView != nullptr) {
        // Turns edges into origin and size; top 10, left 20, bottom 110, right 220 gives x 20, y
        // 10, width 200, height 100.
        pView->InvalidatePluginRect(rect->left, rect->top, rect->right - rect->left,
                                    rect->bottom - rect->top);
    }
}
static void KIV_NPN_InvalidateRegion(NPP, void*) {}
static void KIV_NPN_ForceRedraw(NPP) {}

// Only the two known names get identifiers, and each is a constant array's address, so the same
// name always yields the same pointer; any other name yields null.
static NPIdentifier KIV_NPN_GetStringIdentifier(const NPUTF8* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, kLocation) == 0) {
        return const_cast<char*>(kLocation);
    }
    if (std::strcmp(name, kTop) == 0) {
        return const_cast<char*>(kTop);
    }
    return nullptr;
}
static void KIV_NPN_GetStringIdentifiers(const NPUTF8**, std::int32_t, NPIdentifier*) {}
static NPIdentifier KIV_NPN_GetIntIdentifier(std::int32_t)
{
    return nullptr;
}
static bool KIV_NPN_IdentifierIsString(NPIdentifier)
{
    return false;
}
static NPUTF8* KIV_NPN_UTF8FromIdentifier(NPIdentifier)
{
    return nullptr;
}
static std::int32_t KIV_NPN_IntFromIdentifier(NPIdentifier)
{
    return 0;
}

// Allocates only the NPObject header itself, with the class pointer set and one reference held by
// the caller.
static NPObject* KIV_NPN_CreateObject(NPP, NPClass* npClass)
{
    auto* pObject = static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (pObject != nullptr) {
        pObject->_class = npClass;
        pObject->referenceCount = 1;
    }
    return pObject;
}
// Raises the count in place; a null object passes straight through.
static NPObject* KIV_NPN_RetainObject(NPObject* pObject)
{
    if (pObject != nullptr) {
        ++pObject->referenceCount;
    }
    return pObject;
}
static void KIV_NPN_ReleaseObject(NPObject*) {}
static bool KIV_NPN_Invoke(NPP, NPObject*, NPIdentifier, const NPVariant*, std::uint32_t,
                           NPVariant*)
{
    return false;
}
static bool KIV_NPN_InvokeDefault(NPP, NPObject*, const NPVariant*, std::uint32_t, NPVariant*)
{
    return false;
}

// A null result returns true without using up the first-evaluation flag. With a result, the first
// call answers with the acknowledgement whatever the script says, and later calls run the script
// through OnEI. The text is copied by length because NPString carries no terminator.
static bool KIV_NPN_Evaluate(NPP, NPObject*, NPString* script, NPVariant* result)
{
    if (result == nullptr) {
        return true;
    }
    if (CPluginHost::GetSingleton().TakeFirstEvaluation()) {
        SetStringResult(result, kAcknowledgement);
        return true;
    }
    std::string strScript;
    if (script != nullptr && script->UTF8Characters != nullptr) {
        strScript.assign(script->UTF8Characters, script->UTF8Length);
    }
    SetStringResult(result, OnEI(strScript));
    return true;
}

static bool KIV_NPN_GetProperty(NPP, NPObject*, NPIdentifier identifier, NPVariant* result)
{
    // Pointer comparison with the identifier GetStringIdentifier gave out, so "top" and any
    // unknown identifier get false.
    if (identifier == kLocation && result != nullptr) {
        SetStringResult(result, "0");
        return true;
    }
    return false;
}
static bool KIV_NPN_SetProperty(NPP, NPObject*, NPIdentifier, const NPVariant*)
{
    return false;
}
static bool KIV_NPN_RemoveProperty(NPP, NPObject*, NPIdentifier)
{
    return false;
}
static bool KIV_NPN_HasProperty(NPP, NPObject*, NPIdentifier)
{
    return false;
}
static bool KIV_NPN_HasMethod(NPP, NPObject*, NPIdentifier)
{
    return false;
}
// Strings are freed with free to match SetStringResult's malloc, and object pointers are only
// cleared. The type always ends as Void, so a second call on the same variant does nothing.
static void KIV_NPN_ReleaseVariantValue(NPVariant* variant)
{
    if (variant == nullptr) {
        return;
    }
    if (variant->type == NPVariantType_Object) {
        variant->value.objectValue = nullptr;
    } else if (variant->type == NPVariantType_String) {
        std::free(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
        variant->value.stringValue.UTF8Characters = nullptr;
        variant->value.stringValue.UTF8Length = 0;
    }
    variant->type = NPVariantType_Void;
}
static void KIV_NPN_SetException(NPObject*, const NPUTF8*) {}

// The window object's class: the plug-in reaches the object only through the browser functions.
static NPObject* KIV_NPO_Allocate(NPP, NPClass*)
{
    return nullptr;
}
static void KIV_NPO_Deallocate(NPObject*) {}
static void KIV_NPO_Invalidate(NPObject*) {}
// The window object answers yes to every method and property query and reports success on invoke,
// get and set without writing any result; only removal is refused.
static bool KIV_NPO_HasMethod(NPObject*, NPIdentifier)
{
    return true;
}
static bool KIV_NPO_Invoke(NPObject*, NPIdentifier, const NPVariant*, std::uint32_t, NPVariant*)
{
    return true;
}
static bool KIV_NPO_InvokeDefault(NPObject*, const NPVariant*, std::uint32_t, NPVariant*)
{
    return true;
}
static bool KIV_NPO_HasProperty(NPObject*, NPIdentifier)
{
    return true;
}
static bool KIV_NPO_GetProperty(NPObject*, NPIdentifier, NPVariant*)
{
    return true;
}
static bool KIV_NPO_SetProperty(NPObject*, NPIdentifier, const NPVariant*)
{
    return true;
}
static bool KIV_NPO_RemoveProperty(NPObject*, NPIdentifier)
{
    return false;
}

} // extern "C"

// Converts the plug-in's call text to a wide request, has the commands handler execute it, and
// turns the wide answer back into UTF-8 for the plug-in.
std::string OnEI(const std::string& strScript)
{
    const std::wstring strRequest = kiv::bridge::ConvertScriptCallUTF8(strScript);
    const std::wstring strAnswer = CCommandsHandler::GetSingleton().OnExecuteCommandEI(strRequest);
    return kiv::bridge::ScriptCallAnswerUTF8(strAnswer);
}

// ---- CPluginHost

CPluginHost& CPluginHost::GetSingleton()
{
    // Function-local static: built on the first call, with initialisation made thread-safe by the
    // language.
    static CPluginHost host;
    return host;
}

CPluginHost::CPluginHost() = default;

// True only on the first call after construction, false afterwards; the flag is read and cleared
// without the mutex.
bool CPluginHost::TakeFirstEvaluation()
{
    const bool bFirst = m_bFirstTime;
    m_bFirstTime = false;
    return bFirst;
}

// For "/Lib/Name.plugin/" the trailing slash is trimmed and the name becomes "Name", so
// "/Lib/Name.plugin/Name" is tried first, then "/Lib/Name.plugin/Contents/MacOS/Name". An empty
// answer means neither exists as a regular file.
std::string CPluginHost::BundleExecutable(const std::string& strBundlePath)
{
    std::string strName = strBundlePath;
    while (!strName.empty() && strName.back() == '/') {
        strName.pop_back();
    }
    const std::string strFolder = strName;
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is kept; with
    // no dot, substr up to npos keeps the whole name as well.
    strName = strName.substr(strName.rfind('/') + 1);
    strName = strName.substr(0, strName.rfind('.'));
    struct stat info
    {
    };
    std::string strGnustep = strFolder;
    strGnustep.append("/").append(strName);
    std::string strMac = strFolder;
    strMac.append("/Contents/MacOS/").append(strName);
    for (const std::string& strCandidate : {strGnustep, strMac}) {
        if (stat(strCandidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            return strCandidate;
        }
    }
    return {};
}

void* CPluginHost::GetDllFunc(const char* name)
{
    return m_library == nullptr ? nullptr : dlsym(m_library, name);
}

// Calling Shutdown first means a second Initialise deletes the old instances and closes the
// previous library before anything else is loaded.
bool CPluginHost::Initialise(const std::wstring& strBundlePath)
{
    Shutdown();
    m_windowClass = NPClass{};
    m_windowClass.structVersion = 1;
    m_windowClass.allocate = KIV_NPO_Allocate;
    m_windowClass.deallocate = KIV_NPO_Deallocate;
    m_windowClass.invalidate = KIV_NPO_Invalidate;
    m_windowClass.hasMethod = KIV_NPO_HasMethod;
    m_windowClass.invoke = KIV_NPO_Invoke;
    m_windowClass.invokeDefault = KIV_NPO_InvokeDefault;
    m_windowClass.hasProperty = KIV_NPO_HasProperty;
    m_windowClass.getProperty = KIV_NPO_GetProperty;
    m_windowClass.setProperty = KIV_NPO_SetProperty;
    m_windowClass.removeProperty = KIV_NPO_RemoveProperty;
    m_windowObject._class = &m_windowClass;
    m_windowObject.referenceCount = 1;

    const std::string strExecutable =
        BundleExecutable(CSysStringHelper::GetSingleton().PathToNative(strBundlePath));
    if (strExecutable.empty()) {
        return false;
    }
    // RTLD_NOW resolves every symbol at load time, so missing dependencies fail here instead of at
    // a later call; RTLD_LOCAL keeps the library's symbols out of later lookups.
    m_library = dlopen(strExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        return false;
    }
    auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(GetDllFunc("NP_GetEntryPoints"));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(GetDllFunc("NP_Initialize"));
    auto disableSecurity =
        reinterpret_cast<Flash_DisableLocalSecurityFunc>(GetDllFunc("Flash_DisableLocalSecurity"));
    // All three exports are required, and the third is called here and must return 0 before the
    // entry points are fetched.
    if (getEntryPoints == nullptr || initialize == nullptr || disableSecurity == nullptr ||
        disableSecurity() != 0) {
        Shutdown();
        return false;
    }
    m_plugin = NPPluginFuncs{};
    // Set before the call so the plug-in knows how large a table it may fill.
    m_plugin.size = sizeof m_plugin;
    if (getEntryPoints(&m_plugin) != NPERR_NO_ERROR) {
        Shutdown();
        return false;
    }
    m_browser = NPNetscapeFuncs{};
    m_browser.size = sizeof m_browser;
    // The interface version announced to the plug-in with the browser table.
    m_browser.version = 14;
    m_browser.geturl = KIV_NPN_GetURL;
    m_browser.posturl = KIV_NPN_PostURL;
    m_browser.requestread = KIV_NPN_RequestRead;
    m_browser.newstream = KIV_NPN_NewStream;
    m_browser.write = KIV_NPN_Write;
    m_browser.destroystream = KIV_NPN_DestroyStream;
    m_browser.status = KIV_NPN_Status;
    m_browser.uagent = KIV_NPN_UserAgent;
    m_browser.memalloc = KIV_NPN_MemAlloc;
    m_browser.memfree = KIV_NPN_MemFree;
    m_browser.memflush = KIV_NPN_MemFlush;
    m_browser.reloadplugins = KIV_NPN_ReloadPlugins;
    m_browser.getJavaEnv = KIV_NPN_GetJavaEnv;
    m_browser.getJavaPeer = KIV_NPN_GetJavaPeer;
    m_browser.geturlnotify = KIV_NPN_GetURLNotify;
    m_browser.posturlnotify = KIV_NPN_PostURLNotify;
    m_browser.getvalue = KIV_NPN_GetValue;
    m_browser.setvalue = KIV_NPN_SetValue;
    m_browser.invalidaterect = KIV_NPN_InvalidateRect;
    m_browser.invalidateregion = KIV_NPN_InvalidateRegion;
    m_browser.forceredraw = KIV_NPN_ForceRedraw;
    m_browser.getstringidentifier = KIV_NPN_GetStringIdentifier;
    m_browser.getstringidentifiers = KIV_NPN_GetStringIdentifiers;
    m_browser.getintidentifier = KIV_NPN_GetIntIdentifier;
    m_browser.identifierisstring = KIV_NPN_IdentifierIsString;
    m_browser.utf8fromidentifier = KIV_NPN_UTF8FromIdentifier;
    m_browser.intfromidentifier = KIV_NPN_IntFromIdentifier;
    m_browser.createobject = KIV_NPN_CreateObject;
    m_browser.retainobject = KIV_NPN_RetainObject;
    m_browser.releaseobject = KIV_NPN_ReleaseObject;
    m_browser.invoke = KIV_NPN_Invoke;
    m_browser.invokeDefault = KIV_NPN_InvokeDefault;
    m_browser.evaluate = KIV_NPN_Evaluate;
    m_browser.getproperty = KIV_NPN_GetProperty;
    m_browser.setproperty = KIV_NPN_SetProperty;
    m_browser.removeproperty = KIV_NPN_RemoveProperty;
    m_browser.hasproperty = KIV_NPN_HasProperty;
    m_browser.hasmethod = KIV_NPN_HasMethod;
    m_browser.releasevariantvalue = KIV_NPN_ReleaseVariantValue;
    m_browser.setexception = KIV_NPN_SetException;
    // Called only after the browser table is complete, since the plug-in may keep it and call
    // through it; any failure unloads the library again.
    if (initialize(&m_browser) != NPERR_NO_ERROR) {
        Shutdown();
        return false;
    }
    return true;
}

void CPluginHost::Shutdown()
{
    // Pointers are collected under the lock and deleted outside it, so an instance's teardown can
    // call back into FindInstance without waiting on this mutex; the set drops duplicates when one
    // instance sits under several keys.
    std::set<CPluginInstance*> instances;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& entry : m_instances) {
            instances.insert(entry.second.pInstance);
        }
        m_instances.clear();
    }
    for (CPluginInstance* pInstance : instances) {
        delete pInstance;
    }
    // The library closes only after every instance is gone, because their destroy functions live
    // inside it.
    if (m_library != nullptr) {
        dlclose(m_library);
        m_library = nullptr;
    }
}

void CPluginHost::PrepareInstance(NPP npp, NPPluginFuncs& functions)
{
    // ndata points back at the host, and pdata is cleared for the plug-in to fill in during its
    // new function.
    npp->ndata = this;
    npp->pdata = nullptr;
    // Each instance calls through its own copy of the plug-in table.
    functions = m_plugin;
}

void CPluginHost::AddInstance(void* pluginData, CPluginInstance* pInstance, CPluginView* pView)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A second registration under the same key replaces the first.
    m_instances[pluginData] = flash_t{pInstance, pView};
}

void CPluginHost::RemoveInstance(CPluginInstance* pInstance)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        // Removes every key that maps to this instance, not just the first.
        it = it->second.pInstance == pInstance ? m_instances.erase(it) : std::next(it);
    }
}

bool CPluginHost::FindInstance(void* pluginData, flash_t& found)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_instances.find(pluginData);
    if (it == m_instances.end()) {
        return false;
    }
    found = it->second;
    return true;
}

// ---- CPluginInstance

CPluginInstance::CPluginInstance() = default;

// Teardown goes through Shutdown, which does nothing further if it already ran.
CPluginInstance::~CPluginInstance()
{
    Shutdown();
}

std::vector<std::pair<std::string, std::string>> CPluginInstance::EmbedArguments(bool bKeepAspect,
                                                                                 bool bScaleMovie,
                                                                                 bool bTransparent,
                                                                                 unsigned colour)
{
    // No scaling gives "noscale", scaling with aspect gives "showall", and scaling without it
    // gives "exactfit". The colour's low byte comes first: 0x00336699 gives "#996633".
    const char* scale = !bScaleMovie ? "noscale" : bKeepAspect ? "showall" : "exactfit";
    char bgcolor[16];
    std::snprintf(bgcolor, sizeof bgcolor, "#%.2x%.2x%.2x", colour & 0xFFU, (colour >> 8) & 0xFFU,
                  (colour >> 16) & 0xFFU);
    return {{"name", "KIV_MOVIE"}, {"allowScriptAccess", "always"},
            {"quality", "high"},   {"width", "100%"},
            {"height", "100%"},    {"scale", scale},
            {"type", kMimeType},   {"wmode", bTransparent ? "transparent" : "opaque"},
            {"bgcolor", bgcolor}};
}

bool CPluginInstance::Initialise(bool bKeepAspect, bool bScaleMovie, bool bTransparent,
                                 unsigned colour)
{
    // Must come before newp; a null newp means the host is not loaded or the plug-in gave no new
    // function.
    CPluginHost::GetSingleton().PrepareInstance(&m_npp, m_functions);
    if (m_functions.newp == nullptr) {
        return false;
    }
    // vArguments has to outlive the newp call, since vNames and vValues point into its strings.
    auto vArguments = EmbedArguments(bKeepAspect, bScaleMovie, bTransparent, colour);
    std::vector<char*> vNames;
    std::vector<char*> vValues;
    for (auto& argument : vArguments) {
        vNames.push_back(argument.first.data());
        vValues.push_back(argument.second.data());
    }
    // The argument count is cast to 16 bits, and no saved data is passed.
    if (m_functions.newp(kMimeType, &m_npp, NP_EMBED, static_cast<std::int16_t>(vNames.size()),
                         vNames.data(), vValues.data(), nullptr) != NPERR_NO_ERROR) {
        return false;
    }
    // Set only on success; every later call to the plug-in checks it first.
    m_bCreated = true;
    return true;
}

bool CPluginInstance::Deliver(const std::function<bool(CPluginStream&)>& open)
{
    // The new stream replaces any previous one, which is destroyed by the assignment.
    m_pStream = std::make_unique<CPluginStream>(&m_npp, m_functions);
    m_bStreamOpened = open(*m_pStream);
    return m_bStreamOpened;
}

bool CPluginInstance::Open(const std::wstring& strPath)
{
    std::vector<unsigned char> vMovie;
    // Fails on an uncreated instance before reading anything; the whole file is read into memory
    // before delivery.
    if (!m_bCreated || !CPluginStream::ReadMovieFile(strPath, vMovie)) {
        return false;
    }
    const std::string strUrl = CSysStringHelper::GetSingleton().PathToNative(strPath);
    // The lambda runs inside Deliver before it returns, so capturing the locals by reference is
    // valid.
    return Deliver([&](CPluginStream& stream) { return stream.Open(std::move(vMovie), strUrl); });
}

bool CPluginInstance::OpenBytes(std::vector<unsigned char> vMovie, const std::string& strUrl)
{
    return m_bCreated &&
           Deliver([&](CPluginStream& stream) { return stream.Open(std::move(vMovie), strUrl); });
}

bool CPluginInstance::OpenReader(std::uint32_t length, CPluginStream::Reader read,
                                 const std::string& strUrl)
{
    return m_bCreated && Deliver([&](CPluginStream& stream) {
               return stream.Open(length, std::move(read), strUrl);
           });
}

bool CPluginInstance::SendEvent(SMacEventRecord& event)
{
    // A nonzero answer from the plug-in means it handled the event.
    return m_bCreated && m_functions.event != nullptr && m_functions.event(&m_npp, &event) != 0;
}

bool CPluginInstance::SetWindow(NPWindow& window)
{
    return m_bCreated && m_functions.setwindow != nullptr &&
           m_functions.setwindow(&m_npp, &window) == NPERR_NO_ERROR;
}

bool CPluginInstance::NewStream(NPMIMEType type, NPStream& stream, bool bSeekable,
                                std::uint16_t& streamType)
{
    return m_bCreated && m_functions.newstream != nullptr &&
           m_functions.newstream(&m_npp, type, &stream, bSeekable ? 1 : 0, &streamType) ==
               NPERR_NO_ERROR;
}

std::int32_t CPluginInstance::WriteReady(NPStream& stream)
{
    // Zero when the plug-in cannot be reached reads as "not ready", while Write below reports -1
    // in the same case.
    return m_bCreated && m_functions.writeready != nullptr ? m_functions.writeready(&m_npp, &stream)
                                                           : 0;
}

std::int32_t CPluginInstance::Write(NPStream& stream, std::int32_t offset, std::int32_t length,
                                    void* buffer)
{
    return m_bCreated && m_functions.write != nullptr
               ? m_functions.write(&m_npp, &stream, offset, length, buffer)
               : -1;
}

bool CPluginInstance::DestroyStream(NPStream& stream, NPReason reason)
{
    return m_bCreated && m_functions.destroystream != nullptr &&
           m_functions.destroystream(&m_npp, &stream, reason) == NPERR_NO_ERROR;
}

void CPluginInstance::SendNotify(const char* url, NPReason reason, void* notifyData)
{
    if (m_bCreated && m_functions.urlnotify != nullptr) {
        m_functions.urlnotify(&m_npp, url, reason, notifyData);
    }
}

void CPluginInstance::Shutdown()
{
    // The stream is released first, while the plug-in still knows the instance.
    m_pStream.reset();
    if (m_bCreated && m_functions.destroy != nullptr) {
        NPSavedData* saved = nullptr;
        // Any saved state the plug-in hands back is ignored.
        m_functions.destroy(&m_npp, &saved);
    }
    // Clearing the flags makes later calls on this instance do nothing, and makes a repeated
    // Shutdown harmless.
    m_npp.pdata = nullptr;
    m_bCreated = false;
    m_bStreamOpened = false;
}
