// "kiv.Test.Form.slot" for the hosts' end-to-end runs: a test extension runs one form operation
// by its slot name with the remaining parameters, so the operation is reached through the form's
// slot list the way a shipped extension reaches it. Each extension brings its table of slots.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kiv::test {

using SlotArgs = std::vector<std::wstring>;
// The answer goes back to the movie as a string value.
using SlotFunction = std::function<std::wstring(CCommandsHandlerForm&, const SlotArgs&)>;
using SlotTable = std::map<std::wstring, SlotFunction>;

// The argument at i, or empty text when the movie left it out.
inline const std::wstring& SlotArg(const SlotArgs& args, std::size_t i)
{
    static const std::wstring strEmpty;
    return i < args.size() ? args[i] : strEmpty;
}

class CSlotModule : public CCommandsPlugin
{
public:
    // The table must outlive the module.
    explicit CSlotModule(const SlotTable& slots)
        : CCommandsPlugin(L"kiv tests", L"1.0.0", L"kiv.Test.Form", true), m_slots(slots)
    {}
    bool Initialise() override { return AddCommand(new CSlotCommand(m_slots)); }

private:
    class CSlotCommand : public CCommand
    {
    public:
        explicit CSlotCommand(const SlotTable& slots) : m_slots(slots) {}
        const wchar_t* OnExecute(CCommandsHandlerForm* pForm, const SlotArgs& vParams) override
        {
            m_strReturn.clear();
            if (pForm == nullptr || vParams.empty()) {
                return m_strReturn.c_str();
            }
            const auto it = m_slots.find(vParams[0]);
            if (it == m_slots.end()) {
                m_strReturn = kivString(L"no such slot");
                return m_strReturn.c_str();
            }
            m_strReturn =
                kivString(it->second(*pForm, SlotArgs(vParams.begin() + 1, vParams.end())));
            return m_strReturn.c_str();
        }
        std::wstring GetMethodName() const override { return L"slot"; }

    private:
        const SlotTable& m_slots;
    };

    const SlotTable& m_slots;
};

} // namespace kiv::test
