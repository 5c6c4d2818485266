#include "loadermovie/LoaderMovieBuilder.h"

#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"
#include "commandshandler/BridgeTokens.h"
#include "projector/LoaderContract.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kiv::loadermovie {

namespace {

using avm1::CActionAssembler;
using avm1::Function2Header;
using avm1::PushValue;
namespace tokens = kiv::bridge::tokens;

// The tokens are ASCII; the movie needs them as narrow text.
template <std::size_t N> std::string Narrow(const wchar_t (&text)[N])
{
    return std::string(text, text + N - 1);
}

PushValue R(std::uint8_t reg)
{
    return PushValue::Register(reg);
}

// Functions never write register 0, so it reads as undefined; the independent parser the tests
// check the movie with knows no Push of undefined.
const PushValue kUnset = PushValue::Undefined();

// Leaves _global.kiv on the stack.
void PushKiv(CActionAssembler& a)
{
    a.PushPath("_global.kiv");
}

// Leaves flash.external.ExternalInterface on the stack.
void PushExternalInterface(CActionAssembler& a)
{
    a.PushPath("flash.external.ExternalInterface");
}

// kiv.<name> = function ...; with registers from r1 on for the parameters.
void DefineKivFunction(CActionAssembler& a, const std::string& name,
                       const std::vector<std::string>& params, std::uint8_t registers,
                       const CActionAssembler::Body& body, bool usesThis = false)
{
    PushKiv(a);
    a.Push({name});
    Function2Header h;
    h.registerCount = registers;
    h.flags = avm1::kSuppressArguments | avm1::kSuppressSuper;
    if (!usesThis) {
        h.flags |= avm1::kSuppressThis;
    }
    std::uint8_t reg = 1;
    for (const std::string& param : params) {
        h.params.push_back({reg++, param});
    }
    a.DefineFunction2(h, body);
    a.SetMember();
}

// Replaces every `from` in register `reg` with `to`: text.split(from).join(to).
void ReplaceAll(CActionAssembler& f, std::uint8_t reg, const std::string& from,
                const std::string& to)
{
    f.Push({to, 1, from, 1, R(reg), "split"});
    f.CallMethod();
    f.Push({"join"});
    f.CallMethod();
    f.StoreRegister(reg);
    f.Pop();
}

// The shared object and the patched texts the host reads back.
void EmitContract(CActionAssembler& a)
{
    a.Push({"_global"});
    a.GetVariable();
    a.Push({"kiv", 0});
    a.InitObject();
    a.SetMember();
    PushKiv(a);
    a.Push({"__formId", kiv::projector::kFormIdPlaceholder});
    a.SetMember();
    PushKiv(a);
    a.Push({"__port", kiv::projector::kPortPrefixLength, 1, kiv::projector::kPortPlaceholder,
            "substr"});
    a.CallMethod();
    a.ToNumber();
    a.SetMember();
    PushKiv(a);
    a.Push({"__quoted", false});
    a.SetMember();
}

// An argument is escaped comma first, then quote, then ampersand; only strings are escaped.
void EmitEscape(CActionAssembler& a)
{
    DefineKivFunction(a, "__escape", {"value"}, 2, [](CActionAssembler& f) {
        f.Push({R(1)});
        f.TypeOf();
        f.Push({"string"});
        f.StrictEquals();
        f.If("text");
        f.Push({R(1)});
        f.ToString();
        f.Return();
        f.Label("text");
        ReplaceAll(f, 1, ",", Narrow(tokens::kCommaEscape));
        ReplaceAll(f, 1, "\"", Narrow(tokens::kQuoteEscape));
        ReplaceAll(f, 1, "&", Narrow(tokens::kAmpersandEscape));
        f.Push({R(1)});
        f.Return();
    });
}

// obj.method(args...): the arguments go on the stack last one first.
void Method(CActionAssembler& f, const PushValue& object, const std::string& method,
            const std::vector<PushValue>& args)
{
    std::vector<PushValue> values(args.rbegin(), args.rend());
    values.push_back(static_cast<std::int32_t>(args.size()));
    values.push_back(object);
    values.push_back(method);
    f.Push(values);
    f.CallMethod();
}

// kiv.<function>(args...).
void CallKiv(CActionAssembler& f, const std::string& function, const std::vector<PushValue>& args)
{
    std::vector<PushValue> values(args.rbegin(), args.rend());
    values.push_back(static_cast<std::int32_t>(args.size()));
    f.Push(values);
    PushKiv(f);
    f.Push({function});
    f.CallMethod();
}

// kiv.<function>(...) with its arguments and their count already on the stack.
void CallKivStack(CActionAssembler& f, const std::string& function, std::int32_t count)
{
    f.Push({count});
    PushKiv(f);
    f.Push({function});
    f.CallMethod();
}

void Store(CActionAssembler& f, std::uint8_t reg)
{
    f.StoreRegister(reg);
    f.Pop();
}

// reg = value.
void SetRegister(CActionAssembler& f, std::uint8_t reg, const PushValue& value)
{
    f.Push({value});
    Store(f, reg);
}

// Jumps to `label` unless r<index> < r<array>.length: the test that ends a loop over an array.
void JumpUnlessBelow(CActionAssembler& f, std::uint8_t index, std::uint8_t array,
                     const std::string& label)
{
    f.Push({R(index), R(array), "length"});
    f.GetMember();
    f.Less2();
    f.Not();
    f.If(label);
}

// r<target> = r<array>[r<index>].split(separator).
void SplitElementInto(CActionAssembler& f, const PushValue& separator, std::uint8_t array,
                      std::uint8_t index, std::uint8_t target)
{
    f.Push({separator, 1, R(array), R(index)});
    f.GetMember();
    f.Push({"split"});
    f.CallMethod();
    Store(f, target);
}

// Returns undefined unless r<reg> is a string; goes on at the label "text".
void ReturnUnlessString(CActionAssembler& f, std::uint8_t reg)
{
    f.Push({R(reg)});
    f.TypeOf();
    f.Push({"string"});
    f.StrictEquals();
    f.If("text");
    f.Push({kUnset});
    f.Return();
    f.Label("text");
}

// kiv.__at = <value left by `value`>: where the text's reader stopped.
void SetAt(CActionAssembler& f, const CActionAssembler::Body& value)
{
    PushKiv(f);
    f.Push({"__at"});
    value(f);
    f.SetMember();
}

void PushAt(CActionAssembler& f)
{
    PushKiv(f);
    f.Push({"__at"});
    f.GetMember();
}

// Leaves reg + n on the stack.
void PushSum(CActionAssembler& f, std::uint8_t reg, std::int32_t n)
{
    f.Push({R(reg), n});
    f.Add2();
}

// Jumps to `label` when the character s.charAt(reg) (s in r1) is `text`.
void IfCharIs(CActionAssembler& f, std::uint8_t reg, const std::string& text,
              const std::string& label)
{
    Method(f, R(1), "charAt", {R(reg)});
    f.Push({text});
    f.StrictEquals();
    f.If(label);
}

// r2 = kiv.__skip(r1, <the position on the stack>): on past white space and comments.
void SkipFromStackIntoR2(CActionAssembler& f)
{
    f.Push({R(1), 2});
    PushKiv(f);
    f.Push({"__skip"});
    f.CallMethod();
    Store(f, 2);
}

// Jumps to "fail" unless s.charAt(reg) (s in r1) is `text`.
void FailUnlessCharIs(CActionAssembler& f, std::uint8_t reg, const std::string& text)
{
    Method(f, R(1), "charAt", {R(reg)});
    f.Push({text});
    f.StrictEquals();
    f.Not();
    f.If("fail");
}

void Fail(CActionAssembler& f)
{
    f.Push({"not a value"});
    f.Throw();
}

// kiv.__skip(s, i): the position of the first character at or after i that is neither white space
// nor part of a comment.
void EmitSkip(CActionAssembler& a)
{
    DefineKivFunction(a, "__skip", {"s", "i"}, 5, [](CActionAssembler& f) {
        // r3 = character, r4 = end of a comment
        f.Label("loop");
        Method(f, R(1), "charAt", {R(2)});
        Store(f, 3);
        for (const char* space : {" ", "\t", "\n", "\r"}) {
            f.Push({R(3), space});
            f.StrictEquals();
            f.If("next");
        }
        for (const auto& [open, close] :
             {std::pair<const char*, const char*>{"//", "\n"}, {"/*", "*/"}}) {
            const std::string skip = std::string("not") + (open[1] == '/' ? "Line" : "Block");
            Method(f, R(1), "substr", {R(2), 2});
            f.Push({open});
            f.StrictEquals();
            f.Not();
            f.If(skip);
            PushSum(f, 2, 2);
            f.Push({close, 2, R(1), "indexOf"});
            f.CallMethod();
            Store(f, 4);
            f.Push({R(4), 0});
            f.Less2();
            f.Not();
            f.If(skip + "Ends");
            f.Push({R(1), "length"});
            f.GetMember();
            f.Return();
            f.Label(skip + "Ends");
            PushSum(f, 4, static_cast<std::int32_t>(std::string(close).size()));
            Store(f, 2);
            f.Jump("loop");
            f.Label(skip);
        }
        f.Push({R(2)});
        f.Return();
        f.Label("next");
        f.Push({R(2)});
        f.Increment();
        Store(f, 2);
        f.Jump("loop");
    });
}

// kiv.__string(s, i): the string whose opening quote is at i, with its backslash escapes and "@q@"
// undone; kiv.__at goes past the closing quote. An unterminated string throws.
void EmitString(CActionAssembler& a)
{
    DefineKivFunction(a, "__string", {"s", "i"}, 7, [](CActionAssembler& f) {
        // r3 = text so far, r4 = next quote, r5 = next backslash, r6 = escaped character
        SetRegister(f, 3, "");
        PushSum(f, 2, 1);
        Store(f, 2);
        f.Label("loop");
        Method(f, R(1), "indexOf", {"\"", R(2)});
        Store(f, 4);
        f.Push({R(4), 0});
        f.Less2();
        f.Not();
        f.If("quoteFound");
        Fail(f);
        f.Label("quoteFound");
        Method(f, R(1), "indexOf", {"\\", R(2)});
        Store(f, 5);
        f.Push({R(5), 0});
        f.Less2();
        f.If("plain");
        f.Push({R(4), R(5)});
        f.Less2();
        f.If("plain");
        // Text up to the backslash, then what it stands for.
        f.Push({R(3)});
        Method(f, R(1), "substring", {R(2), R(5)});
        f.Add2();
        Store(f, 3);
        PushSum(f, 5, 1);
        f.Push({1, R(1), "charAt"});
        f.CallMethod();
        Store(f, 6);
        PushSum(f, 5, 2);
        Store(f, 2);
        for (const auto& [letter, stands] : {std::pair<const char*, const char*>{"n", "\n"},
                                             {"r", "\r"},
                                             {"t", "\t"},
                                             {"b", "\b"},
                                             {"f", "\f"}}) {
            const std::string skip = std::string("not_") + letter;
            f.Push({R(6), letter});
            f.StrictEquals();
            f.Not();
            f.If(skip);
            f.Push({stands});
            Store(f, 6);
            f.Jump("append");
            f.Label(skip);
        }
        f.Push({R(6), "u"});
        f.StrictEquals();
        f.Not();
        f.If("append");
        // \uXXXX
        f.Push({16});
        Method(f, R(1), "substr", {R(2), 4});
        f.Push({2, "parseInt"});
        f.CallFunction();
        f.Push({1, "String"});
        f.GetVariable();
        f.Push({"fromCharCode"});
        f.CallMethod();
        Store(f, 6);
        PushSum(f, 2, 4);
        Store(f, 2);
        f.Label("append");
        f.Push({R(3), R(6)});
        f.Add2();
        Store(f, 3);
        f.Jump("loop");
        f.Label("plain");
        f.Push({R(3)});
        Method(f, R(1), "substring", {R(2), R(4)});
        f.Add2();
        Store(f, 3);
        SetAt(f, [](CActionAssembler& g) { PushSum(g, 4, 1); });
        f.Push({"\"", 1, Narrow(tokens::kQuoteEscapeShort), 1, R(3), "split"});
        f.CallMethod();
        f.Push({"join"});
        f.CallMethod();
        f.Return();
    });
}

// kiv.__value(s, i): the value that starts at i (after white space and comments); kiv.__at goes
// past it. Text that is no value throws, so that nothing half-read reaches the movie.
void EmitValue(CActionAssembler& a)
{
    DefineKivFunction(a, "__value", {"s", "i"}, 8, [](CActionAssembler& f) {
        // r3 = character, r4 = result, r5 and r6 = positions and parts, r7 = key
        CallKiv(f, "__skip", {R(1), R(2)});
        Store(f, 2);
        Method(f, R(1), "charAt", {R(2)});
        Store(f, 3);
        for (const auto& [open, label] : {std::pair<const char*, const char*>{"\"", "string"},
                                          {"[", "array"},
                                          {"{", "object"},
                                          {"#", "date"},
                                          {"<", "xml"}}) {
            f.Push({R(3), open});
            f.StrictEquals();
            f.If(label);
        }
        for (const auto& [word, value] : {std::pair<const char*, PushValue>{"true", true},
                                          {"false", false},
                                          {"null", PushValue::Null()}}) {
            const std::string skip = std::string("not_") + word;
            const auto length = static_cast<std::int32_t>(std::string(word).size());
            Method(f, R(1), "substr", {R(2), length});
            f.Push({word});
            f.StrictEquals();
            f.Not();
            f.If(skip);
            SetAt(f, [length](CActionAssembler& g) { PushSum(g, 2, length); });
            f.Push({value});
            f.Return();
            f.Label(skip);
        }
        // A number starts with a minus sign or a digit; indexOf("") would be 0.
        f.Push({R(3), ""});
        f.StrictEquals();
        f.If("fail");
        Method(f, PushValue("-0123456789"), "indexOf", {R(3)});
        f.Push({0});
        f.Less2();
        f.Not();
        f.If("number");
        f.Label("fail");
        Fail(f);

        f.Label("string");
        CallKiv(f, "__string", {R(1), R(2)});
        f.Return();

        // [v, v, ...]
        f.Label("array");
        f.Push({0});
        f.InitArray();
        Store(f, 4);
        PushSum(f, 2, 1);
        SkipFromStackIntoR2(f);
        IfCharIs(f, 2, "]", "closed");
        f.Label("element");
        CallKiv(f, "__value", {R(1), R(2)});
        f.Push({1, R(4), "push"});
        f.CallMethod();
        f.Pop();
        PushAt(f);
        SkipFromStackIntoR2(f);
        IfCharIs(f, 2, "]", "closed");
        FailUnlessCharIs(f, 2, ",");
        PushSum(f, 2, 1);
        Store(f, 2);
        f.Jump("element");

        // {"key": v, ...}
        f.Label("object");
        f.Push({0});
        f.InitObject();
        Store(f, 4);
        PushSum(f, 2, 1);
        SkipFromStackIntoR2(f);
        IfCharIs(f, 2, "}", "closed");
        f.Label("member");
        CallKiv(f, "__skip", {R(1), R(2)});
        Store(f, 2);
        FailUnlessCharIs(f, 2, "\"");
        CallKiv(f, "__string", {R(1), R(2)});
        Store(f, 7);
        PushAt(f);
        SkipFromStackIntoR2(f);
        FailUnlessCharIs(f, 2, ":");
        f.Push({R(4), R(7)});
        PushSum(f, 2, 1);
        f.Push({R(1), 2});
        PushKiv(f);
        f.Push({"__value"});
        f.CallMethod();
        f.SetMember();
        PushAt(f);
        SkipFromStackIntoR2(f);
        IfCharIs(f, 2, "}", "closed");
        FailUnlessCharIs(f, 2, ",");
        PushSum(f, 2, 1);
        Store(f, 2);
        f.Jump("member");

        f.Label("closed");
        SetAt(f, [](CActionAssembler& g) { PushSum(g, 2, 1); });
        f.Push({R(4)});
        f.Return();

        // #milliseconds#
        f.Label("date");
        PushSum(f, 2, 1);
        f.Push({"#", 2, R(1), "indexOf"});
        f.CallMethod();
        Store(f, 5);
        f.Push({R(5), 0});
        f.Less2();
        f.If("fail");
        SetAt(f, [](CActionAssembler& g) { PushSum(g, 5, 1); });
        f.Push({R(5)});
        PushSum(f, 2, 1);
        f.Push({2, R(1), "substring"});
        f.CallMethod();
        f.ToNumber();
        f.Push({1, "Date"});
        f.NewObject();
        f.Return();

        // <*>text</*>
        f.Label("xml");
        Method(f, R(1), "substr", {R(2), 3});
        f.Push({"<*>"});
        f.StrictEquals();
        f.Not();
        f.If("fail");
        PushSum(f, 2, 3);
        f.Push({"</*>", 2, R(1), "indexOf"});
        f.CallMethod();
        Store(f, 5);
        f.Push({R(5), 0});
        f.Less2();
        f.If("fail");
        SetAt(f, [](CActionAssembler& g) { PushSum(g, 5, 4); });
        // Its quotes travel as "@q@" too; attribute values need them back.
        f.Push({"\"", 1, Narrow(tokens::kQuoteEscapeShort), 1, R(5)});
        PushSum(f, 2, 3);
        f.Push({2, R(1), "substring"});
        f.CallMethod();
        f.Push({"split"});
        f.CallMethod();
        f.Push({"join"});
        f.CallMethod();
        f.Push({1, "XML"});
        f.NewObject();
        f.Return();

        // -digits.fraction, with an exponent where one is written
        f.Label("number");
        PushSum(f, 2, 1);
        Store(f, 5);
        f.Label("digit");
        Method(f, R(1), "charAt", {R(5)});
        Store(f, 3);
        f.Push({R(3), ""});
        f.StrictEquals();
        f.If("digits");
        Method(f, PushValue("0123456789.eE+-"), "indexOf", {R(3)});
        f.Push({0});
        f.Less2();
        f.If("digits");
        f.Push({R(5)});
        f.Increment();
        Store(f, 5);
        f.Jump("digit");
        f.Label("digits");
        Method(f, R(1), "substring", {R(2), R(5)});
        f.ToNumber();
        Store(f, 6);
        f.Push({R(6), 1, "isNaN"});
        f.CallFunction();
        f.If("fail");
        SetAt(f, [](CActionAssembler& g) { g.Push({R(5)}); });
        f.Push({R(6)});
        f.Return();
    });
}

// kiv.__decode(text): an answer read with the value grammar; anything that is not a value, the
// empty text included, is undefined.
void EmitDecode(CActionAssembler& a)
{
    EmitSkip(a);
    EmitString(a);
    EmitValue(a);
    DefineKivFunction(a, "__decode", {"text"}, 3, [](CActionAssembler& f) {
        ReturnUnlessString(f, 1);
        SetRegister(f, 2, kUnset);
        f.Try(
            avm1::CatchTarget::Register(2),
            [](CActionAssembler& t) {
                CallKiv(t, "__value", {R(1), 0});
                Store(t, 2);
            },
            [](CActionAssembler& c) {
                c.Push({kUnset});
                Store(c, 2);
            },
            nullptr);
        f.Push({R(2)});
        f.Return();
    });
}

// kiv.__call(name, args): the wire call, its answer decoded unless the name is a reserved one.
void EmitCall(CActionAssembler& a)
{
    DefineKivFunction(a, "__call", {"name", "args"}, 6, [](CActionAssembler& f) {
        // r3 = escaped arguments, r4 = index, r5 = parameter text
        f.Push({0});
        f.InitArray();
        Store(f, 3);
        SetRegister(f, 4, 0);
        f.Label("loop");
        JumpUnlessBelow(f, 4, 2, "joined");
        f.Push({R(2), R(4)});
        f.GetMember();
        f.Push({1});
        PushKiv(f);
        f.Push({"__escape"});
        f.CallMethod();
        f.Push({1, R(3), "push"});
        f.CallMethod();
        f.Pop();
        f.Push({R(4)});
        f.Increment();
        Store(f, 4);
        f.Jump("loop");
        f.Label("joined");
        SetRegister(f, 5, "");
        f.Push({R(3), "length"});
        f.GetMember();
        f.Push({0});
        f.StrictEquals();
        f.If("send");
        PushKiv(f);
        f.Push({"__quoted"});
        f.GetMember();
        f.If("quoted");
        f.Push({Narrow(tokens::kParameterMarker), Narrow(tokens::kScriptArgumentSeparator), 1, R(3),
                "join"});
        f.CallMethod();
        f.Add2();
        Store(f, 5);
        f.Jump("send");
        f.Label("quoted");
        f.Push({Narrow(tokens::kParameterMarker) + "\"", "\",\"", 1, R(3), "join"});
        f.CallMethod();
        f.Add2();
        f.Push({"\""});
        f.Add2();
        Store(f, 5);
        f.Label("send");
        f.Push({R(5)});
        PushKiv(f);
        f.Push({"__formId"});
        f.GetMember();
        f.Push({R(1), 3});
        PushExternalInterface(f);
        f.Push({"call"});
        f.CallMethod();
        Store(f, 5);
        // Reserved names ("kiv." and no other dot) answer raw text.
        f.Push({".", 1, 4, 1, R(1), "substr"});
        f.CallMethod();
        f.Push({"indexOf"});
        f.CallMethod();
        f.Push({-1});
        f.StrictEquals();
        f.Not();
        f.If("decode");
        f.Push({R(5)});
        f.Return();
        f.Label("decode");
        f.Push({R(5), 1});
        PushKiv(f);
        f.Push({"__decode"});
        f.CallMethod();
        f.Return();
    });
}

// Calls a reserved name with no arguments and keeps the raw answer under kiv.
void CallReserved(CActionAssembler& a, const std::string& name, const std::string& member)
{
    PushKiv(a);
    a.Push({member, 0});
    a.InitArray();
    a.Push({name, 2});
    PushKiv(a);
    a.Push({"__call"});
    a.CallMethod();
    a.SetMember();
}

// Synchronous calls work once the probe gets any answer but "undefined" or "null".
void EmitProbe(CActionAssembler& a)
{
    a.Push({"null", "kiv.hasEI", 2});
    PushExternalInterface(a);
    a.Push({"call"});
    a.CallMethod();
    a.PushDuplicate();
    a.Push({PushValue::Null()});
    a.Equals2(); // null and undefined both
    a.Not();
    a.StackSwap();
    a.Push({"null"});
    a.StrictEquals();
    a.Not();
    a.And();
    a.Not();
    a.If("noHost");
    PushKiv(a);
    a.Push({"__quoted", true});
    a.SetMember();
    CallReserved(a, "kiv.initialise", "__description");
    PushKiv(a);
    a.Push({"__description"});
    a.GetMember();
    a.Push({1});
    PushKiv(a);
    a.Push({"__buildTree"});
    a.CallMethod();
    a.Pop();
    CallReserved(a, "kiv.initforms", "__forms");
    PushKiv(a);
    a.Push({"__forms"});
    a.GetMember();
    a.Push({1});
    PushKiv(a);
    a.Push({"__buildForms"});
    a.CallMethod();
    a.Pop();
    a.Label("noHost");
}

// kiv.__run(text): a function-call string; the first field names the function, the others are
// its arguments. Anything not naming a function is dropped.
void EmitRun(CActionAssembler& a)
{
    DefineKivFunction(a, "__run", {"text"}, 7, [](CActionAssembler& f) {
        // r2 = fields, r3 = path parts, r4 = owner, r5 = function, r6 = index
        ReturnUnlessString(f, 1);
        f.Push({Narrow(tokens::kFieldSeparator), 1, R(1), "split"});
        f.CallMethod();
        Store(f, 2);
        f.Push({0, R(2), "shift"});
        f.CallMethod();
        Store(f, 3);
        f.Push({".", 1, R(3), "split"});
        f.CallMethod();
        Store(f, 3);
        // The first name: the root's own, else a global one.
        f.Push({"_root"});
        f.GetVariable();
        f.StoreRegister(4);
        f.Push({R(3), 0});
        f.GetMember();
        f.GetMember();
        Store(f, 5);
        f.Push({R(5), kUnset});
        f.Equals2();
        f.Not();
        f.If("walk");
        f.Push({"_global"});
        f.GetVariable();
        f.StoreRegister(4);
        f.Push({R(3), 0});
        f.GetMember();
        f.GetMember();
        Store(f, 5);
        f.Label("walk");
        SetRegister(f, 6, 1);
        f.Label("next");
        JumpUnlessBelow(f, 6, 3, "found");
        f.Push({R(5), kUnset});
        f.Equals2();
        f.If("drop");
        f.Push({R(5)});
        f.StoreRegister(4);
        f.Push({R(3), R(6)});
        f.GetMember();
        f.GetMember();
        Store(f, 5);
        f.Push({R(6)});
        f.Increment();
        Store(f, 6);
        f.Jump("next");
        f.Label("found");
        f.Push({R(5)});
        f.TypeOf();
        f.Push({"function"});
        f.StrictEquals();
        f.Not();
        f.If("drop");
        f.Push({R(2), R(4), 2, R(5), "apply"});
        f.CallMethod();
        f.Return();
        f.Label("drop");
        f.Push({kUnset});
        f.Return();
    });
}

// Listeners on every script object below kiv.
void EmitListeners(CActionAssembler& a)
{
    DefineKivFunction(
        a, "addEventListener", {"type", "listener"}, 4,
        [](CActionAssembler& f) {
            f.Push({"this"});
            f.GetVariable();
            f.StoreRegister(3);
            f.Push({"__listeners"});
            f.GetMember();
            f.Push({kUnset});
            f.Equals2();
            f.Not();
            f.If("have");
            f.Push({R(3), "__listeners", 0});
            f.InitObject();
            f.SetMember();
            f.Label("have");
            f.Push({R(3), "__listeners"});
            f.GetMember();
            f.Push({R(1)});
            f.GetMember();
            f.Push({kUnset});
            f.Equals2();
            f.Not();
            f.If("list");
            f.Push({R(3), "__listeners"});
            f.GetMember();
            f.Push({R(1), 0});
            f.InitArray();
            f.SetMember();
            f.Label("list");
            f.Push({R(2), 1, R(3), "__listeners"});
            f.GetMember();
            f.Push({R(1)});
            f.GetMember();
            f.Push({"push"});
            f.CallMethod();
            f.Pop();
        },
        true);
    DefineKivFunction(
        a, "removeEventListener", {"type", "listener"}, 5,
        [](CActionAssembler& f) {
            f.Push({"this"});
            f.GetVariable();
            f.Push({"__listeners"});
            f.GetMember();
            f.Push({R(1)});
            f.GetMember();
            f.StoreRegister(3);
            f.Push({kUnset});
            f.Equals2();
            f.If("done");
            SetRegister(f, 4, 0);
            f.Label("loop");
            JumpUnlessBelow(f, 4, 3, "done");
            f.Push({R(3), R(4)});
            f.GetMember();
            f.Push({R(2)});
            f.StrictEquals();
            f.Not();
            f.If("skip");
            f.Push({1, R(4), 2, R(3), "splice"});
            f.CallMethod();
            f.Pop();
            f.Jump("loop");
            f.Label("skip");
            f.Push({R(4)});
            f.Increment();
            Store(f, 4);
            f.Jump("loop");
            f.Label("done");
        },
        true);
}

// kiv.__resolveMethod: the __resolve of every script object, so that obj.name(...) becomes the call
// "<path>.name" with the arguments. Names the dispatcher looks up (on..., ...Handler, __...) stay
// undefined. Plain functions, so the inner one closes over `method`.
void EmitResolveMethod(CActionAssembler& a)
{
    PushKiv(a);
    a.Push({"__resolveMethod"});
    a.DefineFunction("", {"name"}, [](CActionAssembler& f) {
        f.Push({"nothing"});
        f.DefineLocal2();
        // A capitalised name is an object below this one that the description did not list
        // (kiv.Application.Timer on the Mac): made on first use, so its methods reach the host.
        f.Push({"first", 0, 1, "name"});
        f.GetVariable();
        f.Push({"charAt"});
        f.CallMethod();
        f.DefineLocal();
        f.Push({"first"});
        f.GetVariable();
        f.Push({0, "first"});
        f.GetVariable();
        f.Push({"toLowerCase"});
        f.CallMethod();
        f.StrictEquals();
        f.If("method");
        f.Push({"first"});
        f.GetVariable();
        f.Push({0, "first"});
        f.GetVariable();
        f.Push({"toUpperCase"});
        f.CallMethod();
        f.StrictEquals();
        f.Not();
        f.If("method");
        f.Push({4, 1, "this"});
        f.GetVariable();
        f.Push({"__path"});
        f.GetMember();
        f.Push({"substr"});
        f.CallMethod();
        f.Push({"."});
        f.Add2();
        f.Push({"name"});
        f.GetVariable();
        f.Add2();
        f.Push({1});
        PushKiv(f);
        f.Push({"__scriptObject"});
        f.CallMethod();
        f.Return();
        f.Label("method");
        for (const auto& [start, length] : {std::pair<int, int>{0, 2}, {-7, 7}}) {
            const std::string skip = "keep" + std::to_string(length);
            f.Push({length, start, 2, "name"});
            f.GetVariable();
            f.Push({"substr"});
            f.CallMethod();
            f.PushDuplicate();
            f.Push({length == 2 ? "on" : "Handler"});
            f.StrictEquals();
            f.StackSwap();
            f.Push({"__"});
            f.StrictEquals();
            f.Or();
            f.Not();
            f.If(skip);
            f.Push({"nothing"});
            f.GetVariable();
            f.Return();
            f.Label(skip);
        }
        f.Push({"method", "this"});
        f.GetVariable();
        f.Push({"__path"});
        f.GetMember();
        f.Push({"."});
        f.Add2();
        f.Push({"name"});
        f.GetVariable();
        f.Add2();
        f.DefineLocal();
        f.DefineFunction("", {}, [](CActionAssembler& g) {
            g.Push({"arguments"});
            g.GetVariable();
            g.Push({"this"});
            g.GetVariable();
            g.Push({2});
            PushKiv(g);
            g.Push({"__argsFor"});
            g.CallMethod();
            g.Push({"method"});
            g.GetVariable();
            g.Push({2});
            PushKiv(g);
            g.Push({"__call"});
            g.CallMethod();
            g.Return();
        });
        f.Return();
    });
    a.SetMember();
}

// Pushes the value of a variable of the running (plain) function.
void Var(CActionAssembler& f, const std::string& name)
{
    f.Push({name});
    f.GetVariable();
}

// kiv.__argsFor(object, args): the arguments of a call on the object as an array, led by the
// instance id when the object is an instance of a class.
void EmitArgsFor(CActionAssembler& a)
{
    DefineKivFunction(a, "__argsFor", {"object", "args"}, 5, [](CActionAssembler& f) {
        // r3 = the array, r4 = index
        f.Push({0});
        f.InitArray();
        Store(f, 3);
        f.Push({R(1), "__instance"});
        f.GetMember();
        f.Push({kUnset});
        f.StrictEquals();
        f.If("arguments");
        f.Push({R(1), "__instance"});
        f.GetMember();
        f.Push({1, R(3), "push"});
        f.CallMethod();
        f.Pop();
        f.Label("arguments");
        SetRegister(f, 4, 0);
        f.Label("loop");
        JumpUnlessBelow(f, 4, 2, "done");
        f.Push({R(2), R(4)});
        f.GetMember();
        f.Push({1, R(3), "push"});
        f.CallMethod();
        f.Pop();
        f.Push({R(4)});
        f.Increment();
        Store(f, 4);
        f.Jump("loop");
        f.Label("done");
        f.Push({R(3)});
        f.Return();
    });
}

// kiv.__property(object, name, access): a property read through "get" + name and written through
// "set" + name on the object's module. A property that is only set reads as the last answer.
// Plain functions, so that getter and setter share `last`.
void EmitProperty(CActionAssembler& a)
{
    PushKiv(a);
    a.Push({"__property"});
    a.DefineFunction("", {"object", "name", "access"}, [](CActionAssembler& f) {
        for (const char* kind : {"get", "set"}) {
            f.Push({std::string(kind) + "Name"});
            Var(f, "object");
            f.Push({"__path"});
            f.GetMember();
            f.Push({std::string(".") + kind});
            f.Add2();
            Var(f, "name");
            f.Add2();
            f.DefineLocal();
        }
        f.Push({"last"});
        f.DefineLocal2();
        f.Push({"setter", PushValue::Null()});
        f.DefineLocal();
        // getter
        f.Push({"getter"});
        Var(f, "access");
        f.Push({"set"});
        f.StrictEquals();
        f.If("remembered");
        f.DefineFunction("", {}, [](CActionAssembler& g) {
            g.Push({0});
            g.InitArray();
            Var(g, "this");
            CallKivStack(g, "__argsFor", 2);
            Var(g, "getName");
            CallKivStack(g, "__call", 2);
            g.Return();
        });
        f.Jump("getterMade");
        f.Label("remembered");
        f.DefineFunction("", {}, [](CActionAssembler& g) {
            Var(g, "last");
            g.Return();
        });
        f.Label("getterMade");
        f.DefineLocal();
        // setter, unless the property is only read
        Var(f, "access");
        f.Push({"get"});
        f.StrictEquals();
        f.If("add");
        f.Push({"setter"});
        f.DefineFunction("", {"value"}, [](CActionAssembler& g) {
            g.Push({"last"});
            Var(g, "value");
            g.Push({1});
            g.InitArray();
            Var(g, "this");
            CallKivStack(g, "__argsFor", 2);
            Var(g, "setName");
            CallKivStack(g, "__call", 2);
            g.SetVariable();
        });
        f.SetVariable();
        f.Label("add");
        Var(f, "setter");
        Var(f, "getter");
        Var(f, "name");
        f.Push({3});
        Var(f, "object");
        f.Push({"addProperty"});
        f.CallMethod();
        f.Pop();
    });
    a.SetMember();
}

// Gives an object (or a class's prototype) its path, the listener methods and the method lookup.
void MakeScriptable(CActionAssembler& f, const CActionAssembler::Body& pushObject,
                    const CActionAssembler::Body& pushPath)
{
    pushObject(f);
    f.Push({"__path"});
    pushPath(f);
    f.SetMember();
    for (const char* method : {"addEventListener", "removeEventListener", "__resolve"}) {
        pushObject(f);
        f.Push({method});
        PushKiv(f);
        f.Push({std::string(method) == "__resolve" ? "__resolveMethod" : method});
        f.GetMember();
        f.SetMember();
    }
}

// kiv.__class(name): the class kiv.<name>; `new` asks the host's "create" with "-1" and the
// constructor's arguments for the instance id. Returns the prototype, which takes the class's
// properties. Instances are kept by id in kiv.__instances["kiv.<name>"] for their events.
void EmitClass(CActionAssembler& a)
{
    PushKiv(a);
    a.Push({"__instances", 0});
    a.InitObject();
    a.SetMember();
    PushKiv(a);
    a.Push({"__class"});
    a.DefineFunction("", {"name"}, [](CActionAssembler& f) {
        f.Push({"full", "kiv."});
        Var(f, "name");
        f.Add2();
        f.DefineLocal();
        PushKiv(f);
        f.Push({"__instances"});
        f.GetMember();
        Var(f, "full");
        f.Push({0});
        f.InitObject();
        f.SetMember();
        f.Push({"ctor"});
        f.DefineFunction("", {}, [](CActionAssembler& g) {
            g.Push({"id"});
            Var(g, "arguments");
            g.Push({"__instance", "-1", 1});
            g.InitObject();
            CallKivStack(g, "__argsFor", 2);
            Var(g, "full");
            g.Push({".create"});
            g.Add2();
            CallKivStack(g, "__call", 2);
            g.ToNumber();
            g.DefineLocal();
            for (const char* member : {"id", "__instance"}) {
                Var(g, "this");
                g.Push({member});
                Var(g, "id");
                g.SetMember();
            }
            Var(g, "this");
            g.Push({"isLoaded"});
            Var(g, "id");
            g.Push({-1});
            g.Greater();
            // A comparison with NaN (no number came back) is undefined: not loaded.
            g.Not();
            g.Not();
            g.SetMember();
            PushKiv(g);
            g.Push({"__instances"});
            g.GetMember();
            Var(g, "full");
            g.GetMember();
            Var(g, "id");
            Var(g, "this");
            g.SetMember();
        });
        f.DefineLocal();
        PushKiv(f);
        Var(f, "name");
        Var(f, "ctor");
        f.SetMember();
        MakeScriptable(
            f,
            [](CActionAssembler& g) {
                Var(g, "ctor");
                g.Push({"prototype"});
                g.GetMember();
            },
            [](CActionAssembler& g) { Var(g, "full"); });
        Var(f, "ctor");
        f.Push({"prototype"});
        f.GetMember();
        f.Return();
    });
    a.SetMember();
}

// kiv.__buildForms(list): kiv.Forms.<name> for every entry of the form list, an instance of the
// Forms class whose id is the form's name, and kiv.Forms.thisForm for the calling form.
void EmitForms(CActionAssembler& a)
{
    DefineKivFunction(a, "__buildForms", {"list"}, 8, [](CActionAssembler& f) {
        // r2 = entries, r3 = index, r4 = fields, r5 = form, r6 = class
        ReturnUnlessString(f, 1);
        PushKiv(f);
        f.Push({"Forms"});
        f.GetMember();
        f.TypeOf();
        f.Push({"function"});
        f.StrictEquals();
        f.If("haveClass");
        CallKiv(f, "__class", {"Forms"});
        f.Pop();
        f.Label("haveClass");
        PushKiv(f);
        f.Push({"Forms"});
        f.GetMember();
        Store(f, 6);
        Method(f, R(1), "split", {"<{!z!!}>"});
        Store(f, 2);
        SetRegister(f, 3, 0);
        f.Label("entries");
        JumpUnlessBelow(f, 3, 2, "done");
        SplitElementInto(f, "<{!z!}>", 2, 3, 4);
        f.Push({R(4), 0});
        f.GetMember();
        f.Push({""});
        f.StrictEquals();
        f.If("next");
        f.Push({0});
        f.InitObject();
        Store(f, 5);
        f.Push({R(5), "__proto__", R(6), "prototype"});
        f.GetMember();
        f.SetMember();
        for (const char* member : {"id", "__instance"}) {
            f.Push({R(5), member, R(4), 0});
            f.GetMember();
            f.SetMember();
        }
        f.Push({R(5), "type", R(4), 1});
        f.GetMember();
        f.SetMember();
        f.Push({R(5), "isLoaded", true});
        f.SetMember();
        f.Push({R(6), R(4), 0});
        f.GetMember();
        f.Push({R(5)});
        f.SetMember();
        PushKiv(f);
        f.Push({"__instances"});
        f.GetMember();
        f.Push({"kiv.Forms"});
        f.GetMember();
        f.Push({R(4), 0});
        f.GetMember();
        f.Push({R(5)});
        f.SetMember();
        f.Push({R(4), 2});
        f.GetMember();
        f.Push({"thisForm"});
        f.StrictEquals();
        f.Not();
        f.If("next");
        f.Push({R(6), "thisForm", R(5)});
        f.SetMember();
        f.Label("next");
        f.Push({R(3)});
        f.Increment();
        Store(f, 3);
        f.Jump("entries");
        f.Label("done");
    });
}

// kiv.__scriptObject(path): the object kiv.<path>, made along the way with the listener methods
// when missing.
void EmitScriptObject(CActionAssembler& a)
{
    DefineKivFunction(a, "__scriptObject", {"path"}, 6, [](CActionAssembler& f) {
        // r2 = names, r3 = object, r4 = index, r5 = child
        f.Push({".", 1, R(1), "split"});
        f.CallMethod();
        Store(f, 2);
        PushKiv(f);
        Store(f, 3);
        SetRegister(f, 4, 0);
        f.Label("loop");
        JumpUnlessBelow(f, 4, 2, "done");
        // Asked without reading the member, which would answer through __resolve.
        f.Push({R(2), R(4)});
        f.GetMember();
        f.Push({1, R(3), "hasOwnProperty"});
        f.CallMethod();
        f.Not();
        f.If("make");
        f.Push({R(3), R(2), R(4)});
        f.GetMember();
        f.GetMember();
        Store(f, 5);
        f.Jump("have");
        f.Label("make");
        f.Push({0});
        f.InitObject();
        Store(f, 5);
        // "kiv." and the names so far.
        f.Push({R(5), "__path", "kiv.", ".", 1, R(4), 1});
        f.Add2();
        f.Push({0, 2, R(2), "slice"});
        f.CallMethod();
        f.Push({"join"});
        f.CallMethod();
        f.Add2();
        f.SetMember();
        for (const char* method : {"addEventListener", "removeEventListener", "__resolve"}) {
            f.Push({R(5), method});
            PushKiv(f);
            f.Push({std::string(method) == "__resolve" ? "__resolveMethod" : method});
            f.GetMember();
            f.SetMember();
        }
        f.Push({R(3), R(2), R(4)});
        f.GetMember();
        f.Push({R(5)});
        f.SetMember();
        f.Label("have");
        f.Push({R(5)});
        Store(f, 3);
        f.Push({R(4)});
        f.Increment();
        Store(f, 4);
        f.Jump("loop");
        f.Label("done");
        f.Push({R(3)});
        f.Return();
    });
    a.Push({"Application", 1});
    PushKiv(a);
    a.Push({"__scriptObject"});
    a.CallMethod();
    a.Pop();
}

// kiv.__buildTree(description): every object the description names, with its constants. Classes
// are made as plain objects for now.
void EmitTree(CActionAssembler& a)
{
    DefineKivFunction(a, "__buildTree", {"description"}, 12, [](CActionAssembler& f) {
        // r2 = entries, r3 = entry index, r4 = parts, r5 = object, r6 = properties,
        // r7 = property index, r8 = fields, r9 = value, r10 = class, r11 = path
        ReturnUnlessString(f, 1);
        f.Push({"<{!z!!}>", 1, R(1), "split"});
        f.CallMethod();
        Store(f, 2);
        SetRegister(f, 3, 0);
        f.Label("entries");
        JumpUnlessBelow(f, 3, 2, "done");
        SplitElementInto(f, "<{!!z!!}>", 2, 3, 4);
        f.Push({R(4), 0});
        f.GetMember();
        f.Push({""});
        f.StrictEquals();
        f.If("nextEntry");
        f.Push({"", 1, "@", 1, R(4), 0});
        f.GetMember();
        f.Push({"split"});
        f.CallMethod();
        f.Push({"join"});
        f.CallMethod();
        Store(f, 11);
        // "@" marks a class: its properties go on the prototype its instances share.
        f.Push({"@", 1, R(4), 0});
        f.GetMember();
        f.Push({"indexOf"});
        f.CallMethod();
        f.Push({0});
        f.Less2();
        f.Not();
        Store(f, 10);
        f.Push({R(10)});
        f.If("class");
        CallKiv(f, "__scriptObject", {R(11)});
        Store(f, 5);
        f.Jump("made");
        f.Label("class");
        // A class listed twice keeps the first one.
        PushKiv(f);
        f.Push({R(11)});
        f.GetMember();
        f.TypeOf();
        f.Push({"function"});
        f.StrictEquals();
        f.Not();
        f.If("newClass");
        PushKiv(f);
        f.Push({R(11)});
        f.GetMember();
        f.Push({"prototype"});
        f.GetMember();
        Store(f, 5);
        f.Jump("made");
        f.Label("newClass");
        CallKiv(f, "__class", {R(11)});
        Store(f, 5);
        f.Label("made");
        f.Push({R(4), "length"});
        f.GetMember();
        f.Push({2});
        f.Less2();
        f.If("nextEntry");
        f.Push({"<{!z!}>", 1, R(4), 1});
        f.GetMember();
        f.Push({"split"});
        f.CallMethod();
        Store(f, 6);
        SetRegister(f, 7, 0);
        f.Label("properties");
        JumpUnlessBelow(f, 7, 6, "nextEntry");
        SplitElementInto(f, "<{z}>", 6, 7, 8);
        f.Push({R(8), 2});
        f.GetMember();
        f.Push({"ppsv"});
        f.StrictEquals();
        f.If("constant");
        // An instance keeps its id, and a form its type, as plain members.
        f.Push({R(10)});
        f.Not();
        f.If("accessor");
        f.Push({R(8), 0});
        f.GetMember();
        f.Push({"id"});
        f.StrictEquals();
        f.If("nextProperty");
        f.Push({R(8), 0});
        f.GetMember();
        f.Push({"type"});
        f.StrictEquals();
        f.Push({R(11), "Forms"});
        f.StrictEquals();
        f.And();
        f.If("nextProperty");
        f.Label("accessor");
        f.Push({"", 1, "@", 1, R(8), 2});
        f.GetMember();
        f.Push({"split"});
        f.CallMethod();
        f.Push({"join"});
        f.CallMethod();
        f.Push({R(8), 0});
        f.GetMember();
        f.Push({R(5), 3});
        PushKiv(f);
        f.Push({"__property"});
        f.CallMethod();
        f.Pop();
        f.Jump("nextProperty");
        f.Label("constant");
        f.Push({R(8), 3});
        f.GetMember();
        Store(f, 9);
        f.Push({R(8), 1});
        f.GetMember();
        f.Push({"boolean"});
        f.StrictEquals();
        f.Not();
        f.If("notBoolean");
        f.Push({R(9), "true"});
        f.StrictEquals();
        Store(f, 9);
        f.Jump("store");
        f.Label("notBoolean");
        f.Push({R(8), 1});
        f.GetMember();
        f.Push({"string"});
        f.StrictEquals();
        f.If("string");
        f.Push({R(9)});
        f.ToNumber();
        Store(f, 9);
        f.Jump("store");
        f.Label("string");
        // The answer's backslashes arrive doubled.
        ReplaceAll(f, 9, "\\\\", "\\");
        f.Label("store");
        f.Push({R(5), R(8), 0});
        f.GetMember();
        f.Push({R(9)});
        f.SetMember();
        f.Label("nextProperty");
        f.Push({R(7)});
        f.Increment();
        Store(f, 7);
        f.Jump("properties");
        f.Label("nextEntry");
        f.Push({R(3)});
        f.Increment();
        Store(f, 3);
        f.Jump("entries");
        f.Label("done");
    });
}

// kiv.__dispatchEvent(name, path, instance, properties): an event object handed to the script
// object kiv.<path>; events with missing fields or no target are dropped.
void EmitDispatchEvent(CActionAssembler& a)
{
    DefineKivFunction(a, "__dispatchEvent", {"name", "path", "instance", "properties"}, 12,
                      [](CActionAssembler& f) {
                          // r5 = target, r6 = event, r7 = pairs, r8 = index, r9 = pair, r10 =
                          // handler, r11 = listeners
                          f.Push({R(4)});
                          f.TypeOf();
                          f.Push({"string"});
                          f.StrictEquals();
                          f.If("fields");
                          f.Jump("drop");
                          f.Label("fields");
                          f.Push({R(3), ""});
                          f.StrictEquals();
                          f.If("object");
                          // An instance's event: the instance of that class with that id.
                          PushKiv(f);
                          f.Push({"__instances"});
                          f.GetMember();
                          f.Push({"kiv.", R(2)});
                          f.Add2();
                          f.GetMember();
                          f.Push({R(3)});
                          f.GetMember();
                          f.Jump("target");
                          f.Label("object");
                          f.Push({R(2), 1});
                          PushKiv(f);
                          f.Push({"__scriptObject"});
                          f.CallMethod();
                          f.Label("target");
                          f.StoreRegister(5);
                          f.TypeOf();
                          f.Push({"object"});
                          f.StrictEquals();
                          f.Not();
                          f.If("drop");
                          f.Push({"type", R(1), 1});
                          f.InitObject();
                          Store(f, 6);
                          f.Push({"<{!z!}>", 1, R(4), "split"});
                          f.CallMethod();
                          Store(f, 7);
                          SetRegister(f, 8, 0);
                          f.Label("pairs");
                          JumpUnlessBelow(f, 8, 7, "deliver");
                          f.Push({"<{z}>", 1, R(7), R(8)});
                          f.GetMember();
                          f.Push({"split"});
                          f.CallMethod();
                          f.StoreRegister(9);
                          f.Push({"length"});
                          f.GetMember();
                          f.Push({2});
                          f.StrictEquals();
                          f.Not();
                          f.If("nextPair");
                          f.Push({R(6), R(9), 0});
                          f.GetMember();
                          f.Push({R(9), 1});
                          f.GetMember();
                          f.StoreRegister(10);
                          f.Push({0, 1, R(10), "charAt"});
                          f.CallMethod();
                          f.Push({"["});
                          f.StrictEquals();
                          f.Not();
                          f.If("plain");
                          f.Pop();
                          f.Push({R(10), 1});
                          PushKiv(f);
                          f.Push({"__decode"});
                          f.CallMethod();
                          f.Label("plain");
                          f.SetMember();
                          f.Label("nextPair");
                          f.Push({R(8)});
                          f.Increment();
                          Store(f, 8);
                          f.Jump("pairs");
                          f.Label("deliver");
                          // <name>Handler, then on<Name>, then the listeners.
                          f.Push({R(6), 1, R(5), R(1), "Handler"});
                          f.Add2();
                          f.CallMethod();
                          f.Pop();
                          f.Push({0, 1, R(1), "charAt"});
                          f.CallMethod();
                          Store(f, 10);
                          f.Push({R(6), 1, R(5), "on", 0, R(10), "toUpperCase"});
                          f.CallMethod();
                          f.Add2();
                          f.Push({1, 1, R(1), "substr"});
                          f.CallMethod();
                          f.Add2();
                          f.CallMethod();
                          f.Pop();
                          f.Push({R(5), "__listeners"});
                          f.GetMember();
                          f.Push({R(1)});
                          f.GetMember();
                          f.StoreRegister(11);
                          f.Push({kUnset});
                          f.Equals2();
                          f.If("drop");
                          f.Push({0, R(11), "concat"}); // a listener may remove itself
                          f.CallMethod();
                          Store(f, 11);
                          SetRegister(f, 8, 0);
                          f.Label("listeners");
                          JumpUnlessBelow(f, 8, 11, "drop");
                          f.Push({R(6), 1, R(11), R(8)});
                          f.GetMember();
                          f.PushDuplicate();
                          f.TypeOf();
                          f.Push({"function"});
                          f.StrictEquals();
                          f.If("callListener");
                          f.Push({R(1)});
                          f.Jump("invoke");
                          f.Label("callListener");
                          f.Push({kUnset});
                          f.Label("invoke");
                          f.CallMethod();
                          f.Pop();
                          f.Push({R(8)});
                          f.Increment();
                          Store(f, 8);
                          f.Jump("listeners");
                          f.Label("drop");
                      });
}

// The carriers of host-to-movie calls: the watched variable, the loader socket and the
// ExternalInterface callback all end in kiv.__run.
void EmitCarriers(CActionAssembler& a)
{
    Function2Header watcher;
    watcher.registerCount = 4;
    watcher.flags = avm1::kSuppressThis | avm1::kSuppressArguments | avm1::kSuppressSuper;
    watcher.params = {{1, "property"}, {2, "before"}, {3, "after"}};
    a.DefineFunction2(watcher, [](CActionAssembler& f) {
        f.Push({R(3), 1});
        PushKiv(f);
        f.Push({"__run"});
        f.CallMethod();
        f.Pop();
        f.Push({""});
        f.Return();
    });
    a.Push({"__callFunction", 2});
    PushKiv(a);
    a.Push({"watch"});
    a.CallMethod();
    a.Pop();

    // The socket: "name!}}^{}!value" messages; the call variable runs, others are set.
    PushKiv(a);
    a.Push({"__socket", 0, "XMLSocket"});
    a.NewObject();
    a.SetMember();
    PushKiv(a);
    a.Push({"__socket"});
    a.GetMember();
    a.Push({"onData"});
    Function2Header onData;
    onData.registerCount = 4;
    onData.flags = avm1::kSuppressThis | avm1::kSuppressArguments | avm1::kSuppressSuper;
    onData.params = {{1, "message"}};
    a.DefineFunction2(onData, [](CActionAssembler& f) {
        f.Push({Narrow(tokens::kSocketNameValueSeparator), 1, R(1), "split"});
        f.CallMethod();
        f.StoreRegister(2);
        f.Push({"length"});
        f.GetMember();
        f.Push({2});
        f.StrictEquals();
        f.If("pair");
        f.Push({kUnset});
        f.Return();
        f.Label("pair");
        f.Push({R(2), 0});
        f.GetMember();
        f.Push({Narrow(tokens::kCallFunctionVariable)});
        f.StrictEquals();
        f.Not();
        f.If("other");
        f.Push({R(2), 1});
        f.GetMember();
        f.Push({1});
        PushKiv(f);
        f.Push({"__run"});
        f.CallMethod();
        f.Return();
        f.Label("other");
        f.Push({R(2), 0});
        f.GetMember();
        f.Push({R(2), 1});
        f.GetMember();
        f.SetVariable();
    });
    a.SetMember();
    PushKiv(a);
    a.Push({"__port"});
    a.GetMember();
    a.Push({"127.0.0.1", 2});
    PushKiv(a);
    a.Push({"__socket"});
    a.GetMember();
    a.Push({"connect"});
    a.CallMethod();
    a.Pop();

    PushKiv(a);
    a.Push({"__run"});
    a.GetMember();
    a.Push({PushValue::Null(), Narrow(tokens::kEventCallbackFunction), 3});
    PushExternalInterface(a);
    a.Push({"addCallback"});
    a.CallMethod();
    a.Pop();
}

// The real movie lies beside the loader under the same stem: "<stem>.swf" -> "<stem>.dat".
void EmitLoadMovie(CActionAssembler& a)
{
    a.Push({"__loaderUrl", "_root"});
    a.GetVariable();
    a.Push({"_url"});
    a.GetMember();
    a.SetVariable();
    a.Push({"__stemLength", kiv::projector::kLoaderExtension, 1, "__loaderUrl"});
    a.GetVariable();
    a.Push({"lastIndexOf"});
    a.CallMethod();
    a.SetVariable();
    a.Push({"__stemLength"});
    a.GetVariable();
    a.Push({0});
    a.Less2();
    a.If("noMovie");
    a.Push({"__stemLength"});
    a.GetVariable();
    a.Push({0, 2, "__loaderUrl"});
    a.GetVariable();
    a.Push({"substring"});
    a.CallMethod();
    a.Push({kiv::projector::kMovieExtension});
    a.Add2();
    a.Push({"_level0"});
    a.GetURL2(avm1::UrlMethod::None, false, false);
    a.Label("noMovie");
}

} // namespace

bool BuildLoaderMovie(std::vector<unsigned char>& movie, std::string& error)
{
    CActionAssembler a;
    EmitContract(a);
    EmitEscape(a);
    EmitDecode(a);
    EmitCall(a);
    EmitRun(a);
    EmitListeners(a);
    EmitResolveMethod(a);
    EmitArgsFor(a);
    EmitProperty(a);
    EmitClass(a);
    EmitForms(a);
    EmitScriptObject(a);
    EmitTree(a);
    EmitDispatchEvent(a);
    EmitCarriers(a);
    EmitProbe(a);
    EmitLoadMovie(a);

    avm1::MovieSettings settings;
    avm1::CAvm1Movie loader(settings);
    loader.DoAction(a);
    loader.ShowFrame();
    return loader.Finish(movie, error);
}

} // namespace kiv::loadermovie
