// The browser side of the Flash Player plug-in: the bundle and its three exports, the browser
// function table the plug-in calls back through, the window object scripts are evaluated on, and
// one instance per form. Everything runs on the main thread except the instance lookup.
#pragma once

#include "wrappermac/NpapiTypes.h"
#include "wrappermac/PluginStream.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPluginStream;

// What the host needs of a form's view: where to mark a region for redrawing.
class CPluginView
{
public:
    virtual ~CPluginView() = default;
    virtual void InvalidatePluginRect(int x, int y, int width, int height) = 0;
};

class CPluginInstance
{
public:
    CPluginInstance();
    virtual ~CPluginInstance();
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;

    // NPP_New with the fixed embed arguments; colour is the package's 0x00BBGGRR.
    bool Initialise(bool bKeepAspect, bool bScaleMovie, bool bTransparent, unsigned colour);
    // The movie from a file (plain or enciphered SWF).
    bool Open(const std::wstring& strPath);
    // The movie from memory (the package's bytes of a Flash 9 form).
    bool OpenBytes(std::vector<unsigned char> vMovie, const std::string& strUrl);
    // The movie a chunk at a time from where it lies (a package movie left in its mapping).
    bool OpenReader(std::uint32_t length, CPluginStream::Reader read, const std::string& strUrl);
    bool SendEvent(SMacEventRecord& event);
    bool SetWindow(NPWindow& window);
    bool NewStream(NPMIMEType type, NPStream& stream, bool bSeekable, std::uint16_t& streamType);
    std::int32_t WriteReady(NPStream& stream);
    std::int32_t Write(NPStream& stream, std::int32_t offset, std::int32_t length, void* buffer);
    bool DestroyStream(NPStream& stream, NPReason reason);
    void SendNotify(const char* url, NPReason reason, void* notifyData);
    void Shutdown();

    bool IsCreated() const { return m_bCreated; }
    bool IsStreamOpened() const { return m_bStreamOpened; }
    NPP GetNPP() { return &m_npp; }
    const NPPluginFuncs& GetFunctions() const { return m_functions; }

    // The embed arguments for these settings, names and values in order.
    static std::vector<std::pair<std::string, std::string>>
    EmbedArguments(bool bKeepAspect, bool bScaleMovie, bool bTransparent, unsigned colour);

private:
    bool Deliver(const std::function<bool(CPluginStream&)>& open);

    NPP_t m_npp{};
    NPPluginFuncs m_functions{};
    std::unique_ptr<CPluginStream> m_pStream;
    bool m_bCreated = false;
    bool m_bStreamOpened = false;
};

struct flash_t
{
    CPluginInstance* pInstance = nullptr;
    CPluginView* pView = nullptr;
};

class CPluginHost
{
public:
    static CPluginHost& GetSingleton();

    // Loads "<resources>/flash player.plugin"; false when the bundle, an export or one of the
    // plug-in's start-up answers is missing or wrong.
    bool Initialise(const std::wstring& strBundlePath);
    void Shutdown();
    bool IsInitialised() const { return m_library != nullptr; }

    void PrepareInstance(NPP npp, NPPluginFuncs& functions);
    void AddInstance(void* pluginData, CPluginInstance* pInstance, CPluginView* pView);
    // Forgets an instance whose view goes, so that a late call finds nothing.
    void RemoveInstance(CPluginInstance* pInstance);
    bool FindInstance(void* pluginData, flash_t& found);

    NPObject* GetWindowObject() { return &m_windowObject; }
    bool IsCoreGraphicsDrawing() const { return m_bCoreGraphics; }
    void SetCoreGraphicsDrawing() { m_bCoreGraphics = true; }

    // The folder that holds the application (local URLs are read relative to it).
    void SetApplicationFolder(const std::wstring& strFolder) { m_strAppFolder = strFolder; }
    const std::wstring& GetApplicationFolder() const { return m_strAppFolder; }

    // The first evaluation of a run is the plug-in's own check and is not executed.
    bool TakeFirstEvaluation();

    // The executable inside a bundle: GNUstep layout first, then the macOS one.
    static std::string BundleExecutable(const std::string& strBundlePath);

private:
    CPluginHost();
    void* GetDllFunc(const char* name);

    void* m_library = nullptr;
    NPNetscapeFuncs m_browser{};
    NPPluginFuncs m_plugin{};
    NPClass m_windowClass{};
    NPObject m_windowObject{};
    std::mutex m_lock;
    std::map<void*, flash_t> m_instances;
    std::wstring m_strAppFolder;
    bool m_bCoreGraphics = false;
    bool m_bFirstTime = true;
};

// The script of an ExternalInterface call, turned into the dispatcher's request and its answer
// into the string element the plug-in hands back to the movie (UTF-8).
std::string OnEI(const std::string& strScript);
