#import "wrappermac/MacViews.h"

#include "wrappermac/MacHost.h"

#include "commandshandler/CommandsHandler.h"
#include "hostkit/HostKit.h"
#include "hostkit/StartupReport.h"
#include "package/Package.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"
#include "wrappermac/CurlStream.h"
#include "wrappermac/MacMenu.h"
#include "wrappermac/MacSpeech.h"
#include "wrappermac/PluginHost.h"

#include "BuildVersion.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const char kMacUsage[] =
    "usage: macrunner [-GSX11HandlesWindowDecorations NO] [application arguments]\n\n"
    "Runs the packaged application in the bundle it lies in: Resources/kiv.dat with the Flash "
    "Player plug-in in Resources/\"flash player.plugin\".\n"
    "  --version, --help   (only as the first word)\n\n"
    "Environment: KIV_MACRUNNER_RESOURCES (another resource folder), KIV_MACRUNNER_TRACE "
    "(the host's trace on stdout), KIV_NO_ERROR_BOX=1 (a failed start-up says why on stderr "
    "only, without a message box).\n"
    "Exit codes: what the movie set (0 by default), 255 when start-up failed.\n";

// stderr and the system log always; the box for a user who opened the bundle from the Finder.
void ReportStartupFailure(const std::wstring& strProblem)
{
    const std::string strLine = ToUTF8(kiv::hostkit::StartupFailureLine(
        L"macrunner", strProblem,
        L"no readable Resources/kiv.dat, no usable Flash Player plug-in (Resources/\"flash "
        L"player.plugin\"), or a module or form that could not start"));
    std::fprintf(stderr, "%s\n", strLine.c_str());
    syslog(LOG_ERR, "%s", strLine.c_str());
    if (!kiv::hostkit::IsErrorBoxSuppressed()) {
        NSRunAlertPanel(@"macrunner", @"%@", @"OK", nil, nil,
                        [NSString stringWithUTF8String:strLine.c_str()]);
    }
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
        ReportStartupFailure(L"a form's window could not be opened");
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
    // Answered before the framework starts, which would otherwise take the words as its own.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kMacUsage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("macrunner %s (Mac flavour, GNUstep)\n", kiv::settings::kVersion);
        return 0;
    }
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
        const std::wstring strProblem = kit.GetProjector().GetStartupProblem();
        if (!strProblem.empty()) {
            MacTrace("start-up problem: " + ToUTF8(strProblem));
        }
        MacTrace("start-up failed");
        ReportStartupFailure(strProblem);
        return -1;
    }
    MacTrace("started");
    [NSApp run];
    return 0;
}
