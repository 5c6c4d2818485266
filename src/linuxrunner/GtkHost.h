// The Linux host: GTK windows with WebKit views, one per form, all served from the "kivapp:"
// scheme (the page, the player's files, the movies, the files they ask for and the bridge
// calls), never from file: URLs.
#pragma once

#include "hostkit/KitHost.h"
#include "linuxrunner/BridgeSocket.h"
#include "linuxrunner/LinuxOptions.h"
#include "linuxrunner/PageNotes.h"
#include "linuxrunner/SystemFonts.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

class CGtkForm;
class CHostKit;
class CWindowRules;

class CGtkHost : public CKitHost
{
public:
    // onMainGone runs when the main form closes; wake runs on any thread.
    CGtkHost(const SLinuxOptions& options, std::function<void()> onMainGone,
             std::function<void()> wake);
    ~CGtkHost() override;
    CGtkHost(const CGtkHost&) = delete;
    CGtkHost& operator=(const CGtkHost&) = delete;

    // Set before start-up.
    void SetKit(CHostKit& kit) { m_pKit = &kit; }
    // The folder holding kiv.dat; programs for fscommand exec lie in "fscommand" beside it.
    void SetResources(const std::wstring& strResources);
    // Where the movies' relative URLs are answered from, after the package's library files.
    void SetApplicationFolder(std::string strFolder)
    {
        m_strApplicationFolder = std::move(strFolder);
    }
    // The package file; with its title it names the folder the application's storage is in.
    void SetPackagePath(std::string strPath) { m_strPackagePath = std::move(strPath); }

    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void GetScreenSize(int& width, int& height) override;
    void WakeLoop() override;

    // The scheme's answer to one request (main thread).
    void Serve(WebKitURISchemeRequest* pRequest);
    // Stops the socket channel; before the kit shuts down.
    void StopBridge() { m_socket.Stop(); }
    // The first form whose window is still open, or null.
    CGtkForm* FindForm(int id) const;

private:
    // Made with the first form, once the package (its title) is known: the context takes its
    // storage folder when it is made.
    WebKitWebContext* Context();
    // The live view a new form's view shares its web process with, or null.
    WebKitWebView* ViewToShare() const;

    struct SServedMovie
    {
        bool bFlash8 = false;
        // Flash 8: the patched loader in the run folder; the movie lies beside it.
        std::string strLoaderPath;
        // Flash 8: the movie's own stage colour, which the loader in front would hide.
        std::string strStageColour;
    };

    void ServeCall(WebKitURISchemeRequest* pRequest);
    // The answer's bytes; nothing when the body is not a call.
    std::optional<std::string> RunCall(std::string strBody);
    // What the page says on its own account (fscommands, trace lines, failures); the answer
    // tells the page what is left for it to do.
    std::string RunNote(const kiv::linuxhost::SPageNote& note);
    std::string RunFsCommand(int formId, const std::string& strForm, const std::wstring& strCommand,
                             const std::wstring& strArgument);
    void RunProgram(int formId, const std::string& strForm, const std::wstring& strName) const;
    // Answers a request for one of the run's movie files; false when the run has no such file.
    bool ServeMovie(WebKitURISchemeRequest* pRequest, const std::string& strFile) const;
    // The application's name, class and icon on the desktop, once, before its first window.
    void ClaimDesktopIdentity();
    // A relative URL of a movie: the library file of that name, else the application's file.
    void ServeBesideMovie(WebKitURISchemeRequest* pRequest, const std::string& strName) const;

    const SLinuxOptions& m_options;
    std::function<void()> m_onMainGone;
    std::function<void()> m_wake;
    CHostKit* m_pKit = nullptr;
    std::string m_strPackagePath;
    WebKitWebContext* m_pContext = nullptr;
    kiv::linuxhost::CBridgeSocket m_socket;
    bool m_bSocketChannel = false;
    kiv::linuxhost::SSystemFonts m_fonts;
    // Where the system draws with a GPU: the page is composited on it.
    bool m_bGpu = false;
    std::wstring m_strResourceFolder;
    bool m_bIdentityClaimed = false;
    std::map<int, SServedMovie> m_mMovies;
    std::map<int, CGtkForm*> m_mForms;
    // Forms whose movie's failure was already reported: once is enough, reloads included.
    std::set<int> m_sFailedForms;
    std::filesystem::path m_fsCommandFolder;
    std::string m_strApplicationFolder;
};
