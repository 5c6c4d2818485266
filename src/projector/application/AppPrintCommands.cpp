/*
 * Turns the movie's text into a print job titled with the projector's current title and hands it
 * to the module's print service.
 */
#include "projector/application/AppPrintCommands.h"

#include "projector/Projector.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/PrintService.h"
#include "system/SysStringHelper.h"

const wchar_t* CCommandApp_printVar::OnExecute(CCommandsHandlerForm* pForm,
                                               const std::vector<std::wstring>& vParams)
{
    if (vParams.size() < 2) {
        return AnswerEmpty();
    }
    SPrintJob job;
    job.strDocumentName = Projector().GetCurrentTitle();
    CSysStringHelper::GetSingleton().SplitByDelimiter(vParams[0], L"\r", job.vLines, true);
    // When splitting yields no lines, the whole text becomes the single line, so the job never has
    // zero lines.
    if (job.vLines.empty()) {
        job.vLines.push_back(vParams[0]);
    }
    job.bShowDialog = vParams[1] == L"true";
    job.pOwnerForm = pForm;
    m_module.GetPrintService().Print(job);
    return AnswerEmpty();
}
