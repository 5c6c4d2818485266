// An extension for the end-to-end runs: "kiv.Test.Forms.show" shows the form with the given id,
// as an extension that manages an application's other windows would. Built on its own like a
// shipped extension, so the form is reached through the dispatcher's route and its slot list.
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/FormRoute.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

class CShowCommand : public CCommand
{
public:
    explicit CShowCommand(const CCommandsPlugin& module) : m_module(module) {}
    const wchar_t* OnExecute(CCommandsHandlerForm*,
                             const std::vector<std::wstring>& vParams) override
    {
        CCommandsHandlerForm* pForm = nullptr;
        if (!vParams.empty()) {
            const int id = static_cast<int>(std::wcstol(vParams[0].c_str(), nullptr, 10));
            pForm = FindFormThroughRoute(m_module.GetCommandsHandler(), id);
        }
        if (pForm != nullptr) {
            pForm->show();
        }
        m_strReturn = kivBoolean(pForm != nullptr ? L"true" : L"false");
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return L"show"; }

private:
    const CCommandsPlugin& m_module;
};

class CFormsModule : public CCommandsPlugin
{
public:
    CFormsModule() : CCommandsPlugin(L"kiv tests", L"1.0.0", L"kiv.Test.Forms", true) {}
    bool Initialise() override { return AddCommand(new CShowCommand(*this)); }
};

CFormsModule& Module()
{
    static CFormsModule module;
    return module;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t GetNumPlugins()
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) CCommandsPlugin*
GetPluginInstance(std::int32_t index)
{
    return index == 0 ? &Module() : nullptr;
}
