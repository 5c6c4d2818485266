// What any GNUstep application pays before a projector does anything: the libraries loaded, the
// application object, a menu bar like the host's and as many windows shown as the benchmark's
// forms (KIV_FLOOR_WINDOWS, one by default), then straight out. It shows how much of the host's
// start-up is the platform's.
#import <AppKit/AppKit.h>

#include <cstdlib>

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
    const char* count = std::getenv("KIV_FLOOR_WINDOWS");
    const int windows = count != nullptr ? std::atoi(count) : 1;
    for (int i = 0; i < windows; ++i) {
        NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(i * 40, 0, 550, 400)
                                                       styleMask:NSTitledWindowMask
                                                         backing:NSBackingStoreBuffered
                                                           defer:NO];
        [window orderFront:nil];
        [window display];
    }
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
