#include "shellmodule/MacShellAPI.h"

#include "shellmodule/ShellProcess.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <memory>

namespace {

// The text goes through the process's multibyte encoding last, so what that encoding cannot
// express leaves the output empty rather than garbled.
std::wstring ToOutputText(const std::wstring& strDecoded)
{
    const std::string bytes = CSysStringHelper::GetSingleton().ToUTF8(strDecoded);
    std::unique_ptr<wchar_t[]> wide(CSystem::GetSingleton().CharStrToWideCharStr(bytes));
    return wide ? std::wstring(wide.get()) : std::wstring();
}

} // namespace

CMacShellAPI& CMacShellAPI::GetSingleton()
{
    static CMacShellAPI api;
    return api;
}

void CMacShellAPI::exec(const std::wstring& strCommandLine)
{
    m_exitStatus = 0;
    m_strOutput.clear();
    if (strCommandLine.empty()) {
        return;
    }
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    // Lines of any length run as given; truncating one could run a different command.
    const std::string strUTF8 = strings.ToUTF8(strCommandLine);
    if (strUTF8.empty()) {
        return;
    }
    const SShellRun run = CShellProcess::Run(strUTF8);
    std::wstring strText = strings.FromUTF8(run.strStdout);
    if (strText.empty()) {
        strText = strings.FromUTF8(run.strStderr);
    }
    m_strOutput = ToOutputText(strText);
    m_exitStatus = run.status;
}
