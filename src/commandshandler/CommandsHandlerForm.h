// The per-form interface through which the dispatcher, command modules and events act on a form.
// Hosts derive their forms from it. Extension modules are built separately and call the virtual
// operations by their position, so the declaration order below is an ABI: never reorder, insert
// or remove a virtual operation.
#pragma once

#include <string>

class CCommandsHandlerForm
{
public:
    CCommandsHandlerForm();
    virtual ~CCommandsHandlerForm();

    const std::wstring& GetName() const { return m_strName; }
    void SetName(const std::wstring& strName) { m_strName = strName; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool bTransparent) { m_bTransparent = bTransparent; }
    bool IsFlash9() const { return m_bFlash9; }
    void SetFlash9(bool bFlash9) { m_bFlash9 = bFlash9; }
    const std::wstring& GetMainMenuType() const { return m_strMenuType; }
    void SetMainMenuType(const std::wstring& strMenuType) { m_strMenuType = strMenuType; }

    // Makes the movie run strFunction with strArgumentText cut at strSeparator as its arguments.
    bool RaiseEvent(const std::wstring& strFunction, const std::wstring& strArgumentText,
                    const std::wstring& strSeparator);

    // Places a control inside a form: sizes are pixels or "N%" of the form, x is "l", "c", "r" or
    // pixels, y is "t", "c", "b" or pixels.
    static void CalcCtrlPosition(int formWidth, int formHeight, const std::wstring& strWidth,
                                 const std::wstring& strHeight, const std::wstring& strX,
                                 const std::wstring& strY, int& x, int& y, int& width, int& height);

    // Slot 0 is the destructor above; the operations follow in slot order.
    // One list for both flavours: the Windows-only slots and the Mac view slot sit where each
    // flavour's slot order puts them.
    virtual int GetId() = 0;
#ifdef _WIN32
    // Platform handles are pointers on Win32 (HWND, HINSTANCE).
    virtual void* GetHWND() = 0;
    virtual void* GetHInstance() = 0;
    virtual void* GetPlayerHWND() = 0;
    virtual bool IsTopmost() = 0;
    virtual const wchar_t* GetCaption() = 0;
#endif
    virtual void addMask(const std::wstring& strX, const std::wstring& strY,
                         const std::wstring& strImage) = 0;
    virtual bool callFunction(const std::wstring& strFunction, const std::wstring& strArgumentText,
                              const std::wstring& strSeparator) = 0;
    virtual bool callFunctionUnicode(const std::wstring& strFunction,
                                     const std::wstring& strArgumentText,
                                     const std::wstring& strSeparator) = 0;
    virtual void constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                             const std::wstring& strMinWidth, const std::wstring& strMinHeight) = 0;
    virtual void dndDisable() = 0;
    virtual void dndEnable() = 0;
    virtual void goToFrame(const std::wstring& strFrame) = 0;
    virtual void goToLabel(const std::wstring& strLabel) = 0;
    virtual void hide() = 0;
    virtual void hideMask() = 0;
    virtual void hideCaption(const std::wstring& strFlag) = 0;
    virtual void maximize() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual void setFocus() = 0;
    virtual void setStatusBarText(const std::wstring& strText) = 0;
    virtual void shake(const std::wstring& strCount) = 0;
    virtual void show() = 0;
    virtual void showFullScreen(const std::wstring& strFlag) = 0;
    virtual void showInScreen(const std::wstring& strText) = 0;
    virtual void showMask(const std::wstring& strImage) = 0;
    virtual std::wstring showModal() = 0;
    virtual void showStatusBar() = 0;
    virtual void startDrag() = 0;
    virtual void stopDrag() = 0;
    virtual int getalpha() = 0;
    virtual void setalpha(const std::wstring& strValue) = 0;
    virtual void setbaseURL(const std::wstring& strURL) = 0;
    virtual void setbgColor(const std::wstring& strColour) = 0;
    virtual int getheight() = 0;
    virtual void setheight(const std::wstring& strValue) = 0;
    virtual bool getisCreated() = 0;
    virtual void settitle(const std::wstring& strTitle) = 0;
    virtual void settitleUnicode(const std::wstring& strTitle) = 0;
    virtual std::wstring gettitle() = 0;
    virtual bool getvisible() = 0;
    virtual void setvisible(const std::wstring& strFlag) = 0;
    virtual int getwidth() = 0;
    virtual void setwidth(const std::wstring& strValue) = 0;
    virtual std::wstring getwindowState() = 0;
    virtual int getx() = 0;
    virtual void setx(const std::wstring& strValue) = 0;
    virtual int gety() = 0;
    virtual void sety(const std::wstring& strValue) = 0;
    virtual void setshowMaxBtn(bool bShow) = 0;
    virtual void setshowMinBtn(bool bShow) = 0;
    virtual void setshowSysBtn(bool bShow) = 0;
    virtual void close() = 0;
    virtual void setstyle(const std::wstring& strStyle) = 0;
    virtual void settype(const std::wstring& strType) = 0;
    virtual void setleftmousebtn(const std::wstring& strMode) = 0;
    virtual void setrightmousebtn(const std::wstring& strMode) = 0;
    virtual void setmiddlemousebtn(const std::wstring& strMode) = 0;
    virtual void setvariable(const std::wstring& strName, const std::wstring& strValue) = 0;
    virtual bool SetScaleMode(int mode) = 0;
    virtual bool SetAlignMode(int mode) = 0;
    virtual std::wstring GetVariable(const std::wstring& strName) = 0;
    virtual bool LoadMovie(int level, const std::wstring& strURL) = 0;
    virtual bool SetSWFDir(const std::wstring& strFolder) = 0;
    virtual bool SetVariable(const std::wstring& strName, const std::wstring& strValue) = 0;
    virtual void EnableExitHandler() = 0;
    virtual void mainMenu_insertDivider(const std::wstring& strHeader) = 0;
    virtual void mainMenu_insertHeader(const std::wstring& strHeader) = 0;
    virtual void mainMenu_insertItem(const std::wstring& strHeader,
                                     const std::wstring& strItem) = 0;
    virtual void mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                                      bool bChecked) = 0;
    virtual void mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                                      bool bEnabled) = 0;
    virtual void mainMenu_itemVisible(const std::wstring& strHeader, const std::wstring& strItem,
                                      bool bVisible) = 0;
    virtual void mainMenu_removeHeader(const std::wstring& strHeader) = 0;
    virtual void mainMenu_removeItem(const std::wstring& strHeader,
                                     const std::wstring& strItem) = 0;
    virtual void mainMenu_setmenuType(const std::wstring& strType) = 0;
#ifdef _WIN32
    virtual void trayIcon_remove() = 0;
    virtual void trayMenu_insertDivider() = 0;
    virtual void trayMenu_insertItem(const std::wstring& strItem) = 0;
    virtual void trayMenu_itemChecked(const std::wstring& strItem, bool bChecked) = 0;
    virtual void trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) = 0;
    virtual void trayMenu_itemVisible(const std::wstring& strItem, bool bVisible) = 0;
    virtual void trayMenu_removeItem(const std::wstring& strItem) = 0;
    virtual void trayIcon_setIcon(const std::wstring& strIconFile) = 0;
    virtual void trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                                      const std::wstring& strType, const std::wstring& strTimeout,
                                      const std::wstring& strFunction) = 0;
    virtual void trayIcon_show() = 0;
    virtual void trayMenu_setmenuType(const std::wstring& strType) = 0;
    virtual void trayIcon_setHint(const std::wstring& strHint) = 0;
#endif
    virtual void ctxMenu_disable() = 0;
    virtual void ctxMenu_enable() = 0;
    virtual void ctxMenu_insertDivider() = 0;
    virtual void ctxMenu_insertItem(const std::wstring& strItem) = 0;
    virtual void ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked) = 0;
    virtual void ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled) = 0;
    virtual void ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible) = 0;
    virtual void ctxMenu_removeItem(const std::wstring& strItem) = 0;
    virtual void ctxMenu_setmenuType(const std::wstring& strType) = 0;
#ifdef _WIN32
    virtual std::wstring GetAppTrayMenuType() = 0;
    virtual void SetAppTrayMenuType(const std::wstring& strType) = 0;
    virtual std::wstring GetAppCtxMenuType() = 0;
    virtual void SetAppCtxMenuType(const std::wstring& strType) = 0;
#else
    // The host's native view (an NSView).
    virtual void* GetNSView() = 0;
#endif
    virtual void setScrMouseMoveExists(bool bExits) = 0;
    virtual void setScrKeyPressExists(bool bExits) = 0;
    virtual bool TransmitEventCallback(const std::wstring& strInvokeXml) = 0;
    virtual bool TransmitEventVariable(const std::wstring& strFunction,
                                       const std::wstring& strJoinedArguments) = 0;

protected:
    bool m_bFlash9 = false;
    bool m_bTransparent = false;
    std::wstring m_strName;
    std::wstring m_strMenuType;
    std::wstring m_strTrayMenuType;
};
