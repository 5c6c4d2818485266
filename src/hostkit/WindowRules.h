// Which events a window happening raises, and what becomes of the window, by the rules of each
// flavour. A host reports what its window system told it ("the user pressed the close box of
// form 3"); the rules raise the events on the movie and answer what the host must still do with
// the window. Every host shares them, so the answers never depend on the platform.
#pragma once

#include "system/Flavour.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CCommandsHandlerForm;
class CProjector;

// What the host does with the window after the rules ran.
enum class EWindowOutcome {
    Keep,           // nothing: the window stays as it is (the movie handles exit itself)
    StopMovie,      // keep the window, stop its movie's playback (Windows secondary form)
    Hide,           // hide the window; the form stays registered and may be shown again
    Close,          // let the window close (the platform's own close of a secondary window)
    EndApplication, // the main form goes: fade out if it fades, then end the run
};

const char* ToString(EWindowOutcome outcome);

enum class EWindowState { Normal, Minimised, Maximised };

// Sizes in pixels (Windows) or points (Mac): the movie's area and the window's outer size.
struct SWindowSize
{
    int clientWidth = 0;
    int clientHeight = 0;
    int width = 0;
    int height = 0;
};

class CWindowRules
{
public:
    // Windows keeps the exit-handler switch on each form; this answers it for a form.
    using FormExitSwitch = std::function<bool(CCommandsHandlerForm&)>;

    // The projector is not owned; it knows the main form and (Mac) the exit-handler switch.
    // Without formExitSwitch the projector's switch serves the Windows forms too.
    CWindowRules(CProjector& projector, EFlavour flavour, FormExitSwitch formExitSwitch = {});

    EFlavour GetFlavour() const { return m_flavour; }

    // The close box (Windows: WM_CLOSE; Mac: the window asks whether it should close).
    EWindowOutcome OnCloseBox(CCommandsHandlerForm& form);
    // The user asks the application to quit (Mac: the Quit item or the system; Windows: the same
    // as the main form's close box).
    EWindowOutcome OnQuitRequest();
    // The system asks the run to end (SIGTERM, SIGINT, SIGHUP). The movie is asked as for a quit
    // request, but it cannot keep the run: a second signal while the first is unanswered, or its
    // silence past kQuitSignalGrace (QuitSignalOverdue), ends the run all the same.
    EWindowOutcome OnQuitSignal(std::chrono::steady_clock::time_point now);
    // Whether a quit signal the movie was asked about has gone unanswered past its grace.
    bool QuitSignalOverdue(std::chrono::steady_clock::time_point now) const;
    // When the pending quit signal's grace ends; time_point::max() when none is pending.
    std::chrono::steady_clock::time_point QuitSignalDeadline() const { return m_quitDeadline; }

    // Long enough for a movie to save its work, short enough for a session's logout.
    static constexpr std::chrono::seconds kQuitSignalGrace{10};
    // Escape on a form whose package entry lets Escape close it; the host checks the setting.
    EWindowOutcome OnEscapeKey(CCommandsHandlerForm& form);
    // Windows Alt+F4; the host checks the form's Alt+F4 setting. Close means the form's `close`.
    EWindowOutcome OnCloseKey(CCommandsHandlerForm& form);

    // The user minimised, maximised or restored the window (caption buttons, system menu, dock).
    void OnStateChanged(CCommandsHandlerForm& form, EWindowState state, const SWindowSize& size);
    // The window's size changed; state is the state it is in afterwards (Mac: maximised = zoomed).
    void OnResized(CCommandsHandlerForm& form, EWindowState state, const SWindowSize& size);
    void OnMoved(CCommandsHandlerForm& form, int x, int y);
    // The form's window gained or lost the keyboard focus.
    void OnFocus(CCommandsHandlerForm& form, bool bFocused);
    // The application as a whole was activated or deactivated (Windows; the Mac derives it from
    // the main form's focus).
    void OnAppActivation(bool bActive);
    // Files dropped on a form that accepts drops, full paths in drop order.
    void OnFilesDropped(CCommandsHandlerForm& form, const std::vector<std::wstring>& vPaths);

private:
    bool IsExitHandlerOn(CCommandsHandlerForm& form) const;
    bool IsMain(CCommandsHandlerForm& form) const;

    CProjector& m_projector;
    EFlavour m_flavour;
    FormExitSwitch m_formExitSwitch;
    std::chrono::steady_clock::time_point m_quitDeadline =
        std::chrono::steady_clock::time_point::max();
};
