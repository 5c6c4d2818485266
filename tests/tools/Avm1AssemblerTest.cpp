#include "avm1/ActionAssembler.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using kiv::avm1::CActionAssembler;
using kiv::avm1::CatchTarget;
using kiv::avm1::Function2Header;
using kiv::avm1::PushValue;
using Bytes = std::vector<unsigned char>;
using Build = std::function<void(CActionAssembler&)>;

// The records without the closing end byte, which every result must carry.
Bytes Assemble(const Build& build, int version = 8)
{
    CActionAssembler assembler(version);
    build(assembler);
    Bytes out;
    std::string error;
    EXPECT_TRUE(assembler.Finish(out, error)) << error;
    if (out.empty()) {
        return out;
    }
    EXPECT_EQ(out.back(), 0x00);
    out.pop_back();
    return out;
}

struct SimpleCase
{
    const char* name;
    unsigned char code;
    void (CActionAssembler::*emit)();
};

// Codes as published for each action, typed here apart from the assembler's own list.
const SimpleCase kSimpleActions[] = {
    {"NextFrame", 0x04, &CActionAssembler::NextFrame},
    {"PreviousFrame", 0x05, &CActionAssembler::PreviousFrame},
    {"Play", 0x06, &CActionAssembler::Play},
    {"Stop", 0x07, &CActionAssembler::Stop},
    {"ToggleQuality", 0x08, &CActionAssembler::ToggleQuality},
    {"StopSounds", 0x09, &CActionAssembler::StopSounds},
    {"Add", 0x0A, &CActionAssembler::Add},
    {"Subtract", 0x0B, &CActionAssembler::Subtract},
    {"Multiply", 0x0C, &CActionAssembler::Multiply},
    {"Divide", 0x0D, &CActionAssembler::Divide},
    {"Equals", 0x0E, &CActionAssembler::Equals},
    {"Less", 0x0F, &CActionAssembler::Less},
    {"And", 0x10, &CActionAssembler::And},
    {"Or", 0x11, &CActionAssembler::Or},
    {"Not", 0x12, &CActionAssembler::Not},
    {"StringEquals", 0x13, &CActionAssembler::StringEquals},
    {"StringLength", 0x14, &CActionAssembler::StringLength},
    {"StringExtract", 0x15, &CActionAssembler::StringExtract},
    {"Pop", 0x17, &CActionAssembler::Pop},
    {"ToInteger", 0x18, &CActionAssembler::ToInteger},
    {"GetVariable", 0x1C, &CActionAssembler::GetVariable},
    {"SetVariable", 0x1D, &CActionAssembler::SetVariable},
    {"SetTarget2", 0x20, &CActionAssembler::SetTarget2},
    {"StringAdd", 0x21, &CActionAssembler::StringAdd},
    {"GetProperty", 0x22, &CActionAssembler::GetProperty},
    {"SetProperty", 0x23, &CActionAssembler::SetProperty},
    {"CloneSprite", 0x24, &CActionAssembler::CloneSprite},
    {"RemoveSprite", 0x25, &CActionAssembler::RemoveSprite},
    {"Trace", 0x26, &CActionAssembler::Trace},
    {"StartDrag", 0x27, &CActionAssembler::StartDrag},
    {"EndDrag", 0x28, &CActionAssembler::EndDrag},
    {"StringLess", 0x29, &CActionAssembler::StringLess},
    {"Throw", 0x2A, &CActionAssembler::Throw},
    {"CastOp", 0x2B, &CActionAssembler::CastOp},
    {"ImplementsOp", 0x2C, &CActionAssembler::ImplementsOp},
    {"RandomNumber", 0x30, &CActionAssembler::RandomNumber},
    {"MBStringLength", 0x31, &CActionAssembler::MBStringLength},
    {"CharToAscii", 0x32, &CActionAssembler::CharToAscii},
    {"AsciiToChar", 0x33, &CActionAssembler::AsciiToChar},
    {"GetTime", 0x34, &CActionAssembler::GetTime},
    {"MBStringExtract", 0x35, &CActionAssembler::MBStringExtract},
    {"MBCharToAscii", 0x36, &CActionAssembler::MBCharToAscii},
    {"MBAsciiToChar", 0x37, &CActionAssembler::MBAsciiToChar},
    {"Delete", 0x3A, &CActionAssembler::Delete},
    {"Delete2", 0x3B, &CActionAssembler::Delete2},
    {"DefineLocal", 0x3C, &CActionAssembler::DefineLocal},
    {"CallFunction", 0x3D, &CActionAssembler::CallFunction},
    {"Return", 0x3E, &CActionAssembler::Return},
    {"Modulo", 0x3F, &CActionAssembler::Modulo},
    {"NewObject", 0x40, &CActionAssembler::NewObject},
    {"DefineLocal2", 0x41, &CActionAssembler::DefineLocal2},
    {"InitArray", 0x42, &CActionAssembler::InitArray},
    {"InitObject", 0x43, &CActionAssembler::InitObject},
    {"TypeOf", 0x44, &CActionAssembler::TypeOf},
    {"TargetPath", 0x45, &CActionAssembler::TargetPath},
    {"Enumerate", 0x46, &CActionAssembler::Enumerate},
    {"Add2", 0x47, &CActionAssembler::Add2},
    {"Less2", 0x48, &CActionAssembler::Less2},
    {"Equals2", 0x49, &CActionAssembler::Equals2},
    {"ToNumber", 0x4A, &CActionAssembler::ToNumber},
    {"ToString", 0x4B, &CActionAssembler::ToString},
    {"PushDuplicate", 0x4C, &CActionAssembler::PushDuplicate},
    {"StackSwap", 0x4D, &CActionAssembler::StackSwap},
    {"GetMember", 0x4E, &CActionAssembler::GetMember},
    {"SetMember", 0x4F, &CActionAssembler::SetMember},
    {"Increment", 0x50, &CActionAssembler::Increment},
    {"Decrement", 0x51, &CActionAssembler::Decrement},
    {"CallMethod", 0x52, &CActionAssembler::CallMethod},
    {"NewMethod", 0x53, &CActionAssembler::NewMethod},
    {"InstanceOf", 0x54, &CActionAssembler::InstanceOf},
    {"Enumerate2", 0x55, &CActionAssembler::Enumerate2},
    {"BitAnd", 0x60, &CActionAssembler::BitAnd},
    {"BitOr", 0x61, &CActionAssembler::BitOr},
    {"BitXor", 0x62, &CActionAssembler::BitXor},
    {"BitLShift", 0x63, &CActionAssembler::BitLShift},
    {"BitRShift", 0x64, &CActionAssembler::BitRShift},
    {"BitURShift", 0x65, &CActionAssembler::BitURShift},
    {"StrictEquals", 0x66, &CActionAssembler::StrictEquals},
    {"Greater", 0x67, &CActionAssembler::Greater},
    {"StringGreater", 0x68, &CActionAssembler::StringGreater},
    {"Extends", 0x69, &CActionAssembler::Extends},
    {"Call", 0x9E, &CActionAssembler::Call},
};

TEST(Avm1Assembler, ActionsWithoutOperandsAreOneByteOrAnEmptyLongRecord)
{
    for (const SimpleCase& action : kSimpleActions) {
        const Bytes bytes = Assemble([&](CActionAssembler& a) { (a.*action.emit)(); });
        // From 0x80 on every record has a length, even an empty one.
        const Bytes expected = action.code >= 0x80 ? Bytes{action.code, 0, 0} : Bytes{action.code};
        EXPECT_EQ(bytes, expected) << action.name;
        EXPECT_STREQ(kiv::avm1::FindAction(action.code)->name, action.name);
    }
}

TEST(Avm1Assembler, EveryActionOfTheListIsCovered)
{
    std::set<unsigned> codes;
    for (const SimpleCase& action : kSimpleActions) {
        EXPECT_TRUE(codes.insert(action.code).second) << action.name;
    }
    // The actions with operands, by their published codes.
    const unsigned withOperands[] = {0x81, 0x83, 0x87, 0x88, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E,
                                     0x8F, 0x94, 0x96, 0x99, 0x9A, 0x9B, 0x9D, 0x9F};
    for (const unsigned code : withOperands) {
        EXPECT_TRUE(codes.insert(code).second) << code;
    }
    unsigned known = 0;
    for (unsigned code = 0; code < 256; ++code) {
        const kiv::avm1::ActionInfo* info = kiv::avm1::FindAction(static_cast<std::uint8_t>(code));
        known += info != nullptr ? 1 : 0;
        EXPECT_EQ(info != nullptr, codes.count(code) == 1) << code;
    }
    EXPECT_EQ(known, codes.size());
}

struct EncodingCase
{
    const char* what;
    Build build;
    Bytes expected;
};

TEST(Avm1Assembler, RecordsHaveThePublishedLayout)
{
    using kiv::avm1::UrlMethod;
    const EncodingCase cases[] = {
        {"GotoFrame", [](CActionAssembler& a) { a.GotoFrame(5); }, {0x81, 2, 0, 5, 0}},
        {"GetURL",
         [](CActionAssembler& a) { a.GetURL("a", "_b"); },
         {0x83, 5, 0, 'a', 0, '_', 'b', 0}},
        {"GetURL2 POST into a sprite, loading variables",
         [](CActionAssembler& a) { a.GetURL2(UrlMethod::Post, true, true); },
         {0x9A, 1, 0, 0xC2}},
        {"GetURL2 GET",
         [](CActionAssembler& a) { a.GetURL2(UrlMethod::Get, false, false); },
         {0x9A, 1, 0, 0x01}},
        {"GetURL2 loadMovie",
         [](CActionAssembler& a) { a.GetURL2(UrlMethod::None, true, false); },
         {0x9A, 1, 0, 0x40}},
        {"GotoFrame2 and play",
         [](CActionAssembler& a) { a.GotoFrame2(true); },
         {0x9F, 1, 0, 0x01}},
        {"GotoFrame2 with a scene bias",
         [](CActionAssembler& a) { a.GotoFrame2(false, 3); },
         {0x9F, 3, 0, 0x02, 3, 0}},
        {"GoToLabel", [](CActionAssembler& a) { a.GoToLabel("x"); }, {0x8C, 2, 0, 'x', 0}},
        {"SetTarget to the main timeline",
         [](CActionAssembler& a) { a.SetTarget(""); },
         {0x8B, 1, 0, 0}},
        {"WaitForFrame", [](CActionAssembler& a) { a.WaitForFrame(7, 2); }, {0x8A, 3, 0, 7, 0, 2}},
        {"WaitForFrame2", [](CActionAssembler& a) { a.WaitForFrame2(4); }, {0x8D, 1, 0, 4}},
        {"StoreRegister", [](CActionAssembler& a) { a.StoreRegister(3); }, {0x87, 1, 0, 3}},
        {"Push type 0 string",
         [](CActionAssembler& a) { a.Push({"ab"}); },
         {0x96, 4, 0, 0, 'a', 'b', 0}},
        {"Push type 1 float",
         [](CActionAssembler& a) { a.Push({PushValue::Float(1.5F)}); },
         {0x96, 5, 0, 1, 0x00, 0x00, 0xC0, 0x3F}},
        {"Push type 2 null",
         [](CActionAssembler& a) { a.Push({PushValue::Null()}); },
         {0x96, 1, 0, 2}},
        {"Push type 3 undefined",
         [](CActionAssembler& a) { a.Push({PushValue::Undefined()}); },
         {0x96, 1, 0, 3}},
        {"Push type 4 register",
         [](CActionAssembler& a) { a.Push({PushValue::Register(2)}); },
         {0x96, 2, 0, 4, 2}},
        {"Push type 5 boolean",
         [](CActionAssembler& a) {
             a.Push({true, false});
         },
         {0x96, 4, 0, 5, 1, 5, 0}},
        // 0.1 is 0x3FB999999999999A: the high half comes first, each half little-endian.
        {"Push type 6 double",
         [](CActionAssembler& a) { a.Push({0.1}); },
         {0x96, 9, 0, 6, 0x99, 0x99, 0xB9, 0x3F, 0x9A, 0x99, 0x99, 0x99}},
        {"Push type 7 integer",
         [](CActionAssembler& a) { a.Push({-2}); },
         {0x96, 5, 0, 7, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"Push type 8 constant8",
         [](CActionAssembler& a) {
             a.ConstantPool({"a", "b"});
             a.Push({PushValue::Constant8(1)});
         },
         {0x88, 6, 0, 2, 0, 'a', 0, 'b', 0, 0x96, 2, 0, 8, 1}},
        {"Push type 9 constant16",
         [](CActionAssembler& a) {
             a.ConstantPool({"a", "b"});
             a.Push({PushValue::Constant16(1)});
         },
         {0x88, 6, 0, 2, 0, 'a', 0, 'b', 0, 0x96, 3, 0, 9, 1, 0}},
        {"pooled strings become constants, others stay literal",
         [](CActionAssembler& a) {
             a.ConstantPool({"a", "b"});
             a.Push({"b", "c", 1});
         },
         {0x88, 6, 0, 2, 0, 'a', 0, 'b', 0, 0x96, 10, 0, 8, 1, 0, 'c', 0, 7, 1, 0, 0, 0}},
        {"an empty constant pool",
         [](CActionAssembler& a) { a.ConstantPool({}); },
         {0x88, 2, 0, 0, 0}},
        {"Jump forward",
         [](CActionAssembler& a) {
             a.Jump("end");
             a.Stop();
             a.Label("end");
         },
         {0x99, 2, 0, 1, 0, 0x07}},
        {"Jump backward",
         [](CActionAssembler& a) {
             a.Label("top");
             a.Stop();
             a.Jump("top");
         },
         {0x07, 0x99, 2, 0, 0xFA, 0xFF}},
        {"Jump to itself",
         [](CActionAssembler& a) {
             a.Label("here");
             a.Jump("here");
         },
         {0x99, 2, 0, 0xFB, 0xFF}},
        {"If to the next action",
         [](CActionAssembler& a) {
             a.If("next");
             a.Label("next");
             a.Play();
         },
         {0x9D, 2, 0, 0, 0, 0x06}},
        {"DefineFunction",
         [](CActionAssembler& a) {
             a.DefineFunction("f", {"a"}, [](CActionAssembler& f) { f.Return(); });
         },
         {0x9B, 8, 0, 'f', 0, 1, 0, 'a', 0, 1, 0, 0x3E}},
        {"DefineFunction2 header",
         [](CActionAssembler& a) {
             Function2Header header;
             header.name = "g";
             header.registerCount = 5;
             header.flags = kiv::avm1::kPreloadThis | kiv::avm1::kSuppressArguments |
                            kiv::avm1::kPreloadGlobal;
             header.params = {{3, "x"}, {0, "y"}};
             a.DefineFunction2(header, [](CActionAssembler& f) {
                 f.Push({PushValue::Register(3)});
                 f.Return();
             });
         },
         {0x8E, 15, 0,   'g', 0, 2, 0,    5, 0x09, 0x01, 3, 'x',
          0,    0,  'y', 0,   6, 0, 0x96, 2, 0,    4,    3, 0x3E}},
        {"a function inside a function",
         [](CActionAssembler& a) {
             a.BeginFunction("", {});
             a.BeginFunction("", {});
             a.Stop();
             a.EndFunction();
             a.EndFunction();
         },
         {0x9B, 5, 0, 0, 0, 0, 9, 0, 0x9B, 5, 0, 0, 0, 0, 1, 0, 0x07}},
        {"Try with catch variable and finally",
         [](CActionAssembler& a) {
             a.BeginTry(CatchTarget::Variable("e"));
             a.Stop();
             a.BeginCatch();
             a.Play();
             a.BeginFinally();
             a.Pop();
             a.EndTry();
         },
         {0x8F, 9, 0, 0x03, 1, 0, 1, 0, 1, 0, 'e', 0, 0x07, 0x06, 0x17}},
        {"Try with catch in a register",
         [](CActionAssembler& a) {
             a.Try(
                 CatchTarget::Register(1), [](CActionAssembler& t) { t.Stop(); },
                 [](CActionAssembler& c) { c.Play(); }, nullptr);
         },
         {0x8F, 8, 0, 0x05, 1, 0, 1, 0, 0, 0, 1, 0x07, 0x06}},
        {"Try with finally only",
         [](CActionAssembler& a) {
             a.Try(
                 CatchTarget::Variable(""), [](CActionAssembler& t) { t.Stop(); }, nullptr,
                 [](CActionAssembler& f) { f.Play(); });
         },
         {0x8F, 8, 0, 0x02, 1, 0, 0, 0, 1, 0, 0, 0x07, 0x06}},
        {"With",
         [](CActionAssembler& a) {
             a.BeginWith();
             a.Stop();
             a.EndWith();
         },
         {0x94, 2, 0, 1, 0, 0x07}},
    };
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(Assemble(c.build), c.expected) << c.what;
    }
}

TEST(Avm1Assembler, PooledStringsPastIndex255UseConstant16)
{
    std::vector<std::string> pool;
    pool.reserve(300);
    for (int i = 0; i < 300; ++i) {
        pool.push_back("s" + std::to_string(i));
    }
    const Bytes bytes = Assemble([&](CActionAssembler& a) {
        a.ConstantPool(pool);
        a.Push({"s255", "s299"});
    });
    const Bytes push = {0x96, 5, 0, 8, 255, 9, 0x2B, 0x01};
    ASSERT_GT(bytes.size(), push.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(push.size()), bytes.end()), push);
}

TEST(Avm1Assembler, BranchesReachTheFarthestOffsets)
{
    const std::string filler(4674, 'x');
    const auto fill = [&](CActionAssembler& a, const char* tail) {
        for (int i = 0; i < 7; ++i) {
            a.Push({filler}); // code, length, type, text, NUL: 4679 bytes
        }
        a.Push({tail});
    };
    // The offset counts from the end of the Jump: 7 * 4679 + 14 = 32767 bytes ahead.
    const Bytes forward = Assemble([&](CActionAssembler& a) {
        a.Jump("far");
        fill(a, "012345678");
        a.Label("far");
    });
    ASSERT_EQ(forward.size(), 5U + 32767U);
    EXPECT_EQ(forward[3], 0xFF);
    EXPECT_EQ(forward[4], 0x7F);
    // 7 * 4679 + 10 = 32763 bytes and the Jump's own 5 lie behind its end: -32768.
    const Bytes backward = Assemble([&](CActionAssembler& a) {
        a.Label("near");
        fill(a, "01234");
        a.Jump("near");
    });
    ASSERT_EQ(backward.size(), 32763U + 5U);
    EXPECT_EQ(backward[32763 + 3], 0x00);
    EXPECT_EQ(backward[32763 + 4], 0x80);
}

struct ErrorCase
{
    const char* what;
    Build build;
    const char* message; // found in the error
    int version;
};

TEST(Avm1Assembler, RefusesWhatPlayersCannotRead)
{
    using kiv::avm1::kPreloadThis;
    using kiv::avm1::kSuppressThis;
    const std::string big(40000, 'x');
    const std::string nul("a\0b", 3);
    std::vector<std::string> tooMany(65536, "");
    std::vector<std::string> tooLong(40000, "ab");
    const ErrorCase cases[] = {
        {"unknown label", [](CActionAssembler& a) { a.Jump("nowhere"); }, "unknown label 'nowhere'",
         8},
        {"a label outside the function body",
         [](CActionAssembler& a) {
             a.Label("outside");
             a.DefineFunction("f", {}, [](CActionAssembler& f) { f.If("outside"); });
         },
         "If: unknown label 'outside'", 8},
        {"a label placed twice",
         [](CActionAssembler& a) {
             a.Label("x");
             a.Label("x");
         },
         "label 'x' placed twice", 8},
        {"branch too far forward",
         [&](CActionAssembler& a) {
             a.Jump("far");
             a.Push({big});
             a.Label("far");
         },
         "Jump to 'far': offset 40005 outside -32768..32767", 8},
        {"branch too far backward",
         [&](CActionAssembler& a) {
             a.Label("back");
             a.Push({big});
             a.Jump("back");
         },
         "Jump to 'back': offset -40010 outside -32768..32767", 8},
        {"constant pool beyond 65535 entries",
         [&](CActionAssembler& a) { a.ConstantPool(tooMany); }, "65536 strings, at most 65535", 8},
        {"constant pool record too long", [&](CActionAssembler& a) { a.ConstantPool(tooLong); },
         "ConstantPool: record of 120002 bytes, at most 65535", 8},
        {"push record too long",
         [&](CActionAssembler& a) {
             a.Push({big, big});
         },
         "Push: record of 80004 bytes", 8},
        {"NUL inside a pushed string", [&](CActionAssembler& a) { a.Push({nul}); },
         "Push: string with an embedded NUL byte", 8},
        {"NUL inside a pool entry",
         [&](CActionAssembler& a) {
             a.ConstantPool({"ok", nul});
         },
         "ConstantPool: string with an embedded NUL byte", 8},
        {"NUL inside a function name",
         [&](CActionAssembler& a) { a.DefineFunction(nul, {}, [](CActionAssembler&) {}); },
         "DefineFunction: string with an embedded NUL byte", 8},
        {"NUL inside a URL", [&](CActionAssembler& a) { a.GetURL(nul, ""); },
         "GetURL: string with an embedded NUL byte", 8},
        {"a constant outside the pool",
         [](CActionAssembler& a) { a.Push({PushValue::Constant8(0)}); },
         "constant 0 outside the pool of 0 strings", 8},
        {"a fifth global register", [](CActionAssembler& a) { a.StoreRegister(4); },
         "StoreRegister: register 4 outside 0..3", 8},
        {"a register the function did not declare",
         [](CActionAssembler& a) {
             Function2Header header;
             header.registerCount = 2;
             a.DefineFunction2(header,
                               [](CActionAssembler& f) { f.Push({PushValue::Register(2)}); });
         },
         "Push: register 2 outside 0..1", 8},
        {"this both preloaded and suppressed",
         [](CActionAssembler& a) {
             Function2Header header;
             header.registerCount = 2;
             header.flags = kPreloadThis | kSuppressThis;
             a.DefineFunction2(header, [](CActionAssembler&) {});
         },
         "both preloaded and suppressed", 8},
        {"a parameter in a preloaded register",
         [](CActionAssembler& a) {
             Function2Header header;
             header.registerCount = 3;
             header.flags = kPreloadThis;
             header.params = {{1, "p"}};
             a.DefineFunction2(header, [](CActionAssembler&) {});
         },
         "parameter 'p' in register 1, free registers are 2..2", 8},
        {"preloads without registers",
         [](CActionAssembler& a) {
             Function2Header header;
             header.flags = kPreloadThis;
             a.DefineFunction2(header, [](CActionAssembler&) {});
         },
         "1 preloaded values need 2 registers, 0 declared", 8},
        {"function body too long",
         [&](CActionAssembler& a) {
             a.DefineFunction("f", {}, [&](CActionAssembler& f) {
                 f.Push({big});
                 f.Push({big});
             });
         },
         "function body of 80010 bytes, at most 65535", 8},
        {"DefineFunction2 in a version 6 movie",
         [](CActionAssembler& a) { a.DefineFunction2({}, [](CActionAssembler&) {}); },
         "DefineFunction2 needs SWF version 7, assembling for 6", 6},
        {"typed push in a version 4 movie",
         [](CActionAssembler& a) { a.Push({PushValue::Null()}); },
         "Push: value type 2 needs SWF version 5", 4},
        {"a push without values", [](CActionAssembler& a) { a.Push({}); }, "Push without values",
         8},
        {"EndFunction alone", [](CActionAssembler& a) { a.EndFunction(); },
         "EndFunction without an open function body", 8},
        {"EndWith inside a function",
         [](CActionAssembler& a) {
             a.BeginFunction("f", {});
             a.EndWith();
         },
         "EndWith without an open With block", 8},
        {"a catch outside a try", [](CActionAssembler& a) { a.BeginCatch(); },
         "BeginCatch outside a try body", 8},
        {"a try without catch or finally",
         [](CActionAssembler& a) {
             a.BeginTry();
             a.EndTry();
         },
         "Try needs a catch or a finally block", 8},
        {"a block left open", [](CActionAssembler& a) { a.BeginWith(); }, "1 block(s) still open",
         8},
    };
    for (const ErrorCase& c : cases) {
        CActionAssembler assembler(c.version);
        c.build(assembler);
        Bytes out;
        std::string error;
        EXPECT_FALSE(assembler.Finish(out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got '" << error << "'";
    }
}

TEST(Avm1Assembler, KeepsTheFirstErrorAndFinishesNothing)
{
    CActionAssembler assembler;
    assembler.Jump("missing");
    assembler.StoreRegister(9);
    assembler.Push({PushValue::Null()});
    EXPECT_TRUE(assembler.Failed());
    EXPECT_NE(assembler.Error().find("register 9"), std::string::npos);
    Bytes out{1, 2, 3};
    std::string error;
    EXPECT_FALSE(assembler.Finish(out, error));
    EXPECT_EQ(error, assembler.Error());
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

} // namespace

namespace {

// A path is its first name as a variable, then one member read per further name; a path without
// dots is just the variable.
TEST(Avm1Assembler, PushPathReadsVariableThenMembers)
{
    EXPECT_EQ(Assemble([](CActionAssembler& a) { a.PushPath("flash.external.ExternalInterface"); }),
              Assemble([](CActionAssembler& a) {
                  a.Push({"flash"});
                  a.GetVariable();
                  a.Push({"external"});
                  a.GetMember();
                  a.Push({"ExternalInterface"});
                  a.GetMember();
              }));
    EXPECT_EQ(Assemble([](CActionAssembler& a) { a.PushPath("_global"); }),
              Assemble([](CActionAssembler& a) {
                  a.Push({"_global"});
                  a.GetVariable();
              }));
}

} // namespace
