// A stand-in for the Flash Player plug-in, for the Mac host's tests: it takes the calls a player
// takes, keeps what it was sent, paints its area in the stage colour of the movie it received,
// and lets a test act as "the movie" through a Unix socket named by KIV_STANDIN_SOCKET.
//
// Socket lines (one answer line each; "\\", "\n" and "\r" escaped with a backslash):
//   eval N SCRIPT   the movie of instance N evaluates SCRIPT; answers "ok RESULT"
//   geturl N URL    instance N asks for URL; answers "ok ERROR"
//   posturl N URL<TAB>BUFFER  instance N posts BUFFER to URL; answers "ok ERROR"
//   info N          what instance N knows: embed arguments, movie bytes and digest, stage colour,
//                   window
//   streams N       the streams instance N received besides its movie, with their ends; a
//                   content over 4096 bytes is given as its digest (StandinDigest.h)
//   count N         how many streams instance N has received to their end, its movie included
//   log             every call the plug-in received, in order
//   menus           the application's menu bar: "Title[item|-|item*|item!] ..." where "-" is a
//                   divider, "*" a check mark and "!" a disabled item
//   where HEADER[<TAB>ITEM]  where that header of the menu bar, or that item in its menu, is
//                   on the X screen: "ok X Y" at its centre, "ok hidden" while its menu is not
//                   shown, "ok no item" when there is none (the last entry of a title counts)
//   user N ACTION   the user acts on instance N's window as its buttons and the Quit item do:
//                   "close", "miniaturize", "deminiaturize", "zoom" or "quit"; answers "ok"
//   nulls N         how many null events instance N has received (they are not logged)
//   view N ACTION   sends the host's view of instance N "dndEnable", "dndDisable", "suspend"
//                   or "resume"; answers "ok"
//   drop N PATHS    drops the files PATHS (tab separated) on the view of instance N as the
//                   window system does; answers "ok accepted" or "ok refused"
//   window N        the window instance N last drew into: frame, style, key, content view
// KIV_STANDIN_MODE changes its answers: "refuse-new", "refuse-stream", "stall-after=BYTES",
// "security".
#import <AppKit/AppKit.h>

#include "standins/flashplugin/StandinDigest.h"
#include "wrappermac/NpapiTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Of a movie the first 64 KiB (its header and first tags), of anything else the first 4096 bytes,
// and the digest of all: a large body costs the stand-in no copy of its own.
constexpr std::size_t kMovieHead = 65536;
constexpr std::size_t kBodyHead = 4096;

struct SStream
{
    std::string url;
    bool bMovie = false;
    std::vector<unsigned char> bytes;
    std::size_t size = 0;
    CStandinDigest digest;
    int reason = -1;
    bool bNotified = false;
    int notifyReason = -1;
};

struct SInstance
{
    NPP npp = nullptr;
    std::vector<std::pair<std::string, std::string>> vArguments;
    std::map<NPStream*, SStream> mOpen;
    std::vector<SStream> vDone;
    std::uint32_t stage = 0xFFFFFF; // 0xRRGGBB
    bool bHaveMovie = false;
    std::uint32_t windowWidth = 0;
    std::uint32_t windowHeight = 0;
    NSWindow* window = nil; // the window of the last drawing record
    int paints = 0;
    int nulls = 0;
};

NPNetscapeFuncs g_browser{};
// Owned here: the host unloads the plug-in at the end without asking it to free anything.
std::vector<std::unique_ptr<SInstance>> g_instances;
std::vector<std::string> g_log;
int g_listen = -1;
int g_client = -1;
std::string g_input;

std::string Mode()
{
    const char* mode = std::getenv("KIV_STANDIN_MODE");
    return mode == nullptr ? std::string() : std::string(mode);
}

void Log(const std::string& line)
{
    g_log.push_back(line);
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

SInstance* Find(NPP npp)
{
    return npp == nullptr ? nullptr : static_cast<SInstance*>(npp->pdata);
}

// Reads bits from the top of each byte down, as the movie header stores its rectangle.
struct BitReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t bit = 0;
    std::uint32_t Read(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            const std::size_t byte = bit / 8;
            const int set = byte < size ? (data[byte] >> (7 - bit % 8)) & 1 : 0;
            value = (value << 1) | static_cast<std::uint32_t>(set);
        }
        return value;
    }
};

// The stage colour: the first SetBackgroundColor tag of the movie, looked for in the head the
// stand-in keeps; a compressed head is inflated as far as it goes.
bool StageColour(const std::vector<unsigned char>& movie, std::uint32_t& rgb)
{
    if (movie.size() < 8 || movie[1] != 'W' || movie[2] != 'S') {
        return false;
    }
    const unsigned char* pBody = movie.data() + 8;
    std::size_t bodySize = movie.size() - 8;
    std::vector<unsigned char> plain;
    if (movie[0] == 'C') {
        const std::uint32_t total = movie[4] | (movie[5] << 8) | (movie[6] << 16) |
                                    (static_cast<std::uint32_t>(movie[7]) << 24);
        plain.resize(std::min<std::size_t>(total > 8 ? total - 8 : 0, 16 * kMovieHead));
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) {
            return false;
        }
        zs.next_in = const_cast<unsigned char*>(pBody);
        zs.avail_in = static_cast<uInt>(bodySize);
        zs.next_out = plain.data();
        zs.avail_out = static_cast<uInt>(plain.size());
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        inflateEnd(&zs);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return false;
        }
        pBody = plain.data();
        bodySize = zs.total_out;
    } else if (movie[0] != 'F') {
        return false;
    }
    const unsigned char* body = pBody;
    BitReader reader{body, bodySize};
    const int bits = static_cast<int>(reader.Read(5));
    const std::size_t rectBytes = (5 + 4 * bits + 7) / 8;
    std::size_t at = rectBytes + 4;
    while (at + 2 <= bodySize) {
        const unsigned header = body[at] | (body[at + 1] << 8);
        at += 2;
        const unsigned code = header >> 6;
        std::size_t length = header & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > bodySize) {
                return false;
            }
            length = body[at] | (body[at + 1] << 8) | (body[at + 2] << 16) |
                     (static_cast<std::size_t>(body[at + 3]) << 24);
            at += 4;
        }
        if (code == 0) {
            return false;
        }
        if (code == 9 && length >= 3 && at + 3 <= bodySize) {
            rgb = (body[at] << 16) | (body[at + 1] << 8) | body[at + 2];
            return true;
        }
        at += length;
    }
    return false;
}

void Reply(const std::string& line)
{
    const std::string out = line + "\n";
    std::size_t done = 0;
    while (g_client >= 0 && done < out.size()) {
        const ssize_t n = write(g_client, out.data() + done, out.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

SInstance* InstanceAt(const std::string& index)
{
    const long n = std::strtol(index.c_str(), nullptr, 10);
    return n >= 0 && n < static_cast<long>(g_instances.size()) ? g_instances[n].get() : nullptr;
}

char Hex(unsigned value)
{
    return "0123456789abcdef"[value & 15];
}

std::string ColourText(std::uint32_t rgb)
{
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += Hex(rgb >> shift);
    }
    return text;
}

std::string DigestText(const SStream& stream)
{
    const std::uint64_t hash = stream.digest.Value();
    std::string text = "fnv";
    for (int shift = 60; shift >= 0; shift -= 4) {
        text += Hex(static_cast<unsigned>(hash >> shift));
    }
    return text;
}

std::string Content(const SStream& stream)
{
    return stream.size <= kBodyHead ? std::string(stream.bytes.begin(), stream.bytes.end())
                                    : DigestText(stream);
}

std::string Utf8(NSString* text)
{
    return text == nil ? std::string() : std::string([text UTF8String]);
}

std::string DescribeMenuBar()
{
    std::string text;
    NSMenu* bar = [NSApp mainMenu];
    for (NSInteger h = 0; h < [bar numberOfItems]; ++h) {
        NSMenuItem* header = [bar itemAtIndex:h];
        text += (h > 0 ? " " : "") + Utf8([header title]) + "[";
        NSMenu* menu = [header submenu];
        for (NSInteger i = 0; i < [menu numberOfItems]; ++i) {
            NSMenuItem* item = [menu itemAtIndex:i];
            text += i > 0 ? "|" : "";
            if ([item isSeparatorItem]) {
                text += "-";
                continue;
            }
            text += Utf8([item title]);
            text += [item state] == NSOnState ? "*" : "";
            text += [item isEnabled] ? "" : "!";
        }
        text += "]";
    }
    return text;
}

// The latest entry of that title: earlier ones of the same name stay in the bar but are stale.
NSInteger LastIndexOf(NSMenu* menu, const std::string& title)
{
    for (NSInteger i = [menu numberOfItems] - 1; i >= 0; --i) {
        if (Utf8([[menu itemAtIndex:i] title]) == title) {
            return i;
        }
    }
    return -1;
}

// Where the entry at index is on the X screen (origin top left), "x y" at its centre; "hidden"
// while its menu is not on screen.
std::string ScreenPointOf(NSMenu* menu, NSInteger index)
{
    NSView* view = (NSView*)[menu menuRepresentation];
    NSWindow* window = [view window];
    if (view == nil || window == nil || ![window isVisible]) {
        return "hidden";
    }
    const NSRect inWindow = [view convertRect:[(id)view rectOfItemAtIndex:index] toView:nil];
    const NSRect frame = [window frame];
    const double x = frame.origin.x + NSMidX(inWindow);
    const double y = frame.origin.y + NSMidY(inWindow);
    const double height = [[NSScreen mainScreen] frame].size.height;
    return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(height - y));
}

std::string LocateMenuEntry(const std::string& header, const std::string& item)
{
    NSMenu* bar = [NSApp mainMenu];
    const NSInteger h = LastIndexOf(bar, header);
    if (h < 0) {
        return "no item";
    }
    if (item.empty()) {
        return ScreenPointOf(bar, h);
    }
    NSMenu* menu = [[bar itemAtIndex:h] submenu];
    const NSInteger i = menu == nil ? -1 : LastIndexOf(menu, item);
    return i < 0 ? "no item" : ScreenPointOf(menu, i);
}

// The host's view inside window: the plug-in is told only the window it draws into.
NSView* HostView(NSView* view)
{
    if (view == nil || [NSStringFromClass([view class]) isEqualToString:@"kiv_view"]) {
        return view;
    }
    NSArray* subviews = [view subviews];
    for (NSUInteger i = 0; i < [subviews count]; ++i) {
        if (NSView* found = HostView([subviews objectAtIndex:i])) {
            return found;
        }
    }
    return nil;
}

std::string Flag(BOOL flag)
{
    return flag ? "1" : "0";
}

std::string WindowText(NSWindow* window)
{
    if (window == nil) {
        return "none";
    }
    const NSRect frame = [window frame];
    const NSRect screen = [[NSScreen mainScreen] frame];
    int screenWindows = 0;
    NSArray* windows = [NSApp windows];
    for (NSUInteger i = 0; i < [windows count]; ++i) {
        NSWindow* other = [windows objectAtIndex:i];
        if ([other isVisible] && NSEqualRects([other frame], screen)) {
            ++screenWindows;
        }
    }
    NSColor* background =
        [[window backgroundColor] colorUsingColorSpaceName:NSCalibratedRGBColorSpace];
    const BOOL bBlack = background != nil && [background redComponent] == 0 &&
                        [background greenComponent] == 0 && [background blueComponent] == 0 &&
                        [background alphaComponent] == 1;
    return "frame=" + std::to_string(static_cast<int>(frame.size.width)) + "x" +
           std::to_string(static_cast<int>(frame.size.height)) +
           " borderless=" + Flag([window styleMask] == NSBorderlessWindowMask) +
           " key=" + Flag([window isKeyWindow]) + " black=" + Flag(bBlack) +
           " content=" + std::string([NSStringFromClass([[window contentView] class]) UTF8String]) +
           " screenwindows=" + std::to_string(screenWindows) +
           " menu=" + Flag([[[NSApp mainMenu] window] isVisible]);
}

} // namespace

// Pasteboard and drag as the window system hands them to a drop target.
@interface StandinPasteboard : NSObject {
@public
    NSArray* m_files;
}
@end

@implementation StandinPasteboard
- (NSArray*)types
{
    return [NSArray arrayWithObject:NSFilenamesPboardType];
}
- (id)propertyListForType:(NSString*)type
{
    return [type isEqualToString:NSFilenamesPboardType] ? m_files : nil;
}
@end

@interface StandinDrag : NSObject {
@public
    StandinPasteboard* m_pasteboard;
    NSWindow* m_window;
}
@end

@implementation StandinDrag
- (NSPasteboard*)draggingPasteboard
{
    return (NSPasteboard*)m_pasteboard;
}
- (NSDragOperation)draggingSourceOperationMask
{
    return NSDragOperationCopy | NSDragOperationGeneric;
}
- (NSWindow*)draggingDestinationWindow
{
    return m_window;
}
- (NSPoint)draggingLocation
{
    return NSMakePoint(10, 10);
}
- (NSInteger)draggingSequenceNumber
{
    return 1;
}
- (id)draggingSource
{
    return nil;
}
@end

// What the host's view answers to, as far as the commands need it.
@interface NSView (StandinHostView)
- (void)dndEnable;
- (void)dndDisable;
- (void)setSuspendEvents:(BOOL)flag;
@end

namespace {

// Asks the view as a drag ending over it does; false when the view refuses.
bool Drop(NSView* view, const std::string& paths)
{
    NSMutableArray* files = [NSMutableArray array];
    for (std::size_t at = 0; at <= paths.size();) {
        const std::size_t end = std::min(paths.find('\t', at), paths.size());
        [files addObject:[NSString stringWithUTF8String:paths.substr(at, end - at).c_str()]];
        at = end + 1;
    }
    StandinPasteboard* pasteboard = [[[StandinPasteboard alloc] init] autorelease];
    pasteboard->m_files = files;
    StandinDrag* concrete = [[[StandinDrag alloc] init] autorelease];
    concrete->m_pasteboard = pasteboard;
    concrete->m_window = [view window];
    id drag = concrete;
    id target = view;
    if (![target respondsToSelector:@selector(performDragOperation:)] ||
        [target draggingEntered:drag] == NSDragOperationNone ||
        ![target prepareForDragOperation:drag] || ![target performDragOperation:drag]) {
        return false;
    }
    [target concludeDragOperation:drag];
    return true;
}

void Command(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    const std::size_t second = rest.find(' ');
    const std::string index = rest.substr(0, second);
    const std::string argument =
        second == std::string::npos ? std::string() : Unescape(rest.substr(second + 1));
    if (verb == "log") {
        std::string all;
        for (const std::string& entry : g_log) {
            all += entry + "\n";
        }
        Reply("ok " + Escape(all));
        return;
    }
    if (verb == "menus") {
        Reply("ok " + Escape(DescribeMenuBar()));
        return;
    }
    if (verb == "where") {
        const std::string names = Unescape(rest);
        const std::size_t tab = names.find('\t');
        Reply("ok " + LocateMenuEntry(names.substr(0, tab), tab == std::string::npos
                                                                ? std::string()
                                                                : names.substr(tab + 1)));
        return;
    }
    SInstance* pInstance = InstanceAt(index);
    if (pInstance == nullptr) {
        Reply("error no instance " + index);
        return;
    }
    if (verb == "eval") {
        NPObject* window = nullptr;
        g_browser.getvalue(pInstance->npp, NPNVWindowNPObject, &window);
        NPString script{argument.c_str(), static_cast<std::uint32_t>(argument.size())};
        NPVariant result{};
        const bool bOk = g_browser.evaluate(pInstance->npp, window, &script, &result);
        std::string text;
        if (result.type == NPVariantType_String) {
            text.assign(result.value.stringValue.UTF8Characters,
                        result.value.stringValue.UTF8Length);
        }
        g_browser.releasevariantvalue(&result);
        Reply(bOk ? "ok " + Escape(text) : "error evaluate");
    } else if (verb == "geturl") {
        const NPError error =
            g_browser.geturlnotify(pInstance->npp, argument.c_str(), nullptr, pInstance);
        Reply("ok " + std::to_string(error));
    } else if (verb == "posturl") {
        const std::size_t tab = argument.find('\t');
        const std::string url = argument.substr(0, tab);
        const std::string buffer =
            tab == std::string::npos ? std::string() : argument.substr(tab + 1);
        const NPError error = g_browser.posturlnotify(pInstance->npp, url.c_str(), nullptr,
                                                      static_cast<std::uint32_t>(buffer.size()),
                                                      buffer.data(), 0, pInstance);
        Reply("ok " + std::to_string(error));
    } else if (verb == "nulls") {
        Reply("ok " + std::to_string(pInstance->nulls));
    } else if (verb == "window") {
        Reply("ok " + Escape(WindowText(pInstance->window)));
    } else if (verb == "view" || verb == "drop") {
        NSView* view = HostView([pInstance->window contentView]);
        if (view == nil) {
            Reply("error no view");
        } else if (verb == "drop") {
            Reply(Drop(view, argument) ? "ok accepted" : "ok refused");
        } else if (argument == "dndEnable" && [view respondsToSelector:@selector(dndEnable)]) {
            [view dndEnable];
            Reply("ok");
        } else if (argument == "dndDisable" && [view respondsToSelector:@selector(dndDisable)]) {
            [view dndDisable];
            Reply("ok");
        } else if ((argument == "suspend" || argument == "resume") &&
                   [view respondsToSelector:@selector(setSuspendEvents:)]) {
            [view setSuspendEvents:argument == "suspend" ? YES : NO];
            Reply("ok");
        } else {
            Reply("error the view does not take " + argument);
        }
    } else if (verb == "count") {
        Reply("ok " + std::to_string(pInstance->vDone.size()));
    } else if (verb == "info") {
        std::string text;
        for (const auto& argument : pInstance->vArguments) {
            text += argument.first + "=" + argument.second + " ";
        }
        const SStream* movie = pInstance->vDone.empty() ? nullptr : &pInstance->vDone.front();
        text += "movie=" + std::to_string(movie != nullptr ? movie->size : 0);
        text += " stage=" + (pInstance->bHaveMovie ? ColourText(pInstance->stage) : "none");
        text += " window=" + std::to_string(pInstance->windowWidth) + "x" +
                std::to_string(pInstance->windowHeight);
        text += " paints=" + std::to_string(pInstance->paints);
        text += " digest=" + (movie != nullptr ? DigestText(*movie) : std::string("none"));
        Reply("ok " + Escape(text));
    } else if (verb == "streams") {
        std::string text;
        for (std::size_t i = 1; i < pInstance->vDone.size(); ++i) {
            const SStream& stream = pInstance->vDone[i];
            text += stream.url + " bytes=" + std::to_string(stream.size) +
                    " reason=" + std::to_string(stream.reason) + " content=" + Content(stream) +
                    "\n";
        }
        Reply("ok " + Escape(text));
    } else if (verb == "user") {
        NSWindow* window = pInstance->window;
        // The answer goes first: a quit may end the process before it returns.
        Reply(window != nil || argument == "quit" ? "ok" : "error no window");
        if (argument == "close") {
            [window performClose:nil];
        } else if (argument == "miniaturize") {
            [window performMiniaturize:nil];
        } else if (argument == "deminiaturize") {
            [window deminiaturize:nil];
        } else if (argument == "zoom") {
            [window performZoom:nil];
        } else if (argument == "quit") {
            [NSApp terminate:nil];
        }
    } else {
        Reply("error unknown " + verb);
    }
}

} // namespace

// The socket is polled from the main run loop: every call into the host must come from there.
@interface StandinPoller : NSObject
- (void)poll:(NSTimer*)timer;
@end

@implementation StandinPoller
- (void)poll:(NSTimer*)timer
{
    if (g_client < 0 && g_listen >= 0) {
        g_client = accept(g_listen, nullptr, nullptr);
    }
    if (g_client < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(g_client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {
            close(g_client);
            g_client = -1;
            return;
        }
        if (n < 0) {
            break;
        }
        g_input.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t end = g_input.find('\n'); end != std::string::npos; end = g_input.find('\n')) {
        const std::string line = g_input.substr(0, end);
        g_input.erase(0, end + 1);
        Command(line);
    }
}
@end

namespace {

void StartAutomation()
{
    const char* path = std::getenv("KIV_STANDIN_SOCKET");
    if (path == nullptr || g_listen >= 0) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    unlink(path);
    g_listen = socket(AF_UNIX, SOCK_STREAM, 0);
    if (g_listen < 0 ||
        bind(g_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(g_listen, 1) != 0) {
        return;
    }
    fcntl(g_listen, F_SETFL, O_NONBLOCK);
    StandinPoller* poller = [[StandinPoller alloc] init];
    [NSTimer scheduledTimerWithTimeInterval:0.01
                                     target:poller
                                   selector:@selector(poll:)
                                   userInfo:nil
                                    repeats:YES];
}

// ---- The plug-in's functions.

NPError New(NPMIMEType type, NPP npp, std::uint16_t mode, std::int16_t argc, char** names,
            char** values, NPSavedData*)
{
    Log(std::string("New ") + (type != nullptr ? type : "") + " mode=" + std::to_string(mode));
    if (Mode() == "refuse-new") {
        return NPERR_GENERIC_ERROR;
    }
    g_instances.push_back(std::make_unique<SInstance>());
    SInstance* pInstance = g_instances.back().get();
    pInstance->npp = npp;
    for (int i = 0; i < argc; ++i) {
        pInstance->vArguments.emplace_back(names[i], values[i]);
    }
    npp->pdata = pInstance;
    g_browser.setvalue(npp, NPPVpluginDrawingModel,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(1)));
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP npp, NPSavedData**)
{
    Log("Destroy");
    SInstance* pInstance = Find(npp);
    if (pInstance != nullptr) {
        pInstance->npp = nullptr;
        npp->pdata = nullptr;
    }
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP npp, NPWindow* window)
{
    SInstance* pInstance = Find(npp);
    if (pInstance != nullptr && window != nullptr) {
        if (pInstance->windowWidth != window->width || pInstance->windowHeight != window->height) {
            Log("SetWindow " + std::to_string(window->width) + "x" +
                std::to_string(window->height));
        }
        pInstance->windowWidth = window->width;
        pInstance->windowHeight = window->height;
        const auto* context = static_cast<const NP_CGContext*>(window->window);
        if (context != nullptr) {
            pInstance->window = static_cast<NSWindow*>(context->window);
        }
    }
    return NPERR_NO_ERROR;
}

NPError NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable,
                  std::uint16_t* streamType)
{
    Log(std::string("NewStream ") + (stream->url != nullptr ? stream->url : "") +
        " end=" + std::to_string(stream->end) + " seekable=" + std::to_string(seekable));
    SInstance* pInstance = Find(npp);
    if (pInstance == nullptr || Mode() == "refuse-stream") {
        return NPERR_GENERIC_ERROR;
    }
    (void)type;
    *streamType = NP_NORMAL;
    SStream& open = pInstance->mOpen[stream];
    open.url = stream->url != nullptr ? stream->url : "";
    open.bMovie = pInstance->vDone.empty() && pInstance->mOpen.size() == 1;
    open.bytes.reserve(std::min<std::size_t>(stream->end, open.bMovie ? kMovieHead : kBodyHead));
    return NPERR_NO_ERROR;
}

std::int32_t WriteReady(NPP npp, NPStream* stream)
{
    SInstance* pInstance = Find(npp);
    const std::string mode = Mode();
    if (pInstance != nullptr && mode.rfind("stall-after=", 0) == 0) {
        const std::size_t limit = std::strtoul(mode.c_str() + 12, nullptr, 10);
        const std::size_t have = pInstance->mOpen[stream].size;
        return have >= limit ? 0 : static_cast<std::int32_t>(limit - have);
    }
    return 0x7FFFFFF;
}

std::int32_t Write(NPP npp, NPStream* stream, std::int32_t offset, std::int32_t length,
                   void* buffer)
{
    Log("Write " + std::to_string(offset) + " " + std::to_string(length));
    SInstance* pInstance = Find(npp);
    if (pInstance == nullptr) {
        return -1;
    }
    SStream& open = pInstance->mOpen[stream];
    const auto* p = static_cast<const unsigned char*>(buffer);
    const std::size_t head = open.bMovie ? kMovieHead : kBodyHead;
    const std::size_t keep =
        std::min<std::size_t>(length, head - std::min<std::size_t>(open.size, head));
    open.bytes.insert(open.bytes.end(), p, p + keep);
    open.size += static_cast<std::size_t>(length);
    open.digest.Add(p, static_cast<std::size_t>(length));
    return length;
}

NPError DestroyStream(NPP npp, NPStream* stream, NPReason reason)
{
    Log("DestroyStream " + std::to_string(reason));
    SInstance* pInstance = Find(npp);
    if (pInstance == nullptr) {
        return NPERR_GENERIC_ERROR;
    }
    SStream done = std::move(pInstance->mOpen[stream]);
    done.reason = reason;
    pInstance->mOpen.erase(stream);
    if (pInstance->vDone.empty()) {
        pInstance->bHaveMovie = StageColour(done.bytes, pInstance->stage);
    }
    pInstance->vDone.push_back(std::move(done));
    return NPERR_NO_ERROR;
}

std::int16_t HandleEvent(NPP npp, void* event)
{
    SInstance* pInstance = Find(npp);
    const auto* record = static_cast<const SMacEventRecord*>(event);
    if (pInstance == nullptr || record == nullptr) {
        return 0;
    }
    // Null events come thirty times a second: counted, not logged.
    if (record->what == kMacNullEvent) {
        ++pInstance->nulls;
        return 0;
    }
    if (record->what != kMacUpdateEvt) {
        char modifiers[8];
        std::snprintf(modifiers, sizeof modifiers, "%04x", record->modifiers);
        Log("Event " + std::to_string(record->what) + " modifiers=" + modifiers);
        return 0;
    }
    const std::uint32_t rgb = pInstance->stage;
    [[NSColor colorWithCalibratedRed:((rgb >> 16) & 0xFF) / 255.0
                               green:((rgb >> 8) & 0xFF) / 255.0
                                blue:(rgb & 0xFF) / 255.0
                               alpha:1.0] set];
    NSRectFill(NSMakeRect(0, 0, pInstance->windowWidth, pInstance->windowHeight));
    ++pInstance->paints;
    return 1;
}

void URLNotify(NPP npp, const char* url, NPReason reason, void*)
{
    Log(std::string("URLNotify ") + (url != nullptr ? url : "") + " " + std::to_string(reason));
    SInstance* pInstance = Find(npp);
    if (pInstance == nullptr) {
        return;
    }
    for (SStream& stream : pInstance->vDone) {
        if (stream.url == (url != nullptr ? url : "")) {
            stream.bNotified = true;
            stream.notifyReason = reason;
            return;
        }
    }
    SStream failed;
    failed.url = url != nullptr ? url : "";
    failed.bNotified = true;
    failed.notifyReason = reason;
    failed.reason = reason;
    pInstance->vDone.push_back(std::move(failed));
}

NPError GetValue(NPP, NPPVariable, void*)
{
    return NPERR_GENERIC_ERROR;
}

} // namespace

STANDIN_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* functions)
{
    Log("NP_GetEntryPoints");
    functions->version = 14;
    functions->newp = New;
    functions->destroy = Destroy;
    functions->setwindow = SetWindow;
    functions->newstream = NewStream;
    functions->destroystream = DestroyStream;
    functions->writeready = WriteReady;
    functions->write = Write;
    functions->event = HandleEvent;
    functions->urlnotify = URLNotify;
    functions->getvalue = GetValue;
    return NPERR_NO_ERROR;
}

STANDIN_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser)
{
    Log("NP_Initialize");
    g_browser = *browser;
    StartAutomation();
    return NPERR_NO_ERROR;
}

STANDIN_EXPORT NPError Flash_DisableLocalSecurity()
{
    Log("Flash_DisableLocalSecurity");
    return Mode() == "security" ? NPERR_GENERIC_ERROR : NPERR_NO_ERROR;
}
