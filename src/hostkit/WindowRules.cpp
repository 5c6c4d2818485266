/*
 * Turns what a host reports about its windows into events raised on the movie, and answers what
 * the host must still do with the window. Each entry point branches on the flavour given at
 * construction. The main form is whichever form the projector currently reports, compared by
 * address. The quit-signal deadline is the only state that changes: OnQuitSignal sets it and
 * QuitSignalOverdue reads it.
 */
#include "hostkit/WindowRules.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/EventRaiser.h"
#include "projector/Projector.h"

#include <utility>

namespace events = kiv::events;

// Each enumerator maps to a fixed lower-case name; "?" covers a value outside the enum, such as
// one cast from an integer.
const char* ToString(EWindowOutcome outcome)
{
    switch (outcome) {
    case EWindowOutcome::Keep:
        return "keep";
    case EWindowOutcome::StopMovie:
        return "stop-movie";
    case EWindowOutcome::Hide:
        return "hide";
    case EWindowOutcome::Close:
        return "close";
    case EWindowOutcome::EndApplication:
        return "end-application";
    }
    return "?";
}

CWindowRules::CWindowRules(CProjector& projector, EFlavour flavour, FormExitSwitch formExitSwitch)
    : m_projector(projector), m_flavour(flavour), m_formExitSwitch(std::move(formExitSwitch))
{}

bool CWindowRules::IsMain(CCommandsHandlerForm& form) const
{
    // A null main form from the projector matches no form, so every form then counts as secondary.
    return &form == m_projector.GetMainForm();
}

bool CWindowRules::IsExitHandlerOn(CCommandsHandlerForm& form) const
{
    // Only Windows with a per-form switch asks the form. The Mac, or Windows built without a
    // switch, uses the projector's single switch.
    if (m_flavour == EFlavour::Windows && m_formExitSwitch) {
        return m_formExitSwitch(form);
    }
    return m_projector.IsExitHandlerEnabled();
}

EWindowOutcome CWindowRules::OnCloseBox(CCommandsHandlerForm& form)
{
    const bool bMain = IsMain(form);
    // Mac secondary windows close without asking the movie. For the main window, an enabled exit
    // handler lets the movie decide, so the window is kept.
    if (m_flavour == EFlavour::Mac) {
        if (!bMain) {
            return EWindowOutcome::Close;
        }
        if (m_projector.IsExitHandlerEnabled()) {
            m_projector.OnAppExitHandler();
            return EWindowOutcome::Keep;
        }
        return EWindowOutcome::EndApplication;
    }
    // Windows with the handler on raises the events and keeps the main form, or stops a secondary
    // form's movie. With it off, the main form ends the run and a secondary form is hidden.
    if (IsExitHandlerOn(form)) {
        // The main form also hears of its own close, after the application's exit.
        if (bMain) {
            events::RaiseAppExit(form);
        }
        events::RaiseFormClose(form);
        return bMain ? EWindowOutcome::Keep : EWindowOutcome::StopMovie;
    }
    return bMain ? EWindowOutcome::EndApplication : EWindowOutcome::Hide;
}

EWindowOutcome CWindowRules::OnQuitRequest()
{
    CCommandsHandlerForm* pMain = m_projector.GetMainForm();
    // With no main form there is no movie to ask, so the run ends.
    if (pMain == nullptr) {
        return EWindowOutcome::EndApplication;
    }
    // On both flavours a quit request is handled as the main form's close box.
    return OnCloseBox(*pMain);
}

EWindowOutcome CWindowRules::OnQuitSignal(std::chrono::steady_clock::time_point now)
{
    // A deadline other than max means an earlier signal is still pending, so this second signal
    // ends the run without asking again.
    if (m_quitDeadline != std::chrono::steady_clock::time_point::max()) {
        return EWindowOutcome::EndApplication;
    }
    const EWindowOutcome outcome = OnQuitRequest();
    // Only Keep leaves the answer to the movie, so only Keep arms the grace. For example, a signal
    // at time t gives a deadline of t+10s.
    if (outcome == EWindowOutcome::Keep) {
        m_quitDeadline = now + kQuitSignalGrace;
    }
    return outcome;
}

bool CWindowRules::QuitSignalOverdue(std::chrono::steady_clock::time_point now) const
{
    // With nothing pending the deadline is max, so this is false for any reachable now.
    return now >= m_quitDeadline;
}

EWindowOutcome CWindowRules::OnEscapeKey(CCommandsHandlerForm& form)
{
    // On both flavours, Escape hides a secondary form.
    if (!IsMain(form)) {
        return EWindowOutcome::Hide;
    }
    // Windows closes the main form without asking the movie; the Mac treats Escape as the close
    // button.
    return m_flavour == EFlavour::Windows ? EWindowOutcome::EndApplication : OnCloseBox(form);
}

EWindowOutcome CWindowRules::OnCloseKey(CCommandsHandlerForm& form)
{
    // On the Mac the close key acts as the close box. On Windows an enabled handler raises only
    // the application's exit event, not the form's close event.
    if (m_flavour == EFlavour::Mac) {
        return OnCloseBox(form);
    }
    if (IsExitHandlerOn(form)) {
        events::RaiseAppExit(form);
        return EWindowOutcome::Keep;
    }
    return EWindowOutcome::Close;
}

void CWindowRules::OnStateChanged(CCommandsHandlerForm& form, EWindowState state,
                                  const SWindowSize& size)
{
    const int cw = size.clientWidth;
    const int ch = size.clientHeight;
    switch (state) {
    case EWindowState::Minimised:
        events::RaiseWindowMinimized(form, cw, ch, size.width, size.height);
        break;
    case EWindowState::Maximised:
        // Only the maximise event is told the flavour.
        events::RaiseWindowMaximized(form, cw, ch, size.width, size.height, m_flavour);
        break;
    case EWindowState::Normal:
        events::RaiseWindowRestored(form, cw, ch, size.width, size.height);
        break;
    }
}

void CWindowRules::OnResized(CCommandsHandlerForm& form, EWindowState state,
                             const SWindowSize& size)
{
    const int cw = size.clientWidth;
    const int ch = size.clientHeight;
    // A Mac resize raises exactly one event. On Windows a state event comes first, then a resize
    // event in every case; a minimised state raises only the resize.
    if (m_flavour == EFlavour::Mac) {
        // A zoomed window reports its new size as maximising; any other size is a plain resize.
        if (state == EWindowState::Maximised) {
            events::RaiseWindowMaximized(form, cw, ch, size.width, size.height, m_flavour);
        } else {
            events::RaiseFormResize(form, cw, ch, size.width, size.height);
        }
        return;
    }
    // Windows: the size message names the state first, then the player is fitted.
    if (state == EWindowState::Maximised) {
        events::RaiseFormMaximize(form, cw, ch, size.width, size.height);
    } else if (state == EWindowState::Normal) {
        events::RaiseWindowRestored(form, cw, ch, size.width, size.height);
    }
    events::RaiseFormResize(form, cw, ch, size.width, size.height);
}

void CWindowRules::OnMoved(CCommandsHandlerForm& form, int x, int y)
{
    events::RaiseFormReposition(form, x, y);
}

void CWindowRules::OnFocus(CCommandsHandlerForm& form, bool bFocused)
{
    // On the Mac the main form's focus doubles as the application's focus. Every form, main or
    // not, then gets its own focus event.
    if (m_flavour == EFlavour::Mac && IsMain(form)) {
        events::RaiseAppChangeFocus(form, bFocused);
    }
    events::RaiseFormChangeFocus(form, bFocused);
}

void CWindowRules::OnAppActivation(bool bActive)
{
    // Application activation is acted on only on Windows, and only while a main form exists.
    if (m_flavour != EFlavour::Windows) {
        return;
    }
    if (CCommandsHandlerForm* pMain = m_projector.GetMainForm()) {
        events::RaiseAppChangeFocus(*pMain, bActive);
    }
}

void CWindowRules::OnFilesDropped(CCommandsHandlerForm& form,
                                  const std::vector<std::wstring>& vPaths)
{
    events::RaiseDragDrop(form, vPaths);
}
