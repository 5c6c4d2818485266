// The check a library file passes before the system loader maps it: libraries the build made,
// hand-made ones of each format, and those cut off or damaged.
#include "system/LibraryImageCheck.h"
#include "extensions/ExtensionFolder.h"
#include "support/LibraryImages.h"
#include "system/SysFile.h"
#include "system/SysPluginLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
namespace images = kiv::library::test;
using images::Bytes;
using kiv::library::CheckLibraryImage;
using kiv::library::ELibraryFormat;

constexpr const char* kNotLoadable = "not a library this platform can load";
constexpr ELibraryFormat kFormats[] = {ELibraryFormat::Elf, ELibraryFormat::Pe,
                                       ELibraryFormat::MachO};

std::string Check(const Bytes& image, ELibraryFormat format)
{
    return CheckLibraryImage(image.data(), image.size(), format);
}

std::string CheckFile(const fs::path& path, ELibraryFormat format)
{
    CSysFile file;
    return kiv::library::CheckLibraryFile(
        file.Open(path.wstring(), L"rb") ? file.GetHandle() : nullptr, format);
}

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(LibraryImageCheck, EveryFixtureTheBuildMadePasses)
{
    for (const char* fixture :
         {"ext_two", "ext_none", "ext_refuse", "ext_application", "ext_same_first",
          "ext_same_second", "ext_no_instance", "ext_no_count", "ext_events"}) {
        const fs::path path = FixtureLibrary(fixture);
        EXPECT_EQ(Check(ReadAll(path), CSysPluginLoader::LibraryFormat()), "") << fixture;
        EXPECT_EQ(CheckFile(path, CSysPluginLoader::LibraryFormat()), "") << fixture;
    }
}

struct SCut
{
    const char* name;
    std::size_t (*length)(std::size_t size);
};

void PrintTo(const SCut& value, std::ostream* pOut)
{
    *pOut << value.name;
}

class CutFixtureTest : public ::testing::TestWithParam<SCut>
{
};

TEST_P(CutFixtureTest, FailsAsTruncatedFromMemoryAndFromTheFile)
{
    const Bytes whole = ReadAll(FixtureLibrary("ext_two"));
    const std::size_t length = GetParam().length(whole.size());
    ASSERT_LT(length, whole.size());
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const std::string reason = Check(cut, CSysPluginLoader::LibraryFormat());
    EXPECT_TRUE(StartsWith(reason, "truncated: ")) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;

    CScratchFolder folder;
    const fs::path file = folder.Path() / "cut";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    EXPECT_EQ(CheckFile(file, CSysPluginLoader::LibraryFormat()), reason);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CutFixtureTest,
    ::testing::Values(SCut{"Header", [](std::size_t) -> std::size_t { return 64; }},
                      SCut{"At700", [](std::size_t) -> std::size_t { return 700; }},
                      SCut{"Half", [](std::size_t size) { return size / 2; }},
                      SCut{"AllButTheLastByte", [](std::size_t size) { return size - 1; }}),
    [](const ::testing::TestParamInfo<SCut>& param) { return std::string(param.param.name); });

struct SImage
{
    const char* name;
    Bytes (*make)();
    ELibraryFormat format;
};

void PrintTo(const SImage& value, std::ostream* pOut)
{
    *pOut << value.name;
}

class HandMadeImageTest : public ::testing::TestWithParam<SImage>
{
};

TEST_P(HandMadeImageTest, PassesWholeInItsOwnFormatOnly)
{
    const Bytes image = GetParam().make();
    for (const ELibraryFormat format : kFormats) {
        const std::string reason = Check(image, format);
        if (format == GetParam().format) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_TRUE(StartsWith(reason, kNotLoadable)) << reason;
        }
    }
}

TEST_P(HandMadeImageTest, FailsCutAnywhere)
{
    const Bytes image = GetParam().make();
    for (std::size_t length = 0; length < image.size(); ++length) {
        EXPECT_NE(CheckLibraryImage(image.data(), length, GetParam().format), "") << length;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HandMadeImageTest,
    ::testing::Values(
        SImage{"Elf32Little", [] { return images::elf::Image(false, false); }, ELibraryFormat::Elf},
        SImage{"Elf32Big", [] { return images::elf::Image(false, true); }, ELibraryFormat::Elf},
        SImage{"Elf64Little", [] { return images::elf::Image(true, false); }, ELibraryFormat::Elf},
        SImage{"Elf64Big", [] { return images::elf::Image(true, true); }, ELibraryFormat::Elf},
        SImage{"Pe32", [] { return images::pe::Image(false); }, ELibraryFormat::Pe},
        SImage{"Pe32Plus", [] { return images::pe::Image(true); }, ELibraryFormat::Pe},
        SImage{"MachO32Big", [] { return images::macho::Image(false, true); },
               ELibraryFormat::MachO},
        SImage{"MachO64Little", [] { return images::macho::Image(true, false); },
               ELibraryFormat::MachO},
        SImage{"Universal", [] { return images::macho::Universal(false); }, ELibraryFormat::MachO},
        SImage{"Universal64", [] { return images::macho::Universal(true); },
               ELibraryFormat::MachO}),
    [](const ::testing::TestParamInfo<SImage>& param) { return std::string(param.param.name); });

struct SDamage
{
    const char* name;
    SImage image;
    void (*damage)(Bytes& image);
    const char* reason;
};

void PrintTo(const SDamage& value, std::ostream* pOut)
{
    *pOut << value.name;
}

class DamagedImageTest : public ::testing::TestWithParam<SDamage>
{
};

TEST_P(DamagedImageTest, GivesTheReason)
{
    Bytes image = GetParam().image.make();
    GetParam().damage(image);
    EXPECT_EQ(Check(image, GetParam().image.format), GetParam().reason);
}

const SImage kElf64{"", [] { return images::elf::Image(true, false); }, ELibraryFormat::Elf};
const SImage kElf32Big{"", [] { return images::elf::Image(false, true); }, ELibraryFormat::Elf};
const SImage kPe64{"", [] { return images::pe::Image(true); }, ELibraryFormat::Pe};
const SImage kPe32{"", [] { return images::pe::Image(false); }, ELibraryFormat::Pe};
const SImage kMachO64{"", [] { return images::macho::Image(true, false); }, ELibraryFormat::MachO};
const SImage kMachO32Big{"", [] { return images::macho::Image(false, true); },
                         ELibraryFormat::MachO};
const SImage kUniversal{"", [] { return images::macho::Universal(false); }, ELibraryFormat::MachO};
const SImage kUniversal64{"", [] { return images::macho::Universal(true); }, ELibraryFormat::MachO};

void PutLittle(Bytes& image, std::size_t at, std::size_t width, std::uint64_t value)
{
    images::Put(image, at, width, value, false);
}

void PutBig(Bytes& image, std::size_t at, std::size_t width, std::uint64_t value)
{
    images::Put(image, at, width, value, true);
}

using images::elf::ProgramHeaderAt;
using images::elf::SectionHeaderAt;

const SDamage kDamages[] = {
    // ELF, 64-bit little-endian: 400 bytes; 32-bit big-endian: 268.
    {"ElfCutInTheHeader", kElf64, [](Bytes& b) { b.resize(40); },
     "truncated: the ELF header needs 64 bytes, the file has 40"},
    {"ElfCutInTheProgramHeaders", kElf64, [](Bytes& b) { b.resize(100); },
     "truncated: program header table ends at 176 past the file's 100 bytes"},
    {"ElfCutAfterTheProgramHeaders", kElf64, [](Bytes& b) { b.resize(300); },
     "truncated: segment 0 ends at 400 past the file's 300 bytes"},
    {"ElfDynamicSegmentOutside", kElf32Big,
     [](Bytes& b) { PutBig(b, ProgramHeaderAt(false, 1) + 4, 4, 260); },
     "truncated: dynamic segment 1 ends at 292 past the file's 268 bytes"},
    {"ElfSectionOutside", kElf64,
     [](Bytes& b) { PutLittle(b, SectionHeaderAt(true, 1) + 24, 8, 390); },
     "truncated: section 1 ends at 422 past the file's 400 bytes"},
    {"ElfSectionTableOutside", kElf64, [](Bytes& b) { PutLittle(b, 60, 2, 4); },
     "truncated: section header table ends at 464 past the file's 400 bytes"},
    {"ElfSegmentEndingBeyond64Bits", kElf64,
     [](Bytes& b) { PutLittle(b, ProgramHeaderAt(true, 0) + 8, 8, ~std::uint64_t{0} - 0xff); },
     "truncated: segment 0 ends beyond the file's 400 bytes"},
    {"ElfCountsKeptInSectionZero", kElf64,
     [](Bytes& b) {
         PutLittle(b, 56, 2, 0xffff);
         PutLittle(b, 60, 2, 0);
         PutLittle(b, SectionHeaderAt(true, 0) + 32, 8, 3);
         PutLittle(b, SectionHeaderAt(true, 0) + 44, 4, 2);
     },
     ""},
    {"ElfExecutable", kElf64, [](Bytes& b) { PutLittle(b, 16, 2, 2); },
     "not a library this platform can load: ELF type 2 is no shared object"},
    {"ElfShortProgramHeaderEntries", kElf32Big, [](Bytes& b) { PutBig(b, 42, 2, 8); },
     "malformed: program header entries of 8 bytes"},
    {"ElfWithoutLoadableSegment", kElf64,
     [](Bytes& b) { PutLittle(b, ProgramHeaderAt(true, 0), 4, 6); },
     "not a library this platform can load: no loadable segment"},
    // PE32+: 504 bytes; PE32: 488.
    {"PeCutInTheDosHeader", kPe64, [](Bytes& b) { b.resize(40); },
     "truncated: the DOS header needs 64 bytes, the file has 40"},
    {"PeHeaderOutside", kPe64, [](Bytes& b) { PutLittle(b, 0x3c, 4, 500); },
     "truncated: PE header ends at 524 past the file's 504 bytes"},
    {"PeOptionalHeaderOutside", kPe64,
     [](Bytes& b) { PutLittle(b, images::pe::kFileHeaderAt + 16, 2, 0xffff); },
     "truncated: optional header ends at 65623 past the file's 504 bytes"},
    {"PeSectionTableOutside", kPe64,
     [](Bytes& b) { PutLittle(b, images::pe::kFileHeaderAt + 2, 2, 20); },
     "truncated: section table ends at 1128 past the file's 504 bytes"},
    {"PeSectionDataOutside", kPe32,
     [](Bytes& b) { PutLittle(b, images::pe::SectionHeaderAt(false, 0) + 20, 4, 480); },
     "truncated: section 0 ends at 544 past the file's 488 bytes"},
    {"PeStringTableOutside", kPe64, [](Bytes& b) { PutLittle(b, 490, 4, 100); },
     "truncated: string table ends at 590 past the file's 504 bytes"},
    {"PeCertificatesOutside", kPe64,
     [](Bytes& b) { PutLittle(b, images::pe::kOptionalHeaderAt + 112 + 4 * 8 + 4, 4, 16); },
     "truncated: certificate table ends at 512 past the file's 504 bytes"},
    {"PeProgram", kPe64, [](Bytes& b) { PutLittle(b, images::pe::kFileHeaderAt + 18, 2, 2); },
     "not a library this platform can load: a PE image that is no DLL"},
    {"PeWithoutSignature", kPe64, [](Bytes& b) { b[images::pe::kNewHeaderAt + 1] = 'X'; },
     "not a library this platform can load: no PE signature"},
    // Mach-O, 64-bit little-endian: 192 bytes; 32-bit big-endian: 172.
    {"MachOCutInTheHeader", kMachO64, [](Bytes& b) { b.resize(20); },
     "truncated: the Mach-O header needs 32 bytes, the file has 20"},
    {"MachOLoadCommandsOutside", kMachO64, [](Bytes& b) { PutLittle(b, 20, 4, 1000); },
     "truncated: load command area ends at 1032 past the file's 192 bytes"},
    {"MachOSegmentOutside", kMachO32Big,
     [](Bytes& b) { PutBig(b, images::macho::kFirstCommandAt32 + 36, 4, 200); },
     "truncated: segment of load command 0 ends at 200 past the file's 172 bytes"},
    {"MachOCommandPastTheOthers", kMachO64,
     [](Bytes& b) { PutLittle(b, images::macho::kFirstCommandAt64 + 72 + 4, 4, 32); },
     "malformed: load command 1 of 32 bytes"},
    {"MachOProgram", kMachO64, [](Bytes& b) { PutLittle(b, 12, 4, 2); },
     "not a library this platform can load: Mach-O file type 2 is neither a dynamic library nor "
     "a bundle"},
    // Universal: slices at 128 (192 bytes) and 320 (172 bytes), 492 in all.
    {"UniversalSliceOutside", kUniversal,
     [](Bytes& b) { PutBig(b, images::macho::SliceEntryAt(false, 1) + 8, 4, 384); },
     "truncated: slice 1 ends at 556 past the file's 492 bytes"},
    {"UniversalSliceDamaged", kUniversal, [](Bytes& b) { b[128] = 0; },
     "slice 0: not a library this platform can load"},
    {"UniversalSliceCutShort", kUniversal64,
     [](Bytes& b) { PutBig(b, images::macho::SliceEntryAt(true, 0) + 16, 8, 100); },
     "slice 0: truncated: load command area ends at 128 past the file's 100 bytes"},
    {"UniversalWithoutSlices", kUniversal, [](Bytes& b) { PutBig(b, 4, 4, 0); },
     "not a library this platform can load: a universal file without slices"},
    {"UniversalTableOutside", kUniversal64, [](Bytes& b) { PutBig(b, 4, 4, 100); },
     "truncated: architecture table ends at 3208 past the file's 492 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedImageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<SDamage>& param) {
                             return std::string(param.param.name);
                         });

TEST(LibraryImageCheck, GarbageIsNoLibraryOfAnyFormat)
{
    Bytes noise(4096);
    std::uint32_t state = 12345;
    for (unsigned char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    const std::string text = "not a library";
    const Bytes cases[] = {
        {}, Bytes(text.begin(), text.end()), noise, Bytes(4096, 0), Bytes(4096, 0xff)};
    for (const Bytes& garbage : cases) {
        for (const ELibraryFormat format : kFormats) {
            EXPECT_EQ(Check(garbage, format), kNotLoadable) << garbage.size();
        }
    }
    EXPECT_EQ(CheckLibraryImage(nullptr, 100, ELibraryFormat::Elf), kNotLoadable);
    EXPECT_EQ(kiv::library::CheckLibraryFile(nullptr, ELibraryFormat::Pe), "cannot be read");
}

TEST(LibraryImageCheck, TheDiagnosticsLineNamesProgramAndLibrary)
{
    EXPECT_EQ(kiv::library::RefusedLibraryLine("headlessrunner", "/x/a.bundle/a", "truncated: t"),
              "headlessrunner: /x/a.bundle/a: truncated: t");
}

} // namespace
