// Pins the slot order of the form interface: a library built separately from a frozen copy of
// the interface calls every slot of a live form, and each call must land on the operation of that
// slot with its arguments, and answer through it.
#include "abi/SlotCaller.h"
#include "commandshandler/RecordingForm.h"
#include "system/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One virtual operation of the form interface as the caller library reaches it; a slot's position
// in its table is its slot number.
struct SSlot
{
    // Matched against the name the recording form logs, and the key its answers are set under.
    const wchar_t* strName;
    // One letter per argument: s text, i integer, b bool.
    const char* argKinds;
    // v none, i integer, b bool, w text, c characters, p pointer.
    char resultKind;
};

// Slot 1 onwards; slot 0 is the destructor.
const std::vector<SSlot> kWindowsSlots = {
    {L"GetId", "", 'i'},
    {L"GetHWND", "", 'p'},
    {L"GetHInstance", "", 'p'},
    {L"GetPlayerHWND", "", 'p'},
    {L"IsTopmost", "", 'b'},
    {L"GetCaption", "", 'c'},
    {L"addMask", "sss", 'v'},
    {L"callFunction", "sss", 'b'},
    {L"callFunctionUnicode", "sss", 'b'},
    {L"constraints", "ssss", 'v'},
    {L"dndDisable", "", 'v'},
    {L"dndEnable", "", 'v'},
    {L"goToFrame", "s", 'v'},
    {L"goToLabel", "s", 'v'},
    {L"hide", "", 'v'},
    {L"hideMask", "", 'v'},
    {L"hideCaption", "s", 'v'},
    {L"maximize", "", 'v'},
    {L"minimize", "", 'v'},
    {L"restore", "", 'v'},
    {L"setFocus", "", 'v'},
    {L"setStatusBarText", "s", 'v'},
    {L"shake", "s", 'v'},
    {L"show", "", 'v'},
    {L"showFullScreen", "s", 'v'},
    {L"showInScreen", "s", 'v'},
    {L"showMask", "s", 'v'},
    {L"showModal", "", 'w'},
    {L"showStatusBar", "", 'v'},
    {L"startDrag", "", 'v'},
    {L"stopDrag", "", 'v'},
    {L"getalpha", "", 'i'},
    {L"setalpha", "s", 'v'},
    {L"setbaseURL", "s", 'v'},
    {L"setbgColor", "s", 'v'},
    {L"getheight", "", 'i'},
    {L"setheight", "s", 'v'},
    {L"getisCreated", "", 'b'},
    {L"settitle", "s", 'v'},
    {L"settitleUnicode", "s", 'v'},
    {L"gettitle", "", 'w'},
    {L"getvisible", "", 'b'},
    {L"setvisible", "s", 'v'},
    {L"getwidth", "", 'i'},
    {L"setwidth", "s", 'v'},
    {L"getwindowState", "", 'w'},
    {L"getx", "", 'i'},
    {L"setx", "s", 'v'},
    {L"gety", "", 'i'},
    {L"sety", "s", 'v'},
    {L"setshowMaxBtn", "b", 'v'},
    {L"setshowMinBtn", "b", 'v'},
    {L"setshowSysBtn", "b", 'v'},
    {L"close", "", 'v'},
    {L"setstyle", "s", 'v'},
    {L"settype", "s", 'v'},
    {L"setleftmousebtn", "s", 'v'},
    {L"setrightmousebtn", "s", 'v'},
    {L"setmiddlemousebtn", "s", 'v'},
    {L"setvariable", "ss", 'v'},
    {L"SetScaleMode", "i", 'b'},
    {L"SetAlignMode", "i", 'b'},
    {L"GetVariable", "s", 'w'},
    {L"LoadMovie", "is", 'b'},
    {L"SetSWFDir", "s", 'b'},
    {L"SetVariable", "ss", 'b'},
    {L"EnableExitHandler", "", 'v'},
    {L"mainMenu_insertDivider", "s", 'v'},
    {L"mainMenu_insertHeader", "s", 'v'},
    {L"mainMenu_insertItem", "ss", 'v'},
    {L"mainMenu_itemChecked", "ssb", 'v'},
    {L"mainMenu_itemEnabled", "ssb", 'v'},
    {L"mainMenu_itemVisible", "ssb", 'v'},
    {L"mainMenu_removeHeader", "s", 'v'},
    {L"mainMenu_removeItem", "ss", 'v'},
    {L"mainMenu_setmenuType", "s", 'v'},
    {L"trayIcon_remove", "", 'v'},
    {L"trayMenu_insertDivider", "", 'v'},
    {L"trayMenu_insertItem", "s", 'v'},
    {L"trayMenu_itemChecked", "sb", 'v'},
    {L"trayMenu_itemEnabled", "sb", 'v'},
    {L"trayMenu_itemVisible", "sb", 'v'},
    {L"trayMenu_removeItem", "s", 'v'},
    {L"trayIcon_setIcon", "s", 'v'},
    {L"trayIcon_showBalloon", "sssss", 'v'},
    {L"trayIcon_show", "", 'v'},
    {L"trayMenu_setmenuType", "s", 'v'},
    {L"trayIcon_setHint", "s", 'v'},
    {L"ctxMenu_disable", "", 'v'},
    {L"ctxMenu_enable", "", 'v'},
    {L"ctxMenu_insertDivider", "", 'v'},
    {L"ctxMenu_insertItem", "s", 'v'},
    {L"ctxMenu_itemChecked", "sb", 'v'},
    {L"ctxMenu_itemEnabled", "sb", 'v'},
    {L"ctxMenu_itemVisible", "sb", 'v'},
    {L"ctxMenu_removeItem", "s", 'v'},
    {L"ctxMenu_setmenuType", "s", 'v'},
    {L"GetAppTrayMenuType", "", 'w'},
    {L"SetAppTrayMenuType", "s", 'v'},
    {L"GetAppCtxMenuType", "", 'w'},
    {L"SetAppCtxMenuType", "s", 'v'},
    {L"setScrMouseMoveExists", "b", 'v'},
    {L"setScrKeyPressExists", "b", 'v'},
    {L"TransmitEventCallback", "s", 'b'},
    {L"TransmitEventVariable", "ss", 'b'},
};

// Against the Windows table it drops the handle and caption getters, the tray slots and the four
// application menu type slots, and adds GetNSView, so every later slot number shifts: 105 slots
// become 85.
const std::vector<SSlot> kMacSlots = {
    {L"GetId", "", 'i'},
    {L"addMask", "sss", 'v'},
    {L"callFunction", "sss", 'b'},
    {L"callFunctionUnicode", "sss", 'b'},
    {L"constraints", "ssss", 'v'},
    {L"dndDisable", "", 'v'},
    {L"dndEnable", "", 'v'},
    {L"goToFrame", "s", 'v'},
    {L"goToLabel", "s", 'v'},
    {L"hide", "", 'v'},
    {L"hideMask", "", 'v'},
    {L"hideCaption", "s", 'v'},
    {L"maximize", "", 'v'},
    {L"minimize", "", 'v'},
    {L"restore", "", 'v'},
    {L"setFocus", "", 'v'},
    {L"setStatusBarText", "s", 'v'},
    {L"shake", "s", 'v'},
    {L"show", "", 'v'},
    {L"showFullScreen", "s", 'v'},
    {L"showInScreen", "s", 'v'},
    {L"showMask", "s", 'v'},
    {L"showModal", "", 'w'},
    {L"showStatusBar", "", 'v'},
    {L"startDrag", "", 'v'},
    {L"stopDrag", "", 'v'},
    {L"getalpha", "", 'i'},
    {L"setalpha", "s", 'v'},
    {L"setbaseURL", "s", 'v'},
    {L"setbgColor", "s", 'v'},
    {L"getheight", "", 'i'},
    {L"setheight", "s", 'v'},
    {L"getisCreated", "", 'b'},
    {L"settitle", "s", 'v'},
    {L"settitleUnicode", "s", 'v'},
    {L"gettitle", "", 'w'},
    {L"getvisible", "", 'b'},
    {L"setvisible", "s", 'v'},
    {L"getwidth", "", 'i'},
    {L"setwidth", "s", 'v'},
    {L"getwindowState", "", 'w'},
    {L"getx", "", 'i'},
    {L"setx", "s", 'v'},
    {L"gety", "", 'i'},
    {L"sety", "s", 'v'},
    {L"setshowMaxBtn", "b", 'v'},
    {L"setshowMinBtn", "b", 'v'},
    {L"setshowSysBtn", "b", 'v'},
    {L"close", "", 'v'},
    {L"setstyle", "s", 'v'},
    {L"settype", "s", 'v'},
    {L"setleftmousebtn", "s", 'v'},
    {L"setrightmousebtn", "s", 'v'},
    {L"setmiddlemousebtn", "s", 'v'},
    {L"setvariable", "ss", 'v'},
    {L"SetScaleMode", "i", 'b'},
    {L"SetAlignMode", "i", 'b'},
    {L"GetVariable", "s", 'w'},
    {L"LoadMovie", "is", 'b'},
    {L"SetSWFDir", "s", 'b'},
    {L"SetVariable", "ss", 'b'},
    {L"EnableExitHandler", "", 'v'},
    {L"mainMenu_insertDivider", "s", 'v'},
    {L"mainMenu_insertHeader", "s", 'v'},
    {L"mainMenu_insertItem", "ss", 'v'},
    {L"mainMenu_itemChecked", "ssb", 'v'},
    {L"mainMenu_itemEnabled", "ssb", 'v'},
    {L"mainMenu_itemVisible", "ssb", 'v'},
    {L"mainMenu_removeHeader", "s", 'v'},
    {L"mainMenu_removeItem", "ss", 'v'},
    {L"mainMenu_setmenuType", "s", 'v'},
    {L"ctxMenu_disable", "", 'v'},
    {L"ctxMenu_enable", "", 'v'},
    {L"ctxMenu_insertDivider", "", 'v'},
    {L"ctxMenu_insertItem", "s", 'v'},
    {L"ctxMenu_itemChecked", "sb", 'v'},
    {L"ctxMenu_itemEnabled", "sb", 'v'},
    {L"ctxMenu_itemVisible", "sb", 'v'},
    {L"ctxMenu_removeItem", "s", 'v'},
    {L"ctxMenu_setmenuType", "s", 'v'},
    {L"GetNSView", "", 'p'},
    {L"setScrMouseMoveExists", "b", 'v'},
    {L"setScrKeyPressExists", "b", 'v'},
    {L"TransmitEventCallback", "s", 'b'},
    {L"TransmitEventVariable", "ss", 'b'},
};

const std::vector<SSlot>& BuildSlots()
{
    // kWindowsFlavour picks the table of the platform being built.
    return kWindowsFlavour ? kWindowsSlots : kMacSlots;
}

// Bools travel as these two words, both as arguments and as answers.
std::wstring Flag(bool b)
{
    return b ? L"true" : L"false";
}

// The arguments the caller library passes to the operation of a slot.
std::vector<std::wstring> ExpectedArguments(int slot, const char* argKinds)
{
    // Builds the values the library passes: on Windows callFunction is slot 8 and gets "s8.0",
    // "s8.1", "s8.2"; an integer argument is 1000 plus the slot.
    std::vector<std::wstring> vArgs;
    for (int index = 0; argKinds[index] != 0; ++index) {
        switch (argKinds[index]) {
        case 's':
            vArgs.push_back(L"s" + std::to_wstring(slot) + L"." + std::to_wstring(index));
            break;
        case 'i':
            vArgs.push_back(std::to_wstring(1000 + slot));
            break;
        default:
            // Covers 'b': the flag alternates on slot plus index, so setshowMaxBtn at Windows slot
            // 51 gets "false".
            vArgs.push_back(Flag((slot + index) % 2 == 0));
            break;
        }
    }
    return vArgs;
}

void* PointerFor(int slot)
{
    // A distinct address per slot, used only as a number: slot 2 gives 0x10020.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x10000 + 16 * slot));
}

// Gives every answering operation an answer that names its slot; returns the expected reports.
std::vector<std::wstring> ArrangeAnswers(CRecordingForm& form)
{
    std::vector<std::wstring> vReports;
    int slot = 0;
    // Counting starts at 1 because slot 0 is the destructor and has no entry.
    for (const SSlot& entry : BuildSlots()) {
        ++slot;
        std::wstring strAnswer;
        switch (entry.resultKind) {
        case 'i':
            // GetId at slot 1 thus answers 5001, which is why the form in the test is built with
            // that id.
            strAnswer = std::to_wstring(5000 + slot);
            break;
        case 'b':
            strAnswer = Flag(slot % 2 == 1);
            break;
        case 'w':
        case 'c':
            strAnswer = L"r" + std::to_wstring(slot);
            break;
        // Pointer answers go through their own setter; the expected report is the address in
        // decimal, 65568 for slot 2.
        case 'p':
            form.SetPointerAnswer(entry.strName, PointerFor(slot));
            strAnswer = std::to_wstring(reinterpret_cast<std::uintptr_t>(PointerFor(slot)));
            break;
        // Operations without an answer keep an empty text, matching the empty report the library
        // sends for them.
        default:
            break;
        }
        if (entry.resultKind != 'p') {
            form.SetAnswer(entry.strName, strAnswer);
        }
        // One expected report per slot, empty ones included, so reports line up with slots by
        // position.
        vReports.push_back(strAnswer);
    }
    return vReports;
}

void CollectReport(void* context, const wchar_t* text)
{
    // context is the report vector the test hands to KivAbiCallEverySlot.
    static_cast<std::vector<std::wstring>*>(context)->push_back(text);
}

TEST(FormAbi, TheFlavourHasItsSlotCount)
{
    // Pins the table sizes, so a slot added to or dropped from either table fails here as well as
    // in the call test.
    EXPECT_EQ(BuildSlots().size(), kWindowsFlavour ? 105u : 85u);
}

TEST(FormAbi, EverySlotReachesItsOperationWithItsArguments)
{
    // GetId answers the form's id, so the id names slot 1 like every other answer names its slot.
    CRecordingForm form(5001);
    // Answers must be set before the library calls, since each call is answered from them.
    const std::vector<std::wstring> vExpectedReports = ArrangeAnswers(form);

    std::vector<std::wstring> vReports;
    // Converted to the base pointer first, so the void* handed over holds the
    // CCommandsHandlerForm* the entry point expects.
    CCommandsHandlerForm* pForm = &form;
    KivAbiCallEverySlot(pForm, &CollectReport, &vReports);

    const std::vector<SFormCall> vCalls = form.GetCalls();
    // ASSERT rather than EXPECT, so the loop below never indexes past the recorded calls.
    ASSERT_EQ(vCalls.size(), BuildSlots().size());
    int slot = 0;
    for (const SSlot& entry : BuildSlots()) {
        ++slot;
        // Calls are recorded in the order made, and the library calls in slot order, so slot n is
        // call n-1.
        const SFormCall& call = vCalls[static_cast<std::size_t>(slot - 1)];
        EXPECT_EQ(call.strName, entry.strName) << "slot " << slot;
        EXPECT_EQ(call.vArgs, ExpectedArguments(slot, entry.argKinds)) << "slot " << slot;
    }
    EXPECT_EQ(vReports, vExpectedReports);
}

TEST(FormAbi, DestructorIsSlotZero)
{
    bool bDestroyed = false;
    // Made with new because KivAbiDestroyForm deletes it; the test never deletes it itself.
    auto* pForm = new CRecordingForm(3);
    pForm->SetDestroyedFlag(&bDestroyed);
    // Again the base pointer, so deletion goes through the frozen interface's destructor in slot
    // 0.
    KivAbiDestroyForm(static_cast<CCommandsHandlerForm*>(pForm));
    EXPECT_TRUE(bDestroyed);
}

} // namespace
