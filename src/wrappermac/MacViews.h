// The Objective-C classes of the shell and the forms; Objective-C++ sources only.
#pragma once

#import <AppKit/AppKit.h>

#include <atomic>

class CMacForm;
class CHostKit;

// A form's window: it reports what happens to it to its form's window rules.
@interface MyWindow : NSWindow {
@public
    CMacForm* m_pForm;
    int m_formId;
    BOOL m_bMiniaturised; // told the movie so, and not yet that it came back
    NSSize m_lastSize;    // the frame size of the last resize reported
}
- (id)initWithContentRect:(NSRect)rect
                styleMask:(unsigned int)mask
                  backing:(NSBackingStoreType)backing
                    defer:(BOOL)defer
                   formId:(int)formId;
@end

// The borderless window a form's view moves into while in full screen.
@interface fullscreenWindow : NSWindow
@end

// The view the plug-in draws into and takes its events from.
@interface kiv_view : NSView {
@public
    CMacForm* m_pForm;
    NSLock* m_lock;
    NSTimer* m_timer; // null events, so the movie sees the pointer and keeps time
    BOOL suspendEvents;
    BOOL dndEnabled;
    NSWindow* origWindow;
    fullscreenWindow* fullScreenWindow;
    BOOL m_bHidMenu; // the menu was on screen when full screen began
    BOOL bAllowLeftMouse;
    BOOL bAllowRightMouse;
    BOOL leftMouseDrags;
    BOOL bEscapeCloses;
    // Fades run on threads of their own; only the levels and the flag cross over.
    int m_fadeDelay;
    int m_alphaValue;
    std::atomic<int> m_currAlpha;
    BOOL m_bFadeIn;
    BOOL m_bFadeOut;
    std::atomic<bool> m_bFadingOut;
    BOOL m_bDragging;
    NSPoint m_dragStart; // screen points
    NSPoint m_dragOrigin;
}
- (void)initView:(void*)form;
- (void)Activate:(void*)form;
// Starts the form's fade-out unless it does not fade out; answers whether it fades.
- (BOOL)startFadeOut;
- (void)startDrag;
- (void)stopDrag;
// While set, the plug-in is sent nothing.
- (void)setSuspendEvents:(BOOL)flag;
- (void)showFullScreen:(BOOL)bOn;
// The full-screen window while there is one, else the form's own.
- (NSWindow*)currentWindow;
- (void)dndEnable;
- (void)dndDisable;
// The form goes: no more ticks, and the view goes back to the form's window.
- (void)detachForm;
@end

// A form window's content: holds the kiv_view over its whole area.
@interface baseView : NSView {
    kiv_view* m_kivView;
}
- (kiv_view*)kivView;
@end

@interface splashView : NSView {
    NSImage* nsi;
}
- (void)setImage:(const unsigned char*)bytes length:(int)length;
@end

@interface splashScreen : NSWindow
@end

@interface MyApplication : NSApplication
@end

@interface Controller : NSObject {
    CHostKit* m_pKit;
    NSTimer* updateTimer;
    NSTimer* splashTimer;
    splashScreen* splash;
    splashView* splash_view;
    BOOL m_bEnding;
}
- (id)initWithKit:(CHostKit*)kit;
- (void)showSplashWidth:(int)width
                 height:(int)height
                  bytes:(const unsigned char*)bytes
                 length:(int)length
                seconds:(int)seconds;
- (void)endApplication;
- (void)runDue;
@end
