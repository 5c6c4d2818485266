// An extension for the end-to-end runs: "kiv.Test.Form.slot" runs one main-menu operation of the
// calling form by its slot name with the remaining parameters. Built on its own like a shipped
// extension, so the operations are reached through the form's slot list as a real extension does.
#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::wstring>;
using Slot = std::function<void(CCommandsHandlerForm&, const Args&)>;

const std::wstring& At(const Args& args, std::size_t i)
{
    static const std::wstring strEmpty;
    return i < args.size() ? args[i] : strEmpty;
}

const std::map<std::wstring, Slot>& Slots()
{
    static const std::map<std::wstring, Slot> slots = {
        {L"mainMenu_insertHeader",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_insertHeader(At(a, 0)); }},
        {L"mainMenu_insertDivider",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_insertDivider(At(a, 0)); }},
        {L"mainMenu_removeHeader",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_removeHeader(At(a, 0)); }},
        {L"mainMenu_setmenuType",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_setmenuType(At(a, 0)); }},
        {L"mainMenu_insertItem",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_insertItem(At(a, 0), At(a, 1)); }},
        {L"mainMenu_removeItem",
         [](CCommandsHandlerForm& f, const Args& a) { f.mainMenu_removeItem(At(a, 0), At(a, 1)); }},
        {L"mainMenu_itemChecked",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_itemChecked(At(a, 0), At(a, 1), At(a, 2) == L"true");
         }},
        {L"mainMenu_itemEnabled",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_itemEnabled(At(a, 0), At(a, 1), At(a, 2) == L"true");
         }},
    };
    return slots;
}

class CSlotCommand : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm, const Args& vParams) override
    {
        m_strReturn.clear();
        if (pForm == nullptr || vParams.empty()) {
            return m_strReturn.c_str();
        }
        const auto it = Slots().find(vParams[0]);
        if (it == Slots().end()) {
            m_strReturn = kivString(L"no such slot");
            return m_strReturn.c_str();
        }
        it->second(*pForm, Args(vParams.begin() + 1, vParams.end()));
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return L"slot"; }
};

class CMenuSlotsModule : public CCommandsPlugin
{
public:
    CMenuSlotsModule() : CCommandsPlugin(L"kiv tests", L"1.0.0", L"kiv.Test.Form", true) {}
    bool Initialise() override { return AddCommand(new CSlotCommand); }
};

CMenuSlotsModule& Module()
{
    static CMenuSlotsModule module;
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
