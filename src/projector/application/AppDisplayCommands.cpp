/*
 * Carries the movie's title, shake and full-screen calls to the platform: on the Mac to the
 * projector or the calling form, elsewhere to the host operations. Each command ignores a call
 * without its first argument and answers empty, except gettitle, which always answers the quoted
 * current title. On Windows the full-screen state is kept in the module, so the host is asked to
 * switch only when the flag differs from it, and the stored state changes only when the host call
 * returns true.
 */
#include "projector/application/AppDisplayCommands.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "projector/Projector.h"
#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/CommandsPluginApplication.h"

const wchar_t* CCommandApp_settitle::OnExecute(CCommandsHandlerForm*,
                                               const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        if (IsMac()) {
            Projector().SetTitle(vParams[0]);
        } else {
            Host().SetTitle(vParams[0]);
        }
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_gettitle::OnExecute(CCommandsHandlerForm*,
                                               const std::vector<std::wstring>&)
{
    // The projector's title is read on both platforms, even though settitle on Windows writes the
    // title to the host instead.
    return Answer(Quoted(kivString(Projector().GetCurrentTitle())));
}

// The Mac shakes the calling form, Windows the main form.
const wchar_t* CCommandApp_shake::OnExecute(CCommandsHandlerForm* pForm,
                                            const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        if (IsMac()) {
            pForm->shake(vParams[0]);
        } else {
            Host().Shake(vParams[0]);
        }
    }
    return AnswerEmpty();
}

// The Mac reads anything but "true" as off; Windows acts only on the exact words and only when
// the mode changes.
const wchar_t* CCommandApp_switchFullScreen::OnExecute(CCommandsHandlerForm*,
                                                       const std::vector<std::wstring>& vParams)
{
    if (vParams.empty()) {
        return AnswerEmpty();
    }
    const std::wstring& strFlag = vParams[0];
    if (IsMac()) {
        Projector().SwitchFullScreen(strFlag == L"true");
    } else if (strFlag == L"true" && !m_module.IsFullScreen()) {
        if (Host().EnterFullScreen()) {
            m_module.SetFullScreen(true);
        }
    } else if (strFlag == L"false" && m_module.IsFullScreen()) {
        if (Host().LeaveFullScreen()) {
            m_module.SetFullScreen(false);
        }
    }
    return AnswerEmpty();
}
