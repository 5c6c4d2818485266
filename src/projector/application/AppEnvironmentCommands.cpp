#include "projector/application/AppEnvironmentCommands.h"

#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/EnvironmentVariables.h"
#include "system/SysStringHelper.h"

namespace {

// The value is read into a buffer of this many characters, terminator included; a value that
// does not fit is answered like a missing one rather than cut short.
constexpr std::size_t kEnvironmentBuffer = 2048;

} // namespace

const wchar_t* CCommandApp_getEnvVar::OnExecute(CCommandsHandlerForm*,
                                                const std::vector<std::wstring>& vParams)
{
    std::wstring strValue;
    if (vParams.empty() || !m_module.GetEnvironment().Get(vParams[0], strValue) ||
        strValue.empty() || strValue.size() >= kEnvironmentBuffer) {
        return AnswerEmpty();
    }
    CSysStringHelper::GetSingleton().Replace(strValue, L"\\", L"\\\\");
    return Answer(Quoted(strValue));
}

const wchar_t* CCommandApp_setEnvVar::OnExecute(CCommandsHandlerForm*,
                                                const std::vector<std::wstring>& vParams)
{
    if (vParams.size() >= 2) {
        m_module.GetEnvironment().Set(vParams[0], vParams[1]);
    }
    return AnswerEmpty();
}
