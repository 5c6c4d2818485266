/*
 * Creates a form through the host from seven text arguments, and lists the live forms' names as a
 * string array joined by "|".
 */
#include "projector/application/AppFormCommands.h"

#include "projector/application/ApplicationHostOperations.h"

namespace {

constexpr std::size_t kCreateFormArguments = 7;

} // namespace

const wchar_t* CCommandApp_createForm::OnExecute(CCommandsHandlerForm*,
                                                 const std::vector<std::wstring>& vParams)
{
    bool bCreated = false;
    if (vParams.size() >= kCreateFormArguments) {
        // The order differs from the movie's: the movie file (index 2) goes before the style
        // (index 1), then x, y, width and height as numbers.
        bCreated = Host().CreateForm(vParams[0], vParams[2], vParams[1], ToInt(vParams[3]),
                                     ToInt(vParams[4]), ToInt(vParams[5]), ToInt(vParams[6]));
    }
    return Answer(kivBoolean(bCreated ? L"true" : L"false"));
}

const wchar_t* CCommandApp_getFormNames::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>&)
{
    return Answer(kivArrayStr(Host().FormNames(), L"|"));
}
