#import "wrappermac/MacViews.h"

#include "wrappermac/MacForm.h"

#include <vector>

namespace {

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
}

- (void)Activate:(void*)form
{
    // The main form takes the keyboard; the others come to the front beside it.
    if (m_pForm != nullptr && m_pForm->GetId() == 0) {
        [[self window] makeKeyAndOrderFront:nil];
    } else {
        [[self window] orderFront:nil];
    }
    [self setNeedsDisplay:YES];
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
    const NSPoint at = [self convertPoint:[theEvent locationInWindow] fromView:nil];
    SMacEventRecord event{};
    event.what = what;
    event.where.h = static_cast<std::int16_t>(at.x);
    event.where.v = static_cast<std::int16_t>(at.y);
    m_pForm->GetInstance()->SendEvent(event);
}

- (void)mouseDown:(NSEvent*)theEvent
{
    [self sendMouse:theEvent what:kMacMouseDown];
}

- (void)mouseUp:(NSEvent*)theEvent
{
    [self sendMouse:theEvent what:kMacMouseUp];
}

- (void)keyDown:(NSEvent*)theEvent
{
    if (m_pForm == nullptr || !m_pForm->IsStarted()) {
        return;
    }
    NSString* characters = [theEvent characters];
    SMacEventRecord event{};
    event.what = kMacKeyDown;
    event.message = [characters length] > 0 ? ([characters characterAtIndex:0] & 0xFFU) : 0;
    m_pForm->GetInstance()->SendEvent(event);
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
