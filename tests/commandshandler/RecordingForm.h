// A form that records every operation called on it, with its arguments as text, and answers
// from a table. Tests of the dispatcher, the modules and the events use it in place of a host form.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SFormCall
{
    std::wstring strName;
    // Texts as given; bools as "true"/"false", integers in decimal.
    std::vector<std::wstring> vArgs;

    bool operator==(const SFormCall& other) const
    {
        return strName == other.strName && vArgs == other.vArgs;
    }
};

class CRecordingForm : public CCommandsHandlerForm
{
public:
    explicit CRecordingForm(int id = 0, const std::wstring& strName = L"");
    ~CRecordingForm() override;

    std::vector<SFormCall> GetCalls() const;
    // The calls other than GetId, which lookups make all the time.
    std::vector<SFormCall> GetCallsWithoutId() const;
    void ClearCalls();

    // What an operation answers: the text itself, an integer read from it, or a bool ("false"
    // gives false; unset bools answer true, everything else answers empty or 0).
    void SetAnswer(const std::wstring& strOperation, const std::wstring& strAnswer);
    void SetPointerAnswer(const std::wstring& strOperation, void* pAnswer);
    // Set to true when the form is destroyed.
    void SetDestroyedFlag(bool* pbDestroyed) { m_pbDestroyed = pbDestroyed; }

    int GetId() override;
#ifdef _WIN32
    void* GetHWND() override;
    void* GetHInstance() override;
    void* GetPlayerHWND() override;
    bool IsTopmost() override;
    const wchar_t* GetCaption() override;
#endif
    void addMask(const std::wstring& strX, const std::wstring& strY,
                 const std::wstring& strImage) override;
    bool callFunction(const std::wstring& strFunction, const std::wstring& strArgumentText,
                      const std::wstring& strSeparator) override;
    bool callFunctionUnicode(const std::wstring& strFunction, const std::wstring& strArgumentText,
                             const std::wstring& strSeparator) override;
    void constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                     const std::wstring& strMinWidth, const std::wstring& strMinHeight) override;
    void dndDisable() override;
    void dndEnable() override;
    void goToFrame(const std::wstring& strFrame) override;
    void goToLabel(const std::wstring& strLabel) override;
    void hide() override;
    void hideMask() override;
    void hideCaption(const std::wstring& strFlag) override;
    void maximize() override;
    void minimize() override;
    void restore() override;
    void setFocus() override;
    void setStatusBarText(const std::wstring& strText) override;
    void shake(const std::wstring& strCount) override;
    void show() override;
    void showFullScreen(const std::wstring& strFlag) override;
    void showInScreen(const std::wstring& strText) override;
    void showMask(const std::wstring& strImage) override;
    std::wstring showModal() override;
    void showStatusBar() override;
    void startDrag() override;
    void stopDrag() override;
    int getalpha() override;
    void setalpha(const std::wstring& strValue) override;
    void setbaseURL(const std::wstring& strURL) override;
    void setbgColor(const std::wstring& strColour) override;
    int getheight() override;
    void setheight(const std::wstring& strValue) override;
    bool getisCreated() override;
    void settitle(const std::wstring& strTitle) override;
    void settitleUnicode(const std::wstring& strTitle) override;
    std::wstring gettitle() override;
    bool getvisible() override;
    void setvisible(const std::wstring& strFlag) override;
    int getwidth() override;
    void setwidth(const std::wstring& strValue) override;
    std::wstring getwindowState() override;
    int getx() override;
    void setx(const std::wstring& strValue) override;
    int gety() override;
    void sety(const std::wstring& strValue) override;
    void setshowMaxBtn(bool bShow) override;
    void setshowMinBtn(bool bShow) override;
    void setshowSysBtn(bool bShow) override;
    void close() override;
    void setstyle(const std::wstring& strStyle) override;
    void settype(const std::wstring& strType) override;
    void setleftmousebtn(const std::wstring& strMode) override;
    void setrightmousebtn(const std::wstring& strMode) override;
    void setmiddlemousebtn(const std::wstring& strMode) override;
    void setvariable(const std::wstring& strName, const std::wstring& strValue) override;
    bool SetScaleMode(int mode) override;
    bool SetAlignMode(int mode) override;
    std::wstring GetVariable(const std::wstring& strName) override;
    bool LoadMovie(int level, const std::wstring& strURL) override;
    bool SetSWFDir(const std::wstring& strFolder) override;
    bool SetVariable(const std::wstring& strName, const std::wstring& strValue) override;
    void EnableExitHandler() override;
    void mainMenu_insertDivider(const std::wstring& strHeader) override;
    void mainMenu_insertHeader(const std::wstring& strHeader) override;
    void mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem) override;
    void mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                              bool bChecked) override;
    void mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                              bool bEnabled) override;
    void mainMenu_itemVisible(const std::wstring& strHeader, const std::wstring& strItem,
                              bool bVisible) override;
    void mainMenu_removeHeader(const std::wstring& strHeader) override;
    void mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem) override;
    void mainMenu_setmenuType(const std::wstring& strType) override;
#ifdef _WIN32
    void trayIcon_remove() override;
    void trayMenu_insertDivider() override;
    void trayMenu_insertItem(const std::wstring& strItem) override;
    void trayMenu_itemChecked(const std::wstring& strItem, bool bChecked) override;
    void trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) override;
    void trayMenu_itemVisible(const std::wstring& strItem, bool bVisible) override;
    void trayMenu_removeItem(const std::wstring& strItem) override;
    void trayIcon_setIcon(const std::wstring& strIconFile) override;
    void trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                              const std::wstring& strType, const std::wstring& strTimeout,
                              const std::wstring& strFunction) override;
    void trayIcon_show() override;
    void trayMenu_setmenuType(const std::wstring& strType) override;
    void trayIcon_setHint(const std::wstring& strHint) override;
#endif
    void ctxMenu_disable() override;
    void ctxMenu_enable() override;
    void ctxMenu_insertDivider() override;
    void ctxMenu_insertItem(const std::wstring& strItem) override;
    void ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked) override;
    void ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) override;
    void ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible) override;
    void ctxMenu_removeItem(const std::wstring& strItem) override;
    void ctxMenu_setmenuType(const std::wstring& strType) override;
#ifdef _WIN32
    std::wstring GetAppTrayMenuType() override;
    void SetAppTrayMenuType(const std::wstring& strType) override;
    std::wstring GetAppCtxMenuType() override;
    void SetAppCtxMenuType(const std::wstring& strType) override;
#else
    void* GetNSView() override;
#endif
    void setScrMouseMoveExists(bool bExits) override;
    void setScrKeyPressExists(bool bExits) override;
    bool TransmitEventCallback(const std::wstring& strInvokeXml) override;
    bool TransmitEventVariable(const std::wstring& strFunction,
                               const std::wstring& strJoinedArguments) override;

private:
    void Record(const wchar_t* strName, std::vector<std::wstring> vArgs = {});
    std::wstring AnswerText(const wchar_t* strName) const;
    int AnswerInt(const wchar_t* strName) const;
    bool AnswerBool(const wchar_t* strName) const;
    void* AnswerPointer(const wchar_t* strName) const;

    int m_id;
    mutable std::mutex m_mutex;
    std::vector<SFormCall> m_vCalls;
    std::map<std::wstring, std::wstring> m_mAnswers;
    std::map<std::wstring, void*> m_mPointerAnswers;
    std::wstring m_strCaption;
    bool* m_pbDestroyed = nullptr;
};
