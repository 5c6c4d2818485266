#import "wrappermac/MacViews.h"

#include "wrappermac/MacHost.h"

#include "commandshandler/CommandsHandler.h"
#include "hostkit/HostKit.h"
#include "package/Package.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"
#include "wrappermac/CurlStream.h"
#include "wrappermac/MacMenu.h"
#include "wrappermac/MacSpeech.h"
#include "wrappermac/PluginHost.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string ToUTF8(const std::wstring& str)
{
    return CSysStringHelper::GetSingleton().ToUTF8(str);
}

// The file system's own bytes, not the string's text: a name that is not UTF-8 keeps its bytes.
std::wstring FromNSPath(NSString* str)
{
    return CSysStringHelper::GetSingleton().PathFromNative(
        str == nil ? "" : [str fileSystemRepresentation]);
}

// The bundle's resource folder through the framework: X.app/Resources on GNUstep and
// X.app/Contents/Resources on macOS are both what resourcePath answers.
std::wstring ResourceFolder()
{
    if (const char* override = std::getenv("KIV_MACRUNNER_RESOURCES")) {
        return CSysStringHelper::GetSingleton().PathFromNative(override);
    }
    return FromNSPath([[NSBundle mainBundle] resourcePath]);
}

} // namespace

@implementation splashScreen

- (id)initWithContentRect:(NSRect)rect
                styleMask:(unsigned int)mask
                  backing:(NSBackingStoreType)backing
                    defer:(BOOL)defer
{
    const NSRect screen = [[NSScreen mainScreen] frame];
    const NSRect centred = NSMakeRect(screen.size.width / 2 - rect.size.width / 2,
                                      screen.size.height / 2 - rect.size.height / 2,
                                      rect.size.width, rect.size.height);
    self = [super initWithContentRect:centred styleMask:mask backing:backing defer:defer];
    if (self != nil) {
        [self setOpaque:NO];
        [self setBackgroundColor:[NSColor whiteColor]];
        [self setHasShadow:YES];
        [self setLevel:NSFloatingWindowLevel];
        [self setReleasedWhenClosed:NO];
    }
    return self;
}

@end

@implementation splashView

- (void)setImage:(const unsigned char*)bytes length:(int)length
{
    [nsi release];
    nsi = nil;
    if (bytes != nullptr && length > 0) {
        NSData* data = [NSData dataWithBytes:bytes length:static_cast<NSUInteger>(length)];
        nsi = [[NSImage alloc] initWithData:data];
    }
}

- (void)drawRect:(NSRect)rect
{
    if (nsi != nil) {
        [nsi drawInRect:rect fromRect:NSZeroRect operation:NSCompositeCopy fraction:1.0];
    }
}

- (void)dealloc
{
    [nsi release];
    [super dealloc];
}

@end

@implementation MyApplication

- (void)orderFrontStandardAboutPanelWithOptions:(NSDictionary*)options
{
    // The package stores no copyright or version text, so its title is what the panel can add.
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    NSString* title = [NSString stringWithUTF8String:ToUTF8(package.m_strTitle).c_str()];
    NSDictionary* about =
        [NSDictionary dictionaryWithObjectsAndKeys:title, @"ApplicationName", nil];
    [super orderFrontStandardAboutPanelWithOptions:about];
}

@end

@implementation Controller

- (id)initWithKit:(CHostKit*)kit
{
    self = [super init];
    if (self != nil) {
        m_pKit = kit;
        [NSApp setDelegate:self];
    }
    return self;
}

- (void)showSplashWidth:(int)width
                 height:(int)height
                  bytes:(const unsigned char*)bytes
                 length:(int)length
                seconds:(int)seconds
{
    splash = [[splashScreen alloc] initWithContentRect:NSMakeRect(0, 0, width, height)
                                             styleMask:NSBorderlessWindowMask
                                               backing:NSBackingStoreBuffered
                                                 defer:YES];
    splash_view = [[splashView alloc] initWithFrame:[splash frame]];
    [splash_view setImage:bytes length:length];
    [splash setContentView:splash_view];
    [splash makeKeyAndOrderFront:nil];
    splashTimer = [[NSTimer scheduledTimerWithTimeInterval:seconds
                                                    target:self
                                                  selector:@selector(myTimer:)
                                                  userInfo:nil
                                                   repeats:NO] retain];
}

- (void)myTimer:(NSTimer*)timer
{
    [splash orderOut:nil];
    [splash release];
    splash = nil;
    [splash_view release];
    splash_view = nil;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    MacTrace("launching");
    CMacMenu::GetSingleton(); // the application menu, before any form
    if (!m_pKit->Launch()) {
        MacTrace("launch failed");
        m_bEnding = YES;
        exit(255);
    }
    updateTimer = [[NSTimer scheduledTimerWithTimeInterval:0.1
                                                    target:self
                                                  selector:@selector(myTimer2:)
                                                  userInfo:nil
                                                   repeats:YES] retain];
    MacTrace("launched");
    // For timing the start-up: out again as soon as the forms are there.
    if (std::getenv("KIV_MACRUNNER_EXIT_AFTER_STARTUP") != nullptr) {
        [self endApplication];
    }
}

// The 0.1-second tick: module updates and URL bodies, then the timers that fell due.
- (void)myTimer2:(NSTimer*)timer
{
    [self runDue];
}

- (void)runDue
{
    m_pKit->RunDue();
}

- (BOOL)application:(NSApplication*)sender openFile:(NSString*)filename
{
    // Plain words of the command line arrive here too; the projector stored them at start-up.
    // The movie reads the last one as the document it was opened with.
    m_pKit->GetProjector().SetOpenedFile(FromNSPath(filename));
    MacTrace(std::string("open ") + [filename UTF8String]);
    return YES;
}

- (void)endApplication
{
    m_bEnding = YES;
    [NSApp performSelector:@selector(terminate:) withObject:nil afterDelay:0.0];
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender
{
    if (m_bEnding) {
        return NSTerminateNow;
    }
    const EWindowOutcome outcome = m_pKit->Rules().OnQuitRequest();
    MacTrace(std::string("quit request ") + ToString(outcome));
    return outcome == EWindowOutcome::EndApplication || outcome == EWindowOutcome::Close
               ? NSTerminateNow
               : NSTerminateCancel;
}

- (void)applicationWillTerminate:(NSNotification*)notification
{
    [updateTimer invalidate];
    // No request may queue a body once the projector has let its queue go.
    kivCurl::GetSingleton().Shutdown();
    m_pKit->Shutdown();
    CPluginHost::GetSingleton().Shutdown();
    MacTrace("ended " + std::to_string(m_pKit->GetExitCode()));
    std::exit(m_pKit->GetExitCode());
}

- (void)dealloc
{
    [updateTimer release];
    [splashTimer release];
    [splash_view release];
    [splash release];
    [super dealloc];
}

@end

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    (void)pool; // the start-up pool lives as long as the process
    [MyApplication sharedApplication];

    std::vector<std::wstring> vArguments;
    for (int i = 0; i < argc; ++i) {
        vArguments.push_back(CSysStringHelper::GetSingleton().PathFromNative(argv[i]));
    }
    static CMacHost host;
    SHostKitSettings settings;
    settings.strResources = ResourceFolder();
    settings.vArguments = vArguments;
    settings.layout = EAppLayout::GnustepBundle;
    static CMacSpeech speech;
    SHostServices services;
    services.pSpeech = &speech;
    static CHostKit kit(host, settings, services);
    host.SetKit(&kit);
    Controller* controller = [[Controller alloc] initWithKit:&kit];
    host.SetController(controller);
    CPluginHost::GetSingleton().SetApplicationFolder(
        FromNSPath([[[NSBundle mainBundle] bundlePath] stringByDeletingLastPathComponent]));
    // The author ships the authorities for https inside the bundle, never beside the user's files.
    kivCurlStream::SetResourceFolder(
        CSysStringHelper::GetSingleton().PathToNative(settings.strResources));

    MacTrace("starting " + ToUTF8(settings.strResources));
    if (!kit.StartUp()) {
        // The system log shows a user why nothing opened; the trace shows a test.
        const std::wstring strProblem = kit.GetProjector().GetStartupProblem();
        if (!strProblem.empty()) {
            NSLog(@"kiv: %s", ToUTF8(strProblem).c_str());
            MacTrace("start-up problem: " + ToUTF8(strProblem));
        }
        MacTrace("start-up failed");
        return -1;
    }
    MacTrace("started");
    [NSApp run];
    return 0;
}
