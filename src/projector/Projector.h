// The running packaged application: its package, forms, command line, variables, exit switch,
// temporary movies and (Mac) the queue of fetched URL bodies. One class serves both hosts; the
// flavour picks each host's rules.
#pragma once

#include "package/Package.h"
#include "projector/CommandsPluginApplicationLibrary.h"
#include "projector/FormGeometry.h"
#include "projector/MoviePreparation.h"
#include "projector/RunFolderOwner.h"
#include "projector/UrlNotification.h"
#include "projector/WinApiNames.h"
#include "system/Flavour.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCommandsHandler;
class CCommandsHandlerForm;
class CCommandsPlugin;
class CPackageForm;
class CProjectorHost;

inline constexpr wchar_t kVariableNotFound[] = L"kiv_notfound";

// The most forms a run holds, package forms and created ones together. Every form keeps its
// window and player (on the Linux host a web process) until the run ends, so without a cap a
// package or a movie could take all the memory there is.
inline constexpr int kMostForms = 64;

class CProjector
{
public:
    static CProjector& GetSingleton();

    // The singleton uses the build's flavour and the dispatcher singleton; tests build their own.
    CProjector();
    CProjector(CProjectorHost* pHost, EFlavour flavour, CCommandsHandler& handler);
    ~CProjector();
    CProjector(const CProjector&) = delete;
    CProjector& operator=(const CProjector&) = delete;

    // Not owned; must outlive the projector's start-up and shutdown.
    void SetHost(CProjectorHost* pHost) { m_pHost = pHost; }
    EFlavour GetFlavour() const { return m_flavour; }
    CCommandsHandler& GetCommandsHandler() { return m_handler; }

    // ---- Start-up. Every failure answers false; Release() then removes whatever was written.
    // A package without forms is refused: both hosts build the application around form 0. So is
    // one with more than kMostForms forms.
    // Mac: player, extensions, modules, then "kiv.dat" in the Resources folder and the movies.
    bool Initialise(const std::wstring& strResourcePath);
    // Mac shell at launch: splash, one window per package form, dispatcher marked initialised.
    bool OpenLaunchForms();
    // Windows: package, player, password, private folder, extensions, modules, forms.
    bool InitialiseWindows();
    bool InitCommandModules();
    // One line on why the last start-up failed, where there is more to say than that it did (a
    // package built for the other flavour); empty otherwise.
    const std::wstring& GetStartupProblem() const { return m_strStartupProblem; }
    // The start-up ended on the user's word (a cancelled or wrong password), who has been told
    // already: no failure to report.
    bool StartupEndedByUser() const { return m_bStartupEndedByUser; }
    void StoreCmdLineParams(int argc, const char* const* argv);

    // ---- Command line, variables.
    std::wstring GetCMDParam(int index) const;
    std::wstring FindGlobalVar(const std::wstring& strName) const;
    std::wstring FindSecureVar(const std::wstring& strName) const;

    // ---- Forms.
    int GetNumberOfForms() const;
    CPackageForm* GetPackageForm(int index) const;
    void AddForm(CCommandsHandlerForm* pForm);
    void ReleaseForms();
    bool IsFormFlash8(int index) const;
    CCommandsHandlerForm* GetMainForm() const { return m_pMainForm; }
    const std::vector<CCommandsHandlerForm*>& GetForms() const { return m_vForms; }
    int GetNextFormId() const { return m_nextFormId; }
    // False, and nothing made, once the run holds kMostForms forms.
    bool CreateForm(const std::wstring& strName, const std::wstring& strSwfPath, int x, int y,
                    int width, int height, const std::wstring& strStyle);
    // Why the last CreateForm failed because of its movie, in one line; empty otherwise.
    const std::wstring& GetFormProblem() const { return m_strFormProblem; }
    int GetXFromPackageForm(const CPackageForm* pForm) const;
    int GetYFromPackageForm(const CPackageForm* pForm) const;
    int GetWidthFromPackageForm(const CPackageForm* pForm) const;
    int GetHeightFromPackageForm(const CPackageForm* pForm) const;
    bool GetFormRect(int index, SFormRect& rect) const;
    // Where a window the movie moves or resizes at run time goes (top-left convention): on the
    // host's screen by the same rule as the package's forms.
    SFormRect FitOnScreen(const SFormRect& wanted) const;
    unsigned GetFormCreateMask(int index) const;

    // ---- Application-level actions on the main form.
    void SetTitle(const std::wstring& strTitle);
    const std::wstring& GetCurrentTitle() const { return m_strCurrentTitle; }
    // The document the system asked the application to open (Mac); empty when none.
    void SetOpenedFile(const std::wstring& strPath) { m_strOpenedFile = strPath; }
    const std::wstring& GetOpenedFile() const { return m_strOpenedFile; }
    void SwitchFullScreen(bool bOn);
    void OnAppMinimise();
    void OnAppMaximise();
    void OnAppRestore();
    void OnAppExit();
    void OnAppExitHandler();
    void EnableExitHandler() { m_bExitHandler = true; }
    bool IsExitHandlerEnabled() const { return m_bExitHandler; }
    void SetExitCode(int code) { m_exitCode = code; }
    int GetExitCode() const { return m_exitCode; }

    // ---- Mac URL bodies; AddNotification may be called from any thread.
    void AddNotification(const urlNotification_t& notification);
    void ProcessNotifications();

    // ---- Temporary files.
    // Mac: the temporary folder of this run, created on first use; empty when there is none.
    std::wstring GetOrCreateMacRunFolder();
    void DeleteTempSwfs();
    // Windows: the private folder of this run (extension modules, movies); empty before start-up
    // made it.
    const std::wstring& GetWindowsRunFolder() const { return m_strWindowsRunFolder; }

    // ---- Library files.
    bool lib_extractToFile(const std::wstring& strName, const std::wstring& strPath) const;
    std::wstring lib_extractToVar(const std::wstring& strName) const;
    void lib_extractToExecPath(const std::wstring& strName, const std::wstring& strRelPath) const;
    void lib_extractAllToDir(const std::wstring& strFolder) const;
    void lib_extractAllToExecPath() const;

    CPackage& GetPackage() { return m_package; }
    const CPackage& GetPackage() const { return m_package; }
    CCommandsPluginApplicationLibrary& GetLibraryModule() { return m_libraryModule; }

    // Forms, temporary files, queued bodies, modules; a second call finds nothing left.
    void Release();

private:
    bool ReadMacPackage(const std::wstring& strResourcePath);
    bool CheckPackageFlavour();
    bool CheckFormCount(const std::wstring& strPackage);
    bool UnpackSwfs();
    bool CreateWindowsRunFolder();
    bool WriteExtensionEntries();
    void LoadWindowsExtensions();
    bool CreatePackageForms();
    bool PrepareWindowsForm(int id, CPackageForm& form, SPreparedMovie& movie);
    SPreparedMovie MacMovieFor(int id) const;
    CCommandsHandlerForm* OpenFormWindow(int id, CPackageForm& form, const SPreparedMovie& movie);
    void ApplyProjectType();
    void RemoveWindowsRunFolder();
    void RememberTempFile(const std::wstring& strPath);
    void DiscardNotifications();
    void ReleaseBuiltInModules();
    std::wstring ExecutionFolder() const;
    void ScreenSize(int& width, int& height) const;

    CProjectorHost* m_pHost = nullptr;
    EFlavour m_flavour;
    CCommandsHandler& m_handler;

    std::vector<CCommandsHandlerForm*> m_vForms;
    CCommandsHandlerForm* m_pMainForm = nullptr;
    CPackage m_package;
    bool m_bExitHandler = false;
    std::mutex m_notificationLock;
    std::vector<urlNotification_t> m_vNotifications;
    std::atomic<bool> m_bNotificationQueued{false};
    std::vector<bool> m_vFormsFlash8;
    std::vector<std::wstring> m_vTempFiles;
    std::vector<std::wstring> m_vCmdLineParams;

    std::wstring m_strResourcePath;
    std::wstring m_strMacRunFolder;
    std::wstring m_strWindowsRunFolder;
    kiv::projector::CRunFolderOwner m_runFolderOwner;
    int m_nextFormId = 0;
    std::wstring m_strCurrentTitle;
    std::wstring m_strOpenedFile;
    std::wstring m_strStartupProblem;
    bool m_bStartupEndedByUser = false;
    std::wstring m_strFormProblem;
    bool m_bScreensaverMode = false;
    bool m_bKioskMode = false;
    int m_exitCode = 0;

    CCommandsPluginApplicationLibrary m_libraryModule;
    std::vector<CCommandsPlugin*> m_vBuiltInModules;
};
