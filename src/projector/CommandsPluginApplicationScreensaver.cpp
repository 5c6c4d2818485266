#include "projector/CommandsPluginApplicationScreensaver.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"

namespace {

using Setter = void (CCommandsHandlerForm::*)(bool);

class CCommandScreensaver_exits : public CCommand
{
public:
    CCommandScreensaver_exits(const wchar_t* pszName, Setter setter)
        : m_strName(pszName), m_setter(setter)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override
    {
        m_strReturn.clear();
        if (pForm != nullptr && !vParams.empty()) {
            (pForm->*m_setter)(vParams[0] == L"true");
        }
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return m_strName; }

private:
    std::wstring m_strName;
    Setter m_setter;
};

} // namespace

CCommandsPluginApplicationScreensaver::CCommandsPluginApplicationScreensaver()
    : CCommandsPlugin(L"kiv", L"1.0.0", L"kiv.Application.Screensaver", true)
{}

CCommandsPluginApplicationScreensaver& CCommandsPluginApplicationScreensaver::GetSingleton()
{
    static CCommandsPluginApplicationScreensaver module;
    return module;
}

bool CCommandsPluginApplicationScreensaver::Initialise()
{
    Release();
    AddCommand(new CCommandScreensaver_exits(L"mouseMoveExits",
                                             &CCommandsHandlerForm::setScrMouseMoveExists));
    AddCommand(new CCommandScreensaver_exits(L"keyPressExits",
                                             &CCommandsHandlerForm::setScrKeyPressExists));
    return true;
}
