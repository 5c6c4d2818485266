// The plug-in host's pieces that need no window: embed arguments, where local URLs are read from,
// how a movie file is read or deciphered, and how a movie stream hands its bytes on.
#include "wrappermac/PluginHost.h"
#include "encryption/Encryptor.h"
#include "wrappermac/PluginStream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns the value of the first pair with a matching name, or "(missing)" when none matches, so
// an absent argument fails the comparison and shows a readable value instead of an empty string.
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
    // Each row gives the three flags and the scale and wmode the host is expected to write.
    // Keep-aspect with scaling gives "showall", scaling alone gives "exactfit", and no scaling
    // gives "noscale" whatever the aspect flag says. Only the transparent flag turns wmode to
    // "transparent".
    const SCase kCases[] = {
        {true, true, false, "showall", "opaque"},
        {false, true, false, "exactfit", "opaque"},
        {true, false, true, "noscale", "transparent"},
        {false, false, false, "noscale", "opaque"},
    };
    for (const SCase& c : kCases) {
        const auto vArguments =
            CPluginInstance::EmbedArguments(c.bKeepAspect, c.bScale, c.bTransparent, 0x332211);
        // The list always holds nine pairs with "name" first. The colour 0x332211 must come out as
        // "#112233", so its lowest byte, 0x11, is written first.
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
        // Each test gets its own directory under the system temp directory, named after the test,
        // so the files of different tests never collide.
        m_dir = fs::temp_directory_path() /
                ("kiv_pluginmovie_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // This overload reports failure through the error code instead of throwing, so a leftover
        // file cannot make TearDown throw.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    fs::path m_dir;
};

TEST_F(PluginMovieFile, PlainEncipheredAndDamaged)
{
    // This is a small movie that starts with the uncompressed "FWS" signature. It is written once
    // as plain bytes and once through the encryptor, and both must read back to exactly these
    // bytes.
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
        // Keeping only the first half of the enciphered file gives a copy that must fail to
        // decipher.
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
    // A damaged file, a missing file and the two-byte "FW" file must all return false.
    EXPECT_FALSE(CPluginStream::ReadMovieFile(damaged.wstring(), vRead));
    EXPECT_FALSE(CPluginStream::ReadMovieFile((m_dir / "missing.swf").wstring(), vRead));
    std::ofstream(m_dir / "short.swf") << "FW";
    EXPECT_FALSE(CPluginStream::ReadMovieFile((m_dir / "short.swf").wstring(), vRead));
}

// A plug-in that takes at most `cap` bytes in all, and what it was given.
struct SFakePlugin
{
    // SIZE_MAX means no limit. Any smaller value makes writeready report zero room once that many
    // bytes have arrived.
    std::size_t cap = SIZE_MAX;
    std::vector<unsigned char> received;
    // Each callback appends one line here, so a test can compare the exact order and arguments of
    // the stream calls.
    std::vector<std::string> calls;
};
// The plug-in functions are captureless lambdas turned into function pointers, so they reach the
// current fake only through this global. Each case sets it before opening the stream.
SFakePlugin* g_pFake = nullptr;

NPPluginFuncs FakeFunctions()
{
    NPPluginFuncs functions{};
    functions.newstream = [](NPP, NPMIMEType, NPStream* stream, NPBool, std::uint16_t*) {
        g_pFake->calls.push_back("new " + std::to_string(stream->end));
        return static_cast<NPError>(NPERR_NO_ERROR);
    };
    // Reports the room left under the cap, capped at 0x7FFFFFF so it fits the int32 result, and
    // reports zero once the cap is reached. For example, with a cap of 40000 and 30720 bytes
    // received it reports 9280.
    functions.writeready = [](NPP, NPStream*) {
        const std::size_t have = g_pFake->received.size();
        return static_cast<std::int32_t>(
            have >= g_pFake->cap ? 0 : std::min<std::size_t>(g_pFake->cap - have, 0x7FFFFFF));
    };
    // Takes every byte offered and returns the full length. The stream therefore sees each write
    // as fully consumed.
    functions.write = [](NPP, NPStream*, std::int32_t offset, std::int32_t length, void* buffer) {
        g_pFake->calls.push_back("write " + std::to_string(offset) + " " + std::to_string(length));
        const auto* p = static_cast<const unsigned char*>(buffer);
        g_pFake->received.insert(g_pFake->received.end(), p, p + length);
        return length;
    };
    functions.destroystream = [](NPP, NPStream*, NPReason reason) {
        g_pFake->calls.push_back("destroy " + std::to_string(reason));
        return static_cast<NPError>(NPERR_NO_ERROR);
    };
    return functions;
}

// A reader hands the stream its bytes a chunk at a time, at the offsets the writes name; a
// reader that fails ends the stream as broken.
TEST(PluginMovieStream, AReaderIsAskedForEachChunkAsItGoesOut)
{
    // The value depends on both i*7 and i/251, so a chunk delivered at the wrong offset would not
    // match the movie's prefix.
    std::vector<unsigned char> vMovie(70000);
    for (std::size_t i = 0; i < vMovie.size(); ++i) {
        vMovie[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    struct SCase
    {
        const char* name;
        std::size_t cap;
        std::size_t failAt; // the read at this offset fails
        bool bOpened;
        std::vector<std::string> calls;
    };
    // The writes are 30720 bytes at most. The whole 70000-byte movie goes out as 30720 + 30720 +
    // 8560 bytes. With a cap of 40000 the second write shrinks to 9280, the stream then ends with
    // reason 0, and no further write follows. When the read at offset 30720 fails, only the first
    // chunk goes out, the stream ends with reason 1, and Open returns false.
    const SCase kCases[] = {
        {"whole",
         SIZE_MAX,
         SIZE_MAX,
         true,
         {"new 70000", "write 0 30720", "write 30720 30720", "write 61440 8560", "destroy 0"}},
        {"stalled",
         40000,
         SIZE_MAX,
         true,
         {"new 70000", "write 0 30720", "write 30720 9280", "destroy 0"}},
        {"reader fails", SIZE_MAX, 30720, false, {"new 70000", "write 0 30720", "destroy 1"}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SFakePlugin fake;
        fake.cap = c.cap;
        g_pFake = &fake;
        NPP_t npp{};
        const NPPluginFuncs functions = FakeFunctions();
        CPluginStream stream(&npp, functions);
        std::vector<std::pair<std::size_t, std::size_t>> vReads;
        const bool bOpened = stream.Open(
            static_cast<std::uint32_t>(vMovie.size()),
            [&](std::size_t offset, unsigned char* target, std::size_t count) {
                vReads.emplace_back(offset, count);
                if (offset == c.failAt) {
                    return false;
                }
                std::copy_n(vMovie.begin() + static_cast<std::ptrdiff_t>(offset), count, target);
                return true;
            },
            "memory.swf");
        // The fake is cleared before it goes out of scope at the end of this iteration.
        g_pFake = nullptr;
        EXPECT_EQ(bOpened, c.bOpened);
        EXPECT_EQ(fake.calls, c.calls);
        // The received bytes must be exactly the movie's first `sent` bytes. The min keeps the
        // iterator inside the movie even if more bytes arrived than it holds.
        const std::size_t sent = std::min(fake.received.size(), vMovie.size());
        EXPECT_EQ(fake.received,
                  std::vector<unsigned char>(vMovie.begin(),
                                             vMovie.begin() + static_cast<std::ptrdiff_t>(sent)));
        for (const auto& read : vReads) {
            // Each read the stream requests asks for no more than one chunk.
            EXPECT_LE(read.second, static_cast<std::size_t>(CPluginStream::kChunk));
        }
    }
}

} // namespace
