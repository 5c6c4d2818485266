// Unpacking movies and compressed images, and the movie header's version byte.
#include "PackageTestSupport.h"

#include "package/PackageBinary.h"
#include "package/PackageForm.h"

#include <memory>
#include <optional>

namespace kiv::package::test {
namespace {

using Unpacker = bool (CPackage::*)(unsigned char**, int&) const;

// Takes ownership of an unpacked buffer, copies it into a vector and frees it with delete[].
Bytes Take(unsigned char* data, int length)
{
    std::unique_ptr<unsigned char[]> owned(data);
    return Bytes(data, data + length);
}

// The movie as UnpackSWFTo hands it on, piece by piece; none when it fails.
std::optional<Bytes> Streamed(const CPackageForm& form)
{
    // Appends each piece in the order UnpackSWFTo delivers it, returning true for every piece.
    Bytes streamed;
    if (!form.UnpackSWFTo([&streamed](const unsigned char* piece, std::size_t count) {
            streamed.insert(streamed.end(), piece, piece + count);
            return true;
        })) {
        return std::nullopt;
    }
    return streamed;
}

// A package of one form playing this movie.
PackageSource OneMovie(const Bytes& swf)
{
    PackageSource source;
    FormSource form;
    form.swf = swf;
    source.forms = {form};
    return source;
}

TEST_F(PackageTest, SwfVersionIsReadAndChangedInPlace)
{
    // MakeMovie puts the version at byte 3, which SetSWFVersion changes below.
    const Bytes movie = MakeMovie(5000, 6);
    PackageSource source = OneMovie(movie);
    CPackage package;
    RoundTrip(source, package);
    CPackageForm& read = *package.m_vPackageForms.at(0);
    // Snapshot of the movie bytes as the record holds them, compared again after GetSWFVersion.
    const Bytes stored(read.m_pSwf, read.m_pSwf + read.m_swfLength);

    EXPECT_EQ(read.GetSWFVersion(), 6);
    // Reading the version must not unscramble the stored copy.
    EXPECT_EQ(Bytes(read.m_pSwf, read.m_pSwf + read.m_swfLength), stored);

    read.SetSWFVersion(8);
    EXPECT_EQ(read.GetSWFVersion(), 8);
    const std::filesystem::path out = PathOf("movie.swf");
    // The file written and the RAM copy both carry the new version byte and are otherwise the
    // original movie.
    ASSERT_TRUE(read.UnpackSWF(out.wstring()));
    Bytes expected = movie;
    expected[3] = 8;
    EXPECT_EQ(ReadAll(out), expected);

    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(read.UnpackSWFToRam(&data, length));
    EXPECT_EQ(Take(data, length), expected);
}

// Large movies and files may be served from the package file itself rather than copied: they
// must still read back whole, outlive the file handle, take a version patch without changing the
// file, and give way to a new movie without being freed.
TEST_F(PackageTest, LargeRecordsReadBackWholeAndPatchOnlyTheirOwnCopy)
{
    // The 300000-byte movie and the 200000-byte incompressible module are the large records; the
    // 1000-byte movie is a small one in the same package.
    PackageSource source;
    FormSource large;
    large.swf = MakeMovie(300000, 6, 3);
    FormSource small;
    small.swf = MakeMovie(1000, 7, 4);
    source.forms = {large, small};
    BinarySource module;
    module.data = Incompressible(200000, 5);
    source.modules = {module};
    const std::filesystem::path path = WritePackage(source);
    const Bytes onDisk = ReadAll(path);

    CPackage first;
    ASSERT_TRUE(ReadPackage(path, first));
    // A second package read from the same file shows the patch stays within first's copy.
    CPackage second;
    ASSERT_TRUE(ReadPackage(path, second));
    CPackageForm& movie = *first.m_vPackageForms.at(0);
    movie.SetSWFVersion(8);

    Bytes patched = large.swf;
    patched[3] = 8;
    ASSERT_TRUE(movie.UnpackSWF(PathOf("patched.swf").wstring()));
    EXPECT_EQ(ReadAll(PathOf("patched.swf")), patched);
    EXPECT_EQ(second.m_vPackageForms.at(0)->GetSWFVersion(), 6);
    EXPECT_EQ(first.m_vPackageForms.at(1)->GetSWFVersion(), 7);
    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(first.m_vModules.at(0)->UnPackDataAndDecrypt(&data, length));
    EXPECT_EQ(Take(data, length), module.data);
    // The package file is byte for byte what was written, after the patch and the unpacks.
    EXPECT_EQ(ReadAll(path), onDisk);

    WriteAll(PathOf("next.swf"), small.swf);
    // Replacing the patched large movie and then closing first must leave second's large movie
    // readable whole, both to a file and streamed.
    ASSERT_TRUE(movie.PackSWF(PathOf("next.swf").wstring()));
    EXPECT_EQ(movie.GetSWFVersion(), 7);
    first.Close();
    ASSERT_TRUE(second.m_vPackageForms.at(0)->UnpackSWF(PathOf("again.swf").wstring()));
    EXPECT_EQ(ReadAll(PathOf("again.swf")), large.swf);
    const std::optional<Bytes> streamed = Streamed(*second.m_vPackageForms.at(0));
    ASSERT_TRUE(streamed);
    EXPECT_EQ(*streamed, large.swf);
}

// A reader that hands a movie on a piece at a time gets the bytes a whole unpack gives, at any
// offset, from the package's mapping as from a copy.
TEST_F(PackageTest, AnyRangeOfTheMovieUnpacksAsTheWholeDoes)
{
    const Bytes movie = MakeMovie(300000, 9, 5);
    PackageSource source = OneMovie(movie);
    CPackage package;
    ASSERT_TRUE(ReadPackage(WritePackage(source), package));
    const CPackageForm& read = *package.m_vPackageForms.at(0);
    const std::size_t total = movie.size();
    // Ranges cover the whole movie, single bytes including the version byte at 3, 30720-byte
    // pieces, the last 7 bytes, an empty range at the very end, and an unaligned range from 123457
    // to 223460.
    const std::pair<std::size_t, std::size_t> kRanges[] = {
        {0, total},     {0, 1},         {3, 1},     {255, 2},         {1000, 30720},
        {30720, 30720}, {total - 7, 7}, {total, 0}, {123457, 100003},
    };
    for (const auto& range : kRanges) {
        Bytes piece(range.second);
        ASSERT_TRUE(read.UnpackSWFRange(range.first, piece.data(), range.second)) << range.first;
        EXPECT_EQ(piece,
                  Bytes(movie.begin() + static_cast<std::ptrdiff_t>(range.first),
                        movie.begin() + static_cast<std::ptrdiff_t>(range.first + range.second)))
            << range.first << "+" << range.second;
    }
    // A changed version byte is in every range that covers it.
    package.m_vPackageForms.at(0)->SetSWFVersion(8);
    Bytes patched = movie;
    patched[3] = 8;
    // Ranges starting at 0 and at 3 both include byte 3, so each must show version 8.
    for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
        Bytes piece(30720);
        ASSERT_TRUE(read.UnpackSWFRange(offset, piece.data(), piece.size()));
        EXPECT_EQ(piece, Bytes(patched.begin() + static_cast<std::ptrdiff_t>(offset),
                               patched.begin() + static_cast<std::ptrdiff_t>(offset + 30720)));
    }
    Bytes spare(16);
    // Refused: a range running one byte past the end (total - 7 + 8), an offset past the end even
    // with count 0, a null buffer, and a form with no movie.
    EXPECT_FALSE(read.UnpackSWFRange(total - 7, spare.data(), 8));
    EXPECT_FALSE(read.UnpackSWFRange(total + 1, spare.data(), 0));
    EXPECT_FALSE(read.UnpackSWFRange(0, nullptr, 1));
    EXPECT_FALSE(CPackageForm().UnpackSWFRange(0, spare.data(), 1));
}

// A package file cut short on disk while the program runs: every way a large record is read
// either gives its bytes (they were copied at reading) or fails, and none brings the process down.
TEST_F(PackageTest, APackageFileCutShortUnderneathFailsReadsInsteadOfCrashing)
{
    const Bytes swf = MakeMovie(300000, 6, 8);
    PackageSource source = OneMovie(swf);
    BinarySource module;
    module.data = Incompressible(200000, 9);
    source.modules = {module};
    const std::filesystem::path path = WritePackage(source);
    CPackage package;
    ASSERT_TRUE(ReadPackage(path, package));
    // The file shrinks to 100 bytes after reading, so any record still read from the file can no
    // longer be reached whole.
    std::filesystem::resize_file(path, 100);

    CPackageForm& movie = *package.m_vPackageForms.at(0);
    unsigned char* data = nullptr;
    int length = 0;
    // Each read is checked only when it succeeds, since failing is also allowed here.
    if (movie.UnpackSWFToRam(&data, length)) {
        EXPECT_EQ(Take(data, length), swf);
    }
    if (package.m_vModules.at(0)->UnPackDataAndDecrypt(&data, length)) {
        EXPECT_EQ(Take(data, length), module.data);
    }
    if (const std::optional<Bytes> streamed = Streamed(movie)) {
        EXPECT_EQ(*streamed, swf);
    }
    // Where the movie stayed in the file, its version can no longer be read: 0, as for no movie.
    movie.SetSWFVersion(8);
    EXPECT_TRUE(movie.GetSWFVersion() == 8 || movie.GetSWFVersion() == 0);
}

TEST_F(PackageTest, PackSwfReplacesTheMovie)
{
    PackageSource source;
    source.forms = {FormSource{}};
    source.forms[0].swf = MakeMovie(100, 9);
    CPackage package;
    RoundTrip(source, package);
    CPackageForm& form = *package.m_vPackageForms.at(0);

    const Bytes replacement = MakeMovie(777, 7, 5);
    WriteAll(PathOf("new.swf"), replacement);
    // PackSWF takes the new file's bytes; the version now comes from its header, 7.
    ASSERT_TRUE(form.PackSWF(PathOf("new.swf").wstring()));
    EXPECT_EQ(form.GetSWFVersion(), 7);
    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(form.UnpackSWFToRam(&data, length));
    EXPECT_EQ(Take(data, length), replacement);

    // A missing file fails and leaves the form with no movie: the earlier one is dropped, not
    // kept.
    EXPECT_FALSE(form.PackSWF(PathOf("missing.swf").wstring()));
    EXPECT_EQ(form.m_pSwf, nullptr);
    EXPECT_EQ(form.m_swfLength, 0);
}

TEST_F(PackageTest, MaskAndPreviewUnpack)
{
    PackageSource source;
    FormSource form;
    form.mask = Incompressible(300);
    // 300 pseudo-random bytes then 600 zero bytes, so the mask mixes data deflate cannot shrink
    // with data it can.
    form.mask.resize(900, 0);
    form.preview = MakeMovie(64, 8);
    source.forms = {form};
    CPackage package;
    RoundTrip(source, package);
    const CPackageForm& read = *package.m_vPackageForms.at(0);

    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(read.UnpackMaskToRam(&data, length));
    EXPECT_EQ(Take(data, length), form.mask);
    ASSERT_TRUE(read.UnpackPreviewToRam(&data, length));
    EXPECT_EQ(Take(data, length), form.preview);
}

// Ties an image field of PackageSource to the CPackage member that unpacks it, so each test runs
// for both splash and tray icon.
struct ImageCase
{
    const char* name;
    Bytes PackageSource::*image;
    Unpacker unpack;
};

class ImageTest : public PackageTest, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(ImageTest, ImageThatDoesNotCompressStillUnpacks)
{
    PackageSource source;
    // 2000 pseudo-random bytes, which deflate cannot shrink, must still come back whole.
    source.*GetParam().image = Incompressible(2000);
    CPackage package;
    RoundTrip(source, package);
    unsigned char* data = nullptr;
    int length = 0;
    // Calls the unpack member through its pointer: UnpackSplashToRam or UnpackTrayIconToRam.
    ASSERT_TRUE((package.*GetParam().unpack)(&data, length));
    EXPECT_EQ(Take(data, length), source.*GetParam().image);
}

TEST_P(ImageTest, CorruptedStreamDoesNotUnpack)
{
    PackageSource source;
    source.*GetParam().image = Bytes(4000, 'x');
    CPackage package;
    RoundTrip(source, package);
    unsigned char* stored =
        GetParam().image == &PackageSource::splashImage ? package.m_pSplash : package.m_pTrayIcon;
    ASSERT_NE(stored, nullptr);
    stored[0] ^= 0xFF; // breaks the zlib header
    unsigned char* data = nullptr;
    int length = -1;
    EXPECT_FALSE((package.*GetParam().unpack)(&data, length));
    // On failure the output pointer stays null and length keeps its -1 start value, so the
    // caller's variables are untouched.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, -1);
}

TEST_P(ImageTest, InflatedSizeBeyondAnyDeflateRatioIsRefused)
{
    PackageSource source;
    source.*GetParam().image = Bytes(100, 'x');
    CPackage package;
    RoundTrip(source, package);
    // A reference to the stored inflated-size field of the image under test, so the write below
    // changes the package itself.
    int& size = GetParam().image == &PackageSource::splashImage ? package.m_splashSize
                                                                : package.m_trayIconSize;
    // 0x7FFFFFFF is the largest int; deflate expands at most about 1032 to 1, so no small stored
    // stream can inflate to it and the unpack must fail.
    size = 0x7FFFFFFF;
    unsigned char* data = nullptr;
    int length = 0;
    EXPECT_FALSE((package.*GetParam().unpack)(&data, length));
}

// Test names come from the name field: splash and trayIcon.
INSTANTIATE_TEST_SUITE_P(SplashAndTrayIcon, ImageTest,
                         ::testing::Values(ImageCase{"splash", &PackageSource::splashImage,
                                                     &CPackage::UnpackSplashToRam},
                                           ImageCase{"trayIcon", &PackageSource::trayIconImage,
                                                     &CPackage::UnpackTrayIconToRam}),
                         [](const ::testing::TestParamInfo<ImageCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

} // namespace
} // namespace kiv::package::test
