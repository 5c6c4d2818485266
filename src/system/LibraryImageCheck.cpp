#include "system/LibraryImageCheck.h"

#include "system/SysStringHelper.h"
#include "system/System.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace kiv::library {
namespace {

using u64 = std::uint64_t;

constexpr const char* kNotLoadable = "not a library this platform can load";

// Where a header keeps one number: byte offset and width (1, 2, 4 or 8).
struct SField
{
    std::size_t at;
    std::size_t width;
};

// The bytes of a library, read piecewise: headers are small, and tables are walked an entry at
// a time so a file naming absurd counts costs no memory.
class CImageBytes
{
public:
    virtual ~CImageBytes() = default;
    virtual u64 Size() const = 0;
    // False unless all `count` bytes at `offset` were read.
    virtual bool Read(u64 offset, unsigned char* pOut, std::size_t count) = 0;
};

class CMemoryBytes final : public CImageBytes
{
public:
    CMemoryBytes(const unsigned char* pData, std::size_t size) : m_pData(pData), m_size(size) {}
    u64 Size() const override { return m_size; }
    bool Read(u64 offset, unsigned char* pOut, std::size_t count) override
    {
        if (offset > m_size || count > m_size - offset) {
            return false;
        }
        std::copy_n(m_pData + offset, count, pOut);
        return true;
    }

private:
    const unsigned char* m_pData;
    std::size_t m_size;
};

// Keeps one window of the file so walking a table does not seek for every entry.
class CFileBytes final : public CImageBytes
{
public:
    CFileBytes(std::FILE* fp, u64 size) : m_fp(fp), m_size(size) {}
    u64 Size() const override { return m_size; }
    bool Read(u64 offset, unsigned char* pOut, std::size_t count) override
    {
        if (offset > m_size || count > m_size - offset) {
            return false;
        }
        if (offset < m_windowAt || offset - m_windowAt + count > m_window.size()) {
            if (!Fill(offset, count)) {
                return false;
            }
        }
        std::copy_n(m_window.begin() + static_cast<std::ptrdiff_t>(offset - m_windowAt), count,
                    pOut);
        return true;
    }

private:
    static constexpr std::size_t kWindow = std::size_t{64} * 1024;

    bool Fill(u64 offset, std::size_t count)
    {
        if (offset > static_cast<u64>(LONG_MAX) ||
            std::fseek(m_fp, static_cast<long>(offset), SEEK_SET) != 0) {
            return false;
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<u64>(std::max(count, kWindow), m_size - offset));
        m_window.resize(want);
        m_windowAt = offset;
        const std::size_t got = std::fread(m_window.data(), 1, want, m_fp);
        m_window.resize(got);
        return got >= count;
    }

    std::FILE* m_fp;
    u64 m_size;
    std::vector<unsigned char> m_window;
    u64 m_windowAt = 0;
};

// A universal file's slice, seen as a file of its own.
class CSliceBytes final : public CImageBytes
{
public:
    CSliceBytes(CImageBytes& whole, u64 at, u64 size) : m_whole(whole), m_at(at), m_size(size) {}
    u64 Size() const override { return m_size; }
    bool Read(u64 offset, unsigned char* pOut, std::size_t count) override
    {
        return offset <= m_size && count <= m_size - offset &&
               m_whole.Read(m_at + offset, pOut, count);
    }

private:
    CImageBytes& m_whole;
    u64 m_at;
    u64 m_size;
};

u64 Number(const unsigned char* p, SField field, bool bBigEndian)
{
    u64 value = 0;
    for (std::size_t i = 0; i < field.width; ++i) {
        const std::size_t index = bBigEndian ? i : field.width - 1 - i;
        value = (value << 8) | p[field.at + index];
    }
    return value;
}

// The end of [offset, offset + length); false when it does not fit in 64 bits.
bool RangeEnd(u64 offset, u64 length, u64& end)
{
    if (length > std::numeric_limits<u64>::max() - offset) {
        return false;
    }
    end = offset + length;
    return true;
}

// The end of a table of `count` entries of `entrySize` bytes at `offset`.
bool TableEnd(u64 offset, u64 count, u64 entrySize, u64& end)
{
    if (entrySize != 0 && count > std::numeric_limits<u64>::max() / entrySize) {
        return false;
    }
    return RangeEnd(offset, count * entrySize, end);
}

std::string PastTheEnd(const std::string& strWhat, bool bFits, u64 end, u64 size)
{
    const std::string strWhere =
        bFits ? " ends at " + std::to_string(end) + " past" : " ends beyond";
    return "truncated: " + strWhat + strWhere + " the file's " + std::to_string(size) + " bytes";
}

// Empty when [offset, offset + length) lies inside the file.
std::string Inside(const std::string& strWhat, u64 offset, u64 length, u64 size)
{
    u64 end = 0;
    const bool bFits = RangeEnd(offset, length, end);
    return bFits && end <= size ? std::string() : PastTheEnd(strWhat, bFits, end, size);
}

std::string TableInside(const std::string& strWhat, u64 offset, u64 count, u64 entrySize, u64 size)
{
    u64 end = 0;
    const bool bFits = TableEnd(offset, count, entrySize, end);
    return bFits && end <= size ? std::string() : PastTheEnd(strWhat, bFits, end, size);
}

std::string ShortHeader(const std::string& strWhat, u64 need, u64 size)
{
    return "truncated: " + strWhat + " needs " + std::to_string(need) + " bytes, the file has " +
           std::to_string(size);
}

std::string NotLoadable(const std::string& strWhy)
{
    return std::string(kNotLoadable) + ": " + strWhy;
}

constexpr const char* kUnreadable = "cannot be read";

// ---- ELF --------------------------------------------------------------------------------------

namespace elf {

constexpr unsigned char kMagic[] = {0x7f, 'E', 'L', 'F'};
constexpr std::size_t kIdentSize = 16;
constexpr std::size_t kClassAt = 4;
constexpr std::size_t kDataAt = 5;
constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kLittleEndian = 1;
constexpr unsigned char kBigEndian = 2;
constexpr u64 kSharedObject = 3;
// A program header count that does not fit the header is kept in section 0.
constexpr u64 kCountInSectionZero = 0xffff;
constexpr u64 kLoad = 1;
constexpr u64 kDynamic = 2;
constexpr u64 kNullSection = 0;
constexpr u64 kNoBits = 8;

// Where one class keeps the fields the check reads.
struct SHeaderLayout
{
    std::size_t size;
    SField type, phoff, shoff, ehsize, phentsize, phnum, shentsize, shnum;
};
struct SProgramHeaderLayout
{
    std::size_t entrySize;
    SField type, offset, fileSize;
};
struct SSectionHeaderLayout
{
    std::size_t entrySize;
    SField type, offset, size, info;
};
struct SLayout
{
    SHeaderLayout header;
    SProgramHeaderLayout program;
    SSectionHeaderLayout section;
};

constexpr SLayout kLayout32{
    {52, {16, 2}, {28, 4}, {32, 4}, {40, 2}, {42, 2}, {44, 2}, {46, 2}, {48, 2}},
    {32, {0, 4}, {4, 4}, {16, 4}},
    {40, {4, 4}, {16, 4}, {20, 4}, {28, 4}}};
constexpr SLayout kLayout64{
    {64, {16, 2}, {32, 8}, {40, 8}, {52, 2}, {54, 2}, {56, 2}, {58, 2}, {60, 2}},
    {56, {0, 4}, {8, 8}, {32, 8}},
    {64, {4, 4}, {24, 8}, {32, 8}, {44, 4}}};

std::string Check(CImageBytes& bytes)
{
    const u64 size = bytes.Size();
    unsigned char header[64] = {};
    if (size < sizeof kMagic || !bytes.Read(0, header, sizeof kMagic) ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return kNotLoadable;
    }
    if (size < kIdentSize) {
        return ShortHeader("the ELF identification", kIdentSize, size);
    }
    if (!bytes.Read(0, header, kIdentSize)) {
        return kUnreadable;
    }
    const unsigned char elfClass = header[kClassAt];
    const unsigned char data = header[kDataAt];
    if (elfClass != kClass32 && elfClass != kClass64) {
        return NotLoadable("ELF class " + std::to_string(elfClass));
    }
    if (data != kLittleEndian && data != kBigEndian) {
        return NotLoadable("ELF byte order " + std::to_string(data));
    }
    const SLayout& layout = elfClass == kClass32 ? kLayout32 : kLayout64;
    const bool bBig = data == kBigEndian;
    if (size < layout.header.size) {
        return ShortHeader("the ELF header", layout.header.size, size);
    }
    if (!bytes.Read(0, header, layout.header.size)) {
        return kUnreadable;
    }
    const auto field = [&](SField f) { return Number(header, f, bBig); };
    if (field(layout.header.type) != kSharedObject) {
        return NotLoadable("ELF type " + std::to_string(field(layout.header.type)) +
                           " is no shared object");
    }
    if (field(layout.header.ehsize) > size) {
        return ShortHeader("the ELF header", field(layout.header.ehsize), size);
    }

    const u64 shoff = field(layout.header.shoff);
    const u64 shentsize = field(layout.header.shentsize);
    u64 shnum = field(layout.header.shnum);
    u64 phnum = field(layout.header.phnum);
    unsigned char entry[64] = {};
    if (shoff != 0) {
        if (shentsize < layout.section.entrySize) {
            return "malformed: section header entries of " + std::to_string(shentsize) + " bytes";
        }
        if (shnum == 0 || phnum == kCountInSectionZero) {
            if (std::string reason = Inside("section header table", shoff, shentsize, size);
                !reason.empty()) {
                return reason;
            }
            if (!bytes.Read(shoff, entry, layout.section.entrySize)) {
                return kUnreadable;
            }
            if (shnum == 0) {
                shnum = Number(entry, layout.section.size, bBig);
            }
            if (phnum == kCountInSectionZero) {
                phnum = Number(entry, layout.section.info, bBig);
            }
        }
    }

    const u64 phoff = field(layout.header.phoff);
    const u64 phentsize = field(layout.header.phentsize);
    if (phnum == 0) {
        return NotLoadable("no program headers");
    }
    if (phentsize < layout.program.entrySize) {
        return "malformed: program header entries of " + std::to_string(phentsize) + " bytes";
    }
    if (std::string reason = TableInside("program header table", phoff, phnum, phentsize, size);
        !reason.empty()) {
        return reason;
    }
    bool bLoads = false;
    for (u64 index = 0; index < phnum; ++index) {
        if (!bytes.Read(phoff + index * phentsize, entry, layout.program.entrySize)) {
            return kUnreadable;
        }
        const u64 type = Number(entry, layout.program.type, bBig);
        if (type != kLoad && type != kDynamic) {
            continue;
        }
        bLoads = bLoads || type == kLoad;
        const std::string strWhat =
            (type == kDynamic ? "dynamic segment " : "segment ") + std::to_string(index);
        if (std::string reason = Inside(strWhat, Number(entry, layout.program.offset, bBig),
                                        Number(entry, layout.program.fileSize, bBig), size);
            !reason.empty()) {
            return reason;
        }
    }
    if (!bLoads) {
        return NotLoadable("no loadable segment");
    }

    if (shoff == 0) {
        return std::string();
    }
    if (std::string reason = TableInside("section header table", shoff, shnum, shentsize, size);
        !reason.empty()) {
        return reason;
    }
    for (u64 index = 0; index < shnum; ++index) {
        if (!bytes.Read(shoff + index * shentsize, entry, layout.section.entrySize)) {
            return kUnreadable;
        }
        const u64 type = Number(entry, layout.section.type, bBig);
        // Section 0's size field may hold the section count, not a size.
        if (index == 0 || type == kNullSection || type == kNoBits) {
            continue;
        }
        if (std::string reason = Inside("section " + std::to_string(index),
                                        Number(entry, layout.section.offset, bBig),
                                        Number(entry, layout.section.size, bBig), size);
            !reason.empty()) {
            return reason;
        }
    }
    return std::string();
}

} // namespace elf

// ---- PE ---------------------------------------------------------------------------------------

namespace pe {

constexpr std::size_t kDosHeaderSize = 64;
constexpr SField kNewHeaderAt{0x3c, 4};
constexpr unsigned char kSignature[] = {'P', 'E', 0, 0};
constexpr std::size_t kFileHeaderSize = 20;
constexpr SField kSectionCount{2, 2};
constexpr SField kSymbolTableAt{8, 4};
constexpr SField kSymbolCount{12, 4};
constexpr SField kOptionalHeaderSize{16, 2};
constexpr SField kCharacteristics{18, 2};
constexpr u64 kDllImage = 0x2000;
constexpr std::size_t kSymbolSize = 18;
constexpr std::size_t kStringTableSizeField = 4;
constexpr SField kOptionalMagic{0, 2};
constexpr u64 kMagic32 = 0x10b;
constexpr u64 kMagic64 = 0x20b;
// The directory count and the directories follow the fixed part, which is longer in PE32+.
constexpr SField kDirectoryCount32{92, 4};
constexpr std::size_t kDirectories32 = 96;
constexpr SField kDirectoryCount64{108, 4};
constexpr std::size_t kDirectories64 = 112;
constexpr std::size_t kDirectorySize = 8;
// The certificate directory holds a file offset, not an address in the image.
constexpr u64 kCertificateDirectory = 4;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr SField kRawDataSize{16, 4};
constexpr SField kRawDataAt{20, 4};

std::string Check(CImageBytes& bytes)
{
    const u64 size = bytes.Size();
    unsigned char buffer[kDosHeaderSize] = {};
    if (size < 2 || !bytes.Read(0, buffer, 2) || buffer[0] != 'M' || buffer[1] != 'Z') {
        return kNotLoadable;
    }
    if (size < kDosHeaderSize) {
        return ShortHeader("the DOS header", kDosHeaderSize, size);
    }
    if (!bytes.Read(0, buffer, kDosHeaderSize)) {
        return kUnreadable;
    }
    const u64 newHeader = Number(buffer, kNewHeaderAt, false);
    if (std::string reason =
            Inside("PE header", newHeader, sizeof kSignature + kFileHeaderSize, size);
        !reason.empty()) {
        return reason;
    }
    unsigned char signature[sizeof kSignature] = {};
    unsigned char fileHeader[kFileHeaderSize] = {};
    if (!bytes.Read(newHeader, signature, sizeof signature) ||
        !bytes.Read(newHeader + sizeof signature, fileHeader, sizeof fileHeader)) {
        return kUnreadable;
    }
    if (std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        return NotLoadable("no PE signature");
    }
    const u64 optionalAt = newHeader + sizeof kSignature + kFileHeaderSize;
    const u64 optionalSize = Number(fileHeader, kOptionalHeaderSize, false);
    if (std::string reason = Inside("optional header", optionalAt, optionalSize, size);
        !reason.empty()) {
        return reason;
    }
    unsigned char magic[2] = {};
    if (optionalSize < sizeof magic) {
        return NotLoadable("no optional header");
    }
    if (!bytes.Read(optionalAt, magic, sizeof magic)) {
        return kUnreadable;
    }
    const u64 optionalMagic = Number(magic, kOptionalMagic, false);
    if (optionalMagic != kMagic32 && optionalMagic != kMagic64) {
        return NotLoadable("optional header kind " + std::to_string(optionalMagic));
    }
    if ((Number(fileHeader, kCharacteristics, false) & kDllImage) == 0) {
        return NotLoadable("a PE image that is no DLL");
    }

    const u64 sections = Number(fileHeader, kSectionCount, false);
    const u64 sectionTableAt = optionalAt + optionalSize;
    if (std::string reason =
            TableInside("section table", sectionTableAt, sections, kSectionHeaderSize, size);
        !reason.empty()) {
        return reason;
    }
    unsigned char section[kSectionHeaderSize] = {};
    for (u64 index = 0; index < sections; ++index) {
        if (!bytes.Read(sectionTableAt + index * kSectionHeaderSize, section, sizeof section)) {
            return kUnreadable;
        }
        const u64 rawSize = Number(section, kRawDataSize, false);
        if (rawSize == 0) {
            continue;
        }
        if (std::string reason = Inside("section " + std::to_string(index),
                                        Number(section, kRawDataAt, false), rawSize, size);
            !reason.empty()) {
            return reason;
        }
    }

    const u64 symbolsAt = Number(fileHeader, kSymbolTableAt, false);
    if (symbolsAt != 0) {
        const u64 symbols = Number(fileHeader, kSymbolCount, false);
        const u64 stringsAt = symbolsAt + symbols * kSymbolSize;
        if (std::string reason = Inside("symbol table", symbolsAt,
                                        symbols * kSymbolSize + kStringTableSizeField, size);
            !reason.empty()) {
            return reason;
        }
        unsigned char stringsSize[kStringTableSizeField] = {};
        if (!bytes.Read(stringsAt, stringsSize, sizeof stringsSize)) {
            return kUnreadable;
        }
        if (std::string reason =
                Inside("string table", stringsAt, Number(stringsSize, {0, 4}, false), size);
            !reason.empty()) {
            return reason;
        }
    }

    const bool b64 = optionalMagic == kMagic64;
    const SField directoryCount = b64 ? kDirectoryCount64 : kDirectoryCount32;
    const u64 certificateEntry =
        (b64 ? kDirectories64 : kDirectories32) + kCertificateDirectory * kDirectorySize;
    if (optionalSize < certificateEntry + kDirectorySize) {
        return std::string();
    }
    unsigned char count[4] = {};
    unsigned char directory[kDirectorySize] = {};
    if (!bytes.Read(optionalAt + directoryCount.at, count, sizeof count) ||
        !bytes.Read(optionalAt + certificateEntry, directory, sizeof directory)) {
        return kUnreadable;
    }
    const u64 certificatesSize = Number(directory, {4, 4}, false);
    if (Number(count, {0, 4}, false) <= kCertificateDirectory || certificatesSize == 0) {
        return std::string();
    }
    return Inside("certificate table", Number(directory, {0, 4}, false), certificatesSize, size);
}

} // namespace pe

// ---- Mach-O -----------------------------------------------------------------------------------

namespace macho {

// The magic numbers as a little-endian read sees them; the swapped ones mark a big-endian file.
constexpr u64 kMagic32 = 0xfeedface;
constexpr u64 kMagic64 = 0xfeedfacf;
constexpr u64 kSwapped32 = 0xcefaedfe;
constexpr u64 kSwapped64 = 0xcffaedfe;
// Universal headers are big-endian whatever the slices are.
constexpr u64 kFat32 = 0xcafebabe;
constexpr u64 kFat64 = 0xcafebabf;
constexpr std::size_t kHeaderSize32 = 28;
constexpr std::size_t kHeaderSize64 = 32;
constexpr SField kFileType{12, 4};
constexpr SField kCommandCount{16, 4};
constexpr SField kCommandsSize{20, 4};
constexpr u64 kDylib = 6;
constexpr u64 kBundle = 8;
constexpr std::size_t kCommandHeaderSize = 8;
constexpr SField kCommand{0, 4};
constexpr SField kCommandSize{4, 4};
constexpr u64 kSegment32 = 0x1;
constexpr u64 kSegment64 = 0x19;
constexpr std::size_t kSegmentCommandSize32 = 56;
constexpr std::size_t kSegmentCommandSize64 = 72;
constexpr SField kSegmentFileOffset32{32, 4};
constexpr SField kSegmentFileSize32{36, 4};
constexpr SField kSegmentFileOffset64{40, 8};
constexpr SField kSegmentFileSize64{48, 8};
constexpr std::size_t kFatHeaderSize = 8;
constexpr SField kFatCount{4, 4};
constexpr std::size_t kFatArchSize32 = 20;
constexpr std::size_t kFatArchSize64 = 32;
constexpr SField kSliceOffset32{8, 4};
constexpr SField kSliceSize32{12, 4};
constexpr SField kSliceOffset64{8, 8};
constexpr SField kSliceSize64{16, 8};

u64 Magic(CImageBytes& bytes)
{
    unsigned char magic[4] = {};
    return bytes.Size() >= sizeof magic && bytes.Read(0, magic, sizeof magic)
               ? Number(magic, {0, 4}, false)
               : 0;
}

std::string CheckThin(CImageBytes& bytes)
{
    const u64 size = bytes.Size();
    const u64 magic = Magic(bytes);
    if (magic != kMagic32 && magic != kMagic64 && magic != kSwapped32 && magic != kSwapped64) {
        return kNotLoadable;
    }
    const bool bBig = magic == kSwapped32 || magic == kSwapped64;
    const bool b64 = magic == kMagic64 || magic == kSwapped64;
    const std::size_t headerSize = b64 ? kHeaderSize64 : kHeaderSize32;
    if (size < headerSize) {
        return ShortHeader("the Mach-O header", headerSize, size);
    }
    unsigned char header[kHeaderSize64] = {};
    if (!bytes.Read(0, header, headerSize)) {
        return kUnreadable;
    }
    const u64 fileType = Number(header, kFileType, bBig);
    if (fileType != kDylib && fileType != kBundle) {
        return NotLoadable("Mach-O file type " + std::to_string(fileType) +
                           " is neither a dynamic library nor a bundle");
    }
    const u64 commandsEnd = headerSize + Number(header, kCommandsSize, bBig);
    if (std::string reason =
            Inside("load command area", headerSize, Number(header, kCommandsSize, bBig), size);
        !reason.empty()) {
        return reason;
    }
    const u64 commands = Number(header, kCommandCount, bBig);
    u64 at = headerSize;
    unsigned char command[kSegmentCommandSize64] = {};
    for (u64 index = 0; index < commands; ++index) {
        const std::string strWhat = "load command " + std::to_string(index);
        if (commandsEnd - at < kCommandHeaderSize) {
            return "malformed: " + strWhat + " runs past the load commands";
        }
        if (!bytes.Read(at, command, kCommandHeaderSize)) {
            return kUnreadable;
        }
        const u64 type = Number(command, kCommand, bBig);
        const u64 commandSize = Number(command, kCommandSize, bBig);
        if (commandSize < kCommandHeaderSize || commandSize > commandsEnd - at) {
            return "malformed: " + strWhat + " of " + std::to_string(commandSize) + " bytes";
        }
        const bool bSegment32 = type == kSegment32 && commandSize >= kSegmentCommandSize32;
        const bool bSegment64 = type == kSegment64 && commandSize >= kSegmentCommandSize64;
        if (bSegment32 || bSegment64) {
            const std::size_t read = bSegment64 ? kSegmentCommandSize64 : kSegmentCommandSize32;
            if (!bytes.Read(at, command, read)) {
                return kUnreadable;
            }
            const u64 offset =
                Number(command, bSegment64 ? kSegmentFileOffset64 : kSegmentFileOffset32, bBig);
            const u64 length =
                Number(command, bSegment64 ? kSegmentFileSize64 : kSegmentFileSize32, bBig);
            if (std::string reason = Inside("segment of " + strWhat, offset, length, size);
                !reason.empty()) {
                return reason;
            }
        }
        at += commandSize;
    }
    return std::string();
}

std::string Check(CImageBytes& bytes)
{
    const u64 size = bytes.Size();
    unsigned char header[kFatHeaderSize] = {};
    if (size < 4 || !bytes.Read(0, header, 4)) {
        return kNotLoadable;
    }
    const u64 magic = Number(header, {0, 4}, true);
    if (magic != kFat32 && magic != kFat64) {
        return CheckThin(bytes);
    }
    if (size < kFatHeaderSize) {
        return ShortHeader("the universal header", kFatHeaderSize, size);
    }
    if (!bytes.Read(0, header, kFatHeaderSize)) {
        return kUnreadable;
    }
    const bool b64 = magic == kFat64;
    const std::size_t archSize = b64 ? kFatArchSize64 : kFatArchSize32;
    const u64 slices = Number(header, kFatCount, true);
    if (slices == 0) {
        return NotLoadable("a universal file without slices");
    }
    if (std::string reason =
            TableInside("architecture table", kFatHeaderSize, slices, archSize, size);
        !reason.empty()) {
        return reason;
    }
    unsigned char arch[kFatArchSize64] = {};
    for (u64 index = 0; index < slices; ++index) {
        if (!bytes.Read(kFatHeaderSize + index * archSize, arch, archSize)) {
            return kUnreadable;
        }
        const u64 offset = Number(arch, b64 ? kSliceOffset64 : kSliceOffset32, true);
        const u64 length = Number(arch, b64 ? kSliceSize64 : kSliceSize32, true);
        const std::string strWhat = "slice " + std::to_string(index);
        if (std::string reason = Inside(strWhat, offset, length, size); !reason.empty()) {
            return reason;
        }
        CSliceBytes slice(bytes, offset, length);
        if (std::string reason = CheckThin(slice); !reason.empty()) {
            return reason.insert(0, strWhat + ": ");
        }
    }
    return std::string();
}

} // namespace macho

std::string Check(CImageBytes& bytes, ELibraryFormat format)
{
    switch (format) {
    case ELibraryFormat::Elf:
        return elf::Check(bytes);
    case ELibraryFormat::Pe:
        return pe::Check(bytes);
    case ELibraryFormat::MachO:
        return macho::Check(bytes);
    }
    return kNotLoadable;
}

} // namespace

std::string CheckLibraryImage(const unsigned char* pData, std::size_t size, ELibraryFormat format)
{
    CMemoryBytes bytes(pData, pData == nullptr ? 0 : size);
    return Check(bytes, format);
}

std::string CheckLibraryFile(std::FILE* fp, ELibraryFormat format)
{
    if (fp == nullptr || std::fseek(fp, 0, SEEK_END) != 0) {
        return kUnreadable;
    }
    const long size = std::ftell(fp);
    if (size < 0) {
        return kUnreadable;
    }
    CFileBytes bytes(fp, static_cast<u64>(size));
    return Check(bytes, format);
}

std::string RefusedLibraryLine(const std::string& strProgram, const std::string& strPath,
                               const std::string& strReason)
{
    return strProgram + ": " + strPath + ": " + strReason;
}

void ReportRefusedLibrary(const std::string& strPath, const std::string& strReason)
{
    // The program's file name without folder or extension, as the runtime's messages begin.
    std::wstring strProgram = CSystem::GetSingleton().GetProgramPath();
    strProgram.erase(0, strProgram.find_last_of(L"/\\") + 1);
    strProgram.erase(std::min(strProgram.find_last_of(L'.'), strProgram.size()));
    const std::string line = RefusedLibraryLine(
        strProgram.empty() ? "kiv" : CSysStringHelper::GetSingleton().ToUTF8(strProgram), strPath,
        strReason);
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace kiv::library
