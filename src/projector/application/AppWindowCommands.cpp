/*
 * Carries window commands to the platform: on Windows most go to the host operations, with
 * maximize acting on the calling form; on the Mac maximize, minimize and restore reach the
 * projector only from the form with id 0. The tray, front, back and minimized-state commands go to
 * the host on every platform.
 */
#include "projector/application/AppWindowCommands.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "projector/Projector.h"
#include "projector/application/ApplicationHostOperations.h"

// On the Mac only the main form speaks for the application; other forms' calls do nothing.
const wchar_t* CCommandApp_maximize::OnExecute(CCommandsHandlerForm* pForm,
                                               const std::vector<std::wstring>&)
{
    if (!IsMac()) {
        pForm->maximize();
    } else if (pForm->GetId() == 0) {
        Projector().OnAppMaximise();
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_minimize::OnExecute(CCommandsHandlerForm* pForm,
                                               const std::vector<std::wstring>&)
{
    const int id = pForm->GetId();
    if (!IsMac()) {
        // Windows hands the host the calling form's id, whereas restore takes no id and calls
        // RestoreAll.
        Host().Minimize(id);
    } else if (id == 0) {
        Projector().OnAppMinimise();
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_restore::OnExecute(CCommandsHandlerForm* pForm,
                                              const std::vector<std::wstring>&)
{
    if (!IsMac()) {
        Host().RestoreAll();
    } else if (pForm->GetId() == 0) {
        Projector().OnAppRestore();
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_minimizeToTray::OnExecute(CCommandsHandlerForm*,
                                                     const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        // Only the exact text "true" turns it on; any other flag, such as "TRUE", turns it off.
        Host().SetMinimiseToTray(vParams[0] == L"true");
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_bringToFront::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>&)
{
    Host().BringToFront();
    return AnswerEmpty();
}

const wchar_t* CCommandApp_sendToBack::OnExecute(CCommandsHandlerForm*,
                                                 const std::vector<std::wstring>&)
{
    Host().SendToBack();
    return AnswerEmpty();
}

const wchar_t* CCommandApp_getisMinimized::OnExecute(CCommandsHandlerForm*,
                                                     const std::vector<std::wstring>&)
{
    const std::wstring strState = Host().IsMinimized();
    // An empty state is answered as it is; any other text goes through kivBoolean.
    return Answer(strState.empty() ? strState : kivBoolean(strState));
}
