#include "headlessrunner/LineInterpreter.h"

#include "commandshandler/BridgeCall.h"
#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/TextReplacement.h"
#include "headlessrunner/HeadlessForm.h"
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/LineSyntax.h"
#include "hostkit/HostKit.h"
#include "projector/Projector.h"

#include <cwctype>
#include <utility>

namespace {

namespace tokens = kiv::bridge::tokens;

bool ReadNumber(const std::wstring& strWord, int& value)
{
    if (strWord.empty() || strWord.size() > 9) {
        return false;
    }
    std::size_t start = strWord[0] == L'-' ? 1 : 0;
    if (start == strWord.size()) {
        return false;
    }
    for (std::size_t i = start; i < strWord.size(); ++i) {
        if (!std::iswdigit(strWord[i])) {
            return false;
        }
    }
    value = std::stoi(strWord);
    return true;
}

std::wstring JoinFrom(const std::vector<std::wstring>& vWords, std::size_t first)
{
    std::wstring strText;
    for (std::size_t i = first; i < vWords.size(); ++i) {
        strText += (i > first ? L" " : L"") + vWords[i];
    }
    return strText;
}

CHeadlessOutput& Output()
{
    return CHeadlessOutput::GetSingleton();
}

} // namespace

CLineInterpreter::CLineInterpreter(CHostKit& kit, SRunControl control)
    : m_kit(kit), m_projector(kit.GetProjector()), m_handler(kit.GetDispatcher()),
      m_control(std::move(control))
{}

void CLineInterpreter::Error(const std::wstring& strMessage)
{
    Output().Error(strMessage);
    if (m_control.failed) {
        m_control.failed();
    }
}

void CLineInterpreter::Answer(const std::wstring& strRequest, const std::wstring& strFormId)
{
    int id = 0;
    if (!ReadNumber(strFormId, id) || id < 0) {
        Error(L"bad form id: " + strFormId);
        return;
    }
    // Only a form's movie calls; a call from a form that is gone is the script's mistake.
    if (m_handler.FindForm(id) == nullptr) {
        Error(L"no form " + strFormId);
        return;
    }
    const std::wstring strResult = m_handler.OnExecuteCommandEI(strRequest);
    // The dispatcher doubled the backslashes for the form if its movie is an older one.
    const CCommandsHandlerForm* pForm = m_handler.FindForm(id);
    Output().Result(strResult, pForm != nullptr && !pForm->IsFlash9());
}

CHeadlessForm* CLineInterpreter::FormFromWord(const std::wstring& strWord)
{
    int id = 0;
    if (!ReadNumber(strWord, id) || id < 0) {
        Error(L"bad form id: " + strWord);
        return nullptr;
    }
    auto* pForm = dynamic_cast<CHeadlessForm*>(m_handler.FindForm(id));
    if (pForm == nullptr) {
        Error(L"no form " + strWord);
    }
    return pForm;
}

void CLineInterpreter::HandleLine(const std::wstring& strLine)
{
    const std::size_t start = strLine.find_first_not_of(L" \t");
    if (start == std::wstring::npos || strLine[start] == L'#') {
        return;
    }
    if (strLine.compare(start, tokens::Length(tokens::kInvokeStart), tokens::kInvokeStart) == 0) {
        // A line cannot hold a line break, so the request's ones come as the output writes them.
        std::wstring strRequest = strLine.substr(start);
        kiv::bridge::ReplaceInOrder(strRequest, {{L"&#10;", L"\n"}, {L"&#13;", L"\r"}});
        const kiv::bridge::BridgeCall call = kiv::bridge::CutBridgeCall(strRequest);
        // The probe comes before the movie knows its form, so its one argument is no form id.
        if (call.functionName == kiv::bridge::tokens::kProbeFunction) {
            Output().Result(m_handler.OnExecuteCommandEI(strRequest), false);
            return;
        }
        Answer(strRequest, call.formId);
        return;
    }
    const auto vWords = kiv::headless::SplitWords(strLine);
    if (!vWords) {
        Error(L"unterminated quote");
        return;
    }
    HandleWords(*vWords);
}

void CLineInterpreter::RequestQuit()
{
    auto* pMain = dynamic_cast<CHeadlessForm*>(m_projector.GetMainForm());
    const EWindowOutcome outcome = m_kit.Rules().OnQuitRequest();
    if (pMain == nullptr) {
        m_control.end();
        return;
    }
    pMain->Apply(outcome);
}

void CLineInterpreter::ListForms()
{
    std::vector<std::pair<int, std::wstring>> vForms;
    for (const auto& [id, pForm] : m_handler.GetForms()) {
        vForms.emplace_back(id, pForm->GetName());
    }
    Output().Forms(vForms);
}

void CLineInterpreter::HandleWords(const std::vector<std::wstring>& vWords)
{
    const std::wstring& strCommand = vWords[0];
    const std::size_t count = vWords.size();
    if (strCommand == L"quit" && count == 1) {
        RequestQuit();
        return;
    }
    if (strCommand == L"forms" && count == 1) {
        ListForms();
        return;
    }
    if (strCommand == L"echo") {
        Output().Echo(JoinFrom(vWords, 1));
        return;
    }
    if (strCommand == L"wait" && count == 2) {
        int ms = 0;
        if (!ReadNumber(vWords[1], ms) || ms < 0) {
            Error(L"bad time: " + vWords[1]);
            return;
        }
        m_control.pump(std::chrono::milliseconds(ms));
        return;
    }
    if (strCommand == L"call" && count >= 3) {
        int id = 0;
        if (!ReadNumber(vWords[1], id) || id < 0) {
            Error(L"bad form id: " + vWords[1]);
            return;
        }
        const std::vector<std::wstring> vArguments(vWords.begin() + 3, vWords.end());
        Answer(kiv::headless::BuildInvokeRequest(vWords[2], id,
                                                 kiv::bridge::EncodeMovieArguments(vArguments)),
               vWords[1]);
        return;
    }
    static const wchar_t* const kFormCommands[] = {L"state",    L"resize",  L"move",  L"minimize",
                                                   L"maximize", L"restore", L"close", L"focus",
                                                   L"drop",     L"menu"};
    bool bFormCommand = false;
    for (const wchar_t* pName : kFormCommands) {
        bFormCommand = bFormCommand || strCommand == pName;
    }
    if (!bFormCommand || count < 2) {
        Error(L"unknown command: " + JoinFrom(vWords, 0));
        return;
    }
    CHeadlessForm* pForm = FormFromWord(vWords[1]);
    if (pForm == nullptr) {
        return;
    }
    int a = 0;
    int b = 0;
    if (strCommand == L"state" && count == 2) {
        Output().State(pForm->GetId(), pForm->Describe());
    } else if ((strCommand == L"resize" || strCommand == L"move") && count == 4 &&
               ReadNumber(vWords[2], a) && ReadNumber(vWords[3], b)) {
        strCommand == L"resize" ? pForm->OnResized(a, b) : pForm->OnMoved(a, b);
    } else if (strCommand == L"minimize" && count == 2) {
        pForm->OnStateChanged(L"min");
    } else if (strCommand == L"maximize" && count == 2) {
        pForm->OnStateChanged(L"max");
    } else if (strCommand == L"restore" && count == 2) {
        pForm->OnStateChanged(L"nor");
    } else if (strCommand == L"close" && count == 2) {
        pForm->Apply(m_kit.Rules().OnCloseBox(*pForm));
    } else if (strCommand == L"focus" && count == 3 &&
               (vWords[2] == L"on" || vWords[2] == L"off")) {
        // Focus on the main form stands for the user switching to the application.
        if (pForm == m_projector.GetMainForm()) {
            m_kit.Rules().OnAppActivation(vWords[2] == L"on");
        }
        pForm->OnFocus(vWords[2] == L"on");
    } else if (strCommand == L"drop" && count >= 3) {
        pForm->OnFilesDropped(std::vector<std::wstring>(vWords.begin() + 2, vWords.end()));
    } else if (strCommand == L"menu" && count >= 4) {
        const std::wstring strCaption = JoinFrom(vWords, 3);
        if (vWords[2] == L"main") {
            kiv::events::RaiseMainMenuClick(*pForm, strCaption, pForm->GetMainMenuType());
        } else if (vWords[2] == L"context") {
            kiv::events::RaiseContextMenuClick(*pForm, strCaption, pForm->GetContextMenuType());
        } else if (vWords[2] == L"tray") {
            kiv::events::RaiseTrayMenuClick(*pForm, strCaption, pForm->GetTrayMenuType());
        } else {
            Error(L"unknown menu: " + vWords[2]);
        }
    } else {
        Error(L"bad arguments: " + JoinFrom(vWords, 0));
    }
}
