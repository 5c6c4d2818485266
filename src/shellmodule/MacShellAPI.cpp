#include "shellmodule/MacShellAPI.h"

#include "shellmodule/ShellProcess.h"
#include "system/SysStringHelper.h"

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
    // UTF-8 whatever the locale: a byte that does not decode costs one U+FFFD, not the output.
    m_strOutput = strText;
    m_exitStatus = run.status;
}
