/*
 * Builds AVM1 action bytecode in memory. Each emitting method encodes its operands and passes them
 * to Record, which checks the SWF version and the record length before appending the record to
 * m_code. Errors do not stop emission: the first message is latched in m_error and Finish refuses
 * to return code while it is set. Branch targets are resolved per scope: the outermost scope is
 * resolved by Finish, and each function body gets its own scope, resolved at EndFunction.
 * Function, With and Try records reserve zeroed size fields that the matching End call patches. A
 * ConstantPool call lets later string pushes become pool references.
 */
#include "avm1/ActionAssembler.h"

#include <cstring>
#include <limits>

namespace kiv::avm1 {
namespace {

// Every record length, and every size field patched later, is a 16-bit little-endian value.
constexpr std::size_t kMaxRecordLength = 0xFFFF;
constexpr std::size_t kMaxPoolStrings = 0xFFFF;
constexpr std::size_t kMaxParams = 0xFFFF;
// Returned by Record when it refused to write anything; callers then skip fixups and size patches.
constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
// Outside DefineFunction2 bodies only the four global registers exist.
constexpr unsigned kGlobalRegisters = 4;
// Pool indices 0..255 fit the one-byte Constant8 form. For example, index 255 is written as
// Constant8 and index 256 as Constant16.
constexpr std::size_t kConstant8Limit = 256;

void PutU8(std::vector<unsigned char>& out, unsigned value)
{
    // Only the low byte is kept, so larger values wrap silently; callers range-check first where
    // it matters.
    out.push_back(static_cast<unsigned char>(value & 0xFF));
}

void PutU16(std::vector<unsigned char>& out, std::uint32_t value)
{
    // Little-endian: PutU16(0x1234) appends 0x34, 0x12, and bits above 16 are dropped.
    PutU8(out, value);
    PutU8(out, value >> 8);
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value)
{
    // Low half first, so 0x11223344 becomes 44 33 22 11.
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutString(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    // The terminator is what makes CheckText necessary, since an inner NUL would end the string
    // early.
    out.push_back(0);
}

void SetU16(std::vector<unsigned char>& code, std::size_t at, std::uint32_t value)
{
    // Overwrites a placeholder written earlier. The two bytes at `at` must already exist in code.
    code[at] = static_cast<unsigned char>(value & 0xFF);
    code[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

std::string Quoted(const std::string& text)
{
    // Used only to build error messages.
    return "'" + text + "'";
}

} // namespace

PushValue PushValue::Float(float value)
{
    PushValue result(PushType::Float);
    // The value is held in m_number; EncodeValue narrows it back to single precision.
    result.m_number = value;
    return result;
}

PushValue PushValue::Null()
{
    return PushValue(PushType::Null);
}

PushValue PushValue::Undefined()
{
    return PushValue(PushType::Undefined);
}

PushValue PushValue::Register(std::uint8_t reg)
{
    PushValue result(PushType::Register);
    // The register is not range-checked here; EncodeValue checks it against the scope that is
    // current when the value is pushed.
    result.m_bits = reg;
    return result;
}

PushValue PushValue::Constant8(std::uint8_t index)
{
    PushValue result(PushType::Constant8);
    result.m_bits = index;
    return result;
}

PushValue PushValue::Constant16(std::uint16_t index)
{
    PushValue result(PushType::Constant16);
    result.m_bits = index;
    return result;
}

CActionAssembler::CActionAssembler(int swfVersion) : m_version(swfVersion)
{
    // This outermost scope stays at the front of m_scopes for the assembler's lifetime. Finish
    // resolves it, and CloseScope never pops it.
    OpenScope(kGlobalRegisters);
}

CActionAssembler::~CActionAssembler() = default;

// ---- errors and checks

void CActionAssembler::Fail(const std::string& message)
{
    // Only the first failure is kept, because later errors are often consequences of it. Assembly
    // carries on, and Finish reports this message.
    if (m_error.empty()) {
        m_error = message;
    }
}

bool CActionAssembler::CheckText(const std::string& text, const char* what)
{
    // Strings are NUL-terminated in the file: an inner NUL would cut them short.
    if (text.find('\0') != std::string::npos) {
        Fail(std::string(what) + ": string with an embedded NUL byte");
        return false;
    }
    return true;
}

bool CActionAssembler::CheckRegister(unsigned reg, const char* what)
{
    // The limit comes from the innermost scope: 4 outside DefineFunction2, or the declared
    // registerCount inside one. With a limit of 4, registers 0..3 pass and register 4 fails with
    // "outside 0..3".
    const unsigned limit = m_scopes.back().registerLimit;
    if (reg >= limit) {
        Fail(std::string(what) + ": register " + std::to_string(reg) + " outside 0.." +
             (limit == 0 ? std::string("(none)") : std::to_string(limit - 1)) + " here");
        return false;
    }
    return true;
}

// ---- records

std::size_t CActionAssembler::Record(ActionCode code, const std::vector<unsigned char>& operands)
{
    const ActionInfo& info = InfoOf(code);
    // The version check comes first, so a record that is too new writes nothing at all.
    if (info.version > m_version) {
        Fail(std::string(info.name) + " needs SWF version " + std::to_string(info.version) +
             ", assembling for " + std::to_string(m_version));
        return kNoPosition;
    }
    if (operands.size() > kMaxRecordLength) {
        Fail(std::string(info.name) + ": record of " + std::to_string(operands.size()) +
             " bytes, at most 65535");
        return kNoPosition;
    }
    const auto byte = static_cast<std::uint8_t>(code);
    PutU8(m_code, byte);
    // Only codes at or above kFirstCodeWithLength get the 16-bit length field between the opcode
    // and the operands.
    if (byte >= kFirstCodeWithLength) {
        PutU16(m_code, static_cast<std::uint32_t>(operands.size()));
    }
    // The result is the offset of the first operand byte, not of the opcode. For a Jump whose
    // opcode sits at offset 10, the length is at 11..12 and the result is 13, the branch offset
    // field.
    const std::size_t start = m_code.size();
    m_code.insert(m_code.end(), operands.begin(), operands.end());
    return start;
}

void CActionAssembler::Simple(ActionCode code)
{
    Record(code, {});
}

bool CActionAssembler::PatchSize(std::size_t field, std::size_t size, const char* what)
{
    // A size that does not fit 16 bits is reported and the placeholder is left as it is.
    if (size > kMaxRecordLength) {
        Fail(std::string(what) + " of " + std::to_string(size) + " bytes, at most 65535");
        return false;
    }
    SetU16(m_code, field, static_cast<std::uint32_t>(size));
    return true;
}

// ---- timeline

void CActionAssembler::GotoFrame(std::uint16_t frame)
{
    std::vector<unsigned char> operands;
    // The frame number is written as 16-bit little-endian.
    PutU16(operands, frame);
    Record(ActionCode::GotoFrame, operands);
}

void CActionAssembler::GetURL(const std::string& url, const std::string& target)
{
    // Both strings are checked before encoding, so a bad string emits no record.
    if (!CheckText(url, "GetURL") || !CheckText(target, "GetURL")) {
        return;
    }
    std::vector<unsigned char> operands;
    PutString(operands, url);
    PutString(operands, target);
    Record(ActionCode::GetURL, operands);
}

void CActionAssembler::GetURL2(UrlMethod method, bool loadTarget, bool loadVariables)
{
    // The method is masked to its own bits before the two load flags are ORed in.
    unsigned flags = static_cast<unsigned>(method) & kUrlMethodMask;
    flags |= loadTarget ? kUrlLoadTarget : 0U;
    flags |= loadVariables ? kUrlLoadVariables : 0U;
    std::vector<unsigned char> operands;
    PutU8(operands, flags);
    Record(ActionCode::GetURL2, operands);
}

void CActionAssembler::GotoFrame2(bool play, std::uint16_t sceneBias)
{
    std::vector<unsigned char> operands;
    // The bias field exists only when its flag bit is set. A zero bias therefore yields a one-byte
    // operand.
    PutU8(operands, (play ? kGotoPlay : 0U) | (sceneBias != 0 ? kGotoSceneBias : 0U));
    if (sceneBias != 0) {
        PutU16(operands, sceneBias);
    }
    Record(ActionCode::GotoFrame2, operands);
}

void CActionAssembler::GoToLabel(const std::string& label)
{
    if (CheckText(label, "GoToLabel")) {
        std::vector<unsigned char> operands;
        PutString(operands, label);
        Record(ActionCode::GoToLabel, operands);
    }
}

void CActionAssembler::SetTarget(const std::string& target)
{
    if (CheckText(target, "SetTarget")) {
        std::vector<unsigned char> operands;
        PutString(operands, target);
        Record(ActionCode::SetTarget, operands);
    }
}

void CActionAssembler::WaitForFrame(std::uint16_t frame, std::uint8_t skipCount)
{
    std::vector<unsigned char> operands;
    PutU16(operands, frame);
    PutU8(operands, skipCount);
    Record(ActionCode::WaitForFrame, operands);
}

void CActionAssembler::WaitForFrame2(std::uint8_t skipCount)
{
    std::vector<unsigned char> operands;
    PutU8(operands, skipCount);
    Record(ActionCode::WaitForFrame2, operands);
}

// ---- stack

void CActionAssembler::EncodeValue(const PushValue& value, std::vector<unsigned char>& out)
{
    PushType type = value.Type();
    std::uint32_t index = value.Bits();
    if (type == PushType::String) {
        // A string already in the current pool is rewritten as a reference. With pool {"a","b"},
        // pushing "b" becomes Constant8 index 1.
        const auto pooled = m_poolIndex.find(value.Text());
        if (pooled != m_poolIndex.end()) {
            index = static_cast<std::uint32_t>(pooled->second);
            type = index < kConstant8Limit ? PushType::Constant8 : PushType::Constant16;
        }
    }
    // Older versions accept only String and Float values, and this applies to pooled strings
    // rewritten above as well. On failure nothing is appended for this value.
    if (type != PushType::String && type != PushType::Float &&
        m_version < kFirstVersionWithTypedPush) {
        Fail("Push: value type " + std::to_string(static_cast<unsigned>(type)) +
             " needs SWF version 5, assembling for " + std::to_string(m_version));
        return;
    }
    PutU8(out, static_cast<unsigned>(type));
    switch (type) {
    case PushType::String:
        // The type byte is already written. If the check fails, the error is latched and Finish
        // rejects the result.
        if (CheckText(value.Text(), "Push")) {
            PutString(out, value.Text());
        }
        break;
    case PushType::Float: {
        // Stored as single precision, and its bit pattern is written as one little-endian 32-bit
        // value.
        const auto single = static_cast<float>(value.Number());
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        PutU32(out, bits);
        break;
    }
    case PushType::Null:
    case PushType::Undefined:
        break;
    case PushType::Register:
        // The register byte is written even when out of range; the latched error stops Finish.
        CheckRegister(index, "Push");
        PutU8(out, index);
        break;
    case PushType::Boolean:
        // The Boolean value is held in Bits and written as one byte.
        PutU8(out, index);
        break;
    case PushType::Double: {
        // Players read the high 32 bits first, each half little-endian.
        const double number = value.Number();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        // For 1.0, the bits 0x3FF0000000000000 are written as 00 00 F0 3F followed by 00 00 00 00.
        PutU32(out, static_cast<std::uint32_t>(bits >> 32));
        PutU32(out, static_cast<std::uint32_t>(bits & 0xFFFFFFFFU));
        break;
    }
    case PushType::Integer:
        // An Integer is written as 32-bit little-endian.
        PutU32(out, index);
        break;
    case PushType::Constant8:
    case PushType::Constant16:
        // Explicit constant indices are checked against the pool currently set, as are pooled
        // ones.
        if (index >= m_pool.size()) {
            Fail("Push: constant " + std::to_string(index) + " outside the pool of " +
                 std::to_string(m_pool.size()) + " strings");
        }
        // An explicit Constant16 stays 16-bit even for a small index; only pooled strings get the
        // size chosen automatically.
        if (type == PushType::Constant8) {
            PutU8(out, index);
        } else {
            PutU16(out, index);
        }
        break;
    }
}

void CActionAssembler::PushPath(const std::string& dottedPath)
{
    // For "a.b.c" this emits Push "a", GetVariable, Push "b", GetMember, Push "c", GetMember.
    // Empty segments, as in "a..b" or a trailing dot, push an empty name.
    std::size_t start = 0;
    bool first = true;
    // The `<=` lets a path that ends in a dot still produce its final empty segment.
    while (start <= dottedPath.size()) {
        const std::size_t dot = dottedPath.find('.', start);
        const std::size_t end = dot == std::string::npos ? dottedPath.size() : dot;
        // Each name goes through Push, so a pooled name becomes a constant reference.
        Push({dottedPath.substr(start, end - start)});
        if (first) {
            GetVariable();
            first = false;
        } else {
            GetMember();
        }
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
}

void CActionAssembler::Push(const std::vector<PushValue>& values)
{
    if (values.empty()) {
        Fail("Push without values");
        return;
    }
    std::vector<unsigned char> operands;
    for (const PushValue& value : values) {
        EncodeValue(value, operands);
    }
    // All values share one Push record, so their combined encoding must stay within 65535 bytes.
    Record(ActionCode::Push, operands);
}

void CActionAssembler::StoreRegister(std::uint8_t reg)
{
    // An out-of-range register emits no record.
    if (CheckRegister(reg, "StoreRegister")) {
        std::vector<unsigned char> operands;
        PutU8(operands, reg);
        Record(ActionCode::StoreRegister, operands);
    }
}

void CActionAssembler::ConstantPool(const std::vector<std::string>& strings)
{
    if (strings.size() > kMaxPoolStrings) {
        Fail("ConstantPool: " + std::to_string(strings.size()) + " strings, at most 65535");
        return;
    }
    std::vector<unsigned char> operands;
    PutU16(operands, static_cast<std::uint32_t>(strings.size()));
    for (const std::string& text : strings) {
        // The first bad string aborts the call, leaving no record and the previous pool in place.
        if (!CheckText(text, "ConstantPool")) {
            return;
        }
        PutString(operands, text);
    }
    // Pool state changes only after the record is written, so lookups never refer to a pool absent
    // from the output. The new pool replaces the old one entirely.
    if (Record(ActionCode::ConstantPool, operands) == kNoPosition) {
        return;
    }
    m_pool = strings;
    m_poolIndex.clear();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        m_poolIndex.emplace(strings[i], i); // a repeated string keeps its first index
    }
}

// ---- branches

void CActionAssembler::Label(const std::string& name)
{
    // A label marks the offset of the next record in the innermost scope. The same name may appear
    // in different function bodies, but not twice in one scope.
    if (!m_scopes.back().labels.emplace(name, m_code.size()).second) {
        Fail("label " + Quoted(name) + " placed twice");
    }
}

void CActionAssembler::Branch(ActionCode code, const std::string& label)
{
    // Two zero bytes reserve the offset field. The fixup is resolved when the scope closes, so
    // forward labels work.
    const std::size_t field = Record(code, {0, 0});
    if (field != kNoPosition) {
        m_scopes.back().fixups.push_back({field, label, InfoOf(code).name});
    }
}

void CActionAssembler::Jump(const std::string& label)
{
    Branch(ActionCode::Jump, label);
}

void CActionAssembler::If(const std::string& label)
{
    Branch(ActionCode::If, label);
}

void CActionAssembler::OpenScope(unsigned registerLimit)
{
    // The Scope fields are labels, fixups and the register limit used by CheckRegister.
    m_scopes.push_back(Scope{{}, {}, registerLimit});
}

void CActionAssembler::CloseScope()
{
    std::string error;
    // Resolution happens before the pop, and any error is latched rather than returned.
    if (!ResolveScope(m_scopes.back(), m_code, error)) {
        Fail(error);
    }
    m_scopes.pop_back();
}

bool CActionAssembler::ResolveScope(const Scope& scope, std::vector<unsigned char>& code,
                                    std::string& error)
{
    // The loop stops at the first failure, leaving later placeholders at zero; the error prevents
    // output anyway.
    for (const Fixup& fixup : scope.fixups) {
        const auto target = scope.labels.find(fixup.label);
        if (target == scope.labels.end()) {
            error = std::string(fixup.mnemonic) + ": unknown label " + Quoted(fixup.label);
            return false;
        }
        // The offset is measured from the byte after the field. With the field at 13, a label at
        // 30 gives 15 and a label at 5 gives -10.
        const auto offset =
            static_cast<long long>(target->second) - static_cast<long long>(fixup.field + 2);
        if (offset < std::numeric_limits<std::int16_t>::min() ||
            offset > std::numeric_limits<std::int16_t>::max()) {
            error = std::string(fixup.mnemonic) + " to " + Quoted(fixup.label) + ": offset " +
                    std::to_string(offset) + " outside -32768..32767";
            return false;
        }
        // A negative offset is stored as two's complement, so -10 becomes 0xFFF6.
        SetU16(code, fixup.field, static_cast<std::uint32_t>(offset) & 0xFFFF);
    }
    return true;
}

// ---- functions

void CActionAssembler::BeginFunction(const std::string& name,
                                     const std::vector<std::string>& params)
{
    // The parameter count field is 16 bits. The error is latched and encoding continues.
    if (params.size() > kMaxParams) {
        Fail("DefineFunction: more than 65535 parameters");
    }
    std::vector<unsigned char> operands;
    // The check result is ignored; a bad name latches the error and is still encoded.
    CheckText(name, "DefineFunction");
    PutString(operands, name);
    PutU16(operands, static_cast<std::uint32_t>(params.size()));
    for (const std::string& param : params) {
        CheckText(param, "DefineFunction");
        PutString(operands, param);
    }
    PutU16(operands, 0); // body size, set by EndFunction
    const std::size_t start = Record(ActionCode::DefineFunction, operands);
    const std::size_t end = m_code.size();
    // The header points at the body-size field, which is the last two operand bytes, and bodyStart
    // at the first body byte. When Record refused, the header is kNoPosition and EndFunction skips
    // the patch.
    m_blocks.push_back({BlockKind::Function, start == kNoPosition ? kNoPosition : end - 2, end});
    // The scope is opened even when Record failed, so EndFunction's CloseScope stays balanced.
    // Labels inside the body are invisible outside it.
    OpenScope(kGlobalRegisters);
}

bool CActionAssembler::CheckFunction2(const Function2Header& header)
{
    // Any bit outside kFunction2Flags is rejected.
    if ((header.flags & ~kFunction2Flags) != 0) {
        Fail("DefineFunction2: unknown flags");
        return false;
    }
    const std::pair<std::uint16_t, std::uint16_t> exclusive[] = {
        {kPreloadThis, kSuppressThis},
        {kPreloadArguments, kSuppressArguments},
        {kPreloadSuper, kSuppressSuper}};
    for (const auto& [preload, suppress] : exclusive) {
        if ((header.flags & preload) != 0 && (header.flags & suppress) != 0) {
            Fail("DefineFunction2: a value both preloaded and suppressed");
            return false;
        }
    }
    // Preloaded values take registers 1..preloaded, so registerCount must be at least preloaded+1.
    // Preloading this and arguments needs 3 registers.
    unsigned preloaded = 0;
    for (const FunctionFlagName& preload : kPreloadOrder) {
        preloaded += (header.flags & preload.flag) != 0 ? 1 : 0;
    }
    if (preloaded > 0 && preloaded >= header.registerCount) {
        Fail("DefineFunction2: " + std::to_string(preloaded) + " preloaded values need " +
             std::to_string(preloaded + 1) + " registers, " + std::to_string(header.registerCount) +
             " declared");
        return false;
    }
    if (header.params.size() > kMaxParams) {
        Fail("DefineFunction2: more than 65535 parameters");
        return false;
    }
    for (const RegisterParam& param : header.params) {
        // Register 0 is exempt from the range check.
        if (param.reg == 0) {
            continue;
        }
        // Parameter registers must lie above the preloaded ones and below registerCount. With 2
        // preloaded values and 5 registers, only 3..4 are allowed.
        if (param.reg >= header.registerCount || param.reg <= preloaded) {
            Fail("DefineFunction2: parameter " + Quoted(param.name) + " in register " +
                 std::to_string(param.reg) + ", free registers are " +
                 std::to_string(preloaded + 1) + ".." +
                 std::to_string(static_cast<int>(header.registerCount) - 1));
            return false;
        }
    }
    return true;
}

void CActionAssembler::BeginFunction2(const Function2Header& header)
{
    // The result is ignored; a failure is latched and the header is still encoded.
    CheckFunction2(header);
    std::vector<unsigned char> operands;
    CheckText(header.name, "DefineFunction2");
    PutString(operands, header.name);
    PutU16(operands, static_cast<std::uint32_t>(header.params.size()));
    PutU8(operands, header.registerCount);
    PutU16(operands, header.flags);
    for (const RegisterParam& param : header.params) {
        CheckText(param.name, "DefineFunction2");
        PutU8(operands, param.reg);
        PutString(operands, param.name);
    }
    PutU16(operands, 0); // body size, set by EndFunction
    const std::size_t start = Record(ActionCode::DefineFunction2, operands);
    const std::size_t end = m_code.size();
    m_blocks.push_back({BlockKind::Function, start == kNoPosition ? kNoPosition : end - 2, end});
    // Inside the body, Push and StoreRegister are checked against the declared registerCount
    // rather than the global 4.
    OpenScope(header.registerCount);
}

void CActionAssembler::EndFunction()
{
    // Only the innermost open block may be closed, and it must be a function body.
    if (m_blocks.empty() || m_blocks.back().kind != BlockKind::Function) {
        Fail("EndFunction without an open function body");
        return;
    }
    const Block block = m_blocks.back();
    m_blocks.pop_back();
    if (block.header != kNoPosition) {
        // The size covers every byte emitted since the body began, including nested records.
        PatchSize(block.header, m_code.size() - block.bodyStart, "function body");
    }
    // The body's labels are resolved only after the size is patched.
    CloseScope();
}

void CActionAssembler::DefineFunction(const std::string& name,
                                      const std::vector<std::string>& params, const Body& body)
{
    BeginFunction(name, params);
    // The body callback emits between the header and EndFunction, so its size is measured
    // automatically.
    body(*this);
    EndFunction();
}

void CActionAssembler::DefineFunction2(const Function2Header& header, const Body& body)
{
    BeginFunction2(header);
    body(*this);
    EndFunction();
}

// ---- with

void CActionAssembler::BeginWith()
{
    // A With record has only a 2-byte body size. No scope is opened, so labels inside belong to
    // the enclosing scope.
    const std::size_t field = Record(ActionCode::With, {0, 0});
    m_blocks.push_back({BlockKind::With, field, m_code.size()});
}

void CActionAssembler::EndWith()
{
    if (m_blocks.empty() || m_blocks.back().kind != BlockKind::With) {
        Fail("EndWith without an open With block");
        return;
    }
    const Block block = m_blocks.back();
    m_blocks.pop_back();
    // A With record that Record refused leaves nothing to patch.
    if (block.header != kNoPosition) {
        PatchSize(block.header, m_code.size() - block.bodyStart, "With block");
    }
}

void CActionAssembler::With(const Body& body)
{
    BeginWith();
    body(*this);
    EndWith();
}

// ---- try

void CActionAssembler::BeginTry(const CatchTarget& target)
{
    std::vector<unsigned char> operands;
    PutU8(operands, target.inRegister ? kTryCatchInRegister : 0U); // block flags set by EndTry
    // These are the placeholders for the try, catch and finally sizes, in that order, directly
    // after the flags byte.
    PutU16(operands, 0);
    PutU16(operands, 0);
    PutU16(operands, 0);
    if (target.inRegister) {
        CheckRegister(target.reg, "Try");
        PutU8(operands, target.reg);
    } else {
        CheckText(target.name, "Try");
        PutString(operands, target.name);
    }
    const std::size_t start = Record(ActionCode::Try, operands);
    // Start is the flags byte. The try body shares labels and registers with the enclosing scope.
    m_blocks.push_back({BlockKind::Try, start, m_code.size()});
}

void CActionAssembler::BeginCatch()
{
    if (m_blocks.empty() || m_blocks.back().kind != BlockKind::Try) {
        Fail("BeginCatch outside a try body");
        return;
    }
    Block& block = m_blocks.back();
    // Changing the kind makes a second BeginCatch fail, as does a catch after a finally.
    block.kind = BlockKind::Catch;
    block.hasCatch = true;
    block.catchStart = m_code.size();
}

void CActionAssembler::BeginFinally()
{
    if (m_blocks.empty() ||
        (m_blocks.back().kind != BlockKind::Try && m_blocks.back().kind != BlockKind::Catch)) {
        Fail("BeginFinally outside a try or catch body");
        return;
    }
    Block& block = m_blocks.back();
    // A finally may follow the try or the catch body, but once begun, no catch or second finally
    // is accepted.
    block.kind = BlockKind::Finally;
    block.hasFinally = true;
    block.finallyStart = m_code.size();
}

void CActionAssembler::EndTry()
{
    if (m_blocks.empty() ||
        (m_blocks.back().kind != BlockKind::Try && m_blocks.back().kind != BlockKind::Catch &&
         m_blocks.back().kind != BlockKind::Finally)) {
        Fail("EndTry without an open Try block");
        return;
    }
    const Block block = m_blocks.back();
    m_blocks.pop_back();
    // The block is already popped here, so a Try with neither section is reported but leaves the
    // stack balanced.
    if (!block.hasCatch && !block.hasFinally) {
        Fail("Try needs a catch or a finally block");
        return;
    }
    if (block.header == kNoPosition) {
        return;
    }
    const std::size_t end = m_code.size();
    // With the try body at 10..20, catch at 20, finally at 30 and end at 40, each size is 10. A
    // missing catch gives catchStart = finallyStart and a missing finally gives finallyStart =
    // end, so the absent section gets size 0.
    const std::size_t catchStart = block.hasCatch     ? block.catchStart
                                   : block.hasFinally ? block.finallyStart
                                                      : end;
    const std::size_t finallyStart = block.hasFinally ? block.finallyStart : end;
    // These bits are ORed into the byte that already carries the catch-in-register flag.
    m_code[block.header] |= static_cast<unsigned char>((block.hasCatch ? kTryHasCatch : 0U) |
                                                       (block.hasFinally ? kTryHasFinally : 0U));
    // The offsets +1, +3 and +5 are the three size fields that BeginTry wrote after the flags
    // byte.
    PatchSize(block.header + 1, catchStart - block.bodyStart, "try body");
    PatchSize(block.header + 3, finallyStart - catchStart, "catch body");
    PatchSize(block.header + 5, end - finallyStart, "finally body");
}

void CActionAssembler::Try(const CatchTarget& target, const Body& tryBody, const Body& catchBody,
                           const Body& finallyBody)
{
    BeginTry(target);
    tryBody(*this);
    // An empty callback omits that section entirely.
    if (catchBody) {
        BeginCatch();
        catchBody(*this);
    }
    if (finallyBody) {
        BeginFinally();
        finallyBody(*this);
    }
    EndTry();
}

// ---- result

bool CActionAssembler::Finish(std::vector<unsigned char>& out, std::string& error) const
{
    // The earliest latched error wins over any structural problem found below.
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    if (!m_blocks.empty()) {
        error = std::to_string(m_blocks.size()) + " block(s) still open";
        return false;
    }
    // The global scope is resolved on a copy, so Finish is const and can be called repeatedly.
    // Function scopes were already resolved by EndFunction.
    std::vector<unsigned char> code = m_code;
    if (!ResolveScope(m_scopes.front(), code, error)) {
        return false;
    }
    // The end-of-actions byte terminates the stream and is not part of m_code.
    code.push_back(kEndOfActions);
    out = std::move(code);
    return true;
}

} // namespace kiv::avm1
