// What a form's page tells the host on its own account, apart from the movie's calls: the movie's
// fscommands, its trace lines and the player's failure. They travel on the call channel under
// names the page never forwards for a movie, so no ExternalInterface call can pass for one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kiv::linuxhost {

// Every name that starts so is the page's own; the page refuses it as a movie's call.
inline constexpr wchar_t kPageNotePrefix[] = L"#kiv:";

struct SPageNote
{
    enum class EKind {
        FsCommand, // strFirst: the command, strSecond: its argument
        Trace,     // strFirst: the text the movie traced
        Failure,   // strFirst: what the player says went wrong
    };
    EKind kind = EKind::Trace;
    int formId = -1;
    std::wstring strFirst;
    std::wstring strSecond;
};

// A note when the items are one: the reserved name, the form id, then the note's texts.
std::optional<SPageNote> ReadPageNote(const std::vector<std::wstring>& vItems);

// What the standalone player's fscommands mean here.
struct SFsCommand
{
    enum class EKind { Quit, FullScreen, AllowScale, ShowMenu, TrapAllKeys, Exec, Unknown };
    EKind kind = EKind::Unknown;
    // The argument read as a switch (fullscreen, allowscale, showmenu, trapallkeys).
    bool bOn = false;
};

// Command names are read without regard to case, as the standalone player did; a switch is on
// for "true" or "1" and off for anything else.
SFsCommand ReadFsCommand(const std::wstring& strCommand, const std::wstring& strArgument);

// What of a command the page itself does, as the host answers the page: "scale on|off" (the
// movie follows the window's size, or keeps its own), "menu on|off" (the player's context
// menu); empty for the host's own commands.
std::string PagePartOf(const SFsCommand& command);

// The program an exec names, beneath the application's fscommand folder: a plain file name only
// (no folder separator, no "..", nothing that leaves the folder through a link), an executable
// regular file. Empty with strWhyNot set otherwise.
std::filesystem::path ResolveFsCommandProgram(const std::filesystem::path& folder,
                                              const std::string& strName, std::string& strWhyNot);

// Bounds of what one trace reaches stderr with: longer lines are cut, and a text of many lines
// gives its first lines only.
inline constexpr std::size_t kMaxTraceLineBytes = 2000;
inline constexpr std::size_t kMaxTraceLines = 20;

// "trace [FORM] TEXT" lines for stderr, one per line of the text, each ending in a line break;
// control characters are shown as '?', a cut line ends in " [cut]".
std::string TraceLines(const std::string& strForm, const std::string& strText);

} // namespace kiv::linuxhost
