#include "ToolTestSupport.h"
#include "avm1/ActionAssembler.h"
#include "avm1/Disassembler.h"
#include "swfwriter/SwfMovie.h"
#include "swfwriter/SwfWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kiv::avm1::CActionAssembler;
using kiv::avm1::CatchTarget;
using kiv::avm1::Function2Header;
using kiv::avm1::PushValue;
using Bytes = std::vector<unsigned char>;

// A little of everything a loader does: a pooled loop, a register function with try/catch, a
// plain function, a With block and a URL request.
void WriteSample(CActionAssembler& a)
{
    a.ConstantPool({"count", "onLoad"});
    a.Push({"count", 0});
    a.SetVariable();
    a.Label("loop");
    a.Push({"count"});
    a.GetVariable();
    a.Push({3});
    a.Less2();
    a.Not();
    a.If("done");
    a.Push({"count", "count"});
    a.GetVariable();
    a.Increment();
    a.SetVariable();
    a.Jump("loop");
    a.Label("done");

    Function2Header header;
    header.name = "onLoad";
    header.registerCount = 4;
    header.flags =
        kiv::avm1::kPreloadThis | kiv::avm1::kPreloadRoot | kiv::avm1::kSuppressArguments;
    header.params = {{3, "ok"}, {0, "why"}};
    a.DefineFunction2(header, [](CActionAssembler& f) {
        f.Push({PushValue::Register(3)});
        f.If("fine");
        f.Try(
            CatchTarget::Variable("e"),
            [](CActionAssembler& t) {
                t.Push({"why"});
                t.GetVariable();
                t.Throw();
            },
            [](CActionAssembler& c) {
                c.Push({"e"});
                c.GetVariable();
                c.Trace();
            },
            [](CActionAssembler& fin) {
                fin.Push({PushValue::Null()});
                fin.Pop();
            });
        f.Label("fine");
        f.Push({PushValue::Register(1)});
        f.Return();
    });
    a.DefineFunction("helper", {"a", "b"}, [](CActionAssembler& f) {
        f.Push({"a"});
        f.GetVariable();
        f.Push({"b"});
        f.GetVariable();
        f.Add2();
        f.Return();
    });
    a.Push({"_root"});
    a.GetVariable();
    a.With([](CActionAssembler& w) {
        w.Push({1.5, PushValue::Float(0.25F), PushValue::Undefined(), true, -7, "say \"hi\"\n"});
        w.Trace();
    });
    a.Push({"http://x", ""});
    a.GetURL2(kiv::avm1::UrlMethod::Get, false, false);
    a.Push({"onLoad"});
    a.GotoFrame2(true, 2);
    a.Stop();
}

// Sizes worked out by hand: the onLoad body is 5 + 5 + 12 (Try) + 10 + 8 + 5 + 5 + 1 bytes.
const char kSampleListing[] = R"(  ConstantPool 2
    #0 "count"
    #1 "onLoad"
  Push c8[0]="count", 0
  SetVariable
L1:
  Push c8[0]="count"
  GetVariable
  Push 3
  Less2
  Not
  If L2
  Push c8[0]="count", c8[0]="count"
  GetVariable
  Increment
  SetVariable
  Jump L1
L2:
  DefineFunction2 "onLoad"(r3:ok, why) registers 4 preloadThis suppressArguments preloadRoot size 51
  ; r1=this r2=_root r3=ok
  {
      Push r3
      If L3
      Try catch "e" finally, sizes 10/8/5
      {
          Push "why"
          GetVariable
          Throw
      }
      catch
      {
          Push "e"
          GetVariable
          Trace
      }
      finally
      {
          Push null
          Pop
      }
    L3:
      Push r1
      Return
  }
  DefineFunction "helper"(a, b) size 16
  {
      Push "a"
      GetVariable
      Push "b"
      GetVariable
      Add2
      Return
  }
  Push "_root"
  GetVariable
  With size 37
  {
      Push 1.5, 0.25f, undefined, true, -7, "say \"hi\"\n"
      Trace
  }
  Push "http://x", ""
  GetURL2 GET
  Push c8[1]="onLoad"
  GotoFrame2 play, scene bias 2
  Stop
  End
)";

TEST(Avm1Disassembler, ListsWhatTheAssemblerWrote)
{
    CActionAssembler assembler;
    WriteSample(assembler);
    Bytes code;
    std::string error;
    ASSERT_TRUE(assembler.Finish(code, error)) << error;
    std::string text;
    ASSERT_TRUE(kiv::avm1::DisassembleActions(code.data(), code.size(), text, error)) << error;
    EXPECT_EQ(text, kSampleListing);
}

struct ListingCase
{
    const char* what;
    Bytes bytes;
    bool ok;
    const char* expected; // the listing, or text found in the error
};

TEST(Avm1Disassembler, ListsOddCodeAndRefusesBrokenRecords)
{
    const ListingCase cases[] = {
        {"unknown actions, short and long",
         {0x01, 0xF0, 2, 0, 9, 9, 0x00},
         true,
         "  Unknown 0x01\n  Unknown 0xF0, 2 byte(s)\n  End\n"},
        {"a branch into the middle of an action",
         {0x99, 2, 0, 1, 0, 0x96, 2, 0, 5, 1, 0x00},
         true,
         "  Jump 1 ; target is not the start of an action\n  Push true\n  End\n"},
        {"a backward branch and a label on End",
         {0x9D, 2, 0, 5, 0, 0x99, 2, 0, 0xF6, 0xFF, 0x00},
         true,
         "L1:\n  If L2\n  Jump L1\nL2:\n  End\n"},
        {"a constant without a pool", {0x96, 2, 0, 8, 4, 0x00}, true, "  Push c8[4]=?\n  End\n"},
        {"bytes after End", {0x00, 0x07}, true, "  End\n  ; 1 byte(s) after End\n"},
        {"an empty function body at the end",
         {0x9B, 5, 0, 0, 0, 0, 0, 0, 0x00},
         true,
         "  DefineFunction \"\"() size 0\n  {\n  }\n  End\n"},
        {"a record cut off", {0x96, 5, 0, 0}, false, "runs past the end of the actions"},
        {"a length field cut off", {0x96, 5}, false, "length field cut off"},
        {"no end byte", {0x07}, false, "no end byte closing the actions"},
        {"a function body past the end",
         {0x9B, 5, 0, 0, 0, 0, 9, 0, 0x07, 0x00},
         false,
         "function body of 9 bytes runs past the end of the actions"},
        {"a body ending inside an action",
         {0x94, 2, 0, 2, 0, 0x96, 2, 0, 5, 1, 0x00},
         false,
         "With block ends inside the action at 0x000A"},
        {"an unknown push type",
         {0x96, 1, 0, 10, 0x00},
         false,
         "action at 0x0000 (Push): operands do not match the record length 1"},
        {"GotoFrame with a byte too many",
         {0x81, 3, 0, 1, 0, 0, 0x00},
         false,
         "(GotoFrame): operands do not match"},
        {"a pool entry without its NUL",
         {0x88, 3, 0, 1, 0, 'a', 0x00},
         false,
         "constant pool does not match the record length 3"},
    };
    for (const ListingCase& c : cases) {
        std::string text;
        std::string error;
        const bool ok = kiv::avm1::DisassembleActions(c.bytes.data(), c.bytes.size(), text, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_EQ(text, c.expected) << c.what;
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos)
                << c.what << ": got '" << error << "'";
        }
    }
}

TEST(Avm1Disassembler, ListsTheTagsOfAMovie)
{
    kiv::swf::MovieSettings settings;
    settings.version = 8;
    settings.frameLabel = "start";
    settings.traceText = "hi";
    settings.frameCount = 2;
    Bytes movie;
    std::string error;
    ASSERT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    std::string text;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), text, error)) << error;
    EXPECT_EQ(text, "FWS version 8, 57 bytes, stage 550 x 400 px, 24 fps, 2 frame(s)\n"
                    "FileAttributes (69), 4 bytes: no flags\n"
                    "SetBackgroundColor (9), 3 bytes: #FFFFFF\n"
                    "FrameLabel (43), 6 bytes: \"start\"\n"
                    "DoAction (12), 9 bytes\n"
                    "    Push \"hi\"\n"
                    "    Trace\n"
                    "    End\n"
                    "ShowFrame (1), 0 bytes: end of frame 1\n"
                    "ShowFrame (1), 0 bytes: end of frame 2\n"
                    "End (0), 0 bytes\n");

    settings.version = 10;
    settings.compress = true;
    ASSERT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    text.clear();
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), text, error)) << error;
    EXPECT_EQ(text.rfind("CWS version 10, 57 bytes", 0), 0U) << text;
}

TEST(Avm1Disassembler, NamesTheTagWhoseActionsAreBroken)
{
    kiv::swf::CSwfWriter writer(8, 10, 10, 12.0);
    writer.AddDoAction({0x96, 9, 0, 0x00}); // a Push longer than the tag
    writer.ShowFrame();
    Bytes movie;
    std::string error;
    ASSERT_TRUE(writer.Finish(false, movie, error)) << error;
    std::string text;
    EXPECT_FALSE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), text, error));
    EXPECT_EQ(error.rfind("DoAction (12), 4 bytes: action at 0x0000 (Push)", 0), 0U) << error;
}

class Avm1disProgram : public ::testing::Test
{
protected:
    kiv::tooltest::ToolRun Run(const std::vector<std::string>& args)
    {
        return kiv::tooltest::RunProgram(AVM1DIS_PATH, args, m_scratch);
    }

    kiv::tooltest::CScratchDir m_scratch;
};

TEST_F(Avm1disProgram, ListsAMovieOrBareActions)
{
    Bytes movie;
    std::string error;
    kiv::swf::MovieSettings settings;
    settings.traceText = "hello";
    ASSERT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    kiv::tooltest::WriteBytes(m_scratch.Path() / "movie.swf", movie);
    std::string expected;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), expected, error));
    kiv::tooltest::ToolRun run = Run({m_scratch / "movie.swf"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);

    CActionAssembler assembler;
    WriteSample(assembler);
    Bytes code;
    ASSERT_TRUE(assembler.Finish(code, error)) << error;
    kiv::tooltest::WriteBytes(m_scratch.Path() / "code.bin", code);
    run = Run({"--actions", m_scratch / "code.bin"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kSampleListing);
}

TEST_F(Avm1disProgram, AnswersHelpVersionAndMistakes)
{
    kiv::tooltest::ToolRun run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("usage: avm1dis FILE.swf", 0), 0U) << run.out;

    run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "avm1dis 1.0\n");

    run = Run({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no file given"), std::string::npos) << run.err;

    run = Run({"--bogus"});
    EXPECT_EQ(run.exitCode, 2);

    run = Run({m_scratch / "missing.swf"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;

    kiv::tooltest::WriteText(m_scratch.Path() / "bad.swf", "FWS\x08 not a movie");
    run = Run({m_scratch / "bad.swf"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("bad.swf: "), std::string::npos) << run.err;
}

} // namespace
