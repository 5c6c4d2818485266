#include "swfwriter/SwfWriter.h"
#include "swfwriter/BitWriter.h"
#include "swfwriter/SwfHeader.h"
#include "swfwriter/SwfMovie.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kiv::swf::MovieSettings;
using kiv::swf::SwfHeader;

std::uint32_t LengthField(const std::vector<unsigned char>& movie)
{
    return movie[4] | (movie[5] << 8) | (movie[6] << 16) |
           (static_cast<std::uint32_t>(movie[7]) << 24);
}

struct MovieCase
{
    int version;
    bool compress;
    int width, height;
    double frameRate;
    bool extras; // label, trace, rectangle
};

class SwfMovieTest : public ::testing::TestWithParam<MovieCase>
{
};

TEST_P(SwfMovieTest, LengthFieldAndHeaderParseBack)
{
    const MovieCase& c = GetParam();
    MovieSettings settings;
    settings.version = c.version;
    settings.compress = c.compress;
    settings.width = c.width;
    settings.height = c.height;
    settings.frameRate = c.frameRate;
    settings.frameCount = 3;
    if (c.extras) {
        settings.frameLabel = "start";
        settings.traceText = "hello";
        settings.rectangle = true;
    }
    std::vector<unsigned char> movie;
    std::string error;
    ASSERT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;

    EXPECT_EQ(movie[0], c.compress ? 'C' : 'F');
    EXPECT_EQ(movie[3], c.version);
    if (!c.compress) {
        EXPECT_EQ(LengthField(movie), movie.size());
    }

    SwfHeader header;
    ASSERT_TRUE(kiv::swf::ReadSwfHeader(movie.data(), movie.size(), header, error)) << error;
    EXPECT_EQ(header.compressed, c.compress);
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.xMin, 0);
    EXPECT_EQ(header.yMin, 0);
    EXPECT_EQ(header.xMax, c.width * 20);
    EXPECT_EQ(header.yMax, c.height * 20);
    EXPECT_DOUBLE_EQ(header.frameRate, c.frameRate);
    EXPECT_EQ(header.frameCount, 3);
    ASSERT_FALSE(header.tagCodes.empty());
    EXPECT_EQ(header.tagCodes.back(), 0); // End
    // FileAttributes must lead from version 8 on, SetBackgroundColor otherwise.
    EXPECT_EQ(header.tagCodes.front(), c.version >= 8 ? 69 : 9);
}

INSTANTIATE_TEST_SUITE_P(Movies, SwfMovieTest,
                         ::testing::Values(MovieCase{1, false, 1, 1, 12.0, false},
                                           MovieCase{5, false, 550, 400, 24.0, true},
                                           MovieCase{6, true, 800, 600, 30.0, true},
                                           MovieCase{8, false, 319, 241, 12.5, true},
                                           MovieCase{10, true, 8191, 8191, 60.0, true},
                                           MovieCase{10, false, 640, 480, 0.25, false}));

TEST(SwfWriter, CompressedMovieInflatesToItsLengthField)
{
    MovieSettings settings;
    settings.compress = true;
    settings.traceText = std::string(300, 'x'); // a long tag header as well
    std::vector<unsigned char> movie;
    std::string error;
    ASSERT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    SwfHeader header;
    ASSERT_TRUE(kiv::swf::ReadSwfHeader(movie.data(), movie.size(), header, error)) << error;
    EXPECT_GT(header.fileLength, 300U);
    EXPECT_LT(movie.size(), header.fileLength);
}

TEST(SwfWriter, RefusesSettingsPlayersWouldNot)
{
    struct Bad
    {
        const char* what;
        MovieSettings settings;
    };
    std::vector<Bad> cases(5);
    cases[0] = {"compressed before version 6", {}};
    cases[0].settings.version = 5;
    cases[0].settings.compress = true;
    cases[1] = {"zero width", {}};
    cases[1].settings.width = 0;
    cases[2] = {"trace before version 4", {}};
    cases[2].settings.version = 3;
    cases[2].settings.traceText = "x";
    cases[3] = {"no frames", {}};
    cases[3].settings.frameCount = 0;
    cases[4] = {"version 0", {}};
    cases[4].settings.version = 0;
    for (const Bad& bad : cases) {
        std::vector<unsigned char> movie;
        std::string error;
        EXPECT_FALSE(kiv::swf::BuildMovie(bad.settings, movie, error)) << bad.what;
        EXPECT_FALSE(error.empty()) << bad.what;
    }
}

TEST(SwfHeader, RejectsDamagedFiles)
{
    std::vector<unsigned char> movie;
    std::string error;
    ASSERT_TRUE(kiv::swf::BuildMovie(MovieSettings{}, movie, error));
    SwfHeader header;

    std::vector<unsigned char> shorter(movie.begin(), movie.end() - 1);
    EXPECT_FALSE(kiv::swf::ReadSwfHeader(shorter.data(), shorter.size(), header, error));

    std::vector<unsigned char> wrongLength = movie;
    wrongLength[4] = static_cast<unsigned char>(wrongLength[4] + 1);
    EXPECT_FALSE(kiv::swf::ReadSwfHeader(wrongLength.data(), wrongLength.size(), header, error));

    std::vector<unsigned char> noSignature = movie;
    noSignature[0] = 'X';
    EXPECT_FALSE(kiv::swf::ReadSwfHeader(noSignature.data(), noSignature.size(), header, error));

    EXPECT_FALSE(kiv::swf::ReadSwfHeader(movie.data(), 5, header, error));
}

TEST(SwfWriter, SpritesAndInitActionsCarryTheirBodies)
{
    kiv::swf::CSwfWriter writer(8, 10, 10, 12.0);
    writer.AddFileAttributes(kiv::swf::kFileUseNetwork);
    kiv::swf::CSwfTagList sprite;
    sprite.AddDoAction({0x07, 0x00}); // Stop, end of actions
    sprite.ShowFrame();
    sprite.ShowFrame();
    writer.AddDefineSprite(5, sprite);
    writer.AddDoInitAction(5, {0x06, 0x00}); // Play, end of actions
    writer.ShowFrame();
    std::vector<unsigned char> movie;
    std::string error;
    ASSERT_TRUE(writer.Finish(false, movie, error)) << error;

    kiv::swf::SwfMovieData data;
    ASSERT_TRUE(kiv::swf::ReadSwfMovie(movie.data(), movie.size(), data, error)) << error;
    const std::vector<std::uint16_t> codes = {69, 39, 59, 1, 0};
    EXPECT_EQ(data.header.tagCodes, codes);
    ASSERT_EQ(data.tags.size(), codes.size());

    const auto body = [&](std::size_t tag) {
        const auto start = data.body.begin() + static_cast<std::ptrdiff_t>(data.tags[tag].offset);
        return std::vector<unsigned char>(
            start, start + static_cast<std::ptrdiff_t>(data.tags[tag].length));
    };
    EXPECT_EQ(body(0), (std::vector<unsigned char>{0x01, 0, 0, 0}));
    // id, frame count, DoAction (12 << 6 | 2), ShowFrame twice, End
    EXPECT_EQ(body(1), (std::vector<unsigned char>{5, 0, 2, 0, 0x02, 0x03, 0x07, 0x00, 0x40, 0x00,
                                                   0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(body(2), (std::vector<unsigned char>{5, 0, 0x06, 0x00}));

    std::vector<kiv::swf::SwfTagRecord> inner;
    ASSERT_TRUE(kiv::swf::ReadTagRecords(data.body.data(),
                                         data.tags[1].offset + data.tags[1].length,
                                         data.tags[1].offset + 4, inner, error))
        << error;
    ASSERT_EQ(inner.size(), 4U);
    EXPECT_EQ(inner[0].code, 12);
    EXPECT_EQ(inner[3].code, 0);
}

TEST(SwfWriter, RefusesTagsPlayersWouldMisread)
{
    struct Bad
    {
        const char* what;
        int version;
        std::function<void(kiv::swf::CSwfWriter&)> build;
    };
    using kiv::swf::CSwfWriter;
    const Bad cases[] = {
        {"FileAttributes before version 8", 7, [](CSwfWriter& w) { w.AddFileAttributes(0); }},
        {"ActionScript3 before version 9", 8,
         [](CSwfWriter& w) { w.AddFileAttributes(kiv::swf::kFileActionScript3); }},
        {"UseGPU before version 10", 9,
         [](CSwfWriter& w) { w.AddFileAttributes(kiv::swf::kFileUseGpu); }},
        {"an unknown flag", 10, [](CSwfWriter& w) { w.AddFileAttributes(0x02); }},
        {"FileAttributes not first", 8,
         [](CSwfWriter& w) {
             w.AddSetBackgroundColour(0);
             w.AddFileAttributes(0);
         }},
        {"DoInitAction before its sprite", 8, [](CSwfWriter& w) { w.AddDoInitAction(1, {0}); }},
        {"a sprite id used twice", 8,
         [](CSwfWriter& w) {
             w.AddDefineSprite(1, {});
             w.AddDefineSprite(1, {});
         }},
    };
    for (const Bad& bad : cases) {
        CSwfWriter writer(bad.version, 10, 10, 12.0);
        bad.build(writer);
        writer.ShowFrame();
        std::vector<unsigned char> movie;
        std::string error;
        EXPECT_FALSE(writer.Finish(false, movie, error)) << bad.what;
        EXPECT_FALSE(error.empty()) << bad.what;
    }

    CSwfWriter newer(10, 10, 10, 12.0);
    newer.AddFileAttributes(kiv::swf::kFileUseNetwork | kiv::swf::kFileActionScript3 |
                            kiv::swf::kFileUseGpu);
    newer.ShowFrame();
    std::vector<unsigned char> movie;
    std::string error;
    EXPECT_TRUE(newer.Finish(false, movie, error)) << error;
}

TEST(SwfWriter, NamesKnownTags)
{
    EXPECT_STREQ(kiv::swf::TagName(12), "DoAction");
    EXPECT_STREQ(kiv::swf::TagName(59), "DoInitAction");
    EXPECT_STREQ(kiv::swf::TagName(69), "FileAttributes");
    EXPECT_EQ(kiv::swf::TagName(3), nullptr);
    EXPECT_EQ(kiv::swf::TagName(1000), nullptr);
}

TEST(BitWriter, PacksMostSignificantBitFirstAndPadsWithZeros)
{
    kiv::swf::CBitWriter bits;
    bits.WriteUnsigned(0b101, 3);
    bits.WriteSigned(-1, 2);
    const auto& bytes = bits.Bytes();
    ASSERT_EQ(bytes.size(), 1U);
    EXPECT_EQ(bytes[0], 0b10111000);
}

TEST(BitWriter, SignedBitsIncludeTheSign)
{
    const std::pair<std::int32_t, unsigned> cases[] = {
        {0, 1}, {1, 2}, {-1, 1}, {-2, 2}, {11000, 15}, {8191 * 20, 19}, {-4096, 13}};
    for (const auto& [value, bits] : cases) {
        EXPECT_EQ(kiv::swf::CBitWriter::SignedBitsFor(value), bits) << value;
    }
}

} // namespace
