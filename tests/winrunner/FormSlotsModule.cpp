// An extension for the end-to-end runs: "kiv.Test.Form.slot" runs one operation of the calling
// form by its slot name with the remaining parameters and answers its result as text. Built on its
// own like a shipped extension, so every operation is reached by its position in the slot list.
#include "support/SlotModule.h"
#include "system/SysStringHelper.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Args = kiv::test::SlotArgs;
using kiv::test::SlotArg;

std::wstring Text(bool b)
{
    return b ? L"true" : L"false";
}

std::wstring Text(int n)
{
    return std::to_wstring(n);
}

int Number(const Args& args, std::size_t i)
{
    return CSysStringHelper::GetSingleton().ToInt(SlotArg(args, i));
}

#define KIV_VOID_SLOT(name)                                                                        \
    {                                                                                              \
        L## #name, [](CCommandsHandlerForm& f, const Args&) {                                      \
            f.name();                                                                              \
            return std::wstring();                                                                 \
        }                                                                                          \
    }
#define KIV_TEXT_SLOT(name)                                                                        \
    {                                                                                              \
        L## #name, [](CCommandsHandlerForm& f, const Args& a) {                                    \
            f.name(SlotArg(a, 0));                                                                 \
            return std::wstring();                                                                 \
        }                                                                                          \
    }
#define KIV_GET_SLOT(name)                                                                         \
    {                                                                                              \
        L## #name, [](CCommandsHandlerForm& f, const Args&) { return Text(f.name()); }             \
    }

const kiv::test::SlotTable& Slots()
{
    static const kiv::test::SlotTable slots = {
        KIV_GET_SLOT(GetId),
        KIV_GET_SLOT(IsTopmost),
        {L"GetCaption",
         [](CCommandsHandlerForm& f, const Args&) { return std::wstring(f.GetCaption()); }},
        {L"addMask",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.addMask(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2));
             return std::wstring();
         }},
        {L"callFunction",
         [](CCommandsHandlerForm& f, const Args& a) {
             return Text(f.callFunction(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2)));
         }},
        {L"constraints",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.constraints(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2), SlotArg(a, 3));
             return std::wstring();
         }},
        KIV_VOID_SLOT(dndDisable),
        KIV_VOID_SLOT(dndEnable),
        KIV_TEXT_SLOT(goToFrame),
        KIV_TEXT_SLOT(goToLabel),
        KIV_VOID_SLOT(hide),
        KIV_VOID_SLOT(hideMask),
        KIV_TEXT_SLOT(hideCaption),
        KIV_VOID_SLOT(maximize),
        KIV_VOID_SLOT(minimize),
        KIV_VOID_SLOT(restore),
        KIV_VOID_SLOT(setFocus),
        KIV_TEXT_SLOT(setStatusBarText),
        KIV_TEXT_SLOT(shake),
        KIV_VOID_SLOT(show),
        KIV_TEXT_SLOT(showMask),
        KIV_VOID_SLOT(showStatusBar),
        KIV_VOID_SLOT(startDrag),
        KIV_VOID_SLOT(stopDrag),
        KIV_GET_SLOT(getalpha),
        KIV_TEXT_SLOT(setalpha),
        KIV_TEXT_SLOT(setbaseURL),
        KIV_TEXT_SLOT(setbgColor),
        KIV_GET_SLOT(getheight),
        KIV_TEXT_SLOT(setheight),
        KIV_GET_SLOT(getisCreated),
        KIV_TEXT_SLOT(settitle),
        KIV_TEXT_SLOT(settitleUnicode),
        {L"gettitle", [](CCommandsHandlerForm& f, const Args&) { return f.gettitle(); }},
        KIV_GET_SLOT(getvisible),
        KIV_TEXT_SLOT(setvisible),
        KIV_GET_SLOT(getwidth),
        KIV_TEXT_SLOT(setwidth),
        {L"getwindowState",
         [](CCommandsHandlerForm& f, const Args&) { return f.getwindowState(); }},
        KIV_GET_SLOT(getx),
        KIV_TEXT_SLOT(setx),
        KIV_GET_SLOT(gety),
        KIV_TEXT_SLOT(sety),
        {L"setshowMaxBtn",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setshowMaxBtn(SlotArg(a, 0) == L"true");
             return std::wstring();
         }},
        {L"setshowMinBtn",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setshowMinBtn(SlotArg(a, 0) == L"true");
             return std::wstring();
         }},
        {L"setshowSysBtn",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setshowSysBtn(SlotArg(a, 0) == L"true");
             return std::wstring();
         }},
        KIV_VOID_SLOT(close),
        KIV_TEXT_SLOT(setstyle),
        {L"setvariable",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setvariable(SlotArg(a, 0), SlotArg(a, 1));
             return std::wstring();
         }},
        {L"SetScaleMode",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetScaleMode(Number(a, 0))); }},
        {L"SetAlignMode",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetAlignMode(Number(a, 0))); }},
        {L"GetVariable",
         [](CCommandsHandlerForm& f, const Args& a) { return f.GetVariable(SlotArg(a, 0)); }},
        {L"LoadMovie", [](CCommandsHandlerForm& f,
                          const Args& a) { return Text(f.LoadMovie(Number(a, 0), SlotArg(a, 1))); }},
        {L"SetSWFDir",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetSWFDir(SlotArg(a, 0))); }},
        {L"SetVariable", [](CCommandsHandlerForm& f,
                            const Args& a) { return Text(f.SetVariable(SlotArg(a, 0), SlotArg(a, 1))); }},
        KIV_VOID_SLOT(EnableExitHandler),
        // Not a slot: the form's menu bar as it is when opened, as
        // "Header[id caption|-|...]" with "*" for a check mark and "!" when disabled.
        {L"describeMenu",
         [](CCommandsHandlerForm& f, const Args&) {
             const auto hWnd = static_cast<HWND>(f.GetHWND());
             const HMENU hBar = GetMenu(hWnd);
             if (hBar == nullptr) {
                 return std::wstring(L"(no menu)");
             }
             SendMessageW(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(hBar), 0);
             std::wstring str;
             for (int h = 0; h < GetMenuItemCount(hBar); ++h) {
                 wchar_t szText[256] = {};
                 GetMenuStringW(hBar, static_cast<UINT>(h), szText, 256, MF_BYPOSITION);
                 str += std::wstring(szText) + L"[";
                 const HMENU hSub = GetSubMenu(hBar, h);
                 for (int i = 0; hSub != nullptr && i < GetMenuItemCount(hSub); ++i) {
                     const UINT state = GetMenuState(hSub, static_cast<UINT>(i), MF_BYPOSITION);
                     GetMenuStringW(hSub, static_cast<UINT>(i), szText, 256, MF_BYPOSITION);
                     str += (i > 0 ? L"|" : L"") +
                            ((state & MF_SEPARATOR) != 0
                                 ? std::wstring(L"-")
                                 : std::to_wstring(GetMenuItemID(hSub, i)) + L" " + szText) +
                            ((state & MF_CHECKED) != 0 ? L"*" : L"") +
                            ((state & MF_GRAYED) != 0 ? L"!" : L"");
                 }
                 str += L"]";
             }
             return str;
         }},
        // Menus and the tray icon.
        KIV_TEXT_SLOT(mainMenu_insertHeader),
        KIV_TEXT_SLOT(mainMenu_insertDivider),
        KIV_TEXT_SLOT(mainMenu_removeHeader),
        KIV_TEXT_SLOT(mainMenu_setmenuType),
        {L"mainMenu_insertItem",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_insertItem(SlotArg(a, 0), SlotArg(a, 1));
             return std::wstring();
         }},
        {L"mainMenu_removeItem",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_removeItem(SlotArg(a, 0), SlotArg(a, 1));
             return std::wstring();
         }},
        {L"mainMenu_itemChecked",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_itemChecked(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2) == L"true");
             return std::wstring();
         }},
        {L"mainMenu_itemEnabled",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_itemEnabled(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2) == L"true");
             return std::wstring();
         }},
        {L"mainMenu_itemVisible",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.mainMenu_itemVisible(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2) == L"true");
             return std::wstring();
         }},
        KIV_TEXT_SLOT(trayMenu_insertItem),
        KIV_VOID_SLOT(trayMenu_insertDivider),
        KIV_TEXT_SLOT(trayMenu_removeItem),
        KIV_TEXT_SLOT(trayMenu_setmenuType),
        {L"trayMenu_itemChecked",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.trayMenu_itemChecked(SlotArg(a, 0), SlotArg(a, 1) == L"true");
             return std::wstring();
         }},
        {L"trayMenu_itemEnabled",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.trayMenu_itemEnabled(SlotArg(a, 0), SlotArg(a, 1) == L"true");
             return std::wstring();
         }},
        KIV_VOID_SLOT(trayIcon_show),
        KIV_VOID_SLOT(trayIcon_remove),
        KIV_TEXT_SLOT(trayIcon_setHint),
        KIV_TEXT_SLOT(trayIcon_setIcon),
        {L"trayIcon_showBalloon",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.trayIcon_showBalloon(SlotArg(a, 0), SlotArg(a, 1), SlotArg(a, 2), SlotArg(a, 3), SlotArg(a, 4));
             return std::wstring();
         }},
        KIV_TEXT_SLOT(ctxMenu_insertItem),
        KIV_VOID_SLOT(ctxMenu_insertDivider),
        KIV_TEXT_SLOT(ctxMenu_removeItem),
        KIV_TEXT_SLOT(ctxMenu_setmenuType),
        KIV_VOID_SLOT(ctxMenu_enable),
        KIV_VOID_SLOT(ctxMenu_disable),
        {L"ctxMenu_itemChecked",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.ctxMenu_itemChecked(SlotArg(a, 0), SlotArg(a, 1) == L"true");
             return std::wstring();
         }},
        {L"ctxMenu_itemVisible",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.ctxMenu_itemVisible(SlotArg(a, 0), SlotArg(a, 1) == L"true");
             return std::wstring();
         }},
        {L"trayMenu_itemVisible",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.trayMenu_itemVisible(SlotArg(a, 0), SlotArg(a, 1) == L"true");
             return std::wstring();
         }},
        {L"GetAppCtxMenuType",
         [](CCommandsHandlerForm& f, const Args&) { return f.GetAppCtxMenuType(); }},
        KIV_TEXT_SLOT(SetAppCtxMenuType),
        // Not a slot: files dropped on the form's window, as the shell delivers them.
        {L"dropFiles",
         [](CCommandsHandlerForm& f, const Args& a) {
             std::wstring strList;
             for (const std::wstring& strPath : a) {
                 strList += strPath;
                 strList += L'\0';
             }
             strList += L'\0';
             const SIZE_T size = sizeof(DROPFILES) + strList.size() * sizeof(wchar_t);
             HGLOBAL hDrop = GlobalAlloc(GHND, size);
             auto* pDrop = static_cast<DROPFILES*>(GlobalLock(hDrop));
             pDrop->pFiles = sizeof(DROPFILES);
             pDrop->fWide = TRUE;
             std::memcpy(pDrop + 1, strList.data(), strList.size() * sizeof(wchar_t));
             GlobalUnlock(hDrop);
             SendMessageW(static_cast<HWND>(f.GetHWND()), WM_DROPFILES,
                          reinterpret_cast<WPARAM>(hDrop), 0);
             return std::wstring();
         }},
    };
    return slots;
}

kiv::test::CSlotModule& Module()
{
    static kiv::test::CSlotModule module(Slots());
    return module;
}

} // namespace

extern "C" std::int32_t GetNumPlugins()
{
    return 1;
}

extern "C" CCommandsPlugin* GetPluginInstance(std::int32_t index)
{
    return index == 0 ? &Module() : nullptr;
}
