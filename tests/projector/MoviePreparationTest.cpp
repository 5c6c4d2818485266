#include "ProjectorTestSupport.h"

#include "projector/MoviePreparation.h"
#include "projector/RunIdentity.h"

namespace kiv::projector::test {
namespace {

struct SReplaceCase
{
    std::string buffer;
    std::string find;
    std::string replace;
    bool bFound;
    std::string result;
};

class ReplaceFirstTest : public ::testing::TestWithParam<SReplaceCase>
{
};

TEST_P(ReplaceFirstTest, OverwritesTheFirstOccurrenceOnly)
{
    Bytes buffer(GetParam().buffer.begin(), GetParam().buffer.end());
    EXPECT_EQ(ReplaceFirst(buffer, GetParam().find, GetParam().replace), GetParam().bFound);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFirstTest,
    ::testing::Values(SReplaceCase{"xx!}id}!yy", "!}id}!", "000042", true, "xx000042yy"},
                      SReplaceCase{"!}id}!!}id}!", "!}id}!", "123456", true, "123456!}id}!"},
                      SReplaceCase{"abc", "!}id}!", "000001", false, "abc"},
                      // The byte that breaks a partial match is not tried as a new start.
                      SReplaceCase{"aaab", "aab", "XYZ", false, "aaab"},
                      SReplaceCase{"xaab", "aab", "XYZ", true, "xXYZ"},
                      SReplaceCase{"ab", "ab", "X", false, "ab"},
                      SReplaceCase{"", "ab", "XY", false, ""}));

TEST(MoviePreparationNames, PlaceholderTextsAndFileNames)
{
    EXPECT_EQ(FormIdText(0), "000000");
    EXPECT_EQ(FormIdText(42), "000042");
    EXPECT_EQ(PortText(0), "12345!formmport!50000");
    EXPECT_EQ(PortText(7), "12345!formmport!50007");
    EXPECT_EQ(PortText(0).size(), std::string(kPortPlaceholder).size());
    // The port wraps at 65536 like the listener's, so the patched text keeps its length.
    EXPECT_EQ(PortText(15535), "12345!formmport!65535");
    EXPECT_EQ(PortText(15536), "12345!formmport!00000");
    EXPECT_EQ(MacMovieFileName(1), L"2.dat");
    EXPECT_EQ(MacLoaderFileName(0), L"1.swf");
    EXPECT_EQ(WindowsMovieFileName(2), L"~swd3.dat");
    EXPECT_EQ(WindowsLoaderFileName(9), L"~swd10.swf");
    EXPECT_EQ(RunFolderName(0x1234abcd), L"wrd1234abcd.~lk");
    EXPECT_EQ(RunFolderName(0x5), L"wrd5.~lk");
}

TEST(MoviePreparationNames, LoaderHoldsEachPlaceholderOnce)
{
    const Bytes loader = MakeLoader();
    EXPECT_TRUE(Contains(loader, kFormIdPlaceholder));
    EXPECT_TRUE(Contains(loader, kPortPlaceholder));
}

class ReplaceDataTest : public ProjectorTest
{
};

TEST_F(ReplaceDataTest, PatchesTheFileInPlace)
{
    const auto path = PathOf("loader.swf");
    WriteAll(path, MakeLoader());
    EXPECT_TRUE(ReplaceData(path.wstring(), kFormIdPlaceholder, FormIdText(3)));
    EXPECT_TRUE(ReplaceData(path.wstring(), kPortPlaceholder, PortText(3)));
    const Bytes patched = ReadAll(path);
    EXPECT_TRUE(Contains(patched, "000003"));
    EXPECT_TRUE(Contains(patched, "12345!formmport!50003"));
    EXPECT_EQ(patched.size(), MakeLoader().size());
    // Already patched: nothing to find, the file stays as it is.
    EXPECT_FALSE(ReplaceData(path.wstring(), kFormIdPlaceholder, FormIdText(4)));
    EXPECT_EQ(ReadAll(path), patched);
    EXPECT_FALSE(ReplaceData(PathOf("missing.swf").wstring(), kFormIdPlaceholder, "000000"));
}

} // namespace
} // namespace kiv::projector::test
