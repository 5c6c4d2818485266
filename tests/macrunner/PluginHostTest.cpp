// The plug-in host's pieces that need no window: embed arguments, where local URLs are read from,
// and how a movie file is read or deciphered.
#include "wrappermac/PluginHost.h"
#include "encryption/Encryptor.h"
#include "wrappermac/PluginStream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Argument(const std::vector<std::pair<std::string, std::string>>& vArguments,
                     const std::string& strName)
{
    for (const auto& argument : vArguments) {
        if (argument.first == strName) {
            return argument.second;
        }
    }
    return "(missing)";
}

TEST(PluginEmbedArguments, ColourIsRedFirstAndScaleFollowsTheForm)
{
    struct SCase
    {
        bool bKeepAspect;
        bool bScale;
        bool bTransparent;
        const char* scale;
        const char* wmode;
    };
    const SCase kCases[] = {
        {true, true, false, "showall", "opaque"},
        {false, true, false, "exactfit", "opaque"},
        {true, false, true, "noscale", "transparent"},
        {false, false, false, "noscale", "opaque"},
    };
    for (const SCase& c : kCases) {
        const auto vArguments =
            CPluginInstance::EmbedArguments(c.bKeepAspect, c.bScale, c.bTransparent, 0x332211);
        EXPECT_EQ(vArguments.size(), 9u);
        EXPECT_EQ(vArguments.front().first, "name");
        EXPECT_EQ(Argument(vArguments, "scale"), c.scale);
        EXPECT_EQ(Argument(vArguments, "wmode"), c.wmode);
        EXPECT_EQ(Argument(vArguments, "bgcolor"), "#112233");
    }
}

TEST(PluginLocalUrls, PrefixQueryAndSpaces)
{
    const std::pair<const char*, const char*> kCases[] = {
        {"data/list.xml", "data/list.xml"},
        {"http://kiv/data/list.xml", "data/list.xml"},
        {"a%20b.txt", "a b.txt"},
        {"a+b.txt", "a+b.txt"},
        {"movie.swf?x=1", "movie.swf"},
        {"feed.PHP?x=1", "feed.PHP?x=1"},
        {"ab?x=1", "ab"},
        {"JavaScript:go()", "JavaScript:go()"},
        {"http://example.com/a", ""},
        {"https://example.com/a", ""},
        {"file:///tmp/a", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(LocalPathOfUrl(c.first), c.second) << c.first;
    }
}

class PluginMovieFile : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kiv_pluginmovie_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    fs::path m_dir;
};

TEST_F(PluginMovieFile, PlainEncipheredAndDamaged)
{
    const std::vector<unsigned char> vMovie = {'F', 'W', 'S', 9, 20, 0, 0,  0,  1,  2,  3,
                                               4,   5,   6,   7, 8,  9, 10, 11, 12, 13, 14};
    const fs::path plain = m_dir / "plain.swf";
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(vMovie.data()),
               static_cast<std::streamsize>(vMovie.size()));
    const fs::path enciphered = m_dir / "enciphered.swf";
    ASSERT_TRUE(CEncryptor::EncryptRamToFile(vMovie.data(), static_cast<int>(vMovie.size()),
                                             enciphered.wstring(), L""));
    const fs::path damaged = m_dir / "damaged.swf";
    {
        std::ifstream in(enciphered, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(bytes.size() / 2);
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    std::vector<unsigned char> vRead;
    EXPECT_TRUE(CPluginStream::ReadMovieFile(plain.wstring(), vRead));
    EXPECT_EQ(vRead, vMovie);
    vRead.clear();
    EXPECT_TRUE(CPluginStream::ReadMovieFile(enciphered.wstring(), vRead));
    EXPECT_EQ(vRead, vMovie);
    vRead.clear();
    EXPECT_FALSE(CPluginStream::ReadMovieFile(damaged.wstring(), vRead));
    EXPECT_FALSE(CPluginStream::ReadMovieFile((m_dir / "missing.swf").wstring(), vRead));
    std::ofstream(m_dir / "short.swf") << "FW";
    EXPECT_FALSE(CPluginStream::ReadMovieFile((m_dir / "short.swf").wstring(), vRead));
}

} // namespace
