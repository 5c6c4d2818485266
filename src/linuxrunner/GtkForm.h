// A form as a GTK window holding a WebKit view that plays the movie with Ruffle. The window
// system's happenings go to the kit's rules; host-to-movie calls are queued by the Mac rules and
// pushed into the page, where the movie's callback takes them.
#pragma once

#include "hostkit/KitForm.h"
#include "hostkit/WindowRules.h"
#include "projector/FormGeometry.h"

#include <functional>
#include <gtk/gtk.h>
#include <map>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

struct SGtkFormSettings
{
    int id = 0;
    std::wstring strTitle;
    int x = 0;
    int y = 0;
    int width = 320;
    int height = 240;
    bool bVisible = true;
    bool bDecorated = true;
    bool bResizable = true;
    bool bTopmost = false;
    // 0..255; below 255 only with a compositing window manager.
    int alpha = 255;
    bool bFadeIn = false;
    bool bFadeOut = false;
    int fadeDelay = 10;
    bool bEscapeCloses = false;
    bool bLeftMouseDrags = false;
    bool bRightMouseIgnored = false;
    bool bFlash8 = false;
    // WebKit composites the page on the GPU; without one it would do so in software at several
    // times the cost of drawing the page itself.
    bool bGpuCompositing = true;
    // Each change of the page's document title goes to stdout (measurements).
    bool bPrintPageTitles = false;
    // Where the page comes from.
    std::string strPageUri;
    // A live view of the application's whose web process the form's view joins; null for a
    // process of its own.
    std::function<WebKitWebView*()> viewToShare;
};

class CGtkForm : public CKitForm
{
public:
    // onMainGone runs when form 0 closes: the run is over.
    CGtkForm(const SGtkFormSettings& settings, WebKitWebContext* pContext, CWindowRules& rules,
             std::function<void()> onMainGone);
    ~CGtkForm() override;
    CGtkForm(const CGtkForm&) = delete;
    CGtkForm& operator=(const CGtkForm&) = delete;

    GtkWidget* GetWindow() const { return m_pWindow; }
    WebKitWebView* GetView() const { return m_pView; }
    bool IsClosed() const { return m_bClosed; }
    void StopPlayback() override;
    void EndRun() override { CloseMain(); }
    // The form's fade-out (if it fades) then close; for the main form the end of the run.
    void CloseMain();
    // Keys such as Escape go to the movie instead of the host's own rules (fscommand trapallkeys).
    void SetKeysTrapped(bool bTrapped) { m_bKeysTrapped = bTrapped; }

    // ---- The window system's happenings (signal handlers call these).
    void OnConfigure(int x, int y, int width, int height);
    void OnWindowState(unsigned newState);
    void OnFocusChange(bool bFocused);
    bool OnDelete();
    bool OnKey(unsigned keyval);
    bool OnButton(unsigned button, int type, int rootX, int rootY, unsigned time);
    void OnDrop(const std::vector<std::wstring>& vPaths);
    void OnMenuItem(const std::wstring& strCaption);
    // The web view's own process ended under the movie (a crash, say): the page is loaded again,
    // a few times at most, so the form does not stay blank.
    void OnPlayerProcessEnded(const char* pReason);
    void OnPageLoadFailed(const char* pUri, const char* pMessage);
    // The page's element enters or leaves full screen.
    void OnPageFullScreen(bool bOn);
    // The web view and its player, on the window's first showing.
    void MakeView();
    // Full screen on or off: the window and the movie's stage together. Every way in (the
    // movie's stage, the form's and the application's calls, the window manager) ends here.
    void SetFullScreen(bool bOn);
    bool IsFullScreen() const { return m_bFullScreen; }

#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

private:
    struct SMenuHeader
    {
        std::wstring strCaption;
        GtkWidget* pHeaderItem = nullptr;
        GtkWidget* pMenu = nullptr;
        std::vector<std::pair<std::wstring, GtkWidget*>> vItems;
    };

    SWindowSize Size() const;
    EWindowState State() const;
    void Place(const SFormRect& wanted, bool bResize);
    // The window's inner size, exactly, whether or not the user may resize it.
    void SetClientSize(int width, int height);
    // Drops a fixed size's hints while the window is full screen.
    void FreeSize();
    void ChangeFullScreen(bool bOn, bool bTellPage);
    // Without a window manager that does it, the window covers its monitor itself.
    void CoverMonitor(bool bOn);
    void Push(const std::wstring& strCall);
    void StartFade(bool bIn);
    bool FadeStep();
    GtkWidget* MenuBar();
    SMenuHeader* FindHeader(const std::wstring& strCaption);
    GtkWidget* FindItem(const std::wstring& strHeader, const std::wstring& strItem);

    SGtkFormSettings m_settings;
    CWindowRules& m_rules;
    std::function<void()> m_onMainGone;
    GtkWidget* m_pWindow = nullptr;
    GtkWidget* m_pBox = nullptr;
    GtkWidget* m_pMenuBar = nullptr;
    WebKitWebContext* m_pContext = nullptr;
    // Null until the form is first shown.
    WebKitWebView* m_pView = nullptr;
    std::vector<SMenuHeader> m_vMenus;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_bConfigured = false;
    unsigned m_windowState = 0;
    bool m_bFullScreen = false;
    // Where the window was before it went full screen.
    SFormRect m_beforeFullScreen{};
    // Full screen without the window manager's help.
    bool m_bCoveringMonitor = false;
    bool m_bDropsAccepted = true;
    bool m_bDragging = false;
    bool m_bClosed = false;
    bool m_bKeysTrapped = false;
    int m_playerRestarts = 0;
    // Fades: the current level and the target, 0..255; the source that steps them.
    int m_currentAlpha = 255;
    bool m_bFadingIn = false;
    bool m_bFadingOut = false;
    unsigned m_fadeSource = 0;
    unsigned m_shakeSource = 0;
    int m_shakesLeft = 0;
    int m_shakeX = 0;
    int m_shakeY = 0;
};
