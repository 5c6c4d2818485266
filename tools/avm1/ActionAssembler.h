// Builds AVM1 action records: one member per action, labels for branches, nested bodies whose
// sizes are filled in when they end. Misuse is kept as the first error and reported by Finish.
#pragma once

#include "avm1/Actions.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kiv::avm1 {

// One value of a Push record. Strings go out as constant-pool references when the pool in force
// holds them, as literals otherwise.
class PushValue
{
public:
    PushValue(const char* text) : PushValue(std::string(text)) {}
    PushValue(std::string text) : m_type(PushType::String), m_text(std::move(text)) {}
    PushValue(std::int32_t value)
        : m_type(PushType::Integer), m_bits(static_cast<std::uint32_t>(value))
    {}
    PushValue(double value) : m_type(PushType::Double), m_number(value) {}
    PushValue(bool value) : m_type(PushType::Boolean), m_bits(value ? 1 : 0) {}

    static PushValue Float(float value);
    static PushValue Null();
    static PushValue Undefined();
    static PushValue Register(std::uint8_t reg);
    static PushValue Constant8(std::uint8_t index);
    static PushValue Constant16(std::uint16_t index);

    PushType Type() const { return m_type; }
    const std::string& Text() const { return m_text; }
    double Number() const { return m_number; }
    std::uint32_t Bits() const { return m_bits; } // integer, boolean, register or pool index

private:
    explicit PushValue(PushType type) : m_type(type) {}

    PushType m_type;
    std::string m_text;
    double m_number = 0;
    std::uint32_t m_bits = 0;
};

// A DefineFunction2 parameter; register 0 keeps it a named variable instead.
struct RegisterParam
{
    std::uint8_t reg = 0;
    std::string name;
};

struct Function2Header
{
    std::string name;               // empty: the function is left on the stack
    std::uint8_t registerCount = 0; // the body may use registers 0..registerCount-1
    std::uint16_t flags = 0;        // kPreload* and kSuppress*
    std::vector<RegisterParam> params;
};

// Where a catch block finds the thrown value.
struct CatchTarget
{
    static CatchTarget Variable(std::string name) { return {false, 0, std::move(name)}; }
    static CatchTarget Register(std::uint8_t reg) { return {true, reg, {}}; }

    bool inRegister = false;
    std::uint8_t reg = 0;
    std::string name;
};

class CActionAssembler
{
public:
    using Body = std::function<void(CActionAssembler&)>;

    // Actions newer than `swfVersion` are refused.
    explicit CActionAssembler(int swfVersion = 8);
    ~CActionAssembler();
    CActionAssembler(const CActionAssembler&) = delete;
    CActionAssembler& operator=(const CActionAssembler&) = delete;

    // Actions without operands: Add2(), GetVariable(), CallMethod(), Trace(), ...
#define KIV_AVM1_SIMPLE_ACTION(Name, Code, Version)                                                \
    void Name()                                                                                    \
    {                                                                                              \
        Simple(ActionCode::Name);                                                                  \
    }
#include "avm1/Actions.def"

    // Timeline
    void GotoFrame(std::uint16_t frame); // frame 0 is the first
    void GetURL(const std::string& url, const std::string& target);
    void GetURL2(UrlMethod method, bool loadTarget, bool loadVariables);
    void GotoFrame2(bool play, std::uint16_t sceneBias = 0);
    void GoToLabel(const std::string& label);
    void SetTarget(const std::string& target);
    // Skip counts are in actions, not bytes.
    void WaitForFrame(std::uint16_t frame, std::uint8_t skipCount);
    void WaitForFrame2(std::uint8_t skipCount);

    // Stack
    void Push(const std::vector<PushValue>& values);
    void StoreRegister(std::uint8_t reg);
    // Leaves the object a dotted path names on the stack: its first name read as a variable
    // ("_global", "flash"), each further name as a member of what came before.
    void PushPath(const std::string& dottedPath);
    // Replaces the pool that later pushes in this assembler refer to.
    void ConstantPool(const std::vector<std::string>& strings);

    // Branches. Labels belong to the function body (or top level) they are placed in; offsets are
    // computed when that body ends.
    void Label(const std::string& name);
    void Jump(const std::string& label);
    void If(const std::string& label);

    // Functions: Begin...End, or the same with a callback writing the body.
    void BeginFunction(const std::string& name, const std::vector<std::string>& params);
    void BeginFunction2(const Function2Header& header);
    void EndFunction();
    void DefineFunction(const std::string& name, const std::vector<std::string>& params,
                        const Body& body);
    void DefineFunction2(const Function2Header& header, const Body& body);

    // With pops the scope object from the stack.
    void BeginWith();
    void EndWith();
    void With(const Body& body);

    // BeginTry, the try body, [BeginCatch, catch body], [BeginFinally, finally body], EndTry.
    void BeginTry(const CatchTarget& target = CatchTarget::Variable(""));
    void BeginCatch();
    void BeginFinally();
    void EndTry();
    void Try(const CatchTarget& target, const Body& tryBody, const Body& catchBody,
             const Body& finallyBody);

    // The action records followed by the end-of-actions byte, or the first error.
    bool Finish(std::vector<unsigned char>& out, std::string& error) const;

    bool Failed() const
    {
        return !m_error.empty();
    }
    const std::string& Error() const
    {
        return m_error;
    }
    std::size_t Size() const
    {
        return m_code.size();
    }
    int Version() const
    {
        return m_version;
    }

private:
    struct Fixup
    {
        std::size_t field; // the SI16 operand; the offset counts from the byte after it
        std::string label;
        const char* mnemonic;
    };
    // A function body or the top level: where labels and register limits live.
    struct Scope
    {
        std::map<std::string, std::size_t> labels;
        std::vector<Fixup> fixups;
        unsigned registerLimit;
    };
    enum class BlockKind { Function, With, Try, Catch, Finally };
    struct Block
    {
        BlockKind kind;
        std::size_t header;    // the size field, or the start of Try's header
        std::size_t bodyStart; // the first byte of the (try) body
        std::size_t catchStart = 0;
        std::size_t finallyStart = 0;
        bool hasCatch = false;
        bool hasFinally = false;
    };

    void Simple(ActionCode code);
    // Appends a record; returns where its operands start, or npos after an error.
    std::size_t Record(ActionCode code, const std::vector<unsigned char>& operands);
    void Branch(ActionCode code, const std::string& label);
    void Fail(const std::string& message);
    bool CheckText(const std::string& text, const char* what);
    bool CheckRegister(unsigned reg, const char* what);
    bool CheckFunction2(const Function2Header& header);
    void EncodeValue(const PushValue& value, std::vector<unsigned char>& out);
    bool PatchSize(std::size_t field, std::size_t size, const char* what);
    void OpenScope(unsigned registerLimit);
    void CloseScope();
    static bool ResolveScope(const Scope& scope, std::vector<unsigned char>& code,
                             std::string& error);

    int m_version;
    std::vector<unsigned char> m_code;
    std::vector<Scope> m_scopes;
    std::vector<Block> m_blocks;
    std::vector<std::string> m_pool;
    std::map<std::string, std::size_t> m_poolIndex;
    std::string m_error;
};

} // namespace kiv::avm1
