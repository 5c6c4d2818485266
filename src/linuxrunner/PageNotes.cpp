/*
 * Reads the page's own notes out of call items, interprets fscommands, finds the program an exec
 * names, and formats trace text for stderr. ReadPageNote accepts only the reserved prefix followed
 * by a known kind, the exact item count for that kind and a numeric form id. ReadFsCommand turns a
 * command and its argument into a kind and a switch. PagePartOf gives the share of a command the
 * page carries out, and ResolveFsCommandProgram vets an exec's program against the fscommand
 * folder. TraceLines splits a trace into at most kMaxTraceLines sanitised lines of bounded length.
 */
#include "linuxrunner/PageNotes.h"

#include <cwctype>
#include <string_view>
#include <system_error>

namespace kiv::linuxhost {

namespace {

std::wstring Lower(const std::wstring& strText)
{
    std::wstring strOut = strText;
    for (wchar_t& c : strOut) {
        // Only ASCII is folded, so other characters stay as they are whatever the locale; every
        // name compared against is ASCII.
        if (c < 0x80) {
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        }
    }
    return strOut;
}

bool ReadFormId(const std::wstring& strText, int& formId)
{
    // At most six digits keeps the value within 999999, so it cannot overflow an int. Signs and
    // spaces are refused, while leading zeros are accepted ("007" gives 7).
    if (strText.empty() || strText.size() > 6) {
        return false;
    }
    int value = 0;
    for (const wchar_t c : strText) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<int>(c - L'0');
    }
    formId = value;
    return true;
}

// Back to the start of a UTF-8 character, so a cut never splits one.
std::size_t CharacterStart(const std::string& strText, std::size_t at)
{
    // Continuation bytes have the form 10xxxxxx. Example: if a three-byte character starts at
    // 1999, a cut at 2000 steps back to 1999 and keeps 1999 bytes.
    while (at > 0 && (static_cast<unsigned char>(strText[at]) & 0xc0U) == 0x80U) {
        --at;
    }
    return at;
}

void AppendLine(std::string& strOut, const std::string& strForm, std::string_view line)
{
    strOut += "trace [" + strForm + "] ";
    std::string strLine(line);
    bool bCut = false;
    // The cut comes before the control-character pass, so " [cut]" itself is never altered.
    if (strLine.size() > kMaxTraceLineBytes) {
        strLine.resize(CharacterStart(strLine, kMaxTraceLineBytes));
        bCut = true;
    }
    for (char& c : strLine) {
        const auto u = static_cast<unsigned char>(c);
        // Tab and printable bytes pass through; other control bytes and DEL become '?', so a line
        // cannot move the cursor or break onto a new line on stderr. Bytes of 0x80 and above, the
        // UTF-8 text, are kept.
        if ((u < 0x20 && c != '\t') || u == 0x7f) {
            c = '?';
        }
    }
    strOut += strLine;
    strOut += bCut ? " [cut]\n" : "\n";
}

} // namespace

std::optional<SPageNote> ReadPageNote(const std::vector<std::wstring>& vItems)
{
    static const std::wstring kPrefix = kPageNotePrefix;
    // Too few items or a missing prefix means an ordinary call, not a note.
    if (vItems.size() < 3 || vItems[0].compare(0, kPrefix.size(), kPrefix) != 0) {
        return std::nullopt;
    }
    SPageNote note;
    const std::wstring strKind = vItems[0].substr(kPrefix.size());
    // A trace or failure note is the name, the form id and one text; an fscommand adds its
    // argument as a fourth item.
    std::size_t wanted = 3;
    if (strKind == L"fscommand") {
        note.kind = SPageNote::EKind::FsCommand;
        wanted = 4;
    } else if (strKind == L"trace") {
        note.kind = SPageNote::EKind::Trace;
    } else if (strKind == L"failure") {
        note.kind = SPageNote::EKind::Failure;
    } else {
        return std::nullopt;
    }
    // The count must match exactly, so extra items refuse the note rather than being ignored.
    if (vItems.size() != wanted || !ReadFormId(vItems[1], note.formId)) {
        return std::nullopt;
    }
    note.strFirst = vItems[2];
    if (wanted == 4) {
        note.strSecond = vItems[3];
    }
    return note;
}

SFsCommand ReadFsCommand(const std::wstring& strCommand, const std::wstring& strArgument)
{
    SFsCommand command;
    const std::wstring strName = Lower(strCommand);
    const std::wstring strSwitch = Lower(strArgument);
    // The switch is read for every command, but it matters only for the switch commands.
    command.bOn = strSwitch == L"true" || strSwitch == L"1";
    if (strName == L"quit") {
        command.kind = SFsCommand::EKind::Quit;
    } else if (strName == L"fullscreen") {
        command.kind = SFsCommand::EKind::FullScreen;
    } else if (strName == L"allowscale") {
        command.kind = SFsCommand::EKind::AllowScale;
    } else if (strName == L"showmenu") {
        command.kind = SFsCommand::EKind::ShowMenu;
    } else if (strName == L"trapallkeys") {
        command.kind = SFsCommand::EKind::TrapAllKeys;
    } else if (strName == L"exec") {
        // Any other name keeps the kind Unknown.
        command.kind = SFsCommand::EKind::Exec;
    }
    return command;
}

std::string PagePartOf(const SFsCommand& command)
{
    // Only AllowScale and ShowMenu have a page part; every other kind gives the empty string.
    if (command.kind == SFsCommand::EKind::AllowScale) {
        return command.bOn ? "scale on" : "scale off";
    }
    if (command.kind == SFsCommand::EKind::ShowMenu) {
        return command.bOn ? "menu on" : "menu off";
    }
    return std::string();
}

std::filesystem::path ResolveFsCommandProgram(const std::filesystem::path& folder,
                                              const std::string& strName, std::string& strWhyNot)
{
    namespace fs = std::filesystem;
    if (strName.empty()) {
        strWhyNot = "no program named";
        return {};
    }
    // An embedded NUL would cut the name short at the system call, and a separator would reach
    // another folder.
    if (strName.find('/') != std::string::npos || strName.find('\\') != std::string::npos ||
        strName.find('\0') != std::string::npos) {
        strWhyNot = "the name is not a plain file name";
        return {};
    }
    // Any ".." anywhere is refused, even inside "a..b", which is stricter than refusing whole ".."
    // parts.
    if (strName == "." || strName.find("..") != std::string::npos) {
        strWhyNot = "the name holds \"..\"";
        return {};
    }
    std::error_code error;
    // canonical requires the folder to exist and resolves its links, so the comparison at the end
    // uses real paths.
    const fs::path base = fs::canonical(folder, error);
    if (error) {
        strWhyNot = "the application has no fscommand folder";
        return {};
    }
    // Following links here means the check below sees where the name finally leads, not the link
    // itself.
    fs::path program = fs::canonical(base / strName, error);
    if (error) {
        strWhyNot = "no such program in the fscommand folder";
        return {};
    }
    // A link may not lead out of the folder.
    if (program.parent_path() != base) {
        strWhyNot = "the program lies outside the fscommand folder";
        return {};
    }
    const fs::file_status status = fs::status(program, error);
    const fs::perms anyExecute =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Any one execute bit is enough; whether the current user may actually run the file is not
    // checked.
    if (error || !fs::is_regular_file(status) ||
        (status.permissions() & anyExecute) == fs::perms::none) {
        strWhyNot = "not an executable file";
        return {};
    }
    return program;
}

std::string TraceLines(const std::string& strForm, const std::string& strText)
{
    std::string strOut;
    std::size_t from = 0;
    std::size_t lines = 0;
    std::size_t dropped = 0;
    std::string_view text = strText;
    // One line break at the end ends the last line; it does not start another.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
    } else if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    for (;;) {
        // CR, LF and CRLF each end a line.
        std::size_t end = text.find_first_of("\r\n", from);
        const std::string_view line =
            text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        // Lines past the limit are only counted; for example, 25 lines give 20 lines plus "[5 more
        // lines cut]".
        if (lines < kMaxTraceLines) {
            AppendLine(strOut, strForm, line);
            ++lines;
        } else {
            ++dropped;
        }
        if (end == std::string_view::npos) {
            break;
        }
        // CRLF is one break, so it does not leave an empty line between.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            ++end;
        }
        from = end + 1;
    }
    if (dropped > 0) {
        strOut += "trace [" + strForm + "] [" + std::to_string(dropped) + " more lines cut]\n";
    }
    return strOut;
}

} // namespace kiv::linuxhost
