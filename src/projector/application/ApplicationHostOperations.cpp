/*
 * Default, platform-neutral application operations that forward to the projector and its forms.
 * Most of them look up the main form and act on it, doing nothing, or answering false or empty,
 * when there is none. Minimize and RestoreAll first act on forms, then raise the application-level
 * minimise or restore event on the main form. The tray flag set by SetMinimiseToTray changes which
 * form Minimize acts on. Window order and file paths come from the per-platform files.
 */
#include "projector/application/ApplicationHostOperations.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/EventRaiser.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"

#include <chrono>
#include <thread>
#include <vector>

CApplicationHostOperations::CApplicationHostOperations(CProjector& projector)
    : m_projector(projector)
{}

void CApplicationHostOperations::SetTitle(const std::wstring& strTitle)
{
    m_projector.SetTitle(strTitle);
}

void CApplicationHostOperations::End()
{
    if (CCommandsHandlerForm* pMain = m_projector.GetMainForm()) {
        pMain->close();
    }
}

void CApplicationHostOperations::EndWithCode(int code)
{
    // The code is stored before End closes the main form; without a main form it is stored and
    // nothing closes.
    m_projector.SetExitCode(code);
    End();
}

void CApplicationHostOperations::Minimize(int formId)
{
    CCommandsHandlerForm* pMain = m_projector.GetMainForm();
    // In tray mode the main form is hidden whatever formId names; tray mode without a main form
    // falls back to minimising the form with that id.
    if (m_bMinimiseToTray && pMain != nullptr) {
        MinimiseMainFormToTray(*pMain);
    } else if (CCommandsHandlerForm* pForm = m_projector.GetCommandsHandler().FindForm(formId)) {
        pForm->minimize();
    }
    // The event is raised even when no form with formId was found, as long as a main form exists.
    if (pMain != nullptr) {
        kiv::events::RaiseAppMinimize(*pMain);
    }
}

void CApplicationHostOperations::MinimiseMainFormToTray(CCommandsHandlerForm& mainForm)
{
    mainForm.minimize();
    mainForm.hide();
}

void CApplicationHostOperations::SetMinimiseToTray(bool bToTray)
{
    m_bMinimiseToTray = bToTray;
}

void CApplicationHostOperations::RestoreAll()
{
    // A copy: restoring may raise events that let the movie create forms.
    const std::vector<CCommandsHandlerForm*> vForms = m_projector.GetForms();
    for (CCommandsHandlerForm* pForm : vForms) {
        pForm->restore();
    }
    if (CCommandsHandlerForm* pMain = m_projector.GetMainForm()) {
        kiv::events::RaiseAppRestore(*pMain);
    }
}

void CApplicationHostOperations::Shake(const std::wstring& strCount)
{
    if (CCommandsHandlerForm* pMain = m_projector.GetMainForm()) {
        pMain->shake(strCount);
    }
}

bool CApplicationHostOperations::EnterFullScreen()
{
    CCommandsHandlerForm* pMain = m_projector.GetMainForm();
    if (pMain == nullptr) {
        return false;
    }
    // Full screen here is a plain maximise, which LeaveFullScreen undoes with restore.
    pMain->maximize();
    return true;
}

bool CApplicationHostOperations::LeaveFullScreen()
{
    CCommandsHandlerForm* pMain = m_projector.GetMainForm();
    if (pMain == nullptr) {
        return false;
    }
    pMain->restore();
    return true;
}

bool CApplicationHostOperations::CreateForm(const std::wstring& strName,
                                            const std::wstring& strSwfPath,
                                            const std::wstring& strStyle, int x, int y, int width,
                                            int height)
{
    // The projector takes the style last, after the geometry, unlike this method's own order.
    return m_projector.CreateForm(strName, strSwfPath, x, y, width, height, strStyle);
}

std::wstring CApplicationHostOperations::FormNames()
{
    const CCommandsHandler& handler = m_projector.GetCommandsHandler();
    std::vector<std::wstring> vNames;
    // Ids are probed one by one from 0 through the next form id inclusive, and gaps are skipped:
    // forms 0 and 2 named "A" and "C" with next id 3 give "A|C".
    const int lastId = m_projector.GetNextFormId();
    for (int id = 0; id <= lastId; ++id) {
        if (CCommandsHandlerForm* pForm = handler.FindForm(id)) {
            vNames.push_back(pForm->GetName());
        }
    }
    return CSysStringHelper::GetSingleton().Join(vNames, L"|");
}

std::wstring CApplicationHostOperations::IsMinimized()
{
    CCommandsHandlerForm* pMain = m_projector.GetMainForm();
    if (pMain == nullptr) {
        return std::wstring();
    }
    // Only the exact state "min" counts; every other state answers "false".
    return pMain->getwindowState() == L"min" ? L"true" : L"false";
}

void CApplicationHostOperations::Pause(int milliseconds)
{
    // Zero or negative values return at once instead of sleeping.
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
