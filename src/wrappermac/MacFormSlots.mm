// The per-form operations on the real window. Operations whose platform piece comes with the
// menus, masks and timers seam answer as a form without that feature.
#import "wrappermac/MacViews.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/FunctionCallString.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"
#include "wrappermac/MacForm.h"
#include "wrappermac/MacMenu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

NSWindow* Window(void* window)
{
    return static_cast<NSWindow*>(window);
}

NSView* View(void* view)
{
    return static_cast<NSView*>(view);
}

int ToInt(const std::wstring& str, int fallback)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(str.c_str(), &end, 10);
    if (end == str.c_str()) {
        return fallback;
    }
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

int ToPixel(CGFloat value)
{
    return static_cast<int>(std::clamp<CGFloat>(value, INT_MIN, INT_MAX));
}

// A frame the movie asks for, through the screen rule (which measures from the top, as the
// package's forms do) and back into the window system's bottom-left frame.
NSRect Fitted(NSRect frame)
{
    const CGFloat screenHeight = [[NSScreen mainScreen] frame].size.height;
    const SFormRect wanted{ToPixel(frame.origin.x),
                           ToPixel(screenHeight - frame.origin.y - frame.size.height),
                           ToPixel(frame.size.width), ToPixel(frame.size.height)};
    const SFormRect fitted = CProjector::GetSingleton().FitOnScreen(wanted);
    return NSMakeRect(fitted.x, screenHeight - fitted.y - fitted.height, fitted.width,
                      fitted.height);
}

NSString* ToNSString(const std::wstring& str)
{
    return [NSString stringWithUTF8String:CSysStringHelper::GetSingleton().ToUTF8(str).c_str()];
}

std::wstring FromNSString(NSString* str)
{
    return CSysStringHelper::GetSingleton().FromUTF8(str == nil ? "" : [str UTF8String]);
}

} // namespace

int CMacForm::GetId()
{
    return m_id;
}

void CMacForm::addMask(const std::wstring&, const std::wstring&, const std::wstring&) {}

bool CMacForm::callFunction(const std::wstring& strFunction, const std::wstring& strArgumentText,
                            const std::wstring& strSeparator)
{
    const std::wstring strCall =
        kiv::bridge::BuildFunctionCallString(strFunction, strArgumentText, strSeparator);
    QueueCall(strCall);
    PushToLoader(strCall);
    return true;
}

bool CMacForm::callFunctionUnicode(const std::wstring& strFunction,
                                   const std::wstring& strArgumentText,
                                   const std::wstring& strSeparator)
{
    return callFunction(strFunction, strArgumentText, strSeparator);
}

void CMacForm::constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                           const std::wstring& strMinWidth, const std::wstring& strMinHeight)
{
    NSWindow* window = Window(m_window);
    [window setContentMaxSize:NSMakeSize(ToInt(strMaxWidth, 100000), ToInt(strMaxHeight, 100000))];
    // A minimum beyond the screen would make the window that large.
    const SFormRect least = CProjector::GetSingleton().FitOnScreen(
        {0, 0, ToInt(strMinWidth, 1), ToInt(strMinHeight, 1)});
    [window setContentMinSize:NSMakeSize(least.width, least.height)];
}

void CMacForm::dndDisable()
{
    [static_cast<kiv_view*>(m_view) dndDisable];
}

void CMacForm::dndEnable()
{
    [static_cast<kiv_view*>(m_view) dndEnable];
}

void CMacForm::goToFrame(const std::wstring&) {}

void CMacForm::goToLabel(const std::wstring&) {}

void CMacForm::hide()
{
    [Window(m_window) orderOut:nil];
}

void CMacForm::hideMask() {}

void CMacForm::hideCaption(const std::wstring&) {}

void CMacForm::maximize()
{
    if (![Window(m_window) isZoomed]) {
        [Window(m_window) zoom:nil];
    }
}

void CMacForm::minimize()
{
    [Window(m_window) miniaturize:nil];
}

void CMacForm::restore()
{
    NSWindow* window = Window(m_window);
    if ([window isMiniaturized]) {
        [window deminiaturize:nil];
    } else if ([window isZoomed]) {
        [window zoom:nil];
    }
}

void CMacForm::setFocus()
{
    [Window(m_window) makeKeyAndOrderFront:nil];
}

void CMacForm::setStatusBarText(const std::wstring&) {}

void CMacForm::shake(const std::wstring& strCount)
{
    NSWindow* window = Window(m_window);
    const NSPoint origin = [window frame].origin;
    const int count = ToInt(strCount, 0);
    for (int i = 0; i < count; ++i) {
        [window setFrameOrigin:NSMakePoint(origin.x + 2, origin.y + 2)];
        usleep(10000);
        [window setFrameOrigin:NSMakePoint(origin.x - 2, origin.y - 2)];
        usleep(10000);
    }
    [window setFrameOrigin:origin];
}

void CMacForm::show()
{
    [Window(m_window) makeKeyAndOrderFront:nil];
    [View(m_view) setNeedsDisplay:YES];
}

void CMacForm::showFullScreen(const std::wstring& strFlag)
{
    [static_cast<kiv_view*>(m_view) showFullScreen:strFlag == L"true" ? YES : NO];
}

void CMacForm::showInScreen(const std::wstring&) {}

void CMacForm::showMask(const std::wstring&) {}

std::wstring CMacForm::showModal()
{
    return {};
}

void CMacForm::showStatusBar() {}

void CMacForm::startDrag()
{
    [static_cast<kiv_view*>(m_view) startDrag];
}

void CMacForm::stopDrag()
{
    [static_cast<kiv_view*>(m_view) stopDrag];
}

int CMacForm::getalpha()
{
    return static_cast<int>([Window(m_window) alphaValue] * 100.0 + 0.5);
}

void CMacForm::setalpha(const std::wstring& strValue)
{
    [Window(m_window) setAlphaValue:ToInt(strValue, 100) / 100.0];
}

void CMacForm::setbaseURL(const std::wstring&) {}

void CMacForm::setbgColor(const std::wstring&) {}

int CMacForm::getheight()
{
    return static_cast<int>([Window(m_window) frame].size.height);
}

void CMacForm::setheight(const std::wstring& strValue)
{
    NSRect frame = [Window(m_window) frame];
    const CGFloat height = ToInt(strValue, static_cast<int>(frame.size.height));
    frame.origin.y += frame.size.height - height;
    frame.size.height = height;
    [Window(m_window) setFrame:Fitted(frame) display:YES];
}

bool CMacForm::getisCreated()
{
    return m_bStarted;
}

void CMacForm::settitle(const std::wstring& strTitle)
{
    [Window(m_window) setTitle:ToNSString(strTitle)];
}

void CMacForm::settitleUnicode(const std::wstring& strTitle)
{
    settitle(strTitle);
}

std::wstring CMacForm::gettitle()
{
    return FromNSString([Window(m_window) title]);
}

bool CMacForm::getvisible()
{
    return [Window(m_window) isVisible] != NO;
}

void CMacForm::setvisible(const std::wstring& strFlag)
{
    if (strFlag == L"true" || strFlag == L"1") {
        show();
    } else {
        hide();
    }
}

int CMacForm::getwidth()
{
    return static_cast<int>([Window(m_window) frame].size.width);
}

void CMacForm::setwidth(const std::wstring& strValue)
{
    NSRect frame = [Window(m_window) frame];
    frame.size.width = ToInt(strValue, static_cast<int>(frame.size.width));
    [Window(m_window) setFrame:Fitted(frame) display:YES];
}

std::wstring CMacForm::getwindowState()
{
    NSWindow* window = Window(m_window);
    if ([window isMiniaturized]) {
        return L"min";
    }
    return [window isZoomed] ? L"max" : L"nor";
}

int CMacForm::getx()
{
    return static_cast<int>([Window(m_window) frame].origin.x);
}

void CMacForm::setx(const std::wstring& strValue)
{
    NSRect frame = [Window(m_window) frame];
    frame.origin.x = ToInt(strValue, 0);
    [Window(m_window) setFrameOrigin:Fitted(frame).origin];
}

int CMacForm::gety()
{
    const NSRect frame = [Window(m_window) frame];
    const NSRect screen = [[NSScreen mainScreen] frame];
    return static_cast<int>(screen.size.height - frame.origin.y - frame.size.height);
}

void CMacForm::sety(const std::wstring& strValue)
{
    NSRect frame = [Window(m_window) frame];
    const NSRect screen = [[NSScreen mainScreen] frame];
    frame.origin.y = screen.size.height - ToInt(strValue, 0) - frame.size.height;
    [Window(m_window) setFrameOrigin:Fitted(frame).origin];
}

void CMacForm::setshowMaxBtn(bool) {}

void CMacForm::setshowMinBtn(bool) {}

void CMacForm::setshowSysBtn(bool) {}

void CMacForm::close()
{
    if (m_id == 0) {
        if (m_endApplication) {
            m_endApplication();
        }
        return;
    }
    Stop();
    [Window(m_window) orderOut:nil];
}

void CMacForm::setstyle(const std::wstring&) {}

void CMacForm::settype(const std::wstring&) {}

void CMacForm::setleftmousebtn(const std::wstring&) {}

void CMacForm::setrightmousebtn(const std::wstring&) {}

void CMacForm::setmiddlemousebtn(const std::wstring&) {}

void CMacForm::setvariable(const std::wstring&, const std::wstring&) {}

bool CMacForm::SetScaleMode(int)
{
    return false;
}

bool CMacForm::SetAlignMode(int)
{
    return false;
}

std::wstring CMacForm::GetVariable(const std::wstring&)
{
    return {};
}

bool CMacForm::LoadMovie(int, const std::wstring&)
{
    return false;
}

bool CMacForm::SetSWFDir(const std::wstring&)
{
    return false;
}

bool CMacForm::SetVariable(const std::wstring&, const std::wstring&)
{
    return false;
}

void CMacForm::EnableExitHandler()
{
    CKitForm::EnableExitHandler();
}

// The menu bar belongs to the application: every form's menu operations act on it.
void CMacForm::mainMenu_insertDivider(const std::wstring& strHeader)
{
    CMacMenu::GetSingleton().insertDivider(strHeader);
}

void CMacForm::mainMenu_insertHeader(const std::wstring& strHeader)
{
    CMacMenu::GetSingleton().insertHeader(strHeader);
}

void CMacForm::mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    CMacMenu::GetSingleton().insertItem(strHeader, strItem);
}

void CMacForm::mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bChecked)
{
    CMacMenu::GetSingleton().itemChecked(strHeader, strItem, bChecked);
}

void CMacForm::mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bEnabled)
{
    CMacMenu::GetSingleton().itemEnabled(strHeader, strItem, bEnabled);
}

void CMacForm::mainMenu_itemVisible(const std::wstring&, const std::wstring&, bool) {}

void CMacForm::mainMenu_removeHeader(const std::wstring& strHeader)
{
    CMacMenu::GetSingleton().removeHeader(strHeader);
}

void CMacForm::mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    CMacMenu::GetSingleton().removeItem(strHeader, strItem);
}

void CMacForm::mainMenu_setmenuType(const std::wstring&) {}

void CMacForm::ctxMenu_disable() {}

void CMacForm::ctxMenu_enable() {}

void CMacForm::ctxMenu_insertDivider() {}

void CMacForm::ctxMenu_insertItem(const std::wstring&) {}

void CMacForm::ctxMenu_itemChecked(const std::wstring&, bool) {}

void CMacForm::ctxMenu_itemEnabled(const std::wstring&, bool) {}

void CMacForm::ctxMenu_itemVisible(const std::wstring&, bool) {}

void CMacForm::ctxMenu_removeItem(const std::wstring&) {}

void CMacForm::ctxMenu_setmenuType(const std::wstring&) {}

#if !KIV_FLAVOUR_WINDOWS
void* CMacForm::GetNSView()
{
    return m_view;
}
#endif

void CMacForm::setScrMouseMoveExists(bool) {}

void CMacForm::setScrKeyPressExists(bool) {}

bool CMacForm::TransmitEventCallback(const std::wstring&)
{
    return false;
}

bool CMacForm::TransmitEventVariable(const std::wstring& strFunction,
                                     const std::wstring& strJoinedArguments)
{
    namespace tokens = kiv::bridge::tokens;
    const std::wstring strCall = strFunction + tokens::kFieldSeparator + strJoinedArguments;
    // A Flash 9 movie collects only the direct calls: it has no dispatcher for the others. The
    // calls also go to a Flash 8 loader.
    if (!(IsFlash9() && strFunction == tokens::kDispatchEventFunction)) {
        QueueCall(strCall);
    }
    PushToLoader(strCall);
    return true;
}
