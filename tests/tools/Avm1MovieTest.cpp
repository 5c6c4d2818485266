#include "avm1/Avm1Movie.h"
#include "ToolTestSupport.h"
#include "avm1/ActionAssembler.h"
#include "avm1/Disassembler.h"
#include "swfwriter/SwfHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using kiv::avm1::CActionAssembler;
using kiv::avm1::CatchTarget;
using kiv::avm1::CAvm1Movie;
using kiv::avm1::Function2Header;
using kiv::avm1::PushValue;
using Bytes = std::vector<unsigned char>;

const std::string kPlaceholder = "@@PORT_PLACEHOLDER@@";

// Loader-like code. No undefined and no doubles: yaswfp reads neither the way players do.
void WriteLoader(CActionAssembler& a)
{
    a.ConstantPool({"port", kPlaceholder});
    a.Push({"port", kPlaceholder});
    a.SetVariable();
    Function2Header header;
    header.name = "connect";
    header.registerCount = 3;
    header.flags = kiv::avm1::kPreloadThis | kiv::avm1::kSuppressArguments;
    header.params = {{2, "host"}};
    a.DefineFunction2(header, [](CActionAssembler& f) {
        f.Try(
            CatchTarget::Variable("e"),
            [](CActionAssembler& t) {
                t.Push({PushValue::Register(2)});
                t.Trace();
            },
            [](CActionAssembler& c) {
                c.Push({"e"});
                c.GetVariable();
                c.Trace();
            },
            nullptr);
        f.Push({PushValue::Register(1)});
        f.Return();
    });
    a.DefineFunction("later", {"when"}, [](CActionAssembler& f) {
        f.Push({PushValue::Null()});
        f.Return();
    });
    a.Label("wait");
    a.Push({"port"});
    a.GetVariable();
    a.Not();
    a.If("wait");
    a.Push({PushValue::Float(2.5F), 7, true});
    a.StoreRegister(0);
    a.Pop();
    a.Pop();
    a.Pop();
    a.GetURL("movie.swf", "_level1");
    a.Stop();
}

Bytes BuildLoaderMovie()
{
    kiv::avm1::MovieSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.frameRate = 12;
    settings.background = 0x102030;
    settings.fileAttributes = kiv::swf::kFileUseNetwork;
    CAvm1Movie movie(settings);

    CActionAssembler spriteCode;
    spriteCode.Stop();
    kiv::swf::CSwfTagList sprite;
    std::string error;
    EXPECT_TRUE(kiv::avm1::AddDoAction(sprite, spriteCode, error)) << error;
    sprite.ShowFrame();
    movie.DefineSprite(1, sprite);

    CActionAssembler init;
    init.Push({"ready", true});
    init.SetVariable();
    movie.DoInitAction(1, init);

    movie.FrameLabel("main");
    CActionAssembler code;
    WriteLoader(code);
    movie.DoAction(code);
    movie.ShowFrame();

    Bytes out;
    EXPECT_TRUE(movie.Finish(out, error)) << error;
    return out;
}

std::uint32_t LengthField(const Bytes& movie)
{
    return movie[4] | (movie[5] << 8) | (movie[6] << 16) |
           (static_cast<std::uint32_t>(movie[7]) << 24);
}

// Sizes worked out by hand: the connect body is 12 (Try) + 6 + 8 + 6 bytes, the DoAction
// 31 + 7 + 1 + 24 + 32 + 23 + 12 + 15 + 4 + 3 + 21 + 1 + 1.
const char kLoaderListing[] = R"(FWS version 8, 255 bytes, stage 320 x 240 px, 12 fps, 1 frame(s)
FileAttributes (69), 4 bytes: UseNetwork
SetBackgroundColor (9), 3 bytes: #102030
DefineSprite (39), 12 bytes: sprite 1, 1 frame(s)
    DoAction (12), 2 bytes
        Stop
        End
    ShowFrame (1), 0 bytes: end of frame 1
    End (0), 0 bytes
DoInitAction (59), 16 bytes: sprite 1
    Push "ready", true
    SetVariable
    End
FrameLabel (43), 5 bytes: "main"
DoAction (12), 175 bytes
    ConstantPool 2
      #0 "port"
      #1 "@@PORT_PLACEHOLDER@@"
    Push c8[0]="port", c8[1]="@@PORT_PLACEHOLDER@@"
    SetVariable
    DefineFunction2 "connect"(r2:host) registers 3 preloadThis suppressArguments size 32
    ; r1=this r2=host
    {
        Try catch "e", sizes 6/8/0
        {
            Push r2
            Trace
        }
        catch
        {
            Push "e"
            GetVariable
            Trace
        }
        Push r1
        Return
    }
    DefineFunction "later"(when) size 5
    {
        Push null
        Return
    }
  L1:
    Push c8[0]="port"
    GetVariable
    Not
    If L1
    Push 2.5f, 7, true
    StoreRegister r0
    Pop
    Pop
    Pop
    GetURL "movie.swf", "_level1"
    Stop
    End
ShowFrame (1), 0 bytes: end of frame 1
End (0), 0 bytes
)";

TEST(Avm1Movie, WritesAnUncompressedVersion8MovieThatListsBack)
{
    const Bytes movie = BuildLoaderMovie();
    ASSERT_GT(movie.size(), 8U);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
    EXPECT_EQ(movie[3], 8);
    EXPECT_EQ(LengthField(movie), movie.size());

    kiv::swf::SwfHeader header;
    std::string error;
    ASSERT_TRUE(kiv::swf::ReadSwfHeader(movie.data(), movie.size(), header, error)) << error;
    const std::vector<std::uint16_t> codes = {69, 9, 39, 59, 43, 12, 1, 0};
    EXPECT_EQ(header.tagCodes, codes);

    std::string text;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), text, error)) << error;
    EXPECT_EQ(text, kLoaderListing);
}

TEST(Avm1Movie, TextPatchedInPlaceKeepsTheMovieWhole)
{
    Bytes movie = BuildLoaderMovie();
    const auto at =
        std::search(movie.begin(), movie.end(), kPlaceholder.begin(), kPlaceholder.end());
    ASSERT_NE(at, movie.end());
    // Once in the pool, pushed by index: one patch changes every use.
    EXPECT_EQ(std::search(at + 1, movie.end(), kPlaceholder.begin(), kPlaceholder.end()),
              movie.end());
    std::string port = "51234";
    port.resize(kPlaceholder.size(), ' ');
    std::copy(port.begin(), port.end(), at);

    EXPECT_EQ(LengthField(movie), movie.size());
    std::string text;
    std::string error;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), text, error)) << error;
    EXPECT_NE(text.find("Push c8[0]=\"port\", c8[1]=\"" + port + "\""), std::string::npos) << text;
}

TEST(Avm1Movie, ReportsTheFirstProblem)
{
    struct Bad
    {
        const char* what;
        kiv::avm1::MovieSettings settings;
        std::function<void(CAvm1Movie&)> build;
        const char* message;
    };
    kiv::avm1::MovieSettings as3;
    as3.fileAttributes = kiv::swf::kFileActionScript3;
    kiv::avm1::MovieSettings flat;
    flat.height = 0;
    const Bad cases[] = {
        {"no frames", {}, [](CAvm1Movie&) {}, "at least one frame"},
        {"code that does not assemble",
         {},
         [](CAvm1Movie& m) {
             CActionAssembler code;
             code.Jump("nowhere");
             m.DoAction(code);
             m.ShowFrame();
         },
         "DoAction: Jump: unknown label 'nowhere'"},
        {"init actions of a sprite not defined",
         {},
         [](CAvm1Movie& m) {
             CActionAssembler code;
             code.Stop();
             m.DoInitAction(4, code);
             m.ShowFrame();
         },
         "DoInitAction for sprite 4 before its definition"},
        {"a label with a NUL",
         {},
         [](CAvm1Movie& m) {
             m.FrameLabel(std::string("a\0b", 3));
             m.ShowFrame();
         },
         "FrameLabel: string with an embedded NUL byte"},
        {"ActionScript 3 in a version 8 movie", as3, [](CAvm1Movie& m) { m.ShowFrame(); },
         "ActionScript3 needs SWF version 9"},
        {"an empty stage", flat, [](CAvm1Movie& m) { m.ShowFrame(); },
         "width and height must be 1..8191 pixels"},
    };
    for (const Bad& bad : cases) {
        CAvm1Movie movie(bad.settings);
        bad.build(movie);
        Bytes out;
        std::string error;
        EXPECT_FALSE(movie.Finish(out, error)) << bad.what;
        EXPECT_NE(error.find(bad.message), std::string::npos)
            << bad.what << ": got '" << error << "'";
    }
}

// The same movie through a parser that is not ours.
const char kYaswfpListing[] = R"(FWS version 8 length 255 frames 1
FileAttributes UseNetwork=1 HasMetadata=0 ActionScript3=0
SetBackgroundColor #102030
DefineSprite 1 frames 1
  DoAction
    Stop
  ShowFrame
  End
DoInitAction sprite 1
  Push string
  Push boolean
  SetVariable
FrameLabel main
DoAction
  ConstantPool port, @@PORT_PLACEHOLDER@@
  Push constant8
  Push constant8
  SetVariable
  DefineFunction2 connect(r2:host) registers 3 32 bytes
  Try (9 bytes unread)
  Push register
  Trace
  Push string
  GetVariable
  Trace
  Push register
  Return
  DefineFunction later(when) 5 bytes
  Push null
  Return
  Push constant8
  GetVariable
  Not
  If -12
  Push float
  Push integer
  Push boolean
  StoreRegister (1 bytes unread)
  Pop
  Pop
  Pop
  GetURL movie.swf _level1
  Stop
ShowFrame
End
)";

TEST(Avm1Movie, AnotherParserReadsTheSameTagsAndActions)
{
    kiv::tooltest::CScratchDir scratch;
    const kiv::tooltest::ToolRun probe =
        kiv::tooltest::RunProgram(KIV_PYTHON3, {"-c", "import yaswfp"}, scratch);
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/setup test installs it)";
    }
    kiv::tooltest::WriteBytes(scratch.Path() / "loader.swf", BuildLoaderMovie());
    const kiv::tooltest::ToolRun run =
        kiv::tooltest::RunProgram(KIV_PYTHON3, {YASWFP_LISTING, scratch / "loader.swf"}, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kYaswfpListing);
}

} // namespace
