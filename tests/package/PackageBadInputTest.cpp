// Damaged packages: every truncation fails cleanly, absurd counts allocate nothing.
#include "AllocationTracker.h"
#include "PackageTestSupport.h"

#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/SysFile.h"

#include <cstring>

namespace kiv::package::test {
namespace {

void PutInt(Bytes& bytes, int value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) >> (8 * i)));
    }
}

TEST_F(PackageTest, EveryTruncationFails)
{
    PackageSource source = FullPackageSource();
    const std::filesystem::path path = WritePackage(source);
    const Bytes full = ReadAll(path);
    ASSERT_GT(full.size(), 500u);
    {
        CPackage package;
        ASSERT_TRUE(ReadPackage(path, package));
    }
    // Shrinking only, so every cut keeps the package's own bytes.
    for (std::size_t length = full.size(); length-- > 0;) {
        std::filesystem::resize_file(path, length);
        CPackage package;
        EXPECT_FALSE(ReadPackage(path, package)) << "package cut to " << length << " bytes";
    }
}

TEST_F(PackageTest, EveryTruncationOfAFormOrBinaryRecordFails)
{
    // The form record sits between the fixed head of an untitled package and its tail.
    constexpr std::size_t kHeadLength = 12 * 4;
    PackageSource source;
    const std::size_t emptyLength = ReadAll(WritePackage(source, "empty.dat")).size();
    source.forms = {FullPackageSource().forms[0]};
    const Bytes full = ReadAll(WritePackage(source));
    const std::size_t formLength = full.size() - emptyLength;
    const auto formStart = full.begin() + static_cast<std::ptrdiff_t>(kHeadLength);
    for (std::size_t length = 0; length <= formLength; ++length) {
        const std::filesystem::path path = PathOf("form.dat");
        WriteAll(path, Bytes(formStart, formStart + static_cast<std::ptrdiff_t>(length)));
        CSysFile file;
        ASSERT_TRUE(file.Open(path.wstring(), L"rb"));
        CPackageForm record;
        EXPECT_EQ(record.Read(0, file), length == formLength) << "form cut to " << length;
    }
    Bytes binary;
    PutInt(binary, 1);
    PutInt(binary, 3);
    binary.insert(binary.end(), {1, 2, 3});
    for (std::size_t length = 0; length < binary.size(); ++length) {
        WriteAll(PathOf("binary.dat"), Bytes(binary.begin(), binary.begin() + length));
        CSysFile file;
        ASSERT_TRUE(file.Open(PathOf("binary.dat").wstring(), L"rb"));
        CPackageBinary record;
        EXPECT_FALSE(record.Read(0, file));
        EXPECT_EQ(record.m_pData, nullptr);
    }
}

// A version-11 package head with no title and the given form count, then `tail`.
Bytes PackageHead(int formCount)
{
    Bytes bytes;
    PutInt(bytes, 11); // version
    PutInt(bytes, 0);  // project type
    PutInt(bytes, 0);  // title
    PutInt(bytes, 0);  // reserved 1
    PutInt(bytes, 0);  // tray icon
    PutInt(bytes, 1);  // taskbar button
    PutInt(bytes, 0);  // splash
    PutInt(bytes, 0);  // reserved 2
    PutInt(bytes, 0);  // splash width
    PutInt(bytes, 0);  // splash height
    PutInt(bytes, 0);  // splash time
    PutInt(bytes, formCount);
    return bytes;
}

struct HugeCountCase
{
    const char* name;
    Bytes content;
};

std::vector<HugeCountCase> HugeCountCases()
{
    Bytes movie = PackageHead(1);
    PutInt(movie, 1); // form version
    PutInt(movie, 0); // name
    for (int i = 0; i < 22; ++i) {
        PutInt(movie, 0); // bools and numbers up to the reserved string
    }
    PutInt(movie, 0); // escape closes
    PutInt(movie, 0); // alt+f4 closes
    PutInt(movie, 0x7FFFFFF0);
    movie.insert(movie.end(), 32, 0xEE);

    Bytes name = PackageHead(1);
    PutInt(name, 1);
    PutInt(name, 0x7FFFFFF0);
    name.insert(name.end(), 16, 'a');

    Bytes forms = PackageHead(0x7FFFFFFF);
    PutInt(forms, 1);

    Bytes module = PackageHead(0);
    PutInt(module, 1); // one module
    PutInt(module, 1); // record version
    PutInt(module, 0x40000000);
    module.insert(module.end(), 100, 1);

    Bytes variable = PackageHead(0);
    PutInt(variable, 0);          // modules
    PutInt(variable, 1);          // one secure variable
    PutInt(variable, 1);          // name length
    variable.push_back('n');      // (scrambled, content irrelevant)
    PutInt(variable, 1);          // kind 1
    PutInt(variable, 0x7FFFFFF8); // cipher length
    variable.insert(variable.end(), 8, 0);
    return {{"MovieBlob", movie},
            {"FormName", name},
            {"FormCount", forms},
            {"ModuleBlob", module},
            {"CipherBlob", variable}};
}

class HugeCountTest : public PackageTest, public ::testing::WithParamInterface<HugeCountCase>
{
};

TEST_P(HugeCountTest, FailsWithoutReadingPastTheFile)
{
    WriteAll(PathOf("huge.dat"), GetParam().content);
    ResetLargestAllocation();
    {
        CPackage package;
        EXPECT_FALSE(ReadPackage(PathOf("huge.dat"), package));
    }
    if (AllocationsTracked()) {
        EXPECT_LT(LargestAllocation(), std::size_t{1} << 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, HugeCountTest, ::testing::ValuesIn(HugeCountCases()),
                         [](const ::testing::TestParamInfo<HugeCountCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(PackageTest, AllocationTrackerSeesAMovieBuffer)
{
    if (!AllocationsTracked()) {
        GTEST_SKIP() << "allocation operators belong to the sanitizer here";
    }
    PackageSource source;
    source.forms = {FormSource{}};
    source.forms[0].swf = MakeMovie(200000, 9);
    const std::filesystem::path path = WritePackage(source);
    CPackage package;
    ASSERT_TRUE(ReadPackage(path, package));
    ResetLargestAllocation();
    // Reading may leave the movie in the file's mapping; unpacking always makes a copy.
    unsigned char* movie = nullptr;
    int length = 0;
    ASSERT_TRUE(package.m_vPackageForms.at(0)->UnpackSWFToRam(&movie, length));
    delete[] movie;
    EXPECT_GE(LargestAllocation(), 200000u);
}

TEST_F(PackageTest, NegativeCountsMeanNoData)
{
    Bytes bytes = PackageHead(-5);
    PutInt(bytes, -1); // modules
    PutInt(bytes, 0);  // secure variables
    PutInt(bytes, -3); // files
    PutInt(bytes, 0);  // reserved strings
    for (int i = 0; i < 4; ++i) {
        PutInt(bytes, 0);
    }
    PutInt(bytes, 0);  // flag
    PutInt(bytes, -7); // string
    PutInt(bytes, 1);  // password flag
    PutInt(bytes, 0);
    PutInt(bytes, -100); // splash length
    PutInt(bytes, 50);   // splash size
    PutInt(bytes, 0);    // password
    PutInt(bytes, 0);    // tray length
    PutInt(bytes, 0);    // tray size
    PutInt(bytes, 0);    // globals
    for (int i = 0; i < 7; ++i) {
        PutInt(bytes, -1);
    }
    PutInt(bytes, 2); // reserved bool stored as 2 reads false
    WriteAll(PathOf("negative.dat"), bytes);
    CPackage package;
    ASSERT_TRUE(ReadPackage(PathOf("negative.dat"), package));
    EXPECT_TRUE(package.m_vPackageForms.empty());
    EXPECT_TRUE(package.m_bPassword);
    EXPECT_EQ(package.m_pSplash, nullptr);
    EXPECT_EQ(package.m_splashLength, 0);
    EXPECT_FALSE(package.m_bReserved);
    unsigned char* image = nullptr;
    int length = 0;
    EXPECT_FALSE(package.UnpackSplashToRam(&image, length));
}

} // namespace
} // namespace kiv::package::test
