// Calls every operation of the frozen Windows form interface once, in slot order, on whatever
// form the runtime hands over: an extension built long ago does exactly this.
#include "abi/FrozenFormInterface_windows.h"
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
    report(context, Show(form.GetHWND()).c_str());
    report(context, Show(form.GetHInstance()).c_str());
    report(context, Show(form.GetPlayerHWND()).c_str());
    report(context, Show(form.IsTopmost()).c_str());
    report(context, Show(form.GetCaption()).c_str());
    form.addMask(Text(7, 0), Text(7, 1), Text(7, 2));
    report(context, L"");
    report(context, Show(form.callFunction(Text(8, 0), Text(8, 1), Text(8, 2))).c_str());
    report(context, Show(form.callFunctionUnicode(Text(9, 0), Text(9, 1), Text(9, 2))).c_str());
    form.constraints(Text(10, 0), Text(10, 1), Text(10, 2), Text(10, 3));
    report(context, L"");
    form.dndDisable();
    report(context, L"");
    form.dndEnable();
    report(context, L"");
    form.goToFrame(Text(13, 0));
    report(context, L"");
    form.goToLabel(Text(14, 0));
    report(context, L"");
    form.hide();
    report(context, L"");
    form.hideMask();
    report(context, L"");
    form.hideCaption(Text(17, 0));
    report(context, L"");
    form.maximize();
    report(context, L"");
    form.minimize();
    report(context, L"");
    form.restore();
    report(context, L"");
    form.setFocus();
    report(context, L"");
    form.setStatusBarText(Text(22, 0));
    report(context, L"");
    form.shake(Text(23, 0));
    report(context, L"");
    form.show();
    report(context, L"");
    form.showFullScreen(Text(25, 0));
    report(context, L"");
    form.showInScreen(Text(26, 0));
    report(context, L"");
    form.showMask(Text(27, 0));
    report(context, L"");
    report(context, Show(form.showModal()).c_str());
    form.showStatusBar();
    report(context, L"");
    form.startDrag();
    report(context, L"");
    form.stopDrag();
    report(context, L"");
    report(context, Show(form.getalpha()).c_str());
    form.setalpha(Text(33, 0));
    report(context, L"");
    form.setbaseURL(Text(34, 0));
    report(context, L"");
    form.setbgColor(Text(35, 0));
    report(context, L"");
    report(context, Show(form.getheight()).c_str());
    form.setheight(Text(37, 0));
    report(context, L"");
    report(context, Show(form.getisCreated()).c_str());
    form.settitle(Text(39, 0));
    report(context, L"");
    form.settitleUnicode(Text(40, 0));
    report(context, L"");
    report(context, Show(form.gettitle()).c_str());
    report(context, Show(form.getvisible()).c_str());
    form.setvisible(Text(43, 0));
    report(context, L"");
    report(context, Show(form.getwidth()).c_str());
    form.setwidth(Text(45, 0));
    report(context, L"");
    report(context, Show(form.getwindowState()).c_str());
    report(context, Show(form.getx()).c_str());
    form.setx(Text(48, 0));
    report(context, L"");
    report(context, Show(form.gety()).c_str());
    form.sety(Text(50, 0));
    report(context, L"");
    form.setshowMaxBtn(Flag(51, 0));
    report(context, L"");
    form.setshowMinBtn(Flag(52, 0));
    report(context, L"");
    form.setshowSysBtn(Flag(53, 0));
    report(context, L"");
    form.close();
    report(context, L"");
    form.setstyle(Text(55, 0));
    report(context, L"");
    form.settype(Text(56, 0));
    report(context, L"");
    form.setleftmousebtn(Text(57, 0));
    report(context, L"");
    form.setrightmousebtn(Text(58, 0));
    report(context, L"");
    form.setmiddlemousebtn(Text(59, 0));
    report(context, L"");
    form.setvariable(Text(60, 0), Text(60, 1));
    report(context, L"");
    report(context, Show(form.SetScaleMode(Number(61))).c_str());
    report(context, Show(form.SetAlignMode(Number(62))).c_str());
    report(context, Show(form.GetVariable(Text(63, 0))).c_str());
    report(context, Show(form.LoadMovie(Number(64), Text(64, 1))).c_str());
    report(context, Show(form.SetSWFDir(Text(65, 0))).c_str());
    report(context, Show(form.SetVariable(Text(66, 0), Text(66, 1))).c_str());
    form.EnableExitHandler();
    report(context, L"");
    form.mainMenu_insertDivider(Text(68, 0));
    report(context, L"");
    form.mainMenu_insertHeader(Text(69, 0));
    report(context, L"");
    form.mainMenu_insertItem(Text(70, 0), Text(70, 1));
    report(context, L"");
    form.mainMenu_itemChecked(Text(71, 0), Text(71, 1), Flag(71, 2));
    report(context, L"");
    form.mainMenu_itemEnabled(Text(72, 0), Text(72, 1), Flag(72, 2));
    report(context, L"");
    form.mainMenu_itemVisible(Text(73, 0), Text(73, 1), Flag(73, 2));
    report(context, L"");
    form.mainMenu_removeHeader(Text(74, 0));
    report(context, L"");
    form.mainMenu_removeItem(Text(75, 0), Text(75, 1));
    report(context, L"");
    form.mainMenu_setmenuType(Text(76, 0));
    report(context, L"");
    form.trayIcon_remove();
    report(context, L"");
    form.trayMenu_insertDivider();
    report(context, L"");
    form.trayMenu_insertItem(Text(79, 0));
    report(context, L"");
    form.trayMenu_itemChecked(Text(80, 0), Flag(80, 1));
    report(context, L"");
    form.trayMenu_itemEnabled(Text(81, 0), Flag(81, 1));
    report(context, L"");
    form.trayMenu_itemVisible(Text(82, 0), Flag(82, 1));
    report(context, L"");
    form.trayMenu_removeItem(Text(83, 0));
    report(context, L"");
    form.trayIcon_setIcon(Text(84, 0));
    report(context, L"");
    form.trayIcon_showBalloon(Text(85, 0), Text(85, 1), Text(85, 2), Text(85, 3), Text(85, 4));
    report(context, L"");
    form.trayIcon_show();
    report(context, L"");
    form.trayMenu_setmenuType(Text(87, 0));
    report(context, L"");
    form.trayIcon_setHint(Text(88, 0));
    report(context, L"");
    form.ctxMenu_disable();
    report(context, L"");
    form.ctxMenu_enable();
    report(context, L"");
    form.ctxMenu_insertDivider();
    report(context, L"");
    form.ctxMenu_insertItem(Text(92, 0));
    report(context, L"");
    form.ctxMenu_itemChecked(Text(93, 0), Flag(93, 1));
    report(context, L"");
    form.ctxMenu_itemEnabled(Text(94, 0), Flag(94, 1));
    report(context, L"");
    form.ctxMenu_itemVisible(Text(95, 0), Flag(95, 1));
    report(context, L"");
    form.ctxMenu_removeItem(Text(96, 0));
    report(context, L"");
    form.ctxMenu_setmenuType(Text(97, 0));
    report(context, L"");
    report(context, Show(form.GetAppTrayMenuType()).c_str());
    form.SetAppTrayMenuType(Text(99, 0));
    report(context, L"");
    report(context, Show(form.GetAppCtxMenuType()).c_str());
    form.SetAppCtxMenuType(Text(101, 0));
    report(context, L"");
    form.setScrMouseMoveExists(Flag(102, 0));
    report(context, L"");
    form.setScrKeyPressExists(Flag(103, 0));
    report(context, L"");
    report(context, Show(form.TransmitEventCallback(Text(104, 0))).c_str());
    report(context, Show(form.TransmitEventVariable(Text(105, 0), Text(105, 1))).c_str());
}

extern "C" void KivAbiDestroyForm(void* pForm)
{
    delete static_cast<frozen_abi::CCommandsHandlerForm*>(pForm);
}
