#import "wrappermac/MacViews.h"

#include "wrappermac/MacForm.h"

#include "package/PackageEnums.h"

#include <algorithm>
#include <chrono>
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
    const NSUInteger flags = [event modifierFlags];
    std::uint16_t modifiers = 0;
    if (type != NSLeftMouseDown && type != NSRightMouseDown) {
        modifiers |= kMacButtonUp;
    }
    modifiers |= (flags & NSCommandKeyMask) != 0 ? kMacCommandKey : 0;
    modifiers |= (flags & NSShiftKeyMask) != 0 ? kMacShiftKey : 0;
    modifiers |= (flags & NSAlphaShiftKeyMask) != 0 ? kMacAlphaLock : 0;
    modifiers |= (flags & NSAlternateKeyMask) != 0 ? kMacOptionKey : 0;
    if ((flags & NSControlKeyMask) != 0 || type == NSRightMouseDown) {
        modifiers |= kMacControlKey;
    }
    record.modifiers = modifiers;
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

@implementation kiv_view

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self != nil) {
        m_pForm = nullptr;
        m_lock = [[NSLock alloc] init];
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
        m_fadeDelay = std::max(settings.fadeDelay, 0);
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
        if (delay <= 0 || accumulated >= delay) {
            // A delay of 0 fades at once.
            const int steps = delay <= 0 ? 256 : static_cast<int>(accumulated / delay);
            accumulated = delay <= 0 ? 0 : accumulated - steps * delay;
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
    pInstance->SendEvent(event);
}

- (void)sendMouse:(NSEvent*)theEvent what:(std::uint16_t)what
{
    if (m_pForm == nullptr || !m_pForm->IsStarted()) {
        return;
    }
    SMacEventRecord event = RecordFor(theEvent, [self window]);
    event.what = what;
    m_pForm->GetInstance()->SendEvent(event);
}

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
    if (m_pForm->IsStarted()) {
        SMacEventRecord event = RecordFor(theEvent, [self window]);
        event.what = kMacKeyDown;
        event.message = first & 0xFFU;
        m_pForm->GetInstance()->SendEvent(event);
    }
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
