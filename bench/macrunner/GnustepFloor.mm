// What any GNUstep application pays before a projector does anything: the libraries loaded, the
// application object, a menu bar like the host's and one window shown, then straight out. The
// start-up benchmark subtracts nothing of it; it shows how much of the host's time is the
// platform's.
#import <AppKit/AppKit.h>

@interface FloorDelegate : NSObject
@end

@implementation FloorDelegate

- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    NSString* name = [[NSProcessInfo processInfo] processName];
    NSMenu* bar = [[NSMenu alloc] initWithTitle:name];
    NSMenu* app = [[NSMenu alloc] initWithTitle:name];
    [app addItemWithTitle:[@"About " stringByAppendingString:name]
                   action:@selector(orderFrontStandardAboutPanel:)
            keyEquivalent:@""];
    [app addItem:[NSMenuItem separatorItem]];
    [app addItemWithTitle:[@"Quit " stringByAppendingString:name]
                   action:@selector(terminate:)
            keyEquivalent:@"q"];
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:name action:NULL keyEquivalent:@""];
    [item setSubmenu:app];
    [bar addItem:item];
    [NSApp setMainMenu:bar];
    NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, 550, 400)
                                                   styleMask:NSTitledWindowMask
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    [window orderFront:nil];
    [window display];
    [NSApp performSelector:@selector(terminate:) withObject:nil afterDelay:0.0];
}

@end

int main()
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    (void)pool; // lives as long as the process
    [NSApplication sharedApplication];
    [NSApp setDelegate:[[FloorDelegate alloc] init]];
    [NSApp run];
    return 0;
}
