// What the projector needs from the program that hosts it: the player, windows, dialogs and the
// built-in modules that live outside the core. Every method runs on the main thread during
// start-up or shutdown. Defaults do nothing, so a host overrides only what it has.
#pragma once

#include "projector/WinApiNames.h"

#include "projector/MoviePreparation.h"

#include <string>
#include <vector>

class CCommandsHandler;
class CCommandsHandlerForm;
class CCommandsPlugin;
class CPackage;
class CPackageForm;

enum class EBuiltInModule { Application, Kiosk, Library, Screensaver, Timer };

class CProjectorHost
{
public:
    virtual ~CProjectorHost() = default;

    // The host's own checks once the package is read, before anything is loaded (Windows: the
    // screensaver switches of a screensaver package); false fails the start-up.
    virtual bool AcceptPackage(const CPackage& package);
    // Loads the Flash player (Windows control or Mac plug-in); false fails the start-up.
    virtual bool LoadPlayer(const std::wstring& strResourcePath);
    // Shows the start-up password dialog; false when it was cancelled.
    virtual bool AskPassword(const CPackage& package, std::wstring& strEntered);
    // Loads the extension libraries of a folder into the dispatcher (the real loader by default).
    virtual bool LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler& handler);
    // Creates the menu containers the forms will use (Windows, before the modules start).
    virtual void PrepareMenus();
    // A built-in module the host links in, or null when it has none. Null for Library means the
    // projector's own.
    virtual CCommandsPlugin* GetBuiltInModule(EBuiltInModule module);
    // Creates the window of form `id` and loads its movie; null fails the start-up. The projector
    // owns and deletes the returned form.
    virtual CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                                   const SPreparedMovie& movie) = 0;
    // Shows the package's splash (Mac shell, before the launch forms).
    virtual void ShowSplash(const CPackage& package);
    // Adds the tray icon once the main form exists (Windows).
    virtual void AddTrayIcon(const CPackage& package);
    // The host's last start-up steps after the forms (Windows speech and display modes).
    virtual bool FinishStartup();
    // The host's first shutdown steps, before the forms go (tray icon, speech).
    virtual void BeginShutdown();
    // The Flash 8 loader movie with its placeholders; false when there is none.
    virtual bool GetLoaderMovie(std::vector<unsigned char>& vLoader) = 0;
    // The main screen's size in whole points.
    virtual void GetScreenSize(int& width, int& height);
    // The running program file, where the Windows package is appended.
    virtual std::wstring GetProgramPath();
    // The system's temporary folder, ending with a separator.
    virtual std::wstring GetTempFolder();
    // One line on what went wrong at run time where the movie only learns that it failed (a
    // form whose movie is refused); standard error by default.
    virtual void ReportProblem(const std::wstring& strLine);
};
