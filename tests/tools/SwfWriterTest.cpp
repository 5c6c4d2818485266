#include "swfwriter/SwfWriter.h"
#include "swfwriter/BitWriter.h"
#include "swfwriter/SwfHeader.h"
#include "swfwriter/SwfMovie.h"

#include <gtest/gtest.h>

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
