// What the writer refuses, and what it reports while writing.
#include "PackageTestSupport.h"

#include "package/BlobIo.h"
#include "package/PackageForm.h"
#include "package/PackageWriter.h"
#include "system/SysFile.h"

#include <functional>

namespace kiv::package::test {
namespace {

// One way to break an otherwise valid source, paired with a fragment that the writer's error
// message must contain.
struct RefusalCase
{
    const char* name;
    // The source comes from FullPackageSource, so indexing forms[1] and globalVars[0] requires
    // that source to have at least two forms and one global variable.
    std::function<void(PackageSource&)> spoil;
    // Matched as a substring, so a case pins only the telling part of the message, such as the
    // form index and its quoted name.
    const char* errorPart;
};

// The package version cases sit just outside the accepted 1..11 range, and the form record version
// cases just outside 1..10. A wide-character size of 3 is used where the expected reason says
// enciphered values need a known one.
std::vector<RefusalCase> RefusalCases()
{
    return {
        {"VersionZero", [](PackageSource& s) { s.version = 0; }, "package version 0"},
        {"VersionTwelve", [](PackageSource& s) { s.version = 12; }, "outside 1..11"},
        {"FormVersionZero", [](PackageSource& s) { s.forms[1].recordVersion = 0; },
         "form 1 \"second\": record version 0"},
        {"FormVersionEleven", [](PackageSource& s) { s.forms[0].recordVersion = 11; },
         "outside 1..10"},
        {"CipherForUnknownFlavour", [](PackageSource& s) { s.wideCharSize = 3; },
         "secure variable \"key\": enciphered values need a wide-character size"},
        {"CipherOfInvalidUtf8", [](PackageSource& s) { s.globalVars[0].value = "bad \xC3"; },
         "global variable \"g1\": value is not valid UTF-8"},
        {"ImageBeyondWhatTheRuntimeInflates",
         [](PackageSource& s) { s.splashImage.assign(kMaxInflatedImageBytes + 1, 0); },
         "larger than the 128 MiB the runtime shows"},
    };
}

class WriterRefusalTest : public PackageTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Both entry points are checked. Write onto an already open file must leave it at 0 bytes, so
// validation has to finish before any byte goes out. WritePackageFile must then leave no file at
// the path, even though the first half left an empty one there.
TEST_P(WriterRefusalTest, RefusesWithAReasonAndWritesNothing)
{
    PackageSource source = FullPackageSource();
    GetParam().spoil(source);
    const std::filesystem::path path = PathOf("refused.dat");
    CSysFile out;
    ASSERT_TRUE(out.Open(path.wstring(), L"wb"));
    std::string error;
    EXPECT_FALSE(CPackageWriter().Write(source, out, error));
    // Streaming the error prints the whole message when the expected fragment is absent.
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    EXPECT_FALSE(CPackageWriter::WritePackageFile(source, path.wstring(), error));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The name generator labels each instance by its case name, so every name must be unique and
// usable as a test name.
INSTANTIATE_TEST_SUITE_P(Cases, WriterRefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(PackageTest, FieldsOutsideTheChosenVersionDoNotNeedAFlavour)
{
    // Global variables arrive with version 9; a version-8 package never enciphers them.
    PackageSource source;
    source.version = 8;
    source.wideCharSize = 3;
    // This is a plain default source rather than FullPackageSource, so the only field that could
    // need a cipher is this one global variable.
    source.globalVars = {{"g", "v", 1}};
    std::string error;
    EXPECT_TRUE(CPackageWriter::WritePackageFile(source, PathOf("v8.dat").wstring(), error))
        << error;
}

// A movie just over 3 MiB makes the writer report several times. Done must start at 0, never
// decrease, and end equal to the total. The total must stay constant and exceed the movie alone,
// because it counts every blob. Reading the package back confirms the movie's length survived.
TEST_F(PackageTest, ProgressCountsEveryBlobByteUpToTheTotal)
{
    PackageSource source = FullPackageSource();
    // 3 * 1048576 + 17 = 3145745 bytes, which is deliberately not a multiple of a mebibyte, so the
    // last chunk is partial.
    source.forms[0].swf = MakeMovie(3 * (1 << 20) + 17, 9);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    std::string error;
    ASSERT_TRUE(CPackageWriter::WritePackageFile(
        source, PathOf("big.dat").wstring(), error,
        [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); }))
        << error;
    ASSERT_GE(reports.size(), 5u);
    EXPECT_EQ(reports.front().first, 0u);
    EXPECT_EQ(reports.back().first, reports.back().second);
    EXPECT_GT(reports.back().second, source.forms[0].swf.size());
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].first, reports[i - 1].first);
        EXPECT_EQ(reports[i].second, reports.back().second);
    }
    CPackage package;
    ASSERT_TRUE(ReadPackage(PathOf("big.dat"), package));
    EXPECT_EQ(package.m_vPackageForms.at(0)->m_swfLength,
              static_cast<int>(source.forms[0].swf.size()));
}

// Both plain strings are searched for in the raw bytes of the written file, and neither may appear
// there verbatim.
TEST_F(PackageTest, StoredBlobsAndStringsAreScrambled)
{
    PackageSource source;
    source.title = "visible title text";
    source.files = {{"name", BinarySource{1, ToBytes("library file contents")}}};
    const Bytes file = ReadAll(WritePackage(source));
    for (const std::string plain : {"visible title text", "library file contents"}) {
        EXPECT_EQ(std::search(file.begin(), file.end(), plain.begin(), plain.end()), file.end())
            << plain;
    }
}

} // namespace
} // namespace kiv::package::test
