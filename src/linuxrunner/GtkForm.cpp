/*
 * Each form is one GTK window holding a WebKit view that shows the form's page and player, and it
 * carries out the form interface the commands handler calls. GTK and WebKit signals reach the form
 * through the static handlers here, which recover it from the signal's data pointer. Window events
 * go on to CWindowRules, whose close verdicts are carried out by Apply. The view is made lazily on
 * the first show (MakeView), so anything touching the page checks m_pView first. close() sets
 * m_bClosed, after which events and most requests are ignored. Fades, shaking and full screen keep
 * their own state across timer callbacks and window-manager answers.
 */
#include "linuxrunner/GtkForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/FunctionCallString.h"
#include "linuxrunner/WebBridge.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <cstdio>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <utility>
#include <webkit2/webkit2.h>

namespace {

// The form interface speaks wide strings and GTK speaks UTF-8; every crossing goes through these
// three helpers.
std::string Utf8(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8(strText);
}

std::wstring Wide(const char* pText)
{
    // A null C string from GTK, such as a window with no title, becomes an empty string.
    return CSysStringHelper::GetSingleton().FromUTF8(pText != nullptr ? pText : "");
}

int ToInt(const std::wstring& strValue)
{
    return CSysStringHelper::GetSingleton().ToInt(strValue);
}

// Every signal here is connected with the owning form as its data, so the cast gives back that
// form.
CGtkForm* FormOf(gpointer data)
{
    return static_cast<CGtkForm*>(data);
}

// Position and size are read from the window, and FALSE lets GTK run its own configure handling as
// well.
gboolean OnConfigureSignal(GtkWidget* pWindow, GdkEventConfigure*, gpointer data)
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(GTK_WINDOW(pWindow), &x, &y);
    gtk_window_get_size(GTK_WINDOW(pWindow), &width, &height);
    FormOf(data)->OnConfigure(x, y, width, height);
    return FALSE;
}

// Runs whenever the window is shown; MakeView returns at once when the view already exists, so
// only the first show costs a page.
void OnShowSignal(GtkWidget*, gpointer data)
{
    FormOf(data)->MakeView();
}

gboolean OnWindowStateSignal(GtkWidget*, GdkEventWindowState* pEvent, gpointer data)
{
    FormOf(data)->OnWindowState(pEvent->new_window_state);
    return FALSE;
}

gboolean OnFocusInSignal(GtkWidget*, GdkEventFocus*, gpointer data)
{
    FormOf(data)->OnFocusChange(true);
    return FALSE;
}

gboolean OnFocusOutSignal(GtkWidget*, GdkEventFocus*, gpointer data)
{
    FormOf(data)->OnFocusChange(false);
    return FALSE;
}

// TRUE stops GTK's default, which would destroy the window; OnDelete always answers true.
gboolean OnDeleteSignal(GtkWidget*, GdkEvent*, gpointer data)
{
    return FormOf(data)->OnDelete() ? TRUE : FALSE;
}

// TRUE only for a handled Escape, so every other key reaches the page.
gboolean OnKeySignal(GtkWidget*, GdkEventKey* pEvent, gpointer data)
{
    return FormOf(data)->OnKey(pEvent->keyval) ? TRUE : FALSE;
}

// begin_move_drag needs screen coordinates, hence x_root and y_root rather than the view-relative
// x and y.
gboolean OnButtonSignal(GtkWidget*, GdkEventButton* pEvent, gpointer data)
{
    return FormOf(data)->OnButton(pEvent->button, pEvent->type, static_cast<int>(pEvent->x_root),
                                  static_cast<int>(pEvent->y_root), pEvent->time)
               ? TRUE
               : FALSE;
}

// The page may not navigate away: a dropped file or a link would replace the movie.
gboolean OnDecidePolicySignal(WebKitWebView*, WebKitPolicyDecision* pDecision,
                              WebKitPolicyDecisionType type, gpointer)
{
    // Only navigations are judged; other decisions, such as responses, keep WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    auto* pNavigation = WEBKIT_NAVIGATION_POLICY_DECISION(pDecision);
    WebKitNavigationAction* pAction =
        webkit_navigation_policy_decision_get_navigation_action(pNavigation);
    WebKitURIRequest* pRequest = webkit_navigation_action_get_request(pAction);
    const char* pUri = webkit_uri_request_get_uri(pRequest);
    // Only URIs of the application's kivapp scheme load; every other navigation is ignored, and
    // TRUE marks the decision as taken.
    if (pUri != nullptr && g_str_has_prefix(pUri, "kivapp:")) {
        webkit_policy_decision_use(pDecision);
    } else {
        webkit_policy_decision_ignore(pDecision);
    }
    return TRUE;
}

// The player draws its own menu when it wants one; WebKit's would offer reloading the page.
gboolean OnContextMenuSignal(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer)
{
    // TRUE means the menu is never shown.
    return TRUE;
}

gboolean OnDragDropSignal(GtkWidget* pWidget, GdkDragContext* pContext, int, int, guint time,
                          gpointer)
{
    // With no target the view can take, the drop is refused at once.
    GdkAtom target = gtk_drag_dest_find_target(pWidget, pContext, nullptr);
    if (target == GDK_NONE) {
        gtk_drag_finish(pContext, FALSE, FALSE, time);
        return TRUE;
    }
    gtk_drag_get_data(pWidget, pContext, target, time);
    // Stopping the emission keeps the web view's own drop handler from running after this one.
    g_signal_stop_emission_by_name(pWidget, "drag-drop");
    return TRUE;
}

void OnDragDataSignal(GtkWidget* pWidget, GdkDragContext* pContext, int, int,
                      GtkSelectionData* pData, guint, guint time, gpointer data)
{
    std::vector<std::wstring> vPaths;
    gchar** ppUris = gtk_selection_data_get_uris(pData);
    for (gchar** pp = ppUris; pp != nullptr && *pp != nullptr; ++pp) {
        gchar* pPath = g_filename_from_uri(*pp, nullptr, nullptr);
        if (pPath != nullptr) {
            vPaths.push_back(Wide(pPath));
            g_free(pPath);
        }
    }
    g_strfreev(ppUris);
    g_signal_stop_emission_by_name(pWidget, "drag-data-received");
    // The drag counts as successful only when at least one path came through, and the form hears
    // of it only after the drag is finished.
    gtk_drag_finish(pContext, vPaths.empty() ? FALSE : TRUE, FALSE, time);
    if (!vPaths.empty()) {
        FormOf(data)->OnDrop(vPaths);
    }
}

gboolean OnDragMotionSignal(GtkWidget* pWidget, GdkDragContext* pContext, int, int, guint time,
                            gpointer)
{
    // Every drag is offered as a copy, whatever it holds; whether anything is taken is decided
    // when the data arrives.
    gdk_drag_status(pContext, GDK_ACTION_COPY, time);
    g_signal_stop_emission_by_name(pWidget, "drag-motion");
    return TRUE;
}

void OnWebProcessTerminatedSignal(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                  gpointer data)
{
    // Any reason other than the two named is reported as "was ended".
    const char* pReason = "was ended";
    if (reason == WEBKIT_WEB_PROCESS_CRASHED) {
        pReason = "crashed";
    } else if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        pReason = "went over its memory limit";
    }
    FormOf(data)->OnPlayerProcessEnded(pReason);
}

gboolean OnLoadFailedSignal(WebKitWebView*, WebKitLoadEvent, gchar* pUri, GError* pError,
                            gpointer data)
{
    // A load the view itself gave up for another, or the form's own policy refused, is no fault.
    if (pError != nullptr &&
        !g_error_matches(pError, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
        !g_error_matches(pError, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        FormOf(data)->OnPageLoadFailed(pUri, pError->message);
    }
    return FALSE;
}

// The page's element goes full screen or leaves it (the movie's stage, the user's Escape). The
// view's own handling, which does the same to the window, runs as well.
gboolean OnEnterFullScreenSignal(WebKitWebView*, gpointer data)
{
    FormOf(data)->OnPageFullScreen(true);
    return FALSE;
}

gboolean OnLeaveFullScreenSignal(WebKitWebView*, gpointer data)
{
    FormOf(data)->OnPageFullScreen(false);
    return FALSE;
}

// Whether the window manager makes a window full screen when asked. A bare X server has no one
// who would; a Wayland compositor always does.
bool WindowManagerFullScreens(GtkWidget* pWindow)
{
#ifdef GDK_WINDOWING_X11
    // A null screen, or a screen of another backend in an X11 build, falls through to true.
    GdkScreen* pScreen = gtk_widget_get_screen(pWindow);
    if (pScreen != nullptr && GDK_IS_X11_SCREEN(pScreen)) {
        return gdk_x11_screen_supports_net_wm_hint(
                   pScreen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN")) != FALSE;
    }
#else
    (void)pWindow;
#endif
    return true;
}

void OnTitleSignal(WebKitWebView* pView, GParamSpec*, gpointer data)
{
    const char* pTitle = webkit_web_view_get_title(pView);
    // One flushed line per title change, "page-title <id> <title>", so a process reading stdout
    // sees it at once.
    std::printf("page-title %d %s\n", FormOf(data)->GetId(), pTitle != nullptr ? pTitle : "");
    std::fflush(stdout);
}

// One per menu item, owned by that item's activate connection and deleted by FreeMenuItemData when
// the connection goes.
struct SMenuItemData
{
    CGtkForm* pForm;
    std::wstring strCaption;
};

void OnMenuItemActivate(GtkMenuItem*, gpointer data)
{
    const auto* pData = static_cast<SMenuItemData*>(data);
    // The caption kept at insertion is what is reported, whatever the item's label shows.
    pData->pForm->OnMenuItem(pData->strCaption);
}

void FreeMenuItemData(gpointer data, GClosure*)
{
    delete static_cast<SMenuItemData*>(data);
}

} // namespace

CGtkForm::CGtkForm(const SGtkFormSettings& settings, WebKitWebContext* pContext,
                   CWindowRules& rules, std::function<void()> onMainGone)
    : m_settings(settings), m_rules(rules), m_onMainGone(std::move(onMainGone)), m_x(settings.x),
      m_y(settings.y), m_width(settings.width), m_height(settings.height)
{
    m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Sinking the floating reference keeps the window alive until the destructor's unref, past
    // gtk_widget_destroy.
    g_object_ref_sink(m_pWindow);
    GtkWindow* pWindow = GTK_WINDOW(m_pWindow);
    gtk_window_set_title(pWindow, Utf8(settings.strTitle).c_str());
    // Size and place are asked for before the window is shown, so the first configure reports them
    // and OnConfigure takes it as no change.
    gtk_window_set_default_size(pWindow, settings.width, settings.height);
    gtk_window_move(pWindow, settings.x, settings.y);
    gtk_window_set_decorated(pWindow, settings.bDecorated ? TRUE : FALSE);
    // A fixed size is kept by the window's size hints (SetClientSize).
    gtk_window_set_resizable(pWindow, TRUE);
    gtk_window_set_keep_above(pWindow, settings.bTopmost ? TRUE : FALSE);

    m_pBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(m_pWindow), m_pBox);
    // The fixed size's hints are set before the window is first shown.
    if (!settings.bResizable) {
        SetClientSize(settings.width, settings.height);
    }
    // Stored before anything below can call MakeView, which makes the view in this context when
    // there is no view to share.
    m_pContext = pContext;

    g_signal_connect(m_pWindow, "configure-event", G_CALLBACK(OnConfigureSignal), this);
    g_signal_connect(m_pWindow, "window-state-event", G_CALLBACK(OnWindowStateSignal), this);
    g_signal_connect(m_pWindow, "focus-in-event", G_CALLBACK(OnFocusInSignal), this);
    g_signal_connect(m_pWindow, "focus-out-event", G_CALLBACK(OnFocusOutSignal), this);
    g_signal_connect(m_pWindow, "delete-event", G_CALLBACK(OnDeleteSignal), this);
    g_signal_connect(m_pWindow, "key-press-event", G_CALLBACK(OnKeySignal), this);
    // Every way a hidden window comes up (show, present, a modal show) passes here.
    g_signal_connect(m_pWindow, "show", G_CALLBACK(OnShowSignal), this);
    // Shows the box, not the window: a form meant to start hidden stays hidden.
    gtk_widget_show_all(m_pBox);
    if (settings.bVisible) {
        // A visible form makes its view now, before the show below, whose signal then finds the
        // view made.
        MakeView();
    }

    // Clamped to 0..255, so an alpha of 300 becomes 255; a fade-in starts at 0 and climbs to that
    // value.
    m_currentAlpha = std::clamp(settings.alpha, 0, 255);
    if (settings.bFadeIn) {
        m_currentAlpha = 0;
    }
    gtk_widget_set_opacity(m_pWindow, m_currentAlpha / 255.0);
    if (settings.bVisible) {
        // A hidden form that fades in keeps alpha 0, and show() starts its fade later.
        gtk_widget_show(m_pWindow);
        if (settings.bFadeIn) {
            StartFade(true);
        }
    }
}

// A web view costs a page and its player: a form that starts hidden gets it when it is first
// shown, so that invisible forms cost nothing until then. It joins the web process of a view that
// is already playing, so an application's forms cost one process between them.
void CGtkForm::MakeView()
{
    // Once per form: a second show, or a show after close, makes nothing.
    if (m_pView != nullptr || m_bClosed) {
        return;
    }
    // viewToShare may be empty or give null; the form then makes a view on its own context.
    WebKitWebView* pShared = m_settings.viewToShare ? m_settings.viewToShare() : nullptr;
    // The view is made with its settings: a page of a shared web process that starts under one
    // compositing policy and is switched to another crashes the process (WebKitGTK 2.50).
    WebKitSettings* pSettings = webkit_settings_new();
    // No developer tools and no script access to the clipboard; full screen stays on because the
    // movie's stage asks for it.
    webkit_settings_set_enable_developer_extras(pSettings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(pSettings, FALSE);
    webkit_settings_set_enable_fullscreen(pSettings, TRUE);
    if (!m_settings.bGpuCompositing) {
        webkit_settings_set_hardware_acceleration_policy(pSettings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    // A related view takes the other's context: it may not be given one of its own as well.
    m_pView =
        pShared != nullptr
            ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", pShared,
                                           "settings", pSettings, static_cast<char*>(nullptr)))
            : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_pContext,
                                           "settings", pSettings, static_cast<char*>(nullptr)));
    // The view holds its own reference to the settings, so this one is released.
    g_object_unref(pSettings);
    // Packed at the end, so a menu bar packed at the start later sits above the view.
    gtk_box_pack_end(GTK_BOX(m_pBox), GTK_WIDGET(m_pView), TRUE, TRUE, 0);
    g_signal_connect(m_pView, "button-press-event", G_CALLBACK(OnButtonSignal), this);
    g_signal_connect(m_pView, "decide-policy", G_CALLBACK(OnDecidePolicySignal), this);
    g_signal_connect(m_pView, "context-menu", G_CALLBACK(OnContextMenuSignal), this);
    g_signal_connect(m_pView, "drag-motion", G_CALLBACK(OnDragMotionSignal), this);
    g_signal_connect(m_pView, "drag-drop", G_CALLBACK(OnDragDropSignal), this);
    g_signal_connect(m_pView, "drag-data-received", G_CALLBACK(OnDragDataSignal), this);
    g_signal_connect(m_pView, "web-process-terminated", G_CALLBACK(OnWebProcessTerminatedSignal),
                     this);
    g_signal_connect(m_pView, "load-failed", G_CALLBACK(OnLoadFailedSignal), this);
    g_signal_connect(m_pView, "enter-fullscreen", G_CALLBACK(OnEnterFullScreenSignal), this);
    g_signal_connect(m_pView, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreenSignal), this);
    if (m_settings.bPrintPageTitles) {
        g_signal_connect(m_pView, "notify::title", G_CALLBACK(OnTitleSignal), this);
    }
    gtk_widget_show(GTK_WIDGET(m_pView));
    // The load starts last, after every handler is connected, so neither a failed load nor a
    // process end is missed.
    webkit_web_view_load_uri(m_pView, m_settings.strPageUri.c_str());
}

CGtkForm::~CGtkForm()
{
    // The timers carry this form as their data; they are removed before anything else so no tick
    // reaches a form being destroyed.
    if (m_fadeSource != 0) {
        g_source_remove(m_fadeSource);
    }
    if (m_shakeSource != 0) {
        g_source_remove(m_shakeSource);
    }
    if (m_pWindow != nullptr) {
        // Handlers bound to this form are disconnected first, so nothing the destroy emits reaches
        // the form as it is torn down.
        g_signal_handlers_disconnect_by_data(m_pWindow, this);
        if (m_pView != nullptr) {
            g_signal_handlers_disconnect_by_data(m_pView, this);
        }
        gtk_widget_destroy(m_pWindow);
        // Gives up the reference sunk in the constructor.
        g_object_unref(m_pWindow);
    }
}

SWindowSize CGtkForm::Size() const
{
    int menuHeight = 0;
    if (m_pMenuBar != nullptr && gtk_widget_get_visible(m_pMenuBar)) {
        menuHeight = gtk_widget_get_allocated_height(m_pMenuBar);
    }
    // The first pair leaves out a visible menu bar and the second is the whole window: 800 by 600
    // with a 24-pixel bar gives 800 by 576 and 800 by 600.
    return {m_width, std::max(0, m_height - menuHeight), m_width, m_height};
}

EWindowState CGtkForm::State() const
{
    // Minimised wins when both bits are set, as a maximised window can also be iconified.
    if ((m_windowState & GDK_WINDOW_STATE_ICONIFIED) != 0) {
        return EWindowState::Minimised;
    }
    if ((m_windowState & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
        return EWindowState::Maximised;
    }
    return EWindowState::Normal;
}

// ---- Happenings

void CGtkForm::OnConfigure(int x, int y, int width, int height)
{
    // After close the window's events no longer change the form.
    if (m_bClosed) {
        return;
    }
    const bool bFirst = !m_bConfigured;
    m_bConfigured = true;
    // Compared with the last configure: (10,10,800,600) followed by (10,10,800,620) tells the
    // rules of a resize only.
    const bool bResized = width != m_width || height != m_height;
    const bool bMoved = x != m_x || y != m_y;
    m_width = width;
    m_height = height;
    m_x = x;
    m_y = y;
    // The first configure is the window appearing where it was asked to.
    if (bFirst) {
        return;
    }
    if (bResized) {
        m_rules.OnResized(*this, State(), Size());
    }
    if (bMoved) {
        m_rules.OnMoved(*this, x, y);
    }
}

void CGtkForm::OnWindowState(unsigned newState)
{
    const EWindowState before = State();
    // XOR leaves the bits that differ between the last report and this one.
    const unsigned changed = m_windowState ^ newState;
    m_windowState = newState;
    const EWindowState after = State();
    if (after != before && !m_bClosed) {
        m_rules.OnStateChanged(*this, after, Size());
    }
    // Only a change the window manager reports counts: other state news can come between a
    // request and its answer.
    if ((changed & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        // SetFullScreen does nothing when m_bFullScreen already matches, so the window manager
        // confirming a change the form asked for raises no second request.
        SetFullScreen((newState & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    }
}

void CGtkForm::OnFocusChange(bool bFocused)
{
    if (!m_bClosed) {
        m_rules.OnFocus(*this, bFocused);
    }
}

bool CGtkForm::OnDelete()
{
    // The rules decide what the close box does; GTK's own close never runs.
    Apply(m_rules.OnCloseBox(*this));
    // The window is never destroyed by GTK itself: Apply decided what remains of it.
    return true;
}

bool CGtkForm::OnKey(unsigned keyval)
{
    // In full screen Escape leaves it, as in a browser, and closes nothing.
    if (keyval == GDK_KEY_Escape && m_settings.bEscapeCloses && !m_bKeysTrapped && !m_bFullScreen) {
        Apply(m_rules.OnEscapeKey(*this));
        return true;
    }
    return false;
}

bool CGtkForm::OnButton(unsigned button, int type, int rootX, int rootY, unsigned time)
{
    // Double and triple clicks arrive as their own event types and pass to the page untouched.
    if (type != GDK_BUTTON_PRESS) {
        return false;
    }
    // The left button drags the window when the settings say so or startDrag is in effect; the
    // press is then used up and the page never sees it.
    if (button == 1 && (m_settings.bLeftMouseDrags || m_bDragging)) {
        gtk_window_begin_move_drag(GTK_WINDOW(m_pWindow), static_cast<int>(button), rootX, rootY,
                                   time);
        return true;
    }
    // A right press is swallowed only when right clicks are to be ignored; otherwise the page gets
    // it.
    return button == 3 && m_settings.bRightMouseIgnored;
}

void CGtkForm::OnDrop(const std::vector<std::wstring>& vPaths)
{
    // Drops arriving while dndDisable is in effect, or after close, are let go without a word.
    if (m_bDropsAccepted && !m_bClosed) {
        m_rules.OnFilesDropped(*this, vPaths);
    }
}

void CGtkForm::OnMenuItem(const std::wstring& strCaption)
{
    kiv::events::RaiseMainMenuClick(*this, strCaption, GetMainMenuType());
}

void CGtkForm::OnPlayerProcessEnded(const char* pReason)
{
    // Three ends of the web process each reload the page; the fourth closes the form, which the
    // message counts as kMostRestarts + 1, that is 4.
    constexpr int kMostRestarts = 3;
    if (m_bClosed) {
        return;
    }
    if (m_playerRestarts < kMostRestarts) {
        ++m_playerRestarts;
        std::fprintf(stderr,
                     "linuxrunner: form %d: the player's web process %s; loading the form again\n",
                     m_settings.id, pReason);
        webkit_web_view_load_uri(m_pView, m_settings.strPageUri.c_str());
        return;
    }
    std::fprintf(stderr,
                 "linuxrunner: form %d: the player's web process %s %d times; closing the form\n",
                 m_settings.id, pReason, kMostRestarts + 1);
    // Form 0 is the main form: it goes through CloseMain, so its fade-out can run first; any other
    // form closes at once.
    if (m_settings.id == 0) {
        CloseMain();
    } else {
        close();
    }
}

void CGtkForm::OnPageLoadFailed(const char* pUri, const char* pMessage)
{
    // Only reported: the form stays open with whatever the view shows.
    std::fprintf(stderr, "linuxrunner: form %d: %s did not load: %s\n", m_settings.id,
                 pUri != nullptr ? pUri : "the page", pMessage);
}

void CGtkForm::StopPlayback()
{
    // Stops a load in progress; the view and its page stay.
    if (m_pView != nullptr) {
        webkit_web_view_stop_loading(m_pView);
    }
}

void CGtkForm::CloseMain()
{
    // Fades out only when fading is asked for, none is running, the window is visible and not
    // already transparent; a second call during the fade closes at once.
    if (m_settings.bFadeOut && !m_bFadingOut && gtk_widget_get_visible(m_pWindow) &&
        m_currentAlpha > 0) {
        StartFade(false);
        return;
    }
    close();
}

// ---- Host to movie

void CGtkForm::Push(const std::wstring& strCall)
{
    // A form never shown has no movie yet to take the call.
    if (m_bClosed || m_pView == nullptr) {
        return;
    }
    // The call is written as a JavaScript string literal so its text cannot end the string, and
    // the guard makes the script do nothing when the bridge is not on the page.
    const std::string strScript =
        "window.kivHost&&window.kivHost.push(" + kiv::linuxhost::JsStringLiteral(strCall) + ")";
    // No callback is given, so the script's result and any error go unseen.
    webkit_web_view_evaluate_javascript(m_pView, strScript.c_str(),
                                        static_cast<gssize>(strScript.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

bool CGtkForm::TransmitEventVariable(const std::wstring& strFunction,
                                     const std::wstring& strJoinedArguments)
{
    // The call text is the function name, kFieldSeparator and the joined arguments.
    const std::wstring strCall =
        strFunction + kiv::bridge::tokens::kFieldSeparator + strJoinedArguments;
    // The Mac queue, for movies that collect; the loader and the AS3 library take the push.
    if (!(IsFlash9() && strFunction == kiv::bridge::tokens::kDispatchEventFunction)) {
        // A dispatchEvent for an AS3 movie is only pushed; every other call is both queued and
        // pushed.
        QueueCall(strCall);
    }
    Push(strCall);
    // True even when Push dropped the call for a closed or never-shown form.
    return true;
}

bool CGtkForm::TransmitEventCallback(const std::wstring&)
{
    return false;
}

bool CGtkForm::callFunction(const std::wstring&, const std::wstring&, const std::wstring&)
{
    return false;
}

bool CGtkForm::callFunctionUnicode(const std::wstring&, const std::wstring&, const std::wstring&)
{
    return false;
}

// ---- Fades and shaking

void CGtkForm::StartFade(bool bIn)
{
    // A fade already running is cancelled, so only one timer ever steps the alpha.
    if (m_fadeSource != 0) {
        g_source_remove(m_fadeSource);
        m_fadeSource = 0;
    }
    m_bFadingIn = bIn;
    m_bFadingOut = !bIn;
    // fadeDelay is the milliseconds between steps of 1, at least 1: fading in to 255 with a delay
    // of 4 takes about 1020 ms.
    const unsigned delay = static_cast<unsigned>(std::max(1, m_settings.fadeDelay));
    m_fadeSource = g_timeout_add(
        delay, [](gpointer data) -> gboolean { return FormOf(data)->FadeStep() ? TRUE : FALSE; },
        this);
}

bool CGtkForm::FadeStep()
{
    // Each tick moves the alpha one step toward the target (in) or 0 (out); true keeps the timer
    // running.
    const int target = std::clamp(m_settings.alpha, 0, 255);
    bool bDone = false;
    if (m_bFadingIn) {
        m_currentAlpha = std::min(target, m_currentAlpha + 1);
        bDone = m_currentAlpha >= target;
    } else {
        m_currentAlpha = std::max(0, m_currentAlpha - 1);
        bDone = m_currentAlpha <= 0;
    }
    gtk_widget_set_opacity(m_pWindow, m_currentAlpha / 255.0);
    if (!bDone) {
        return true;
    }
    // The timer ends by returning false, so its id is only cleared, not removed.
    m_fadeSource = 0;
    if (m_bFadingOut) {
        m_bFadingOut = false;
        // After a fade-out the window is hidden and its opacity set back to the target, so a later
        // show() appears at once, since show() fades in only from 0.
        m_currentAlpha = target;
        gtk_widget_hide(m_pWindow);
        gtk_widget_set_opacity(m_pWindow, target / 255.0);
        // Only the main form closes at the end of a fade-out; any other form is left hidden.
        if (m_settings.id == 0) {
            close();
        }
    }
    m_bFadingIn = false;
    return false;
}

void CGtkForm::shake(const std::wstring& strCount)
{
    const int count = ToInt(strCount);
    // A count of zero or less, or a shake already running, does nothing.
    if (count <= 0 || m_shakeSource != 0) {
        return;
    }
    gtk_window_get_position(GTK_WINDOW(m_pWindow), &m_shakeX, &m_shakeY);
    // Two moves per shake: a count of 1 gives 2; the first tick (left 1) moves by +2, the second
    // (left 0) puts the window back and ends the timer.
    m_shakesLeft = count * 2;
    m_shakeSource = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* pForm = FormOf(data);
            const int left = --pForm->m_shakesLeft;
            // Odd counts move down-right by 2 and even ones up-left by 2 on both axes; at 0 the
            // window is back where it started.
            const int offset = left <= 0 ? 0 : (left % 2 == 1 ? 2 : -2);
            gtk_window_move(GTK_WINDOW(pForm->m_pWindow), pForm->m_shakeX + offset,
                            pForm->m_shakeY + offset);
            if (left <= 0) {
                pForm->m_shakeSource = 0;
                return FALSE;
            }
            return TRUE;
        },
        this);
}

// ---- The per-form interface

int CGtkForm::GetId()
{
    return m_settings.id;
}

void CGtkForm::addMask(const std::wstring&, const std::wstring&, const std::wstring&) {}

void CGtkForm::constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                           const std::wstring& strMinWidth, const std::wstring& strMinHeight)
{
    // A form of a fixed size keeps it; its hints are that size.
    if (!m_settings.bResizable) {
        return;
    }
    GdkGeometry geometry{};
    // Zero or a negative maximum means no limit, which G_MAXSHORT stands for.
    geometry.max_width = ToInt(strMaxWidth) > 0 ? ToInt(strMaxWidth) : G_MAXSHORT;
    geometry.max_height = ToInt(strMaxHeight) > 0 ? ToInt(strMaxHeight) : G_MAXSHORT;
    // A minimum beyond the screen would make the window that large.
    const SFormRect least =
        CProjector::GetSingleton().FitOnScreen({0, 0, ToInt(strMinWidth), ToInt(strMinHeight)});
    geometry.min_width = least.width;
    geometry.min_height = least.height;
    // Each call replaces both the least and the largest size.
    gtk_window_set_geometry_hints(
        GTK_WINDOW(m_pWindow), nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void CGtkForm::dndDisable()
{
    m_bDropsAccepted = false;
}

void CGtkForm::dndEnable()
{
    m_bDropsAccepted = true;
}

void CGtkForm::goToFrame(const std::wstring&) {}

void CGtkForm::goToLabel(const std::wstring&) {}

void CGtkForm::hide()
{
    if (!m_bClosed) {
        gtk_widget_hide(m_pWindow);
    }
}

void CGtkForm::hideMask() {}

void CGtkForm::hideCaption(const std::wstring&) {}

void CGtkForm::maximize()
{
    gtk_window_maximize(GTK_WINDOW(m_pWindow));
    // The state is recorded and the rules told at once; the window manager's later report then
    // brings no change of State, so the rules are not told twice.
    m_windowState = (m_windowState & ~GDK_WINDOW_STATE_ICONIFIED) | GDK_WINDOW_STATE_MAXIMIZED;
    m_rules.OnStateChanged(*this, EWindowState::Maximised, Size());
}

void CGtkForm::minimize()
{
    gtk_window_iconify(GTK_WINDOW(m_pWindow));
    // Recorded at once for the same reason as maximize.
    m_windowState |= GDK_WINDOW_STATE_ICONIFIED;
    m_rules.OnStateChanged(*this, EWindowState::Minimised, Size());
}

void CGtkForm::restore()
{
    // Iconified is undone first, as a window can be both; present brings it forward as well.
    if ((m_windowState & GDK_WINDOW_STATE_ICONIFIED) != 0) {
        gtk_window_deiconify(GTK_WINDOW(m_pWindow));
        gtk_window_present(GTK_WINDOW(m_pWindow));
    } else if ((m_windowState & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
        gtk_window_unmaximize(GTK_WINDOW(m_pWindow));
    }
    m_windowState &= ~(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED);
    // Both bits are cleared and the rules hear Normal whatever the window was.
    m_rules.OnStateChanged(*this, EWindowState::Normal, Size());
}

void CGtkForm::setFocus()
{
    gtk_window_present(GTK_WINDOW(m_pWindow));
}

void CGtkForm::setStatusBarText(const std::wstring&) {}

void CGtkForm::show()
{
    if (m_bClosed) {
        return;
    }
    gtk_widget_show(m_pWindow);
    // A form that fades in and is still at alpha 0 starts its fade here; after a finished fade the
    // alpha is at its target, so showing again does not fade.
    if (m_settings.bFadeIn && m_currentAlpha == 0) {
        StartFade(true);
    }
}

void CGtkForm::showFullScreen(const std::wstring& strFlag)
{
    // Any flag other than exactly "true" leaves full screen.
    SetFullScreen(strFlag == L"true");
}

void CGtkForm::SetFullScreen(bool bOn)
{
    ChangeFullScreen(bOn, true);
}

void CGtkForm::OnPageFullScreen(bool bOn)
{
    // The page is on its way there already: it is not asked a second time.
    ChangeFullScreen(bOn, false);
}

void CGtkForm::ChangeFullScreen(bool bOn, bool bTellPage)
{
    // A request for the state already held does nothing, so the echoes from the page and the
    // window manager cannot loop back.
    if (m_bClosed || bOn == m_bFullScreen) {
        return;
    }
    m_bFullScreen = bOn;
    if (bOn) {
        // Place and size are saved only on entering, so leaving goes back to where the window was
        // before.
        m_beforeFullScreen = {m_x, m_y, m_width, m_height};
        // Window managers make no window of a fixed size full screen: for this while it has none.
        FreeSize();
    }
    // Once covering the monitor, leaving goes the same way; otherwise the window manager is asked
    // when it would answer.
    if (m_bCoveringMonitor || !WindowManagerFullScreens(m_pWindow)) {
        CoverMonitor(bOn);
    } else if (bOn) {
        gtk_window_fullscreen(GTK_WINDOW(m_pWindow));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(m_pWindow));
        // m_bFullScreen is already false here, so SetClientSize puts back the fixed-size hints
        // that FreeSize took away.
        SetClientSize(m_beforeFullScreen.width, m_beforeFullScreen.height);
    }
    // The movie's stage follows, so that its displayState and resize events tell the truth
    // whoever started the change. The host's script counts as the user's gesture.
    if (bTellPage && m_pView != nullptr) {
        const std::string strScript =
            std::string("window.kivPlayer&&window.kivPlayer.setFullscreen&&"
                        "window.kivPlayer.setFullscreen(") +
            (bOn ? "true" : "false") + ")";
        webkit_web_view_evaluate_javascript(m_pView, strScript.c_str(),
                                            static_cast<gssize>(strScript.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

void CGtkForm::CoverMonitor(bool bOn)
{
    GtkWindow* pWindow = GTK_WINDOW(m_pWindow);
    if (bOn) {
        m_bCoveringMonitor = true;
        GdkRectangle area{0, 0, 0, 0};
        GdkDisplay* pDisplay = gtk_widget_get_display(m_pWindow);
        GdkWindow* pGdkWindow = gtk_widget_get_window(m_pWindow);
        // The monitor the window is on, else the primary one, else the first; with none the window
        // goes to 0,0 at 1 by 1.
        GdkMonitor* pMonitor = pGdkWindow != nullptr
                                   ? gdk_display_get_monitor_at_window(pDisplay, pGdkWindow)
                                   : gdk_display_get_primary_monitor(pDisplay);
        if (pMonitor == nullptr) {
            pMonitor = gdk_display_get_monitor(pDisplay, 0);
        }
        if (pMonitor != nullptr) {
            gdk_monitor_get_geometry(pMonitor, &area);
        }
        gtk_window_move(pWindow, area.x, area.y);
        gtk_window_resize(pWindow, std::max(1, area.width), std::max(1, area.height));
        if (pGdkWindow != nullptr) {
            gdk_window_raise(pGdkWindow);
        }
        return;
    }
    if (!m_bCoveringMonitor) {
        return;
    }
    m_bCoveringMonitor = false;
    // m_bFullScreen is false by now, so a fixed-size form gets its hints back with the old size.
    SetClientSize(m_beforeFullScreen.width, m_beforeFullScreen.height);
    gtk_window_move(pWindow, m_beforeFullScreen.x, m_beforeFullScreen.y);
}

void CGtkForm::showInScreen(const std::wstring&) {}

void CGtkForm::showMask(const std::wstring&) {}

std::wstring CGtkForm::showModal()
{
    return std::wstring();
}

void CGtkForm::showStatusBar() {}

void CGtkForm::startDrag()
{
    m_bDragging = true;
}

void CGtkForm::stopDrag()
{
    m_bDragging = false;
}

int CGtkForm::getalpha()
{
    // Read from the window, so during a fade it gives the current step: an opacity of 0.5 gives
    // 127.
    return static_cast<int>(gtk_widget_get_opacity(m_pWindow) * 255.0);
}

void CGtkForm::setalpha(const std::wstring&) {}

void CGtkForm::setbaseURL(const std::wstring&) {}

void CGtkForm::setbgColor(const std::wstring&) {}

int CGtkForm::getheight()
{
    return m_height;
}

void CGtkForm::setheight(const std::wstring& strValue)
{
    // Height changes and the rest stays; Place puts the result through the screen rule.
    Place({m_x, m_y, m_width, ToInt(strValue)}, true);
}

bool CGtkForm::getisCreated()
{
    return true;
}

void CGtkForm::settitle(const std::wstring& strTitle)
{
    gtk_window_set_title(GTK_WINDOW(m_pWindow), Utf8(strTitle).c_str());
    // A bridge page's movie cannot reach the page's title; it reports through the window's.
    if (m_settings.bPrintPageTitles) {
        // Flushed at once, like the page-title lines.
        std::printf("window-title %d %s\n", GetId(), Utf8(strTitle).c_str());
        std::fflush(stdout);
    }
}

void CGtkForm::settitleUnicode(const std::wstring& strTitle)
{
    settitle(strTitle);
}

std::wstring CGtkForm::gettitle()
{
    return Wide(gtk_window_get_title(GTK_WINDOW(m_pWindow)));
}

bool CGtkForm::getvisible()
{
    // False after close, even though the window object still exists.
    return !m_bClosed && gtk_widget_get_visible(m_pWindow) != FALSE;
}

void CGtkForm::setvisible(const std::wstring& strFlag)
{
    if (strFlag == L"true") {
        show();
    } else {
        hide();
    }
}

int CGtkForm::getwidth()
{
    return m_width;
}

void CGtkForm::setwidth(const std::wstring& strValue)
{
    Place({m_x, m_y, ToInt(strValue), m_height}, true);
}

// The movie's wishes go through the same screen rule as the package's sizes.
void CGtkForm::Place(const SFormRect& wanted, bool bResize)
{
    // FitOnScreen may shift or shrink the rectangle; a resize moves the window only when the
    // fitted place differs, while setx and sety always move.
    const SFormRect fitted = CProjector::GetSingleton().FitOnScreen(wanted);
    if (bResize) {
        SetClientSize(fitted.width, fitted.height);
    }
    if (!bResize || fitted.x != m_x || fitted.y != m_y) {
        gtk_window_move(GTK_WINDOW(m_pWindow), fitted.x, fitted.y);
    }
}

void CGtkForm::SetClientSize(int width, int height)
{
    // Sizes below 1 become 1.
    width = std::max(1, width);
    height = std::max(1, height);
    // A window GTK is told the user cannot resize takes the size its content asks for, which is
    // 200 by 200 for a web view that asks for nothing, and later whatever the page last held: a
    // fixed size is a resizable window whose least and largest sizes are the one size.
    if (!m_settings.bResizable && !m_bFullScreen) {
        GdkGeometry geometry{};
        geometry.min_width = geometry.max_width = width;
        geometry.min_height = geometry.max_height = height;
        gtk_window_set_geometry_hints(
            GTK_WINDOW(m_pWindow), nullptr, &geometry,
            static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    // Asked for in either case; m_width and m_height change only when the configure event reports
    // the new size.
    gtk_window_resize(GTK_WINDOW(m_pWindow), width, height);
}

void CGtkForm::FreeSize()
{
    // A resizable form never had fixed hints, so there is nothing to free.
    if (m_settings.bResizable) {
        return;
    }
    GdkGeometry geometry{};
    // Empty geometry with no flags drops both the least and the largest size.
    gtk_window_set_geometry_hints(GTK_WINDOW(m_pWindow), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(0));
    // At once, so that the window manager has them before a request that needs them.
    if (GdkWindow* pGdkWindow = gtk_widget_get_window(m_pWindow)) {
        gdk_window_set_geometry_hints(pGdkWindow, &geometry, static_cast<GdkWindowHints>(0));
    }
}

std::wstring CGtkForm::getwindowState()
{
    // "nor" in every state; State() is what the rules see.
    return L"nor";
}

int CGtkForm::getx()
{
    return m_x;
}

void CGtkForm::setx(const std::wstring& strValue)
{
    Place({ToInt(strValue), m_y, m_width, m_height}, false);
}

int CGtkForm::gety()
{
    return m_y;
}

void CGtkForm::sety(const std::wstring& strValue)
{
    Place({m_x, ToInt(strValue), m_width, m_height}, false);
}

void CGtkForm::setshowMaxBtn(bool) {}

void CGtkForm::setshowMinBtn(bool) {}

void CGtkForm::setshowSysBtn(bool) {}

void CGtkForm::close()
{
    // Idempotent; m_bClosed is set first, so handlers and calls made while closing see the form
    // closed.
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    gtk_widget_hide(m_pWindow);
    if (m_pView != nullptr) {
        // Asks the page to close so it can run its unload handlers; the view and window live on
        // until the destructor.
        webkit_web_view_try_close(m_pView);
    }
    CCommandsHandler::GetSingleton().Delete_Form(m_settings.id);
    // Only the main form's close calls m_onMainGone.
    if (m_settings.id == 0 && m_onMainGone) {
        m_onMainGone();
    }
}

void CGtkForm::setstyle(const std::wstring&) {}

void CGtkForm::settype(const std::wstring&) {}

void CGtkForm::setleftmousebtn(const std::wstring&) {}

void CGtkForm::setrightmousebtn(const std::wstring&) {}

void CGtkForm::setmiddlemousebtn(const std::wstring&) {}

void CGtkForm::setvariable(const std::wstring&, const std::wstring&) {}

bool CGtkForm::SetScaleMode(int)
{
    return false;
}

bool CGtkForm::SetAlignMode(int)
{
    return false;
}

std::wstring CGtkForm::GetVariable(const std::wstring&)
{
    return std::wstring();
}

bool CGtkForm::LoadMovie(int, const std::wstring&)
{
    return false;
}

bool CGtkForm::SetSWFDir(const std::wstring&)
{
    return false;
}

bool CGtkForm::SetVariable(const std::wstring&, const std::wstring&)
{
    return false;
}

void CGtkForm::EnableExitHandler()
{
    CKitForm::EnableExitHandler();
}

// ---- Main menu: a menu bar above the movie

GtkWidget* CGtkForm::MenuBar()
{
    // Made on first use and packed at the start of the box, above the view.
    if (m_pMenuBar == nullptr) {
        m_pMenuBar = gtk_menu_bar_new();
        gtk_box_pack_start(GTK_BOX(m_pBox), m_pMenuBar, FALSE, FALSE, 0);
        gtk_widget_show(m_pMenuBar);
    }
    return m_pMenuBar;
}

CGtkForm::SMenuHeader* CGtkForm::FindHeader(const std::wstring& strCaption)
{
    // The pointer goes into m_vMenus and stays good only until a header is added or removed.
    for (auto& header : m_vMenus) {
        if (header.strCaption == strCaption) {
            return &header;
        }
    }
    return nullptr;
}

GtkWidget* CGtkForm::FindItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    SMenuHeader* pHeader = FindHeader(strHeader);
    if (pHeader == nullptr) {
        return nullptr;
    }
    for (auto& [caption, pItem] : pHeader->vItems) {
        if (caption == strItem) {
            return pItem;
        }
    }
    return nullptr;
}

void CGtkForm::mainMenu_insertHeader(const std::wstring& strHeader)
{
    // A caption already present is ignored, since captions are how headers are found.
    if (FindHeader(strHeader) != nullptr) {
        return;
    }
    SMenuHeader header;
    header.strCaption = strHeader;
    header.pHeaderItem = gtk_menu_item_new_with_label(Utf8(strHeader).c_str());
    header.pMenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(header.pHeaderItem), header.pMenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(MenuBar()), header.pHeaderItem);
    gtk_widget_show_all(header.pHeaderItem);
    // The header record is copied in; its widgets belong to the menu bar.
    m_vMenus.push_back(header);
}

void CGtkForm::mainMenu_insertDivider(const std::wstring& strHeader)
{
    SMenuHeader* pHeader = FindHeader(strHeader);
    if (pHeader != nullptr) {
        GtkWidget* pSeparator = gtk_separator_menu_item_new();
        gtk_menu_shell_append(GTK_MENU_SHELL(pHeader->pMenu), pSeparator);
        gtk_widget_show(pSeparator);
    }
}

void CGtkForm::mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    SMenuHeader* pHeader = FindHeader(strHeader);
    if (pHeader == nullptr) {
        return;
    }
    // A check item not drawn as a radio, so mainMenu_itemChecked can tick it.
    GtkWidget* pItem = gtk_check_menu_item_new_with_label(Utf8(strItem).c_str());
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(pItem), FALSE);
    // The item's data is deleted by FreeMenuItemData when its handler goes with the widget.
    g_signal_connect_data(pItem, "activate", G_CALLBACK(OnMenuItemActivate),
                          new SMenuItemData{this, strItem}, FreeMenuItemData,
                          static_cast<GConnectFlags>(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(pHeader->pMenu), pItem);
    gtk_widget_show(pItem);
    // A caption repeated under one header adds a second item; FindItem returns the first.
    pHeader->vItems.emplace_back(strItem, pItem);
}

void CGtkForm::mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bChecked)
{
    if (GtkWidget* pItem = FindItem(strHeader, strItem)) {
        // Activate is blocked while the tick is set, because setting a check item active emits
        // activate and the movie would hear a click nobody made.
        g_signal_handlers_block_matched(pItem, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                        reinterpret_cast<gpointer>(OnMenuItemActivate), nullptr);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(pItem), bChecked ? TRUE : FALSE);
        g_signal_handlers_unblock_matched(pItem, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                          reinterpret_cast<gpointer>(OnMenuItemActivate), nullptr);
    }
}

void CGtkForm::mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bEnabled)
{
    if (GtkWidget* pItem = FindItem(strHeader, strItem)) {
        gtk_widget_set_sensitive(pItem, bEnabled ? TRUE : FALSE);
    }
}

void CGtkForm::mainMenu_itemVisible(const std::wstring&, const std::wstring&, bool) {}

void CGtkForm::mainMenu_removeHeader(const std::wstring& strHeader)
{
    for (auto it = m_vMenus.begin(); it != m_vMenus.end(); ++it) {
        if (it->strCaption == strHeader) {
            gtk_widget_destroy(it->pHeaderItem);
            // The loop returns right after the erase, which invalidates the iterator.
            m_vMenus.erase(it);
            return;
        }
    }
}

void CGtkForm::mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    SMenuHeader* pHeader = FindHeader(strHeader);
    if (pHeader == nullptr) {
        return;
    }
    for (auto it = pHeader->vItems.begin(); it != pHeader->vItems.end(); ++it) {
        if (it->first == strItem) {
            gtk_widget_destroy(it->second);
            pHeader->vItems.erase(it);
            return;
        }
    }
}

void CGtkForm::mainMenu_setmenuType(const std::wstring&) {}

void CGtkForm::ctxMenu_disable() {}

void CGtkForm::ctxMenu_enable() {}

void CGtkForm::ctxMenu_insertDivider() {}

void CGtkForm::ctxMenu_insertItem(const std::wstring&) {}

void CGtkForm::ctxMenu_itemChecked(const std::wstring&, bool) {}

void CGtkForm::ctxMenu_itemEnabled(const std::wstring&, bool) {}

void CGtkForm::ctxMenu_itemVisible(const std::wstring&, bool) {}

void CGtkForm::ctxMenu_removeItem(const std::wstring&) {}

void CGtkForm::ctxMenu_setmenuType(const std::wstring&) {}

void* CGtkForm::GetNSView()
{
    // Null until the form is first shown.
    return m_pView;
}

void CGtkForm::setScrMouseMoveExists(bool) {}

void CGtkForm::setScrKeyPressExists(bool) {}
