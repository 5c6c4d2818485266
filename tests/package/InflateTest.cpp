// Inflation of compressed fields: exact lengths, cut and corrupt streams, and bombs, in both the
// piecewise form the packaging tool uses and the buffer form the runtime uses for its images.
#include "AllocationTracker.h"

#include "package/BlobIo.h"
#include "system/FormatConstants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <zlib.h>

namespace kiv::package::test {
namespace {

using Bytes = std::vector<unsigned char>;
// The same addend is used to scramble every field here and is passed to each call that unscrambles
// one.
constexpr std::uint8_t kAddend = KIV_SCRAMBLE_SPLASH;

// Deflates `zeros` zero bytes after `head`, fed a megabyte at a time so a bomb costs little here.
Bytes DeflateStream(const Bytes& head, std::size_t zeros)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    Bytes out;
    const Bytes zeroPiece(1 << 20, 0);
    Bytes buffer(1 << 16);
    // Runs deflate again as long as it filled the whole output buffer, because a full buffer may
    // mean more output is pending. A round that leaves room ends the feed, including the final
    // Z_FINISH round.
    auto feed = [&](const unsigned char* data, std::size_t length, int flush) {
        stream.next_in = const_cast<unsigned char*>(data);
        stream.avail_in = static_cast<uInt>(length);
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.insert(out.end(), buffer.data(),
                       buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    // Zeros are fed a megabyte at most at a time, so even a bomb never needs the whole inflated
    // size in memory here.
    for (std::size_t left = zeros; left > 0;) {
        const std::size_t n = std::min(left, zeroPiece.size());
        feed(zeroPiece.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// The argument is taken by value, so the caller's bytes stay unscrambled.
Bytes Scrambled(Bytes bytes)
{
    format::ScrambleBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kAddend);
    return bytes;
}

// A megabyte and a bit that does not repeat, so every 256 KB piece of output differs.
const Bytes& Pattern()
{
    // A shift-and-xor generator. Taking each value mod 7 keeps every byte in 0 to 6, so the data
    // compresses without becoming a long run. The length (1 << 20) + 12345 = 1060921 bytes is the
    // figure the error messages below expect.
    static const Bytes pattern = [] {
        Bytes bytes((1 << 20) + 12345);
        std::uint32_t x = 2463534242u;
        for (unsigned char& b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<unsigned char>(x % 7); // compressible, not trivially
        }
        return bytes;
    }();
    return pattern;
}

const Bytes& DeflatedPattern()
{
    static const Bytes deflated = DeflateStream(Pattern(), 0);
    return deflated;
}

struct Outcome
{
    bool ok = false;
    std::string problem;
    Bytes piecewise; // what the sink received
    bool bufferOk = false;
    Bytes buffer;
};

// Inflates the same stored bytes through the piecewise sink and through the buffer form, and
// collects both results. The buffer form hands back a new[] buffer, which the caller must
// delete[].
Outcome InflateBothWays(const Bytes& stored, int stated)
{
    Outcome outcome;
    outcome.ok = InflateScrambledTo(
        stored.data(), static_cast<int>(stored.size()), stated, kAddend,
        [&](const unsigned char* data, std::size_t length) {
            outcome.piecewise.insert(outcome.piecewise.end(), data, data + length);
            return true;
        },
        outcome.problem);
    unsigned char* raw = nullptr;
    // The length starts at -1, so a failed call that still wrote a length, even 0, is caught by
    // the checks below.
    int length = -1;
    outcome.bufferOk = InflateScrambled(stored.data(), static_cast<int>(stored.size()), stated,
                                        kAddend, &raw, length);
    if (outcome.bufferOk) {
        outcome.buffer.assign(raw, raw + length);
        delete[] raw;
    } else {
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(length, -1);
    }
    return outcome;
}

TEST(Inflate, AWholeStreamOfTheStatedLengthComesOutExactly)
{
    const Bytes raw = Pattern();
    const Bytes stored = Scrambled(DeflatedPattern());
    const Outcome outcome = InflateBothWays(stored, static_cast<int>(raw.size()));
    ASSERT_TRUE(outcome.ok) << outcome.problem;
    EXPECT_EQ(outcome.piecewise, raw);
    ASSERT_TRUE(outcome.bufferOk);
    EXPECT_EQ(outcome.buffer, raw);
}

TEST(Inflate, BytesAfterTheStreamEndAreIgnoredAsBefore)
{
    const Bytes raw = Pattern();
    Bytes deflated = DeflatedPattern();
    // Three extra bytes after the end of the deflate stream must not turn a good field into a
    // failure.
    deflated.insert(deflated.end(), {1, 2, 3});
    const Outcome outcome = InflateBothWays(Scrambled(deflated), static_cast<int>(raw.size()));
    EXPECT_TRUE(outcome.ok) << outcome.problem;
    EXPECT_TRUE(outcome.bufferOk);
}

struct BadCase
{
    const char* name;
    // Changes a good stream of Pattern() and the stated length.
    void (*spoil)(Bytes& deflated, int& stated);
    const char* problem;
};

class InflateRefuses : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(InflateRefuses, WithAProblemThatSaysWhy)
{
    const Bytes raw = Pattern();
    Bytes deflated = DeflatedPattern();
    int stated = static_cast<int>(raw.size());
    GetParam().spoil(deflated, stated);
    const Outcome outcome = InflateBothWays(Scrambled(deflated), stated);
    EXPECT_FALSE(outcome.ok);
    // The problem only has to contain the expected text, so the rest of the wording can change
    // without breaking the test.
    EXPECT_NE(outcome.problem.find(GetParam().problem), std::string::npos) << outcome.problem;
    // The runtime must not take a short stream for a whole one padded with zeros.
    EXPECT_FALSE(outcome.bufferOk);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, InflateRefuses,
    ::testing::Values(BadCase{"StatedLongerThanTheStream", [](Bytes&, int& stated) { ++stated; },
                              "inflates to 1060921 bytes, not the stated 1060922 bytes"},
                      BadCase{"StatedShorterThanTheStream", [](Bytes&, int& stated) { --stated; },
                              "inflates past the stated 1060920 bytes"},
                      BadCase{"StreamCutShort", [](Bytes& d, int&) { d.resize(d.size() / 2); },
                              "compressed data ends after"},
                      BadCase{"CorruptHeader", [](Bytes& d, int&) { d[0] ^= 0xFF; },
                              "corrupt compressed data near stored byte"},
                      BadCase{"CorruptMiddle",
                              [](Bytes& d, int&) {
                                  for (std::size_t i = d.size() / 2; i < d.size() / 2 + 64; ++i) {
                                      d[i] = 0xFF;
                                  }
                              },
                              "corrupt compressed data"},
                      BadCase{"NoStatedLength", [](Bytes&, int& stated) { stated = 0; },
                              "states an inflated length of 0"},
                      BadCase{"MoreThanDeflateCanHold",
                              [](Bytes&, int& stated) { stated = 0x7FFFFFFF; }, "more than"}),
    [](const ::testing::TestParamInfo<BadCase>& tested) { return std::string(tested.param.name); });

// A bomb the runtime's image limit refuses at once, while the packaging tool still streams it
// through a few small buffers.
TEST(Inflate, ABombIsRefusedByTheRuntimeAndStreamedByTheTool)
{
    // The size is one byte past the runtime's limit. The stream holds "BM" followed by size - 2
    // zeros, so it inflates to exactly `size` bytes.
    const std::size_t size = static_cast<std::size_t>(kMaxInflatedImageBytes) + 1;
    const Bytes stored = Scrambled(DeflateStream(Bytes{'B', 'M'}, size - 2));

    // The reset comes before both calls, so the later check covers the runtime's refusal and the
    // tool's streaming together.
    ResetLargestAllocation();
    unsigned char* raw = nullptr;
    int length = 0;
    EXPECT_FALSE(InflateScrambled(stored.data(), static_cast<int>(stored.size()),
                                  static_cast<int>(size), kAddend, &raw, length));
    EXPECT_EQ(raw, nullptr);

    std::size_t received = 0;
    bool allZeroAfterHead = true;
    std::string problem;
    EXPECT_TRUE(InflateScrambledTo(
        stored.data(), static_cast<int>(stored.size()), static_cast<int>(size), kAddend,
        [&](const unsigned char* data, std::size_t n) {
            // The first call skips the two head bytes. Every byte after them must be zero.
            for (std::size_t i = received == 0 ? 2 : 0; i < n; ++i) {
                allZeroAfterHead = allZeroAfterHead && data[i] == 0;
            }
            received += n;
            return true;
        },
        problem))
        << problem;
    EXPECT_EQ(received, size);
    EXPECT_TRUE(allZeroAfterHead);
    if (AllocationsTracked()) {
        // Staying under a megabyte shows that neither call allocated anywhere near the bomb's
        // inflated size.
        EXPECT_LT(LargestAllocation(), std::size_t{1} << 20);
    }
}

TEST(Inflate, ASinkThatStopsEndsTheInflationWithoutAProblem)
{
    const Bytes raw = Pattern();
    const Bytes stored = Scrambled(DeflatedPattern());
    int calls = 0;
    std::string problem = "stale";
    // The sink accepts the first piece and rejects the second. Inflation then stops after exactly
    // two calls and returns false, and the "stale" problem is cleared, because a sink that stops
    // is not reported as a problem.
    EXPECT_FALSE(InflateScrambledTo(
        stored.data(), static_cast<int>(stored.size()), static_cast<int>(raw.size()), kAddend,
        [&](const unsigned char*, std::size_t) { return ++calls < 2; }, problem));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(problem.empty());
}

TEST(Unscramble, PiecesJoinToTheWholeUnscrambledField)
{
    const Bytes raw = Pattern();
    const Bytes stored = Scrambled(raw);
    Bytes joined;
    int pieces = 0;
    // The field is unscrambled in pieces. Joined, the pieces must equal the original pattern, and
    // there must be more than one of them.
    EXPECT_TRUE(UnscrambleTo(stored.data(), static_cast<int>(stored.size()), kAddend,
                             [&](const unsigned char* data, std::size_t n) {
                                 joined.insert(joined.end(), data, data + n);
                                 ++pieces;
                                 return true;
                             }));
    EXPECT_EQ(joined, raw);
    EXPECT_GT(pieces, 1);
}

} // namespace
} // namespace kiv::package::test
