/*
 * Ends the application or a modal form on the movie's request. exit on the Mac goes to the
 * projector and ignores its arguments; on Windows it may first show an OK/Cancel box and ends
 * through the host unless Cancel is chosen. exitWithModalResult stores the text in the module and
 * only then hides the calling form.
 */
#include "projector/application/AppExitCommands.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "projector/Projector.h"
#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/CommandsPluginApplication.h"
#include "system/MessageBox.h"
#include "system/System.h"

const wchar_t* CCommandApp_exit::OnExecute(CCommandsHandlerForm*,
                                           const std::vector<std::wstring>& vParams)
{
    if (IsMac()) {
        Projector().OnAppExit();
        return AnswerEmpty();
    }
    // Only "ask" together with a message shows the box; "ask" alone, or any other first argument,
    // ends straight away.
    if (vParams.size() >= 2 && vParams[0] == L"ask") {
        const int answer = CSystem::GetSingleton().ShowMessageBox(
            vParams[1], L"Information", KIV_MSGBOX_TYPE_OKCANCEL | KIV_MSGBOX_ICON_INFO);
        if (answer == static_cast<int>(KIV_MSGBOX_RESULT_CANCEL)) {
            return AnswerEmpty();
        }
    }
    Host().End();
    return AnswerEmpty();
}

const wchar_t* CCommandApp_exitWithCode::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        // The result of ToInt becomes the exit code; exitWithCode without an argument ends
        // nothing.
        Host().EndWithCode(ToInt(vParams[0]));
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_exitWithModalResult::OnExecute(CCommandsHandlerForm* pForm,
                                                          const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        m_module.SetModalResult(vParams[0]);
        pForm->hide();
    }
    return AnswerEmpty();
}

// The Mac keeps one switch for the application, Windows one per form.
const wchar_t* CCommandApp_enableExitHandler::OnExecute(CCommandsHandlerForm* pForm,
                                                        const std::vector<std::wstring>&)
{
    if (IsMac()) {
        Projector().EnableExitHandler();
    } else {
        pForm->EnableExitHandler();
    }
    return AnswerEmpty();
}
