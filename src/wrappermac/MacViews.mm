#import "wrappermac/MacViews.h"

#include "wrappermac/MacForm.h"

#include "package/PackageEnums.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unistd.h>
#include <vector>

namespace {

using kiv::package::EMouseMode;
using kiv::package::EStartState;

SWindowSize SizeOf(NSWindow* window)
{
    const NSRect frame = [window frame];
    const NSRect content = [window contentRectForFrameRect:frame];
    SWindowSize size;
    size.clientWidth = static_cast<int>(content.size.width);
    size.clientHeight = static_cast<int>(content.size.height);
    size.width = static_cast<int>(frame.size.width);
    size.height = static_cast<int>(frame.size.height);
    return size;
}

EWindowState StateOf(NSWindow* window)
{
    if ([window isMiniaturized]) {
        return EWindowState::Minimised;
    }
    return [window isZoomed] ? EWindowState::Maximised : EWindowState::Normal;
}

double NowMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Where a mouse event happened, in screen points.
NSPoint OnScreen(NSEvent* event)
{
    const NSPoint origin = [[event window] frame].origin;
    const NSPoint at = [event locationInWindow];
    return NSMakePoint(origin.x + at.x, origin.y + at.y);
}

// The plug-in's modifier bits, with the button-state bit while no button is down.
std::uint16_t ModifiersFor(NSUInteger flags, BOOL bButtonDown, BOOL bRightButton)
{
    std::uint16_t modifiers = bButtonDown ? 0 : kMacButtonUp;
    modifiers |= (flags & NSCommandKeyMask) != 0 ? kMacCommandKey : 0;
    modifiers |= (flags & NSShiftKeyMask) != 0 ? kMacShiftKey : 0;
    modifiers |= (flags & NSAlphaShiftKeyMask) != 0 ? kMacAlphaLock : 0;
    modifiers |= (flags & NSAlternateKeyMask) != 0 ? kMacOptionKey : 0;
    if ((flags & NSControlKeyMask) != 0 || bRightButton) {
        modifiers |= kMacControlKey;
    }
    return modifiers;
}

// The parts of a plug-in event record a window-system event gives: where, from the top left of
// the screen, and the modifier keys, with the button-state bit while no button is down.
SMacEventRecord RecordFor(NSEvent* event, NSWindow* window)
{
    SMacEventRecord record{};
    const NSPoint inWindow = [event locationInWindow];
    const NSRect frame = [window frame];
    const NSRect screen = [[[NSScreen screens] objectAtIndex:0] frame];
    const CGFloat x = frame.origin.x + inWindow.x;
    const CGFloat y = frame.origin.y + inWindow.y;
    record.when =
        static_cast<std::uint32_t>(std::min<double>([event timestamp] * 60, 4294967295.0));
    record.where.h = static_cast<std::int16_t>(x);
    record.where.v = static_cast<std::int16_t>(screen.origin.y + screen.size.height - y);
    const NSEventType type = [event type];
    const BOOL bButtonDown = type == NSLeftMouseDown || type == NSRightMouseDown;
    record.modifiers = ModifiersFor([event modifierFlags], bButtonDown, type == NSRightMouseDown);
    return record;
}

// A record of no particular event: now, where the pointer is and the keys held.
SMacEventRecord BaseRecord()
{
    SMacEventRecord record{};
    record.when =
        static_cast<std::uint32_t>(std::fmod(NowMilliseconds() * 60 / 1000, 4294967296.0));
    const NSPoint mouse = [NSEvent mouseLocation];
    const NSRect screen = [[[NSScreen screens] objectAtIndex:0] frame];
    record.where.h = static_cast<std::int16_t>(mouse.x);
    record.where.v = static_cast<std::int16_t>(screen.origin.y + screen.size.height - mouse.y);
    record.modifiers =
        ModifiersFor([NSEvent modifierFlags], ([NSEvent pressedMouseButtons] & 1U) != 0, false);
    return record;
}

} // namespace

@implementation MyWindow

- (id)initWithContentRect:(NSRect)rect
                styleMask:(unsigned int)mask
                  backing:(NSBackingStoreType)backing
                    defer:(BOOL)defer
                   formId:(int)formId
{
    self = [super initWithContentRect:rect styleMask:mask backing:backing defer:defer];
    if (self != nil) {
        m_formId = formId;
        m_pForm = nullptr;
        m_lastSize = [self frame].size;
        [self setDelegate:(id)self];
        [self setReleasedWhenClosed:NO];
        [self setAcceptsMouseMovedEvents:YES];
    }
    return self;
}

// The movie hears of its window only once it plays: a form that never started raises nothing.
- (CMacForm*)startedForm
{
    return m_pForm != nullptr && m_pForm->IsStarted() ? m_pForm : nullptr;
}

// A borderless window takes the keyboard too: the movie's text fields need it.
- (BOOL)canBecomeKeyWindow
{
    return YES;
}

- (BOOL)windowShouldClose:(id)sender
{
    if (m_pForm == nullptr) {
        return YES;
    }
    const EWindowOutcome outcome = m_pForm->Rules().OnCloseBox(*m_pForm);
    if (outcome == EWindowOutcome::Close) {
        return YES;
    }
    m_pForm->Apply(outcome);
    return NO;
}

- (void)windowDidMove:(NSNotification*)notification
{
    if ([self startedForm] != nullptr) {
        const NSRect frame = [self frame];
        m_pForm->Rules().OnMoved(*m_pForm, static_cast<int>(frame.origin.x),
                                 static_cast<int>(frame.origin.y));
    }
}

- (void)windowDidResize:(NSNotification*)notification
{
    // GNUstep reports a window moved by the program as resized: the same size is a move.
    const NSSize size = [self frame].size;
    const BOOL bSameSize = NSEqualSizes(size, m_lastSize);
    m_lastSize = size;
    if (bSameSize) {
        [self windowDidMove:notification];
        return;
    }
    if ([self startedForm] != nullptr) {
        m_pForm->Rules().OnResized(*m_pForm, StateOf(self), SizeOf(self));
    }
}

- (void)windowDidMiniaturize:(NSNotification*)notification
{
    m_bMiniaturised = YES;
    if ([self startedForm] != nullptr) {
        m_pForm->Rules().OnStateChanged(*m_pForm, EWindowState::Minimised, SizeOf(self));
    }
}

// GNUstep brings a window back from its miniwindow without the notification when no window
// manager is there to report it: the window says so itself then.
- (void)deminiaturize:(id)sender
{
    [super deminiaturize:sender];
    if (m_bMiniaturised && ![self isMiniaturized]) {
        [self windowDidDeminiaturize:nil];
    }
}

- (void)windowDidDeminiaturize:(NSNotification*)notification
{
    if (!m_bMiniaturised) {
        return;
    }
    m_bMiniaturised = NO;
    if ([self startedForm] != nullptr) {
        m_pForm->Rules().OnStateChanged(*m_pForm, EWindowState::Normal, SizeOf(self));
    }
}

- (void)windowDidBecomeKey:(NSNotification*)notification
{
    if ([self startedForm] != nullptr) {
        m_pForm->Rules().OnFocus(*m_pForm, true);
    }
}

- (void)windowDidResignKey:(NSNotification*)notification
{
    if ([self startedForm] != nullptr) {
        m_pForm->Rules().OnFocus(*m_pForm, false);
    }
}

@end

@interface kiv_view ()
- (BOOL)sendRecord:(SMacEventRecord*)record;
- (void)leaveFullScreenWindow;
@end

@implementation fullscreenWindow

- (BOOL)canBecomeKeyWindow
{
    return YES;
}

- (BOOL)canBecomeMainWindow
{
    return YES;
}

- (BOOL)acceptsFirstResponder
{
    return YES;
}

- (BOOL)becomeFirstResponder
{
    return YES;
}

- (BOOL)resignFirstResponder
{
    return YES;
}

@end

@implementation kiv_view

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self != nil) {
        m_pForm = nullptr;
        m_lock = [[NSLock alloc] init];
        dndEnabled = YES;
        [self registerForDraggedTypes:[NSArray arrayWithObject:NSFilenamesPboardType]];
    }
    return self;
}

- (void)dealloc
{
    [m_lock release];
    [super dealloc];
}

- (void)initView:(void*)form
{
    m_pForm = static_cast<CMacForm*>(form);
    origWindow = [self window];
    // The timer holds the view until the form detaches it.
    m_timer = [[NSTimer scheduledTimerWithTimeInterval:static_cast<float>(1.0 / 30)
                                                target:self
                                              selector:@selector(myTimer:)
                                              userInfo:nil
                                               repeats:YES] retain];
    const SMacFormSettings& settings = m_pForm->Settings();
    bAllowLeftMouse = settings.leftMouse == static_cast<int>(EMouseMode::Normal);
    bAllowRightMouse = settings.rightMouse == static_cast<int>(EMouseMode::Normal);
    bEscapeCloses = settings.bEscapeCloses;
    if (settings.leftMouse == static_cast<int>(EMouseMode::DragsWindow)) {
        leftMouseDrags = YES;
        [[self window] setMovableByWindowBackground:YES];
    }
    m_currAlpha = 0;
    m_bFadingOut = false;
    if (settings.bTranslucent) {
        m_alphaValue = std::clamp(settings.alpha, 0, 255);
        // The kit switches a fade without a delay off; 1 only keeps the division defined.
        m_fadeDelay = std::max(settings.fadeDelay, 1);
        m_bFadeIn = settings.bFadeIn;
        m_bFadeOut = settings.bFadeOut;
    } else {
        m_alphaValue = 255;
        m_bFadeIn = NO;
        m_bFadeOut = NO;
    }
    [[self window] setAlphaValue:0.0];
}

- (void)Activate:(void*)form
{
    const SMacFormSettings& settings = m_pForm->Settings();
    NSWindow* window = [self window];
    // The main form takes the keyboard; the others come to the front beside it.
    if (settings.bVisible) {
        if (m_pForm->GetId() == 0) {
            [window makeKeyAndOrderFront:nil];
        } else {
            [window orderFront:nil];
        }
    }
    if (settings.startState == static_cast<int>(EStartState::Minimised)) {
        [window miniaturize:nil];
    } else if (settings.startState == static_cast<int>(EStartState::Maximised)) {
        [window zoom:nil];
    }
    if (m_bFadeIn) {
        [NSThread detachNewThreadSelector:@selector(doFadeIn:) toTarget:self withObject:nil];
    } else {
        [window setAlphaValue:m_alphaValue / 255.0];
    }
    [self setNeedsDisplay:YES];
}

// One fade, on its own thread: whole steps of 1/255 per delay that passed, the fraction
// dropped; every change to the window happens on the main thread.
- (void)fade:(BOOL)bIn
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const double delay = m_fadeDelay;
    double accumulated = 0;
    double previous = NowMilliseconds();
    for (bool bDone = false; !bDone;) {
        if (bIn && m_bFadingOut) {
            break;
        }
        const double now = NowMilliseconds();
        accumulated += now - previous;
        previous = now;
        if (accumulated >= delay) {
            const int steps = static_cast<int>(accumulated / delay);
            accumulated -= steps * delay;
            int level = m_currAlpha + (bIn ? steps : -steps);
            if (bIn && level >= m_alphaValue) {
                level = m_alphaValue;
                bDone = true;
            } else if (!bIn && level < 0) {
                level = m_alphaValue;
                bDone = true;
            }
            m_currAlpha = level;
            if (!(bDone && !bIn)) {
                [self performSelectorOnMainThread:@selector(showFadeLevel:)
                                       withObject:[NSNumber numberWithInt:level]
                                    waitUntilDone:NO];
            }
        }
        if (!bDone) {
            usleep(10000);
        }
    }
    if (!bIn) {
        [self performSelectorOnMainThread:@selector(fadedOut:) withObject:nil waitUntilDone:NO];
    }
    [pool release];
}

- (void)doFadeIn:(id)unused
{
    [self fade:YES];
}

- (void)doFadeOut:(id)unused
{
    [self fade:NO];
}

- (void)showFadeLevel:(NSNumber*)level
{
    [[self window] setAlphaValue:[level intValue] / 255.0];
}

// The faded form is hidden at its full opacity, its movie stopped; the main form's fade ends
// the run.
- (void)fadedOut:(id)unused
{
    NSWindow* window = [self window];
    [window orderOut:nil];
    [window setAlphaValue:m_alphaValue / 255.0];
    m_bFadeOut = NO;
    if (m_pForm != nullptr) {
        m_pForm->Stop();
        if (m_pForm->GetId() == 0) {
            m_pForm->EndApplication();
        }
    }
}

- (BOOL)startFadeOut
{
    if (!m_bFadeOut) {
        return NO;
    }
    if (!m_bFadingOut.exchange(true)) {
        [NSThread detachNewThreadSelector:@selector(doFadeOut:) toTarget:self withObject:nil];
    }
    return YES;
}

- (void)startDrag
{
    if (!leftMouseDrags) {
        [[self window] setMovableByWindowBackground:YES];
    }
}

- (void)stopDrag
{
    if (!leftMouseDrags) {
        [[self window] setMovableByWindowBackground:NO];
    }
}

- (BOOL)mouseDownCanMoveWindow
{
    return YES;
}

- (BOOL)acceptsFirstResponder
{
    return YES;
}

- (BOOL)isFlipped
{
    return YES;
}

- (void)drawRect:(NSRect)rect
{
    if (m_pForm == nullptr) {
        return;
    }
    if (!m_pForm->IsStarted() && !m_pForm->Start()) {
        return;
    }
    if (suspendEvents) {
        return;
    }
    CPluginInstance* pInstance = m_pForm->GetInstance();
    const NSRect bounds = [self bounds];
    NP_CGContext context{[NSGraphicsContext currentContext], [self window]};
    NPWindow window{};
    window.window = &context;
    window.width = static_cast<std::uint32_t>(bounds.size.width);
    window.height = static_cast<std::uint32_t>(bounds.size.height);
    window.clipRect.right = static_cast<std::uint16_t>(bounds.size.width);
    window.clipRect.bottom = static_cast<std::uint16_t>(bounds.size.height);
    window.type = NPWindowTypeDrawable;
    pInstance->SetWindow(window);
    SMacEventRecord event{};
    event.what = kMacUpdateEvt;
    [self sendRecord:&event];
}

// Whether the plug-in handled the record; nothing goes to a plug-in not playing or suspended.
- (BOOL)sendRecord:(SMacEventRecord*)record
{
    if (suspendEvents || m_pForm == nullptr || !m_pForm->IsStarted()) {
        return NO;
    }
    return m_pForm->GetInstance()->SendEvent(*record) ? YES : NO;
}

- (void)sendMouse:(NSEvent*)theEvent what:(std::uint16_t)what
{
    SMacEventRecord event = RecordFor(theEvent, [self window]);
    event.what = what;
    [self sendRecord:&event];
}

- (void)sendNullEvent
{
    SMacEventRecord event = BaseRecord();
    // The pointer is the movie's only while its window has the keyboard.
    if (![[self currentWindow] isKeyWindow]) {
        event.where.h = -1;
        event.where.v = -1;
    }
    [self sendRecord:&event];
}

- (void)myTimer:(NSTimer*)timer
{
    if (m_pForm != nullptr && m_pForm->IsStarted() && !suspendEvents) {
        [self sendNullEvent];
    }
}

- (void)setSuspendEvents:(BOOL)flag
{
    suspendEvents = flag;
}

- (NSWindow*)currentWindow
{
    return fullScreenWindow != nil ? fullScreenWindow : [self window];
}

- (void)showFullScreen:(BOOL)bOn
{
    const BOOL bWasSuspended = suspendEvents;
    suspendEvents = YES;
    if (bOn && fullScreenWindow == nil && origWindow != nil) {
        NSScreen* screen = [NSScreen mainScreen];
        fullScreenWindow = [[fullscreenWindow alloc] initWithContentRect:[screen frame]
                                                               styleMask:NSBorderlessWindowMask
                                                                 backing:NSBackingStoreBuffered
                                                                   defer:NO
                                                                  screen:screen];
        [fullScreenWindow setBackgroundColor:[NSColor blackColor]];
        [fullScreenWindow setReleasedWhenClosed:NO];
        // Whatever held the view lets go of it on the way: it must outlive the move.
        [self retain];
        if ([origWindow contentView] != self) {
            [self removeFromSuperview];
        }
        [origWindow setContentView:nil];
        [fullScreenWindow setContentView:self];
        [self release];
        [fullScreenWindow setLevel:NSNormalWindowLevel];
        [fullScreenWindow makeFirstResponder:self];
        [fullScreenWindow makeKeyAndOrderFront:nil];
        [NSMenu setMenuBarVisible:NO];
        // GNUstep's own menu style keeps its menu in a window of its own, which the call
        // above leaves on screen.
        NSMenu* menu = [NSApp mainMenu];
        m_bHidMenu = [[menu window] isVisible];
        if (m_bHidMenu) {
            [menu close];
        }
    } else if (!bOn && fullScreenWindow != nil) {
        [self leaveFullScreenWindow];
        [origWindow makeFirstResponder:self];
        [origWindow makeKeyAndOrderFront:nil];
        [NSMenu setMenuBarVisible:YES];
        if (m_bHidMenu) {
            [[NSApp mainMenu] display];
            m_bHidMenu = NO;
        }
    }
    [self setNeedsDisplay:YES];
    suspendEvents = bWasSuspended;
}

// Back as the content of the form's own window, which takes the view with it when it goes.
- (void)leaveFullScreenWindow
{
    [self retain];
    [fullScreenWindow setContentView:nil];
    [origWindow setContentView:self];
    [self release];
    [fullScreenWindow orderOut:nil];
    [fullScreenWindow release];
    fullScreenWindow = nil;
}

// Quietly: at the end of the run the key window and the menu are no longer anyone's concern.
- (void)detachForm
{
    if (fullScreenWindow != nil) {
        [self leaveFullScreenWindow];
    }
    [m_timer invalidate];
    [m_timer release];
    m_timer = nil;
    m_pForm = nullptr;
}

- (void)dndEnable
{
    dndEnabled = YES;
}

- (void)dndDisable
{
    dndEnabled = NO;
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender
{
    return ([sender draggingSourceOperationMask] & NSDragOperationGeneric) != 0
               ? NSDragOperationGeneric
               : NSDragOperationNone;
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender
{
    return dndEnabled;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender
{
    // Asked directly, a form that refuses drops still refuses.
    if (!dndEnabled) {
        return NO;
    }
    NSPasteboard* pasteboard = [sender draggingPasteboard];
    if (![[pasteboard types] containsObject:NSFilenamesPboardType]) {
        return NO;
    }
    id files = [pasteboard propertyListForType:NSFilenamesPboardType];
    if (![files isKindOfClass:[NSArray class]]) {
        return NO;
    }
    std::vector<std::wstring> vPaths;
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    for (NSUInteger i = 0; i < [files count]; ++i) {
        id path = [files objectAtIndex:i];
        if ([path isKindOfClass:[NSString class]]) {
            vPaths.push_back(strings.PathFromNative([path fileSystemRepresentation]));
        }
    }
    if (m_pForm != nullptr) {
        m_pForm->FilesDropped(vPaths);
    }
    return YES;
}

- (void)concludeDragOperation:(id<NSDraggingInfo>)sender
{}

- (void)draggingExited:(id<NSDraggingInfo>)sender
{}

// A left-button drag that moves the window follows the pointer from where it went down.
// GNUstep keeps the movable-by-background flag without acting on it.
- (void)mouseDown:(NSEvent*)theEvent
{
    NSWindow* window = [self window];
    if ([window isMovableByWindowBackground]) {
        m_bDragging = YES;
        m_dragStart = OnScreen(theEvent);
        m_dragOrigin = [window frame].origin;
        return;
    }
    // A control-click is the right button's.
    if (!bAllowLeftMouse ||
        (([theEvent modifierFlags] & NSControlKeyMask) != 0 && !bAllowRightMouse)) {
        return;
    }
    [self sendMouse:theEvent what:kMacMouseDown];
}

- (void)mouseDragged:(NSEvent*)theEvent
{
    if (m_bDragging) {
        const NSPoint at = OnScreen(theEvent);
        [[self window] setFrameOrigin:NSMakePoint(m_dragOrigin.x + at.x - m_dragStart.x,
                                                  m_dragOrigin.y + at.y - m_dragStart.y)];
    }
}

- (void)mouseUp:(NSEvent*)theEvent
{
    if (m_bDragging) {
        [self mouseDragged:theEvent];
        m_bDragging = NO;
        return;
    }
    if (!bAllowLeftMouse ||
        (([theEvent modifierFlags] & NSControlKeyMask) != 0 && !bAllowRightMouse)) {
        return;
    }
    [self sendMouse:theEvent what:kMacMouseUp];
}

- (void)rightMouseDown:(NSEvent*)theEvent
{
    if (bAllowRightMouse) {
        [self sendMouse:theEvent what:kMacMouseDown];
    }
}

- (void)rightMouseUp:(NSEvent*)theEvent
{
    if (bAllowRightMouse) {
        [self sendMouse:theEvent what:kMacMouseUp];
    }
}

- (void)keyDown:(NSEvent*)theEvent
{
    if (m_pForm == nullptr) {
        return;
    }
    NSString* characters = [theEvent characters];
    const unichar first = [characters length] > 0 ? [characters characterAtIndex:0] : 0;
    SMacEventRecord event = RecordFor(theEvent, [self window]);
    event.what = kMacKeyDown;
    event.message = first & 0xFFU;
    [self sendRecord:&event];
    // Key codes differ between window systems; the character does not.
    if (bEscapeCloses && first == 0x1B) {
        m_pForm->Apply(m_pForm->Rules().OnEscapeKey(*m_pForm));
    }
}

@end

@implementation baseView

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self != nil) {
        m_kivView =
            [[kiv_view alloc] initWithFrame:NSMakeRect(0, 0, frame.size.width, frame.size.height)];
        [m_kivView setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
        [self setAutoresizesSubviews:YES];
        [self addSubview:m_kivView];
    }
    return self;
}

- (void)dealloc
{
    [m_kivView release];
    [super dealloc];
}

- (kiv_view*)kivView
{
    return m_kivView;
}

@end
