// What the page says on its own account: which bodies are its notes, what an fscommand means,
// which program an exec may start, and what a movie's trace becomes on stderr.
#include "linuxrunner/PageNotes.h"
#include "linuxrunner/FormPage.h"
#include "linuxrunner/WebBridge.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kiv::linuxhost {
namespace {

namespace fs = std::filesystem;

TEST(PageNotesTest, OnlyWellFormedNotesOfTheReservedNamesAreNotes)
{
    // One row per body: whether it is a note, and if so its kind, form id and the one or two texts
    // it carries.
    struct SCase
    {
        const char* body;
        bool bNote;
        SPageNote::EKind kind;
        int formId;
        const wchar_t* first;
        const wchar_t* second;
    };
    using EKind = SPageNote::EKind;
    // In rows whose bNote is false only the note's absence is checked, so their other columns are
    // not compared.
    const SCase cases[] = {
        {R"(["#kiv:fscommand","0","quit",""])", true, EKind::FsCommand, 0, L"quit", L""},
        {R"(["#kiv:fscommand","12","exec","a b"])", true, EKind::FsCommand, 12, L"exec", L"a b"},
        {R"(["#kiv:trace","3","hello"])", true, EKind::Trace, 3, L"hello", L""},
        {R"(["#kiv:failure","0","why"])", true, EKind::Failure, 0, L"why", L""},
        // The wrong number of texts, a form id that is not one, a kind there is none of.
        {R"(["#kiv:fscommand","0","quit"])", false, EKind::Trace, 0, L"", L""},
        {R"(["#kiv:trace","0","a","b"])", false, EKind::Trace, 0, L"", L""},
        {R"(["#kiv:trace","-1","a"])", false, EKind::Trace, 0, L"", L""},
        {R"(["#kiv:trace","","a"])", false, EKind::Trace, 0, L"", L""},
        {R"(["#kiv:trace","1234567","a"])", false, EKind::Trace, 0, L"", L""},
        {R"(["#kiv:exec","0","a"])", false, EKind::Trace, 0, L"", L""},
        // A movie's call, however close its name.
        {R"([" #kiv:fscommand","0","quit",""])", false, EKind::Trace, 0, L"", L""},
        {R"(["#KIV:fscommand","0","quit",""])", false, EKind::Trace, 0, L"", L""},
        {R"(["kiv.Application.exit","000000",""])", false, EKind::Trace, 0, L"", L""},
    };
    // Every body must parse as items, so each refusal below comes from ReadPageNote and not from
    // malformed JSON.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.body);
        const auto vItems = ParsePageItems(c.body);
        ASSERT_TRUE(vItems.has_value());
        // A fscommand note needs exactly two texts after the form id, a trace or failure note
        // exactly one; an id of -1, an empty one or 1234567 is refused, while 12 is accepted.
        const auto note = ReadPageNote(*vItems);
        ASSERT_EQ(note.has_value(), c.bNote);
        if (note) {
            EXPECT_EQ(note->kind, c.kind);
            EXPECT_EQ(note->formId, c.formId);
            EXPECT_EQ(note->strFirst, c.first);
            EXPECT_EQ(note->strSecond, c.second);
        }
    }
}

TEST(PageNotesTest, FsCommandsMeanWhatTheStandalonePlayerMeant)
{
    using EKind = SFsCommand::EKind;
    struct SCase
    {
        const wchar_t* command;
        const wchar_t* argument;
        EKind kind;
        bool bOn;
        const char* pagePart;
    };
    // The command name matches without regard to case but exactly otherwise, so "quit " is
    // Unknown; "true" in any case or "1" turns bOn on, "false" or an empty argument leaves it off.
    const SCase cases[] = {
        {L"quit", L"", EKind::Quit, false, ""},
        {L"QUIT", L"", EKind::Quit, false, ""},
        {L"fullscreen", L"true", EKind::FullScreen, true, ""},
        {L"fullScreen", L"TRUE", EKind::FullScreen, true, ""},
        {L"fullscreen", L"false", EKind::FullScreen, false, ""},
        {L"fullscreen", L"", EKind::FullScreen, false, ""},
        {L"allowscale", L"false", EKind::AllowScale, false, "scale off"},
        {L"allowscale", L"1", EKind::AllowScale, true, "scale on"},
        {L"showmenu", L"false", EKind::ShowMenu, false, "menu off"},
        {L"showmenu", L"true", EKind::ShowMenu, true, "menu on"},
        {L"trapallkeys", L"true", EKind::TrapAllKeys, true, ""},
        {L"exec", L"run.sh", EKind::Exec, false, ""},
        {L"nosuch", L"true", EKind::Unknown, true, ""},
        {L"", L"", EKind::Unknown, false, ""},
        {L"quit ", L"", EKind::Unknown, false, ""},
    };
    // bOn is read from the argument whatever the command, which is why the unknown "nosuch" with
    // "true" still reports true.
    for (const SCase& c : cases) {
        const SFsCommand command = ReadFsCommand(c.command, c.argument);
        EXPECT_EQ(command.kind, c.kind) << c.command;
        EXPECT_EQ(command.bOn, c.bOn) << c.command << " " << c.argument;
        // Only allowscale and showmenu yield a part for the page; every other command yields an
        // empty one.
        EXPECT_EQ(PagePartOf(command), c.pagePart) << c.command;
    }
}

TEST(PageNotesTest, ExecFindsOnlyExecutableFilesOfTheFolderByPlainName)
{
    char pattern[] = "/tmp/kivfscommandXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path folder = root / "fscommand";
    fs::create_directories(folder / "sub");
    // Writes a one-line shell script and marks it executable (0755) or not (0644).
    const auto program = [](const fs::path& path, bool bExecutable) {
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), bExecutable ? 0755 : 0644);
    };
    program(folder / "run.sh", true);
    program(folder / "sub" / "deep.sh", true);
    program(folder / "plain.txt", false);
    program(root / "outside.sh", true);
    // out.sh leaves the folder, alias.sh stays inside it, and dir links to a folder rather than a
    // file.
    fs::create_symlink(root / "outside.sh", folder / "out.sh");
    fs::create_symlink(folder / "run.sh", folder / "alias.sh");
    fs::create_symlink(folder / "sub", folder / "dir");

    struct SCase
    {
        std::string name;
        const char* whyNot; // empty: found
    };
    // A reason text is the outcome: an empty name, a path separator of either kind or an embedded
    // NUL, and any name the ".." check catches (here "..", "." and "a..b") are refused before the
    // folder is searched.
    const SCase cases[] = {
        {"run.sh", ""},
        {"alias.sh", ""},
        {"", "no program named"},
        {"../outside.sh", "the name is not a plain file name"},
        {"sub/deep.sh", "the name is not a plain file name"},
        {"sub\\deep.sh", "the name is not a plain file name"},
        {std::string("run.sh\0x", 8), "the name is not a plain file name"},
        {"..", "the name holds \"..\""},
        {".", "the name holds \"..\""},
        {"a..b", "the name holds \"..\""},
        {"out.sh", "the program lies outside the fscommand folder"},
        {"dir", "not an executable file"},
        {"plain.txt", "not an executable file"},
        {"missing.sh", "no such program in the fscommand folder"},
    };
    for (const SCase& c : cases) {
        std::string strWhyNot;
        const fs::path found = ResolveFsCommandProgram(folder, c.name, strWhyNot);
        EXPECT_EQ(strWhyNot, c.whyNot) << c.name;
        // A program is returned exactly when no reason is given.
        EXPECT_EQ(found.empty(), *c.whyNot != '\0') << c.name;
        if (!found.empty()) {
            // Links are resolved, so alias.sh also yields the canonical path of run.sh.
            EXPECT_EQ(found, fs::canonical(folder / "run.sh")) << c.name;
        }
    }
    std::string strWhyNot;
    // A missing fscommand folder is reported as such, before the name is looked up.
    EXPECT_TRUE(ResolveFsCommandProgram(root / "none", "run.sh", strWhyNot).empty());
    EXPECT_EQ(strWhyNot, "the application has no fscommand folder");
    fs::remove_all(root);
}

TEST(PageNotesTest, TraceTextBecomesBoundedLinesWithTheFormsName)
{
    const std::string strLong(kMaxTraceLineBytes + 10, 'x');
    // A character of two bytes across the cut is not split.
    const std::string strAcross = std::string(kMaxTraceLineBytes - 1, 'y') + "\xC3\xBC" + "z";
    std::string strMany;
    // kMaxTraceLines + 5 lines; the final newline adds no empty line (as with "a\rb\r\nc\n"), so
    // exactly 5 lines are summarised as cut.
    for (std::size_t i = 0; i < kMaxTraceLines + 5; ++i) {
        strMany += "l\n";
    }
    std::string strManyExpected;
    for (std::size_t i = 0; i < kMaxTraceLines; ++i) {
        strManyExpected += "trace [f] l\n";
    }
    strManyExpected += "trace [f] [5 more lines cut]\n";
    // Each line gets the "trace [f] " prefix; \r, \r\n and \n all end a line, an empty text still
    // gives one empty line, control characters other than tab become '?', and valid UTF-8 passes
    // through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"hello", "trace [f] hello\n"},
        {"", "trace [f] \n"},
        {"a\nb", "trace [f] a\ntrace [f] b\n"},
        {"a\rb\r\nc\n", "trace [f] a\ntrace [f] b\ntrace [f] c\n"},
        {"a\n\nb", "trace [f] a\ntrace [f] \ntrace [f] b\n"},
        {"bell\x07 tab\t esc\x1b[31m", "trace [f] bell? tab\t esc?[31m\n"},
        {"\xC3\xBC\xE2\x82\xAC", "trace [f] \xC3\xBC\xE2\x82\xAC\n"},
        {strLong, "trace [f] " + std::string(kMaxTraceLineBytes, 'x') + " [cut]\n"},
        {strAcross, "trace [f] " + std::string(kMaxTraceLineBytes - 1, 'y') + " [cut]\n"},
        {strMany, strManyExpected},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TraceLines("f", text), expected) << text.substr(0, 40);
    }
}

// The player drops trace lines below "info": the page lets them through only when they are
// asked for, and a page without them pays nothing for them.
TEST(PageNotesTest, ThePageAsksForTraceLinesOnlyWithTheOption)
{
    struct SCase
    {
        const char* asked;
        bool bTrace;
        bool bBare;
        const char* level;
        const char* attach;
    };
    // The page's log level is the asked one, lowered to "info" when traces are asked for and the
    // asked level is above it; kivAttach carries the form id and the trace flag, and a bare page
    // has no kivAttach and keeps the asked level.
    const SCase cases[] = {
        {"error", false, false, "error", "kivAttach(player,4,false);"},
        {"error", true, false, "info", "kivAttach(player,4,true);"},
        {"warn", true, false, "info", "kivAttach(player,4,true);"},
        {"info", true, false, "info", "kivAttach(player,4,true);"},
        {"debug", true, false, "debug", "kivAttach(player,4,true);"},
        {"debug", false, false, "debug", "kivAttach(player,4,false);"},
        {"error", true, true, "error", nullptr},
    };
    for (const SCase& c : cases) {
        SFormPageSettings settings;
        settings.formId = 4;
        settings.strMovieUrl = "/movie/5.swf";
        settings.strLogLevel = c.asked;
        settings.bTraceMovie = c.bTrace;
        settings.bBare = c.bBare;
        const std::string strPage = BuildFormPage(settings);
        EXPECT_NE(strPage.find(std::string("logLevel:\"") + c.level + "\""), std::string::npos)
            << c.asked << " " << c.bTrace;
        if (c.attach != nullptr) {
            EXPECT_NE(strPage.find(c.attach), std::string::npos) << c.asked << " " << c.bTrace;
        } else {
            EXPECT_EQ(strPage.find("kivAttach"), std::string::npos);
        }
    }
}

} // namespace
} // namespace kiv::linuxhost
