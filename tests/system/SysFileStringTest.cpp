/*
 * Exercises CSysFile string records, which the expected bytes show to be a four-byte little-endian
 * count followed by that many UTF-8 bytes, optionally scrambled in 512-byte chunks. Each test
 * writes through one CSysFile, lets it go out of scope, then reopens the path to read or fetches
 * the raw bytes with ReadToRamFromDisk. A replacement global operator new records the largest
 * request while an AllocationProbe lives. With it, tests show that a huge count read from a file
 * fails without being allocated.
 */
#include "system/FormatConstants.h"
#include "system/SysFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

// Records the largest single allocation while a test asks for it, so a test can tell that a
// count read from a file did not turn into an allocation of that size.
namespace {
// Tracking is off outside a probe, so allocations made by the test framework are not counted.
std::atomic<bool> g_bTrackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_bTrackAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largestAllocation.load();
        // compare_exchange_weak reloads seen when it fails, so the loop ends once the stored
        // maximum is at least size, even after a spurious failure or a rise by another thread.
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // A zero-byte request asks malloc for one byte, so a null result means exhaustion, and
    // operator new then throws instead of returning null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class AllocationProbe
{
public:
    // The maximum is cleared before tracking starts, so Largest reports only requests made while
    // this probe exists.
    AllocationProbe()
    {
        g_largestAllocation = 0;
        g_bTrackAllocations = true;
    }
    ~AllocationProbe() { g_bTrackAllocations = false; }
    std::size_t Largest() const { return g_largestAllocation.load(); }
};

// Text of exactly `bytes` UTF-8 bytes, mixing ASCII with two-byte characters.
std::wstring TextOfUTF8Length(int bytes)
{
    std::wstring text;
    int used = 0;
    while (used < bytes) {
        // Whenever the bytes used so far are a multiple of 5 and two remain, a two-byte character
        // from U+00E0 to U+00EF goes in; otherwise an ASCII letter does. For 3 bytes: used 0 adds
        // U+00E0, used 2 adds 'c', and used 3 stops.
        if (bytes - used >= 2 && used % 5 == 0) {
            text.push_back(static_cast<wchar_t>(0x00E0 + used % 20));
            used += 2;
        } else {
            text.push_back(static_cast<wchar_t>(L'a' + used % 26));
            used += 1;
        }
    }
    return text;
}

// Key byte at position k of a chunk of length L, computed here on its own.
unsigned char ExpectedKey(int chunkLength, int k)
{
    // The key is rebuilt from the FormatConstants values here, so the test does not check the
    // scrambler against itself.
    return static_cast<unsigned char>(
        (chunkLength + KIV_SCRAMBLE_MULTIPLIER * k + KIV_SCRAMBLE_STRING) & 0xFF);
}

class SysFileStringTest : public ::testing::Test
{
protected:
    std::vector<unsigned char> Contents()
    {
        unsigned char* data = nullptr;
        int length = 0;
        if (!CSysFile::ReadToRamFromDisk(m_strFile, &data, length)) {
            return {};
        }
        std::vector<unsigned char> bytes(data, data + length);
        delete[] data;
        return bytes;
    }

    // Writes raw ints and then tail bytes with no count in front, to build records by hand; the
    // CSysFile is destroyed on return, before the test reopens the path.
    void WriteInts(const std::vector<int>& values, const std::string& tail = std::string())
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        for (int value : values) {
            ASSERT_TRUE(file.WriteInt(value));
        }
        ASSERT_EQ(file.Write(tail.data(), static_cast<int>(tail.size())),
                  static_cast<int>(tail.size()));
    }

    CTempFolder m_folder;
    // m_folder is declared first and so constructed first, which this initializer needs in order
    // to name a file inside it.
    std::wstring m_strFile = m_folder.File(L"strings.bin");
};

class ScrambledLengthTest : public SysFileStringTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ScrambledLengthTest, RoundTripsAndStoresEveryChunkScrambled)
{
    const int length = GetParam();
    const std::wstring text = TextOfUTF8Length(length);
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        ASSERT_TRUE(file.WriteString(text, true));
        // The int after the string is a marker: reading 0x5EED back shows that ReadString took
        // exactly the record's bytes.
        ASSERT_TRUE(file.WriteInt(0x5EED));
    }
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"rb"));
        // The output is prefilled, so a read that leaves it alone shows up, above all for length
        // 0, where the result must be empty.
        std::wstring read = L"stale";
        ASSERT_TRUE(file.ReadString(read, true));
        EXPECT_EQ(read, text);
        int after = 0;
        ASSERT_TRUE(file.ReadInt(after));
        EXPECT_EQ(after, 0x5EED) << "the string consumed exactly its bytes";
    }

    // Compare the stored bytes with the plain text by position within its chunk.
    CSysFile plainFile;
    ASSERT_TRUE(plainFile.Open(m_folder.File(L"plain.bin"), L"wb"));
    ASSERT_TRUE(plainFile.WriteString(text, false));
    plainFile.Close();
    std::vector<unsigned char> plain;
    {
        unsigned char* data = nullptr;
        int size = 0;
        ASSERT_TRUE(CSysFile::ReadToRamFromDisk(m_folder.File(L"plain.bin"), &data, size));
        plain.assign(data, data + size);
        delete[] data;
    }
    const std::vector<unsigned char> stored = Contents();
    // The stored file holds the record plus the four-byte marker, while the plain file holds only
    // the record, hence the + 4.
    ASSERT_EQ(stored.size(), plain.size() + 4);
    ASSERT_EQ(std::vector<unsigned char>(stored.begin(), stored.begin() + 4),
              std::vector<unsigned char>(plain.begin(), plain.begin() + 4))
        << "the count is not scrambled";
    const int fullChunks = length / 512;
    for (int i = 0; i < length; ++i) {
        // Bytes in full chunks use length 512, and the tail uses length % 512. For 1500, bytes 0
        // to 1023 use 512 and bytes 1024 to 1499 use 476, with k = i % 512; for 1024, every byte
        // is in a full chunk.
        const int chunkLength = (i / 512 < fullChunks) ? 512 : length % 512;
        const unsigned char key = ExpectedKey(chunkLength, i % 512);
        const std::size_t at = static_cast<std::size_t>(4 + i);
        ASSERT_EQ(stored[at] ^ plain[at], key) << "byte " << i;
        // A zero key leaves the byte as it was, so a change is required only where the key is
        // nonzero.
        if (key != 0) {
            ASSERT_NE(stored[at], plain[at]) << "byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScrambledLengthTest,
                         ::testing::Values(0, 1, 511, 512, 513, 1024, 1500));

TEST_F(SysFileStringTest, PlainStringIsCountThenUTF8)
{
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        ASSERT_TRUE(file.WriteString(L"\u00e9\u4e2d\U0001F600", false));
    }
    // The count 9 is 2 + 3 + 4 UTF-8 bytes for the three characters; the last takes four bytes
    // whatever width wchar_t has.
    const std::vector<unsigned char> expected = {9,    0,    0,    0,    0xC3, 0xA9, 0xE4,
                                                 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80};
    EXPECT_EQ(Contents(), expected);
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring read;
    ASSERT_TRUE(file.ReadString(read, false));
    EXPECT_EQ(read, L"\u00e9\u4e2d\U0001F600");
}

TEST_F(SysFileStringTest, UTF8VariantKeepsBytesAsTheyAre)
{
    const std::string bytes = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        ASSERT_TRUE(file.WriteStringUTF8(bytes, true));
        // Raw UTF-8 bytes and the same text given as wide characters must produce identical
        // records, so both read back as the same bytes.
        ASSERT_TRUE(file.WriteString(L"caf\u00e9 \U0001F600", true));
    }
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::string first;
    std::string second;
    ASSERT_TRUE(file.ReadStringUTF8(first, true));
    ASSERT_TRUE(file.ReadStringUTF8(second, true));
    EXPECT_EQ(first, bytes);
    EXPECT_EQ(second, bytes) << "wide and UTF-8 writers produce the same record";
}

class NonPositiveCountTest : public SysFileStringTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NonPositiveCountTest, ReadsEmptyAndConsumesOnlyTheCount)
{
    // Each non-positive count, down to INT_MIN, is followed by a marker; reading the marker next
    // proves that nothing past the count was consumed.
    WriteInts({GetParam(), 0x0BADF00D});
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring str = L"previous";
    ASSERT_TRUE(file.ReadString(str, true));
    EXPECT_TRUE(str.empty());
    int next = 0;
    ASSERT_TRUE(file.ReadInt(next));
    EXPECT_EQ(next, 0x0BADF00D);
}

INSTANTIATE_TEST_SUITE_P(Counts, NonPositiveCountTest, ::testing::Values(0, -1, -512, INT_MIN));

TEST_F(SysFileStringTest, ShortStringFailsAndLeavesOutputAlone)
{
    // The count claims 10 bytes but only 3 follow, so the read fails and str keeps its old text.
    WriteInts({10}, "abc");
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring str = L"kept";
    EXPECT_FALSE(file.ReadString(str, false));
    EXPECT_EQ(str, L"kept");
}

TEST_F(SysFileStringTest, OversizedCountFailsWithoutAllocatingIt)
{
    // A count of 0x7FFFFFFF with only 96 bytes behind it must fail with no single request of 4096
    // bytes or more.
    WriteInts({0x7FFFFFFF}, std::string(96, 'x'));
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring str = L"kept";
    AllocationProbe probe;
    EXPECT_FALSE(file.ReadString(str, true));
    EXPECT_LT(probe.Largest(), 4096u);
    EXPECT_EQ(str, L"kept");
}

#ifndef _WIN32
TEST_F(SysFileStringTest, OversizedCountOnAStreamWithoutSizeFailsWithoutAllocatingIt)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A little-endian count of 0x40000000 with three bytes behind it; a pipe has no file size to
    // check the count against, so only the 256 KiB cap on any one request limits the reader.
    const unsigned char record[] = {0x00, 0x00, 0x00, 0x40, 'a', 'b', 'c'};
    ASSERT_EQ(write(fds[1], record, sizeof record), static_cast<ssize_t>(sizeof record));
    // Closing the write end lets the reader reach end of file after the seven bytes instead of
    // waiting for more.
    close(fds[1]);
    FILE* stream = fdopen(fds[0], "rb");
    ASSERT_NE(stream, nullptr);
    {
        CSysFile file(stream);
        std::string bytes;
        AllocationProbe probe;
        EXPECT_FALSE(file.ReadStringUTF8(bytes, false));
        EXPECT_LE(probe.Largest(), 256u * 1024u);
    }
    // As WrappedHandleIsNotClosedByClose shows, a wrapper leaves its stream open, so the stream is
    // closed here once the wrapper is gone.
    std::fclose(stream);
}
#endif

TEST_F(SysFileStringTest, MissingCountFails)
{
    WriteInts({}, "ab");
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring str;
    EXPECT_FALSE(file.ReadString(str, false));
}

TEST_F(SysFileStringTest, MalformedUTF8ReadsWithReplacementCharacters)
{
    // Count 3 covers 'a', the byte 0xFF, which is never valid in UTF-8, and 'b'; the bad byte
    // reads as one U+FFFD.
    WriteInts({3}, "a\xFF"
                   "b");
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    std::wstring str;
    ASSERT_TRUE(file.ReadString(str, false));
    EXPECT_EQ(str, L"a\uFFFDb");
}

TEST_F(SysFileStringTest, UnconvertibleTextWritesNothing)
{
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"wb"));
    std::wstring text = L"ab";
    // A lone high surrogate has no UTF-8 form, so WriteString must fail and write neither the
    // count nor the "ab" before it.
    text.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_FALSE(file.WriteString(text, true));
    file.Close();
    EXPECT_TRUE(Contents().empty());
}

TEST_F(SysFileStringTest, ReadStringOnClosedFileFails)
{
    CSysFile file;
    std::wstring str;
    EXPECT_FALSE(file.ReadString(str, true));
    EXPECT_FALSE(file.WriteString(L"x", true));
}

} // namespace
