// The dispatcher between movies and host: module table, form table, the reserved calls of the
// bridge movie and the periodic module update.
#pragma once

#include "commandshandler/FormRoute.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CCommandsHandlerForm;
class CCommandsPlugin;
class CCommandsPluginLibrary;
class CModuleDescriptionSource;
class CTraceSink;
namespace kiv::bridge {
struct SReservedCall;
}

// The route is the only base and nothing virtual may be added, so it stays at offset 0 where
// extension modules read it (FormRoute.h).
class CCommandsHandler : private SFormRoute
{
public:
    static CCommandsHandler& GetSingleton();

    // Separate instances serve tests; the runtime uses the singleton.
    CCommandsHandler();
    ~CCommandsHandler();
    CCommandsHandler(const CCommandsHandler&) = delete;
    CCommandsHandler& operator=(const CCommandsHandler&) = delete;

    // Stops the update thread, releases and unloads the extension libraries, empties the tables.
    void Release();

    // The first form registered under an id stays; negative ids and null forms are ignored.
    void Add_Form(int id, CCommandsHandlerForm* pForm);
    bool Delete_Form(int id);
    CCommandsHandlerForm* FindForm(int id) const;
    // The first form in id order with exactly that name.
    CCommandsHandlerForm* FindForm(const std::wstring& strName) const;
    // The registered forms in id order.
    std::vector<std::pair<int, CCommandsHandlerForm*>> GetForms() const;

    bool IsInitialised() const { return m_bInitialised; }
    void Initialised() { m_bInitialised = true; }

    // The first module registered under a name stays.
    void AddPluginLookup(const std::wstring& strModuleName, CCommandsPlugin* pPlugin);
    // The registered modules in name order.
    std::vector<std::pair<std::wstring, CCommandsPlugin*>> GetPlugins() const;
    // Takes a loaded extension library; Release releases its modules and unloads it.
    void AddPluginLibrary(std::unique_ptr<CCommandsPluginLibrary> pLibrary);

    // One module update: every module's OnUpdate in name order.
    void SendModuleUpdate();
    // Windows: starts the update thread (40 ms period, idle until Initialised). The Mac flavour
    // starts no thread and answers false.
    bool InitialiseThread();
    // Windows: stops the update thread, waiting at most 10 s before forcing it.
    void ReleaseThread();

    std::wstring InitialiseStr();
    std::wstring InitForms(int formId);
    // Not owned; null restores the empty answers.
    void SetModuleDescriptionSource(CModuleDescriptionSource* pSource);
    // Not owned; null switches tracing off (the default).
    void SetTraceSink(CTraceSink* pSink);

    // Runs one call and returns its encoded result text.
    std::wstring OnExecuteCommand(const std::wstring& strFunction, const std::wstring& strFormId,
                                  const std::wstring& strParams);
    // Cuts the call out of the player's XML invoke request and runs it.
    std::wstring OnExecuteCommandEI(const std::wstring& strRequest);
    void CollectParams(const std::wstring& strParams, std::vector<std::wstring>& vParams) const;

private:
    // The call path works on views of the request: a call copies only what a command keeps.
    std::wstring Execute(std::wstring_view function, std::wstring_view formId,
                         std::wstring_view params);
    std::wstring RunReservedCall(const kiv::bridge::SReservedCall& reserved,
                                 CCommandsHandlerForm* pForm, std::wstring_view formId);
    std::wstring_view RunModuleCommand(std::wstring_view function, CCommandsHandlerForm* pForm,
                                       std::wstring_view params);
    void Trace(const std::wstring& strLine) const;
    void UpdateLoop();

    // Guards the two tables only: held for a lookup or a change, never while a command or a module
    // update runs, so a command may register forms and modules.
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CCommandsPluginLibrary>> m_vPluginLoaders;
    // Transparent, so that a call finds its module by a view of its name.
    std::map<std::wstring, CCommandsPlugin*, std::less<>> m_mCommandPlugins;
    std::map<int, CCommandsHandlerForm*> m_mForms;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<CModuleDescriptionSource*> m_pDescriptionSource{nullptr};
    std::atomic<CTraceSink*> m_pTraceSink{nullptr};

    // Windows update thread: thread and quit-event handles, and the thread's id.
    void* m_thread = nullptr;
    void* m_threadQuit = nullptr;
    unsigned long m_threadId = 0;

    friend struct SUpdateThread;
};
