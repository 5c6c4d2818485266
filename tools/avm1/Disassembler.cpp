#include "avm1/Disassembler.h"

#include "avm1/Actions.h"
#include "swfwriter/SwfHeader.h"
#include "swfwriter/SwfWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace kiv::avm1 {
namespace {

constexpr const char* kBlockIndent = "    ";

// Bounds-checked reads inside one record.
class CReader
{
public:
    CReader(const unsigned char* data, std::size_t length) : m_pData(data), m_length(length) {}

    bool U8(std::uint32_t& value)
    {
        if (m_offset + 1 > m_length) {
            return false;
        }
        value = m_pData[m_offset++];
        return true;
    }

    bool U16(std::uint32_t& value)
    {
        if (m_offset + 2 > m_length) {
            return false;
        }
        value = m_pData[m_offset] | (static_cast<std::uint32_t>(m_pData[m_offset + 1]) << 8);
        m_offset += 2;
        return true;
    }

    bool U32(std::uint32_t& value)
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!U16(low) || !U16(high)) {
            return false;
        }
        value = low | (high << 16);
        return true;
    }

    bool String(std::string& text)
    {
        const void* end = std::memchr(m_pData + m_offset, 0, m_length - m_offset);
        if (end == nullptr) {
            return false;
        }
        const auto size =
            static_cast<std::size_t>(static_cast<const unsigned char*>(end) - (m_pData + m_offset));
        text.assign(reinterpret_cast<const char*>(m_pData + m_offset), size);
        m_offset += size + 1;
        return true;
    }

    bool AtEnd() const { return m_offset == m_length; }

private:
    const unsigned char* m_pData;
    std::size_t m_length;
    std::size_t m_offset = 0;
};

std::string Hex(std::size_t value, int digits = 4)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits,
                  static_cast<unsigned long long>(value));
    return buffer;
}

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                out += escaped;
            } else {
                out += c; // UTF-8 stays as it is
            }
        }
    }
    return out + "\"";
}

// The shortest decimal text that reads back to the same value.
template <typename T>
std::string ShortestNumber(T value, int maxDigits, T (*parse)(const char*, char**))
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    char buffer[64];
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (parse(buffer, nullptr) == value) {
            break;
        }
    }
    std::string text = buffer;
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string FormatDouble(double value)
{
    return ShortestNumber<double>(value, 17, std::strtod);
}

std::string FormatFloat(float value)
{
    return ShortestNumber<float>(value, 9, std::strtof) + "f";
}

struct ActionRecord
{
    std::size_t offset = 0;
    std::uint8_t code = 0;
    const ActionInfo* info = nullptr;
    std::size_t operands = 0; // where its operands start
    std::size_t length = 0;   // of the operands
    std::size_t end = 0;      // the next record
};

// A nested body being listed: a function, With, or one block of a Try.
struct Segment
{
    std::size_t start;
    std::size_t end;
    std::string opener; // printed before its brace; empty for the header's own body
    std::string owner;  // for messages
    bool opened;
};

class CActionLister
{
public:
    CActionLister(const unsigned char* data, std::size_t length, std::string indent)
        : m_pData(data), m_length(length), m_indent(std::move(indent))
    {}

    bool Run(std::string& text, std::string& error)
    {
        const bool ok = Decode(error) && List(error);
        text += m_text;
        return ok;
    }

private:
    // ---- pass 1: record boundaries and branch targets

    bool Decode(std::string& error)
    {
        std::size_t offset = 0;
        while (offset < m_length) {
            ActionRecord record;
            record.offset = offset;
            record.code = m_pData[offset];
            record.info = FindAction(record.code);
            record.operands = offset + 1;
            if (record.code >= kFirstCodeWithLength) {
                if (offset + 3 > m_length) {
                    error = At(record) + "length field cut off";
                    return false;
                }
                record.length = m_pData[offset + 1] | (m_pData[offset + 2] << 8);
                record.operands = offset + 3;
            }
            record.end = record.operands + record.length;
            if (record.end > m_length) {
                error = At(record) + "record of " + std::to_string(record.length) +
                        " bytes runs past the end of the actions";
                return false;
            }
            m_records.push_back(record);
            m_starts.insert(offset);
            if (record.code == kEndOfActions) {
                return true;
            }
            if (record.info != nullptr && record.info->operands == OperandKind::Branch) {
                NoteBranchTarget(record);
            }
            offset = record.end;
        }
        error = "no end byte closing the actions";
        return false;
    }

    void NoteBranchTarget(const ActionRecord& record)
    {
        if (record.length != 2) {
            return; // reported while listing
        }
        const auto raw = static_cast<std::int16_t>(m_pData[record.operands] |
                                                   (m_pData[record.operands + 1] << 8));
        m_targets.insert(static_cast<long long>(record.end) + raw);
    }

    void NameLabels()
    {
        int next = 1;
        for (const long long target : m_targets) {
            if (target >= 0 && m_starts.count(static_cast<std::size_t>(target)) != 0) {
                m_labels[static_cast<std::size_t>(target)] = "L" + std::to_string(next++);
            }
        }
    }

    // ---- pass 2: the listing

    bool List(std::string& error)
    {
        NameLabels();
        for (const ActionRecord& record : m_records) {
            if (!EnterOffset(record.offset, error)) {
                return false;
            }
            const auto label = m_labels.find(record.offset);
            if (label != m_labels.end()) {
                Line(label->second + ":", -1);
            }
            if (record.code == kEndOfActions) {
                if (!m_segments.empty()) {
                    error = m_segments.back().owner + " runs past the end of the actions";
                    return false;
                }
                Line("End");
                if (record.end < m_length) {
                    Line("; " + std::to_string(m_length - record.end) + " byte(s) after End");
                }
                return true;
            }
            if (!ListRecord(record, error)) {
                return false;
            }
        }
        return true;
    }

    // Closes the bodies that end at `offset` and opens the Try blocks that start there.
    bool EnterOffset(std::size_t offset, std::string& error)
    {
        while (!m_segments.empty()) {
            Segment& top = m_segments.back();
            if (!top.opened && top.start <= offset) {
                if (!top.opener.empty()) {
                    Line(top.opener);
                }
                Line("{");
                top.opened = true;
                continue;
            }
            if (top.opened && top.end <= offset) {
                if (top.end < offset) {
                    error = top.owner + " ends inside the action at " + Hex(offset);
                    return false;
                }
                m_segments.pop_back();
                Line("}");
                continue;
            }
            break;
        }
        return true;
    }

    bool ListRecord(const ActionRecord& record, std::string& error)
    {
        if (record.info == nullptr) {
            Line("Unknown " + Hex(record.code, 2) +
                 (record.code >= kFirstCodeWithLength
                      ? ", " + std::to_string(record.length) + " byte(s)"
                      : std::string()));
            return true;
        }
        CReader reader(m_pData + record.operands, record.length);
        std::string line = record.info->name;
        bool ok = true;
        switch (record.info->operands) {
        case OperandKind::None:
            ok = reader.AtEnd();
            break;
        case OperandKind::Frame:
        case OperandKind::UrlAndTarget:
        case OperandKind::FrameAndSkip:
        case OperandKind::Name:
        case OperandKind::UrlMethod:
        case OperandKind::PlayAndBias:
        case OperandKind::Skip:
            ok = TimelineOperands(record.info->operands, reader, line);
            break;
        case OperandKind::Values:
            ok = PushOperands(reader, line);
            break;
        case OperandKind::Register:
            ok = RegisterOperand(reader, line);
            break;
        case OperandKind::Pool:
            return PoolOperands(record, reader, error);
        case OperandKind::Branch:
            ok = BranchOperand(record, reader, line);
            break;
        case OperandKind::Block:
            return WithBlock(record, reader, error);
        case OperandKind::TryBlocks:
            return TryBlocks(record, reader, error);
        case OperandKind::Function:
            return FunctionHeader(record, reader, error);
        case OperandKind::Function2:
            return Function2Header(record, reader, error);
        }
        if (!ok) {
            error = At(record) + "operands do not match the record length " +
                    std::to_string(record.length);
            return false;
        }
        Line(line);
        return true;
    }

    static bool TimelineOperands(OperandKind kind, CReader& reader, std::string& line)
    {
        std::uint32_t number = 0;
        std::uint32_t skip = 0;
        std::string first;
        std::string second;
        switch (kind) {
        case OperandKind::Frame:
            if (!reader.U16(number)) {
                return false;
            }
            line += " " + std::to_string(number);
            break;
        case OperandKind::UrlAndTarget:
            if (!reader.String(first) || !reader.String(second)) {
                return false;
            }
            line += " " + Quote(first) + ", " + Quote(second);
            break;
        case OperandKind::FrameAndSkip:
            if (!reader.U16(number) || !reader.U8(skip)) {
                return false;
            }
            line += " " + std::to_string(number) + ", skip " + std::to_string(skip);
            break;
        case OperandKind::Name:
            if (!reader.String(first)) {
                return false;
            }
            line += " " + Quote(first);
            break;
        case OperandKind::UrlMethod: {
            if (!reader.U8(number)) {
                return false;
            }
            static const char* const kMethods[] = {"none", "GET", "POST", "method3"};
            line += std::string(" ") + kMethods[number & kUrlMethodMask];
            line += (number & kUrlLoadTarget) != 0 ? " loadTarget" : "";
            line += (number & kUrlLoadVariables) != 0 ? " loadVariables" : "";
            const std::uint32_t reserved =
                number &
                ~static_cast<std::uint32_t>(kUrlMethodMask | kUrlLoadTarget | kUrlLoadVariables);
            line += reserved != 0 ? " reserved=" + Hex(reserved, 2) : "";
            break;
        }
        case OperandKind::PlayAndBias:
            if (!reader.U8(number)) {
                return false;
            }
            line += (number & kGotoPlay) != 0 ? " play" : " stop";
            if ((number & kGotoSceneBias) != 0) {
                if (!reader.U16(skip)) {
                    return false;
                }
                line += ", scene bias " + std::to_string(skip);
            }
            break;
        case OperandKind::Skip:
            if (!reader.U8(skip)) {
                return false;
            }
            line += " skip " + std::to_string(skip);
            break;
        default:
            return false;
        }
        return reader.AtEnd();
    }

    std::string PoolEntry(const char* prefix, std::uint32_t index) const
    {
        std::string text = std::string(prefix) + "[" + std::to_string(index) + "]";
        return index < m_pool.size() ? text + "=" + Quote(m_pool[index]) : text + "=?";
    }

    bool PushOperands(CReader& reader, std::string& line) const
    {
        bool first = true;
        while (!reader.AtEnd()) {
            std::uint32_t type = 0;
            std::uint32_t value = 0;
            std::string text;
            if (!reader.U8(type)) {
                return false;
            }
            switch (static_cast<PushType>(type)) {
            case PushType::String:
                if (!reader.String(text)) {
                    return false;
                }
                text = Quote(text);
                break;
            case PushType::Float: {
                if (!reader.U32(value)) {
                    return false;
                }
                float single = 0;
                std::memcpy(&single, &value, sizeof single);
                text = FormatFloat(single);
                break;
            }
            case PushType::Null:
                text = "null";
                break;
            case PushType::Undefined:
                text = "undefined";
                break;
            case PushType::Register:
                if (!reader.U8(value)) {
                    return false;
                }
                text = "r" + std::to_string(value);
                break;
            case PushType::Boolean:
                if (!reader.U8(value)) {
                    return false;
                }
                text = value == 0   ? "false"
                       : value == 1 ? "true"
                                    : "bool(" + std::to_string(value) + ")";
                break;
            case PushType::Double: {
                std::uint32_t high = 0;
                if (!reader.U32(high) || !reader.U32(value)) {
                    return false;
                }
                const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | value;
                double number = 0;
                std::memcpy(&number, &bits, sizeof number);
                text = FormatDouble(number);
                break;
            }
            case PushType::Integer:
                if (!reader.U32(value)) {
                    return false;
                }
                text = std::to_string(static_cast<std::int32_t>(value));
                break;
            case PushType::Constant8:
                if (!reader.U8(value)) {
                    return false;
                }
                text = PoolEntry("c8", value);
                break;
            case PushType::Constant16:
                if (!reader.U16(value)) {
                    return false;
                }
                text = PoolEntry("c16", value);
                break;
            default:
                return false;
            }
            line += (first ? " " : ", ") + text;
            first = false;
        }
        return !first;
    }

    static bool RegisterOperand(CReader& reader, std::string& line)
    {
        std::uint32_t reg = 0;
        if (!reader.U8(reg)) {
            return false;
        }
        line += " r" + std::to_string(reg);
        return reader.AtEnd();
    }

    bool PoolOperands(const ActionRecord& record, CReader& reader, std::string& error)
    {
        std::uint32_t count = 0;
        std::vector<std::string> pool;
        bool ok = reader.U16(count);
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            pool.emplace_back();
            ok = reader.String(pool.back());
        }
        if (!ok || !reader.AtEnd()) {
            error = At(record) + "constant pool does not match the record length " +
                    std::to_string(record.length);
            return false;
        }
        Line("ConstantPool " + std::to_string(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            Line("  #" + std::to_string(i) + " " + Quote(pool[i]));
        }
        m_pool = std::move(pool);
        return true;
    }

    bool BranchOperand(const ActionRecord& record, CReader& reader, std::string& line) const
    {
        std::uint32_t raw = 0;
        if (!reader.U16(raw) || !reader.AtEnd()) {
            return false;
        }
        const long long target =
            static_cast<long long>(record.end) + static_cast<std::int16_t>(raw & 0xFFFF);
        const auto label =
            target >= 0 ? m_labels.find(static_cast<std::size_t>(target)) : m_labels.end();
        if (label != m_labels.end()) {
            line += " " + label->second;
        } else {
            line += " " + std::to_string(static_cast<std::int16_t>(raw & 0xFFFF)) +
                    " ; target is not the start of an action";
        }
        return true;
    }

    bool OpenBody(const ActionRecord& record, std::size_t size, const std::string& owner,
                  std::string& error)
    {
        if (record.end + size > m_length) {
            error = At(record) + owner + " of " + std::to_string(size) +
                    " bytes runs past the end of the actions";
            return false;
        }
        m_segments.push_back({record.end, record.end + size, "", owner, false});
        return true;
    }

    bool WithBlock(const ActionRecord& record, CReader& reader, std::string& error)
    {
        std::uint32_t size = 0;
        if (!reader.U16(size) || !reader.AtEnd()) {
            error = At(record) + "With needs exactly a UI16 size";
            return false;
        }
        Line("With size " + std::to_string(size));
        return OpenBody(record, size, "With block", error);
    }

    bool TryBlocks(const ActionRecord& record, CReader& reader, std::string& error)
    {
        std::uint32_t flags = 0;
        std::uint32_t trySize = 0;
        std::uint32_t catchSize = 0;
        std::uint32_t finallySize = 0;
        std::uint32_t reg = 0;
        std::string name;
        bool ok = reader.U8(flags) && reader.U16(trySize) && reader.U16(catchSize) &&
                  reader.U16(finallySize);
        const bool inRegister = (flags & kTryCatchInRegister) != 0;
        ok = ok && (inRegister ? reader.U8(reg) : reader.String(name)) && reader.AtEnd();
        if (!ok) {
            error = At(record) + "Try header does not match the record length " +
                    std::to_string(record.length);
            return false;
        }
        const std::size_t tryEnd = record.end + trySize;
        const std::size_t catchEnd = tryEnd + catchSize;
        const std::size_t finallyEnd = catchEnd + finallySize;
        if (finallyEnd > m_length) {
            error = At(record) + "Try blocks run past the end of the actions";
            return false;
        }
        std::string line = "Try";
        if ((flags & kTryHasCatch) != 0) {
            line += inRegister ? " catch r" + std::to_string(reg) : " catch " + Quote(name);
        }
        line += (flags & kTryHasFinally) != 0 ? " finally" : "";
        line += ", sizes " + std::to_string(trySize) + "/" + std::to_string(catchSize) + "/" +
                std::to_string(finallySize);
        Line(line);
        // Innermost last: the try body closes first.
        if (finallySize != 0 || (flags & kTryHasFinally) != 0) {
            m_segments.push_back({catchEnd, finallyEnd, "finally", "finally block", false});
        }
        if (catchSize != 0 || (flags & kTryHasCatch) != 0) {
            m_segments.push_back({tryEnd, catchEnd, "catch", "catch block", false});
        }
        m_segments.push_back({record.end, tryEnd, "", "try block", false});
        return true;
    }

    bool FunctionHeader(const ActionRecord& record, CReader& reader, std::string& error)
    {
        std::string name;
        std::uint32_t count = 0;
        std::uint32_t size = 0;
        std::vector<std::string> params;
        bool ok = reader.String(name) && reader.U16(count);
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            params.emplace_back();
            ok = reader.String(params.back());
        }
        if (!ok || !reader.U16(size) || !reader.AtEnd()) {
            error = At(record) + "DefineFunction header does not match the record length " +
                    std::to_string(record.length);
            return false;
        }
        std::string line = "DefineFunction " + Quote(name) + "(";
        for (std::size_t i = 0; i < params.size(); ++i) {
            line += (i == 0 ? "" : ", ") + params[i];
        }
        Line(line + ") size " + std::to_string(size));
        return OpenBody(record, size, "function body", error);
    }

    bool Function2Header(const ActionRecord& record, CReader& reader, std::string& error)
    {
        std::string name;
        std::uint32_t count = 0;
        std::uint32_t registers = 0;
        std::uint32_t flags = 0;
        std::uint32_t size = 0;
        std::vector<std::pair<std::uint32_t, std::string>> params;
        bool ok =
            reader.String(name) && reader.U16(count) && reader.U8(registers) && reader.U16(flags);
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            params.emplace_back();
            ok = reader.U8(params.back().first) && reader.String(params.back().second);
        }
        if (!ok || !reader.U16(size) || !reader.AtEnd()) {
            error = At(record) + "DefineFunction2 header does not match the record length " +
                    std::to_string(record.length);
            return false;
        }
        std::string line = "DefineFunction2 " + Quote(name) + "(";
        for (std::size_t i = 0; i < params.size(); ++i) {
            line += i == 0 ? "" : ", ";
            line += params[i].first != 0 ? "r" + std::to_string(params[i].first) + ":" : "";
            line += params[i].second;
        }
        line += ") registers " + std::to_string(registers);
        for (const FunctionFlagName& flag : kFunction2FlagNames) {
            line += (flags & flag.flag) != 0 ? std::string(" ") + flag.name : "";
        }
        if ((flags & ~static_cast<std::uint32_t>(kFunction2Flags)) != 0) {
            line += " reserved=" + Hex(flags & ~static_cast<std::uint32_t>(kFunction2Flags));
        }
        Line(line + " size " + std::to_string(size));

        std::string map;
        unsigned next = 1;
        for (const FunctionFlagName& preload : kPreloadOrder) {
            if ((flags & preload.flag) != 0) {
                map += " r" + std::to_string(next++) + "=" + preload.name;
            }
        }
        for (const auto& [reg, param] : params) {
            map += reg != 0 ? " r" + std::to_string(reg) + "=" + param : "";
        }
        if (!map.empty()) {
            Line(";" + map);
        }
        return OpenBody(record, size, "function body", error);
    }

    // ---- output

    void Line(const std::string& text, int depthChange = 0)
    {
        std::string indent = m_indent;
        for (const Segment& segment : m_segments) {
            indent += segment.opened ? kBlockIndent : "";
        }
        // Labels stand half an indent out so the code under them lines up.
        if (depthChange < 0) {
            indent.resize(indent.size() >= 2 ? indent.size() - 2 : 0);
        }
        m_text += indent + text + "\n";
    }

    static std::string At(const ActionRecord& record)
    {
        return "action at " + Hex(record.offset) + " (" +
               (record.info != nullptr ? record.info->name : Hex(record.code, 2)) + "): ";
    }

    const unsigned char* m_pData;
    std::size_t m_length;
    std::string m_indent;
    std::string m_text;
    std::vector<ActionRecord> m_records;
    std::set<std::size_t> m_starts;
    std::set<long long> m_targets;
    std::map<std::size_t, std::string> m_labels;
    std::vector<Segment> m_segments;
    std::vector<std::string> m_pool;
};

// ---- movies

std::uint32_t U16At(const std::vector<unsigned char>& body, std::size_t offset)
{
    return body[offset] | (static_cast<std::uint32_t>(body[offset + 1]) << 8);
}

std::string FileAttributeNames(std::uint32_t flags)
{
    const std::pair<std::uint32_t, const char*> names[] = {
        {swf::kFileUseNetwork, "UseNetwork"},
        {swf::kFileActionScript3, "ActionScript3"},
        {swf::kFileHasMetadata, "HasMetadata"},
        {swf::kFileUseGpu, "UseGPU"},
        {swf::kFileUseDirectBlit, "UseDirectBlit"}};
    std::string text;
    for (const auto& [flag, name] : names) {
        text += (flags & flag) != 0 ? std::string(" ") + name : "";
    }
    return text.empty() ? " no flags" : text;
}

class CTagLister
{
public:
    explicit CTagLister(const std::vector<unsigned char>& body) : m_body(body) {}

    bool List(const std::vector<swf::SwfTagRecord>& tags, const std::string& indent,
              std::string& text, std::string& error)
    {
        int frame = 0;
        for (const swf::SwfTagRecord& tag : tags) {
            const char* name = swf::TagName(tag.code);
            std::string line = indent + (name != nullptr ? name : "Tag") + " (" +
                               std::to_string(tag.code) + "), " + std::to_string(tag.length) +
                               " bytes";
            const unsigned char* data = m_body.data() + tag.offset;
            switch (static_cast<swf::TagCode>(tag.code)) {
            case swf::TagCode::ShowFrame:
                text += line + ": end of frame " + std::to_string(++frame) + "\n";
                break;
            case swf::TagCode::FileAttributes:
                if (tag.length < 4) {
                    return Fail(line, "FileAttributes shorter than 4 bytes", error);
                }
                text += line + ":" + FileAttributeNames(data[0]) + "\n";
                break;
            case swf::TagCode::SetBackgroundColor: {
                if (tag.length < 3) {
                    return Fail(line, "SetBackgroundColor shorter than 3 bytes", error);
                }
                char colour[16];
                std::snprintf(colour, sizeof colour, ": #%02X%02X%02X", data[0], data[1], data[2]);
                text += line + colour + "\n";
                break;
            }
            case swf::TagCode::FrameLabel: {
                const void* end = std::memchr(data, 0, tag.length);
                if (end == nullptr) {
                    return Fail(line, "FrameLabel without its closing NUL", error);
                }
                const auto size =
                    static_cast<std::size_t>(static_cast<const unsigned char*>(end) - data);
                text += line + ": " +
                        Quote(std::string(reinterpret_cast<const char*>(data), size)) +
                        (size + 1 < tag.length ? " (named anchor)" : "") + "\n";
                break;
            }
            case swf::TagCode::DoAction:
                text += line + "\n";
                if (!DisassembleActions(data, tag.length, text, error, indent + kBlockIndent)) {
                    return Fail(line, error, error);
                }
                break;
            case swf::TagCode::DoInitAction:
                if (tag.length < 2) {
                    return Fail(line, "DoInitAction without a sprite id", error);
                }
                text += line + ": sprite " + std::to_string(U16At(m_body, tag.offset)) + "\n";
                if (!DisassembleActions(data + 2, tag.length - 2, text, error,
                                        indent + kBlockIndent)) {
                    return Fail(line, error, error);
                }
                break;
            case swf::TagCode::DefineSprite: {
                if (tag.length < 4) {
                    return Fail(line, "DefineSprite shorter than its header", error);
                }
                text += line + ": sprite " + std::to_string(U16At(m_body, tag.offset)) + ", " +
                        std::to_string(U16At(m_body, tag.offset + 2)) + " frame(s)\n";
                std::vector<swf::SwfTagRecord> inner;
                if (!swf::ReadTagRecords(m_body.data(), tag.offset + tag.length, tag.offset + 4,
                                         inner, error) ||
                    !List(inner, indent + kBlockIndent, text, error)) {
                    return Fail(line, error, error);
                }
                break;
            }
            default:
                text += line + "\n";
            }
        }
        return true;
    }

private:
    static bool Fail(const std::string& line, const std::string& reason, std::string& error)
    {
        // Keep only the tag's own name, not its indentation, in front of the reason.
        const std::size_t start = line.find_first_not_of(' ');
        error = line.substr(start == std::string::npos ? 0 : start) + ": " + reason;
        return false;
    }

    const std::vector<unsigned char>& m_body;
};

} // namespace

bool DisassembleActions(const unsigned char* data, std::size_t length, std::string& text,
                        std::string& error, const std::string& indent)
{
    CActionLister lister(data, length, indent);
    return lister.Run(text, error);
}

bool DisassembleMovie(const unsigned char* data, std::size_t length, std::string& text,
                      std::string& error)
{
    swf::SwfMovieData movie;
    if (!swf::ReadSwfMovie(data, length, movie, error)) {
        return false;
    }
    const swf::SwfHeader& header = movie.header;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", header.frameRate);
    text += std::string(header.compressed ? "CWS" : "FWS") + " version " +
            std::to_string(header.version) + ", " + std::to_string(header.fileLength) +
            " bytes, stage " + std::to_string((header.xMax - header.xMin) / swf::kTwipsPerPixel) +
            " x " + std::to_string((header.yMax - header.yMin) / swf::kTwipsPerPixel) + " px, " +
            rate + " fps, " + std::to_string(header.frameCount) + " frame(s)\n";
    CTagLister lister(movie.body);
    return lister.List(movie.tags, "", text, error);
}

} // namespace kiv::avm1
