// Runs one protocol line: calls into the dispatcher, happenings on forms, and the runner's own
// commands (wait, state, forms, echo, quit).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CCommandsHandler;
class CHeadlessForm;
class CHostKit;
class CProjector;

class CLineInterpreter
{
public:
    struct SRunControl
    {
        // Pumps timers and module updates for the given time, or until the run ends.
        std::function<void(std::chrono::milliseconds)> pump;
        // Ends the run now.
        std::function<void()> end;
        // A line could not be run; it has been reported.
        std::function<void()> failed;
    };

    CLineInterpreter(CHostKit& kit, SRunControl control);

    // A line that cannot be run, a call from a form that does not exist included, is not run: it
    // gives an "error" line and the control hears of it.
    void HandleLine(const std::wstring& strLine);
    // The user's quit request: refused while the movie handles exit itself, which then hears of it.
    void RequestQuit();

private:
    void HandleWords(const std::vector<std::wstring>& vWords);
    // Hands the request to the dispatcher on behalf of the form's movie, if that form exists.
    void Answer(const std::wstring& strRequest, const std::wstring& strFormId);
    CHeadlessForm* FormFromWord(const std::wstring& strWord);
    void Error(const std::wstring& strMessage);
    void ListForms();

    CHostKit& m_kit;
    CProjector& m_projector;
    CCommandsHandler& m_handler;
    SRunControl m_control;
};
