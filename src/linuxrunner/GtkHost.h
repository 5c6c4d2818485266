// The Linux host: GTK windows with WebKit views, one per form, all served from the "kivapp:"
// scheme (the page, the player's files, the movies and the bridge calls), never from files.
#pragma once

#include "hostkit/KitHost.h"
#include "linuxrunner/BridgeSocket.h"
#include "linuxrunner/LinuxOptions.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    };

    void ServeCall(WebKitURISchemeRequest* pRequest);
    // The answer's bytes; nothing when the body is not a call.
    std::optional<std::string> RunCall(std::string strBody) const;
    // Answers a request for one of the run's movie files; false when the run has no such file.
    bool ServeMovie(WebKitURISchemeRequest* pRequest, const std::string& strFile) const;

    const SLinuxOptions& m_options;
    std::function<void()> m_onMainGone;
    std::function<void()> m_wake;
    CHostKit* m_pKit = nullptr;
    std::string m_strPackagePath;
    WebKitWebContext* m_pContext = nullptr;
    kiv::linuxhost::CBridgeSocket m_socket;
    bool m_bSocketChannel = false;
    std::map<int, SServedMovie> m_mMovies;
    std::map<int, CGtkForm*> m_mForms;
};
