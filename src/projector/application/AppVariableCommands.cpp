/*
 * Answers the package's global and secure variables and the command-line parameters to the movie.
 * Both variable lookups share VariableAnswer, which receives the lookup as a lambda over the
 * projector, so the quoting and not-found handling are written once. The command-line answer is
 * always quoted, and is empty quotes when no index is given.
 */
#include "projector/application/AppVariableCommands.h"

#include "projector/Projector.h"

namespace {

// Whatever the name, the answer never tells a missing variable from one holding the marker.
template <typename Lookup>
std::wstring VariableAnswer(const CCommand& command, const std::vector<std::wstring>& vParams,
                            Lookup lookUp)
{
    // The not-found answer is the marker itself in quotes; it is also the answer when no name is
    // passed.
    std::wstring strNotFound = L"\"" + std::wstring(kVariableNotFound) + L"\"";
    if (vParams.empty()) {
        return strNotFound;
    }
    const std::wstring strValue = lookUp(vParams[0]);
    if (strValue == kVariableNotFound) {
        return strNotFound;
    }
    // Only a found value goes through kivString before quoting; the marker is quoted as it is.
    return L"\"" + command.kivString(strValue) + L"\"";
}

} // namespace

const wchar_t* CCommandApp_getGlobalVar::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>& vParams)
{
    const CProjector& projector = Projector();
    return Answer(VariableAnswer(*this, vParams, [&projector](const std::wstring& strName) {
        return projector.FindGlobalVar(strName);
    }));
}

const wchar_t* CCommandApp_getSecureVar::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>& vParams)
{
    const CProjector& projector = Projector();
    return Answer(VariableAnswer(*this, vParams, [&projector](const std::wstring& strName) {
        return projector.FindSecureVar(strName);
    }));
}

// The parameter is quoted but not encoded: the bridge's own result encoding is all it gets.
const wchar_t* CCommandApp_GetCMDParams::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>& vParams)
{
    if (vParams.empty()) {
        return Answer(Quoted(std::wstring()));
    }
    return Answer(Quoted(Projector().GetCMDParam(ToInt(vParams[0]))));
}
