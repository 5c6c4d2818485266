// A form without a window: every operation acts on an in-memory record, and every call the host
// would make into the movie is written to the output as "event ID <function-call string>".
#pragma once

#include "headlessrunner/HeadlessFormRecord.h"
#include "hostkit/KitForm.h"
#include "hostkit/WindowRules.h"

#include <functional>
#include <string>
#include <vector>

class CHeadlessForm : public CKitForm
{
public:
    // The rules hear of every happening, as a window system would report them; onMainClosed runs
    // when the main form (id 0) closes: the run is over.
    CHeadlessForm(int id, const SHeadlessFormRecord& record, CWindowRules& rules,
                  std::function<void()> onMainClosed);

    const SHeadlessFormRecord& GetRecord() const { return m_record; }
    std::wstring Describe() const;

    // ---- What a window system would do and report. The record changes first, then the kit's
    // rules raise the events.
    void OnResized(int width, int height);
    void OnMoved(int x, int y);
    void OnStateChanged(const std::wstring& strState);
    void OnFocus(bool bFocused);
    // Dropped files reach the movie only while the form accepts drops.
    void OnFilesDropped(const std::vector<std::wstring>& vPaths);
    // Carries out what the rules decided for this form's window.
    void Apply(EWindowOutcome outcome);

    // ---- The per-form interface.
    int GetId() override { return m_id; }
    void addMask(const std::wstring& strX, const std::wstring& strY,
                 const std::wstring& strImage) override;
    bool callFunction(const std::wstring& strFunction, const std::wstring& strArgumentText,
                      const std::wstring& strSeparator) override;
    bool callFunctionUnicode(const std::wstring& strFunction, const std::wstring& strArgumentText,
                             const std::wstring& strSeparator) override;
    void constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                     const std::wstring& strMinWidth, const std::wstring& strMinHeight) override;
    void dndDisable() override { m_record.bDropsAccepted = false; }
    void dndEnable() override { m_record.bDropsAccepted = true; }
    void goToFrame(const std::wstring& strFrame) override { m_record.strFrame = strFrame; }
    void goToLabel(const std::wstring& strLabel) override { m_record.strLabel = strLabel; }
    void hide() override { m_record.bVisible = false; }
    void hideMask() override { m_record.strMask.clear(); }
    void hideCaption(const std::wstring& strFlag) override;
    void maximize() override { OnStateChanged(L"max"); }
    void minimize() override { OnStateChanged(L"min"); }
    void restore() override { OnStateChanged(L"nor"); }
    void setFocus() override { OnFocus(true); }
    void setStatusBarText(const std::wstring& strText) override
    {
        m_record.strStatusText = strText;
    }
    void shake(const std::wstring& strCount) override;
    void show() override { m_record.bVisible = true; }
    void showFullScreen(const std::wstring& strFlag) override;
    void showInScreen(const std::wstring& strText) override;
    void showMask(const std::wstring& strImage) override { m_record.strMask = strImage; }
    std::wstring showModal() override;
    void showStatusBar() override { m_record.bStatusBar = true; }
    void startDrag() override { m_record.bDragging = true; }
    void stopDrag() override { m_record.bDragging = false; }
    int getalpha() override { return m_record.alpha; }
    void setalpha(const std::wstring& strValue) override;
    void setbaseURL(const std::wstring& strURL) override { m_record.strBaseUrl = strURL; }
    void setbgColor(const std::wstring& strColour) override { m_record.strBackground = strColour; }
    int getheight() override { return m_record.height; }
    void setheight(const std::wstring& strValue) override;
    bool getisCreated() override { return !m_record.bClosed; }
    void settitle(const std::wstring& strTitle) override { m_record.strTitle = strTitle; }
    void settitleUnicode(const std::wstring& strTitle) override { m_record.strTitle = strTitle; }
    std::wstring gettitle() override { return m_record.strTitle; }
    bool getvisible() override { return m_record.bVisible; }
    void setvisible(const std::wstring& strFlag) override;
    int getwidth() override { return m_record.width; }
    void setwidth(const std::wstring& strValue) override;
    std::wstring getwindowState() override { return m_record.strWindowState; }
    int getx() override { return m_record.x; }
    void setx(const std::wstring& strValue) override;
    int gety() override { return m_record.y; }
    void sety(const std::wstring& strValue) override;
    void setshowMaxBtn(bool bShow) override { m_record.bMaxButton = bShow; }
    void setshowMinBtn(bool bShow) override { m_record.bMinButton = bShow; }
    void setshowSysBtn(bool bShow) override { m_record.bSysButton = bShow; }
    void close() override;
    void setstyle(const std::wstring& strStyle) override { m_record.strStyleName = strStyle; }
    void settype(const std::wstring& strType) override { m_record.strTypeName = strType; }
    void setleftmousebtn(const std::wstring& strMode) override { m_record.strLeftMouse = strMode; }
    void setrightmousebtn(const std::wstring& strMode) override
    {
        m_record.strRightMouse = strMode;
    }
    void setmiddlemousebtn(const std::wstring& strMode) override
    {
        m_record.strMiddleMouse = strMode;
    }
    void setvariable(const std::wstring& strName, const std::wstring& strValue) override;
    bool SetScaleMode(int mode) override;
    bool SetAlignMode(int mode) override;
    std::wstring GetVariable(const std::wstring& strName) override;
    bool LoadMovie(int level, const std::wstring& strURL) override;
    bool SetSWFDir(const std::wstring& strFolder) override;
    bool SetVariable(const std::wstring& strName, const std::wstring& strValue) override;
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
    void* GetHWND() override
    {
        return nullptr;
    }
    void* GetHInstance() override
    {
        return nullptr;
    }
    void* GetPlayerHWND() override
    {
        return nullptr;
    }
    bool IsTopmost() override
    {
        return m_record.bTopmost;
    }
    const wchar_t* GetCaption() override
    {
        return m_record.strTitle.c_str();
    }
    void trayIcon_remove() override
    {
        m_record.bTrayIcon = false;
    }
    void trayMenu_insertDivider() override
    {
        m_record.trayMenu.InsertDivider(std::wstring());
    }
    void trayMenu_insertItem(const std::wstring& strItem) override;
    void trayMenu_itemChecked(const std::wstring& strItem, bool bChecked) override;
    void trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) override;
    void trayMenu_itemVisible(const std::wstring& strItem, bool bVisible) override;
    void trayMenu_removeItem(const std::wstring& strItem) override;
    void trayIcon_setIcon(const std::wstring& strIconFile) override;
    void trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                              const std::wstring& strType, const std::wstring& strTimeout,
                              const std::wstring& strFunction) override;
    void trayIcon_show() override
    {
        m_record.bTrayIcon = true;
    }
    void trayMenu_setmenuType(const std::wstring& strType) override;
    void trayIcon_setHint(const std::wstring& strHint) override
    {
        m_record.strTrayHint = strHint;
    }
    std::wstring GetAppTrayMenuType() override
    {
        return m_record.strAppTrayMenuType;
    }
    void SetAppTrayMenuType(const std::wstring& strType) override;
    std::wstring GetAppCtxMenuType() override
    {
        return m_record.strAppCtxMenuType;
    }
    void SetAppCtxMenuType(const std::wstring& strType) override;
#endif
    void ctxMenu_disable() override
    {
        m_record.bContextMenu = false;
    }
    void ctxMenu_enable() override
    {
        m_record.bContextMenu = true;
    }
    void ctxMenu_insertDivider() override
    {
        m_record.contextMenu.InsertDivider(std::wstring());
    }
    void ctxMenu_insertItem(const std::wstring& strItem) override;
    void ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked) override;
    void ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) override;
    void ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible) override;
    void ctxMenu_removeItem(const std::wstring& strItem) override;
    void ctxMenu_setmenuType(const std::wstring& strType) override;
#ifndef _WIN32
    void* GetNSView() override
    {
        return nullptr;
    }
#endif
    void setScrMouseMoveExists(bool bExists) override
    {
        m_record.bScrMouseMove = bExists;
    }
    void setScrKeyPressExists(bool bExists) override
    {
        m_record.bScrKeyPress = bExists;
    }
    bool TransmitEventCallback(const std::wstring& strInvokeXml) override;
    bool TransmitEventVariable(const std::wstring& strFunction,
                               const std::wstring& strJoinedArguments) override;

    // The application-wide context menu type, kept on each form as the Windows host keeps it.
    const std::wstring& GetContextMenuType() const
    {
        return m_record.strAppCtxMenuType;
    }
    const std::wstring& GetTrayMenuType() const
    {
        return m_record.strTrayMenuType;
    }

private:
    void Emit(const std::wstring& strFunctionCall) const;
    SWindowSize Size() const;

    int m_id;
    SHeadlessFormRecord m_record;
    CWindowRules& m_rules;
    std::function<void()> m_onMainClosed;
};
