// Calls every operation of the frozen Mac form interface once, in slot order, on whatever
// form the runtime hands over: an extension built long ago does exactly this.
#include "abi/FrozenFormInterface_mac.h"
#include "abi/SlotCaller.h"

#include <cstdint>
#include <string>

namespace {

std::wstring Text(int slot, int index)
{
    return L"s" + std::to_wstring(slot) + L"." + std::to_wstring(index);
}

int Number(int slot)
{
    return 1000 + slot;
}

bool Flag(int slot, int index)
{
    return (slot + index) % 2 == 0;
}

std::wstring Show(const std::wstring& text)
{
    return text;
}

[[maybe_unused]] std::wstring Show(const wchar_t* text)
{
    return text ? text : L"(null)";
}

std::wstring Show(int value)
{
    return std::to_wstring(value);
}

std::wstring Show(bool value)
{
    return value ? L"true" : L"false";
}

std::wstring Show(void* value)
{
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(value));
}

} // namespace

extern "C" void KivAbiCallEverySlot(void* pForm, KivAbiReport report, void* context)
{
    frozen_abi::CCommandsHandlerForm& form = *static_cast<frozen_abi::CCommandsHandlerForm*>(pForm);
    report(context, Show(form.GetId()).c_str());
    form.addMask(Text(2, 0), Text(2, 1), Text(2, 2));
    report(context, L"");
    report(context, Show(form.callFunction(Text(3, 0), Text(3, 1), Text(3, 2))).c_str());
    report(context, Show(form.callFunctionUnicode(Text(4, 0), Text(4, 1), Text(4, 2))).c_str());
    form.constraints(Text(5, 0), Text(5, 1), Text(5, 2), Text(5, 3));
    report(context, L"");
    form.dndDisable();
    report(context, L"");
    form.dndEnable();
    report(context, L"");
    form.goToFrame(Text(8, 0));
    report(context, L"");
    form.goToLabel(Text(9, 0));
    report(context, L"");
    form.hide();
    report(context, L"");
    form.hideMask();
    report(context, L"");
    form.hideCaption(Text(12, 0));
    report(context, L"");
    form.maximize();
    report(context, L"");
    form.minimize();
    report(context, L"");
    form.restore();
    report(context, L"");
    form.setFocus();
    report(context, L"");
    form.setStatusBarText(Text(17, 0));
    report(context, L"");
    form.shake(Text(18, 0));
    report(context, L"");
    form.show();
    report(context, L"");
    form.showFullScreen(Text(20, 0));
    report(context, L"");
    form.showInScreen(Text(21, 0));
    report(context, L"");
    form.showMask(Text(22, 0));
    report(context, L"");
    report(context, Show(form.showModal()).c_str());
    form.showStatusBar();
    report(context, L"");
    form.startDrag();
    report(context, L"");
    form.stopDrag();
    report(context, L"");
    report(context, Show(form.getalpha()).c_str());
    form.setalpha(Text(28, 0));
    report(context, L"");
    form.setbaseURL(Text(29, 0));
    report(context, L"");
    form.setbgColor(Text(30, 0));
    report(context, L"");
    report(context, Show(form.getheight()).c_str());
    form.setheight(Text(32, 0));
    report(context, L"");
    report(context, Show(form.getisCreated()).c_str());
    form.settitle(Text(34, 0));
    report(context, L"");
    form.settitleUnicode(Text(35, 0));
    report(context, L"");
    report(context, Show(form.gettitle()).c_str());
    report(context, Show(form.getvisible()).c_str());
    form.setvisible(Text(38, 0));
    report(context, L"");
    report(context, Show(form.getwidth()).c_str());
    form.setwidth(Text(40, 0));
    report(context, L"");
    report(context, Show(form.getwindowState()).c_str());
    report(context, Show(form.getx()).c_str());
    form.setx(Text(43, 0));
    report(context, L"");
    report(context, Show(form.gety()).c_str());
    form.sety(Text(45, 0));
    report(context, L"");
    form.setshowMaxBtn(Flag(46, 0));
    report(context, L"");
    form.setshowMinBtn(Flag(47, 0));
    report(context, L"");
    form.setshowSysBtn(Flag(48, 0));
    report(context, L"");
    form.close();
    report(context, L"");
    form.setstyle(Text(50, 0));
    report(context, L"");
    form.settype(Text(51, 0));
    report(context, L"");
    form.setleftmousebtn(Text(52, 0));
    report(context, L"");
    form.setrightmousebtn(Text(53, 0));
    report(context, L"");
    form.setmiddlemousebtn(Text(54, 0));
    report(context, L"");
    form.setvariable(Text(55, 0), Text(55, 1));
    report(context, L"");
    report(context, Show(form.SetScaleMode(Number(56))).c_str());
    report(context, Show(form.SetAlignMode(Number(57))).c_str());
    report(context, Show(form.GetVariable(Text(58, 0))).c_str());
    report(context, Show(form.LoadMovie(Number(59), Text(59, 1))).c_str());
    report(context, Show(form.SetSWFDir(Text(60, 0))).c_str());
    report(context, Show(form.SetVariable(Text(61, 0), Text(61, 1))).c_str());
    form.EnableExitHandler();
    report(context, L"");
    form.mainMenu_insertDivider(Text(63, 0));
    report(context, L"");
    form.mainMenu_insertHeader(Text(64, 0));
    report(context, L"");
    form.mainMenu_insertItem(Text(65, 0), Text(65, 1));
    report(context, L"");
    form.mainMenu_itemChecked(Text(66, 0), Text(66, 1), Flag(66, 2));
    report(context, L"");
    form.mainMenu_itemEnabled(Text(67, 0), Text(67, 1), Flag(67, 2));
    report(context, L"");
    form.mainMenu_itemVisible(Text(68, 0), Text(68, 1), Flag(68, 2));
    report(context, L"");
    form.mainMenu_removeHeader(Text(69, 0));
    report(context, L"");
    form.mainMenu_removeItem(Text(70, 0), Text(70, 1));
    report(context, L"");
    form.mainMenu_setmenuType(Text(71, 0));
    report(context, L"");
    form.ctxMenu_disable();
    report(context, L"");
    form.ctxMenu_enable();
    report(context, L"");
    form.ctxMenu_insertDivider();
    report(context, L"");
    form.ctxMenu_insertItem(Text(75, 0));
    report(context, L"");
    form.ctxMenu_itemChecked(Text(76, 0), Flag(76, 1));
    report(context, L"");
    form.ctxMenu_itemEnabled(Text(77, 0), Flag(77, 1));
    report(context, L"");
    form.ctxMenu_itemVisible(Text(78, 0), Flag(78, 1));
    report(context, L"");
    form.ctxMenu_removeItem(Text(79, 0));
    report(context, L"");
    form.ctxMenu_setmenuType(Text(80, 0));
    report(context, L"");
    report(context, Show(form.GetNSView()).c_str());
    form.setScrMouseMoveExists(Flag(82, 0));
    report(context, L"");
    form.setScrKeyPressExists(Flag(83, 0));
    report(context, L"");
    report(context, Show(form.TransmitEventCallback(Text(84, 0))).c_str());
    report(context, Show(form.TransmitEventVariable(Text(85, 0), Text(85, 1))).c_str());
}

extern "C" void KivAbiDestroyForm(void* pForm)
{
    delete static_cast<frozen_abi::CCommandsHandlerForm*>(pForm);
}
