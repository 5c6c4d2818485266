// Finding the package: marker scan of a program file, the fallback file, "kiv.dat".
#include "PackageTestSupport.h"

#include "package/PackageLocator.h"
#include "package/PackageWriter.h"
#include "system/SysFile.h"
#include "system/System.h"

#include <iterator>

namespace kiv::package::test {
namespace {

// Run-time copy of PackageMarker(); the expected positions below show it is 8 bytes long, e.g.
// "FirstOfTwo" puts it after 10 filler bytes and expects 18.
const Bytes kMarker = [] {
    const PackageMarkerBytes marker = PackageMarker();
    return Bytes(marker.begin(), marker.end());
}();
// The scan reads the file in chunks of this size; markers around its multiples cross a read.
constexpr std::size_t kChunk = 1 << 20;

// One scan case: the file's bytes and the file offset the scan must leave the file at, the byte
// just past the first complete marker.
struct MarkerCase
{
    const char* name;
    Bytes content;
    long long expectedPosition; // -1: no marker
};

// Filler that never contains the marker's first byte.
Bytes Filler(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Cycles through 0x20 to 0x6F every 80 bytes, so long fillers repeat but stay within that
        // range.
        bytes[i] = static_cast<unsigned char>(0x20 + i % 0x50);
    }
    return bytes;
}

// Joins the parts in order, laying out filler, markers and marker fragments at exact offsets.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Places the marker after offset filler bytes and expects the scan to stop at offset + 8; e.g.
// kChunk - 4 leaves 4 marker bytes in each of the first two chunks and expects kChunk + 4.
MarkerCase MarkerAt(const char* name, std::size_t offset, std::size_t after = 16)
{
    return {name, Concat({Filler(offset), kMarker, Filler(after)}),
            static_cast<long long>(offset + kMarker.size())};
}

std::vector<MarkerCase> MarkerCases()
{
    // The first seven marker bytes: a prefix that must not count as a match on its own.
    const Bytes partial(kMarker.begin(), kMarker.end() - 1);
    // Cases near kChunk and 2 * kChunk put the marker's 8 bytes on both sides of a read boundary;
    // the rest cover overlapping prefixes, repeats and files with no complete marker, where the
    // scan must return false.
    return {
        MarkerAt("AtStart", 0),
        MarkerAt("InFirstChunk", 1000),
        MarkerAt("EndsExactlyAtChunkEnd", kChunk - 8),
        MarkerAt("SplitOneByteIntoNextChunk", kChunk - 7),
        MarkerAt("SplitInTheMiddle", kChunk - 4),
        MarkerAt("SplitAfterFirstByte", kChunk - 1),
        MarkerAt("StartsTheSecondChunk", kChunk),
        MarkerAt("SplitAtSecondChunkEnd", 2 * kChunk - 5),
        MarkerAt("AtEndOfFileWithNothingAfter", 500, 0),
        {"FirstOfTwo", Concat({Filler(10), kMarker, Filler(20), kMarker}), 18},
        // Built from kMarker: a literal marker lands in this program's image (the x86_64 build
        // keeps such tables as data) and ProgramImageCarriesNoMarker would find it.
        {"PartialPrefixOverlapsTheMatch",
         Concat({Filler(3), Bytes(kMarker.begin(), kMarker.begin() + 2), kMarker}), 13},
        // The marker ends with its own first byte, so seven marker bytes and a marker hold a
        // complete marker at the start.
        {"SevenBytePrefixThenMarker", Concat({partial, kMarker, Filler(4)}), 8},
        {"SixBytePrefixThenMarker", Concat({Bytes(kMarker.begin(), kMarker.begin() + 6), kMarker}),
         14},
        {"NearMissThenMarker", Concat({{0x14, 0x09, 0x13, 0x49, 0x49, 0x13, 0x09, 0x15}, kMarker}),
         16},
        {"OverlappingMarkers", Concat({kMarker, Bytes(kMarker.begin() + 1, kMarker.end())}), 8},
        {"PartialSplitAcrossChunksThenMarker",
         Concat({Filler(kChunk - 3), partial, Filler(9), kMarker}),
         static_cast<long long>(kChunk - 3 + partial.size() + 9 + kMarker.size())},
        {"NoMarker", Filler(5000), -1},
        {"EmptyFile", {}, -1},
        {"OnlyAPartialMarkerAtTheEnd", Concat({Filler(100), partial}), -1},
        {"PartialAcrossTheChunkBoundaryOnly", Concat({Filler(kChunk - 4), partial}), -1},
    };
}

class MarkerScanTest : public PackageTest, public ::testing::WithParamInterface<MarkerCase>
{
};

TEST_P(MarkerScanTest, StopsRightAfterTheFirstMarker)
{
    const MarkerCase& c = GetParam();
    WriteAll(PathOf("program.exe"), c.content);
    CSysFile file;
    ASSERT_TRUE(file.Open(PathOf("program.exe").wstring(), L"rb"));
    // On success the scan leaves the file positioned just past the marker, which the
    // current-position seek below reads back.
    const bool found = SeekPastPackageMarker(file);
    ASSERT_EQ(found, c.expectedPosition >= 0);
    if (found) {
        EXPECT_EQ(file.Seek(0, CSysFile::KIV_SEEK_CURRENT), c.expectedPosition);
    }
}

// Each case is named after its name field, so those strings must be unique and hold only letters,
// digits and underscores, as test names require.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerScanTest, ::testing::ValuesIn(MarkerCases()),
                         [](const ::testing::TestParamInfo<MarkerCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// Fixture for reading a package from a program file, its fallback file in the working folder, or a
// bundle's resources; tests that depend on the working folder call EnterTempDir.
class LocatorTest : public PackageTest
{
protected:
    void TearDown() override
    {
        // Restores the working folder before the base TearDown deletes m_dir, which would
        // otherwise still be the current folder; skipped when EnterTempDir was never called.
        if (!m_savedCwd.empty()) {
            std::filesystem::current_path(m_savedCwd);
        }
        PackageTest::TearDown();
    }

    void EnterTempDir()
    {
        // Saves the working folder for TearDown and switches into the test's folder, where the
        // fallback file is written.
        m_savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }

    // A stand-in runtime: some bytes, the marker, then the package.
    void WriteProgram(const std::filesystem::path& path, const PackageSource& source)
    {
        // Rewrites runtime.exe with 3000 filler bytes on every call, so each program made here
        // starts with the same runtime bytes.
        WriteAll(PathOf("runtime.exe"), Filler(3000));
        std::string error;
        ASSERT_TRUE(CPackageWriter::AppendToProgram(source, PathOf("runtime.exe").wstring(),
                                                    path.wstring(), error))
            << error;
    }

    static PackageSource Titled(const char* title)
    {
        PackageSource source;
        source.title = title;
        return source;
    }

    std::filesystem::path m_savedCwd;
};

// Checks the layout AppendToProgram makes: the runtime bytes unchanged, the marker right after
// them, then package data that reads back with FullPackageSource's two forms.
TEST_F(LocatorTest, ProgramWithAppendedPackageReads)
{
    WriteProgram(PathOf("app.exe"), FullPackageSource());
    const Bytes program = ReadAll(PathOf("app.exe"));
    const Bytes runtime = ReadAll(PathOf("runtime.exe"));
    ASSERT_GT(program.size(), runtime.size() + kMarker.size());
    EXPECT_TRUE(std::equal(runtime.begin(), runtime.end(), program.begin()));
    EXPECT_TRUE(std::equal(kMarker.begin(), kMarker.end(), program.begin() + runtime.size()));

    CPackage package;
    ASSERT_TRUE(ReadPackageFromProgram(PathOf("app.exe").wstring(), package));
    EXPECT_EQ(package.m_vPackageForms.size(), 2u);
}

TEST_F(LocatorTest, FallbackFileInWorkingFolderIsUsedWhenTheProgramHasNoPackage)
{
    WriteAll(PathOf("plain.exe"), Filler(2000));
    // The fallback package is itself a program with an appended package, written under the
    // fallback name in the folder EnterTempDir makes current.
    WriteProgram(PathOf(std::string("~~~~,~k3.exe")), Titled("fallback"));
    EnterTempDir();
    CPackage package;
    ASSERT_TRUE(ReadPackageFromProgram(PathOf("plain.exe").wstring(), package));
    EXPECT_EQ(package.m_strTitle, L"fallback");
}

TEST_F(LocatorTest, FallbackStartsCleanAfterABrokenProgramPackage)
{
    WriteProgram(PathOf("broken.exe"), FullPackageSource());
    Bytes broken = ReadAll(PathOf("broken.exe"));
    // Dropping the last 10 bytes cuts the appended package short, so reading it fails after the
    // marker is found.
    broken.resize(broken.size() - 10);
    WriteAll(PathOf("broken.exe"), broken);
    WriteProgram(PathOf(std::string("~~~~,~k3.exe")), Titled("fallback"));
    EnterTempDir();
    CPackage package;
    ASSERT_TRUE(ReadPackageFromProgram(PathOf("broken.exe").wstring(), package));
    EXPECT_EQ(package.m_strTitle, L"fallback");
    // The fallback source has no forms, so an empty form list shows nothing from the broken
    // package survived.
    EXPECT_TRUE(package.m_vPackageForms.empty());
}

TEST_F(LocatorTest, NoPackageAnywhereFails)
{
    // No fallback file exists in this folder, so both a program without a marker and a path with
    // no file fail.
    WriteAll(PathOf("plain.exe"), Filler(2000));
    EnterTempDir();
    CPackage package;
    EXPECT_FALSE(ReadPackageFromProgram(PathOf("plain.exe").wstring(), package));
    EXPECT_FALSE(ReadPackageFromProgram(PathOf("missing.exe").wstring(), package));
}

TEST_F(LocatorTest, MarkerAtEndOfFileYieldsNoPackage)
{
    // The marker is found, but no package bytes follow it and no fallback exists either.
    WriteAll(PathOf("cut.exe"), Concat({Filler(100), kMarker}));
    EnterTempDir();
    CPackage package;
    EXPECT_FALSE(ReadPackageFromProgram(PathOf("cut.exe").wstring(), package));
}

TEST_F(LocatorTest, BundleResourcePackageReads)
{
    std::string error;
    ASSERT_TRUE(
        CPackageWriter::WriteToBundle(Titled("bundle"), PathOf("Demo.app").wstring(), error))
        << error;
    const std::filesystem::path resources = PathOf("Demo.app") / "Contents" / "Resources";
    ASSERT_TRUE(std::filesystem::exists(resources / "kiv.dat"));
    // The resources folder is given with and without a trailing slash; both must reach kiv.dat.
    for (const std::wstring& dir : {resources.wstring(), resources.wstring() + L"/"}) {
        CPackage package;
        ASSERT_TRUE(ReadPackageFromResources(dir, package));
        EXPECT_EQ(package.m_strTitle, L"bundle");
    }
    CPackage package;
    // The bundle root holds no kiv.dat directly, so reading from it fails.
    EXPECT_FALSE(ReadPackageFromResources(PathOf("Demo.app").wstring(), package));
}

TEST_F(LocatorTest, AppendRefusesAProgramThatAlreadyCarriesAPackage)
{
    // app.exe now carries a marker, so appending to it is refused with an error naming the reason
    // and no output file.
    WriteProgram(PathOf("app.exe"), Titled("first"));
    std::string error;
    EXPECT_FALSE(CPackageWriter::AppendToProgram(Titled("second"), PathOf("app.exe").wstring(),
                                                 PathOf("again.exe").wstring(), error));
    EXPECT_NE(error.find("already carries a package"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(PathOf("again.exe")));
    // Input and output as the same file is refused too, and the input keeps its 3000 filler bytes.
    EXPECT_FALSE(CPackageWriter::AppendToProgram(Titled("x"), PathOf("runtime.exe").wstring(),
                                                 PathOf("runtime.exe").wstring(), error));
    EXPECT_EQ(ReadAll(PathOf("runtime.exe")), Filler(3000));
}

// The scan takes the first marker in the program file, so a program built with the package
// reader must not carry the marker in its own image, or an appended package is never found.
TEST(PackageMarkerTest, ProgramImageCarriesNoMarker)
{
    // The running test executable links the scanner and builds kMarker at run time, so its own
    // file is the image checked.
    const std::wstring programPath = CSystem::GetSingleton().GetProgramPath();
    ASSERT_FALSE(programPath.empty());
    CSysFile program;
    ASSERT_TRUE(program.Open(programPath, L"rb"));
    EXPECT_FALSE(SeekPastPackageMarker(program));
}

} // namespace
} // namespace kiv::package::test
