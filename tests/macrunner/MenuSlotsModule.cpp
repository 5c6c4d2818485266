// An extension for the end-to-end runs: "kiv.Test.Form.slot" runs one main-menu operation of the
// calling form by its slot name with the remaining parameters. Built on its own like a shipped
// extension, so the operations are reached through the form's slot list as a real extension does.
#include "support/SlotModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Args = kiv::test::SlotArgs;
using kiv::test::SlotArg;

// The menu operations answer nothing.
template <typename Operation> kiv::test::SlotFunction Quiet(Operation operation)
{
    return [operation](CCommandsHandlerForm& f, const Args& a) {
        operation(f, a);
        return std::wstring();
    };
}

const kiv::test::SlotTable& Slots()
{
    using F = CCommandsHandlerForm;
    static const kiv::test::SlotTable slots = {
        {L"mainMenu_insertHeader",
         Quiet([](F& f, const Args& a) { f.mainMenu_insertHeader(SlotArg(a, 0)); })},
        {L"mainMenu_insertDivider",
         Quiet([](F& f, const Args& a) { f.mainMenu_insertDivider(SlotArg(a, 0)); })},
        {L"mainMenu_removeHeader",
         Quiet([](F& f, const Args& a) { f.mainMenu_removeHeader(SlotArg(a, 0)); })},
        {L"mainMenu_setmenuType",
         Quiet([](F& f, const Args& a) { f.mainMenu_setmenuType(SlotArg(a, 0)); })},
        {L"mainMenu_insertItem",
         Quiet([](F& f, const Args& a) { f.mainMenu_insertItem(SlotArg(a, 0), SlotArg(a, 1)); })},
        {L"mainMenu_removeItem",
         Quiet([](F& f, const Args& a) { f.mainMenu_removeItem(SlotArg(a, 0), SlotArg(a, 1)); })},
        {L"mainMenu_itemChecked", Quiet([](F& f, const Args& a) {
             f.mainMenu_itemChecked(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2) == L"true");
         })},
        {L"mainMenu_itemEnabled", Quiet([](F& f, const Args& a) {
             f.mainMenu_itemEnabled(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2) == L"true");
         })},
    };
    return slots;
}

kiv::test::CSlotModule& Module()
{
    static kiv::test::CSlotModule module(Slots());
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
