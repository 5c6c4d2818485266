// An extension for the end-to-end runs: "kiv.Test.Form.slot" runs one operation of the calling
// form by its slot name with the remaining parameters and answers its result as text. Built on its
// own like a shipped extension, so every operation is reached by its position in the slot list.
#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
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

using Args = std::vector<std::wstring>;
using Slot = std::function<std::wstring(CCommandsHandlerForm&, const Args&)>;

std::wstring Text(bool b)
{
    return b ? L"true" : L"false";
}

std::wstring Text(int n)
{
    return std::to_wstring(n);
}

const std::wstring& At(const Args& args, std::size_t i)
{
    static const std::wstring strEmpty;
    return i < args.size() ? args[i] : strEmpty;
}

int Number(const Args& args, std::size_t i)
{
    return CSysStringHelper::GetSingleton().ToInt(At(args, i));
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
            f.name(At(a, 0));                                                                      \
            return std::wstring();                                                                 \
        }                                                                                          \
    }
#define KIV_GET_SLOT(name)                                                                         \
    {                                                                                              \
        L## #name, [](CCommandsHandlerForm& f, const Args&) { return Text(f.name()); }             \
    }

const std::map<std::wstring, Slot>& Slots()
{
    static const std::map<std::wstring, Slot> slots = {
        KIV_GET_SLOT(GetId),
        KIV_GET_SLOT(IsTopmost),
        {L"GetCaption",
         [](CCommandsHandlerForm& f, const Args&) { return std::wstring(f.GetCaption()); }},
        {L"addMask",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.addMask(At(a, 0), At(a, 1), At(a, 2));
             return std::wstring();
         }},
        {L"callFunction",
         [](CCommandsHandlerForm& f, const Args& a) {
             return Text(f.callFunction(At(a, 0), At(a, 1), At(a, 2)));
         }},
        {L"constraints",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.constraints(At(a, 0), At(a, 1), At(a, 2), At(a, 3));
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
             f.setshowMaxBtn(At(a, 0) == L"true");
             return std::wstring();
         }},
        {L"setshowMinBtn",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setshowMinBtn(At(a, 0) == L"true");
             return std::wstring();
         }},
        {L"setshowSysBtn",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setshowSysBtn(At(a, 0) == L"true");
             return std::wstring();
         }},
        KIV_VOID_SLOT(close),
        KIV_TEXT_SLOT(setstyle),
        {L"setvariable",
         [](CCommandsHandlerForm& f, const Args& a) {
             f.setvariable(At(a, 0), At(a, 1));
             return std::wstring();
         }},
        {L"SetScaleMode",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetScaleMode(Number(a, 0))); }},
        {L"SetAlignMode",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetAlignMode(Number(a, 0))); }},
        {L"GetVariable",
         [](CCommandsHandlerForm& f, const Args& a) { return f.GetVariable(At(a, 0)); }},
        {L"LoadMovie", [](CCommandsHandlerForm& f,
                          const Args& a) { return Text(f.LoadMovie(Number(a, 0), At(a, 1))); }},
        {L"SetSWFDir",
         [](CCommandsHandlerForm& f, const Args& a) { return Text(f.SetSWFDir(At(a, 0))); }},
        {L"SetVariable", [](CCommandsHandlerForm& f,
                            const Args& a) { return Text(f.SetVariable(At(a, 0), At(a, 1))); }},
        KIV_VOID_SLOT(EnableExitHandler),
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
        m_strReturn = kivString(it->second(*pForm, Args(vParams.begin() + 1, vParams.end())));
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return L"slot"; }
};

class CFormSlotsModule : public CCommandsPlugin
{
public:
    CFormSlotsModule() : CCommandsPlugin(L"kiv tests", L"1.0.0", L"kiv.Test.Form", true) {}
    bool Initialise() override { return AddCommand(new CSlotCommand); }
};

CFormSlotsModule& Module()
{
    static CFormSlotsModule module;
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
