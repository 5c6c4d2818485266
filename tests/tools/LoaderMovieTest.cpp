#include "ToolTestSupport.h"
#include "avm1/Disassembler.h"
#include "loadermovie/LoaderMovieBuilder.h"
#include "projector/LoaderContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Build()
{
    Bytes movie;
    std::string error;
    EXPECT_TRUE(kiv::loadermovie::BuildLoaderMovie(movie, error)) << error;
    return movie;
}

std::size_t Count(const Bytes& bytes, const std::string& text)
{
    std::size_t count = 0;
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end()) {
        ++count;
        ++at;
    }
    return count;
}

// The same-length overwrite the hosts make.
void Patch(Bytes& bytes, const std::string& find, const std::string& replace)
{
    ASSERT_EQ(find.size(), replace.size());
    const auto at = std::search(bytes.begin(), bytes.end(), find.begin(), find.end());
    ASSERT_NE(at, bytes.end()) << find;
    std::copy(replace.begin(), replace.end(), at);
}

TEST(LoaderMovie, IsAnUncompressedVersion8MovieWithEachMarkerOnce)
{
    const Bytes movie = Build();
    ASSERT_GT(movie.size(), 8u);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
    EXPECT_EQ(movie[3], kiv::projector::kLoaderVersion);
    EXPECT_EQ(Count(movie, kiv::projector::kFormIdPlaceholder), 1u);
    EXPECT_EQ(Count(movie, kiv::projector::kPortPlaceholder), 1u);
}

TEST(LoaderMovie, CommittedCopyMatchesItsSource)
{
    EXPECT_TRUE(Build() == kiv::tooltest::ReadBytes(KIV_LOADER_MOVIE))
        << "build the loadermovie_update target and commit resources/loader.swf";
}

// Every name the host answers or calls, and every separator of the wire texts.
TEST(LoaderMovie, ListingHoldsTheBridgeNames)
{
    const Bytes movie = Build();
    std::string listing;
    std::string error;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), listing, error)) << error;
    for (const char* text : {"\"kiv.hasEI\"",
                             "\"null\"",
                             "\"kiv.initialise\"",
                             "\"kiv.initforms\"",
                             "\"__dispatchEvent\"",
                             "\"<{!z!}>\"",
                             "\"<{z}>\"",
                             "\"Handler\"",
                             "\"addEventListener\"",
                             "\"removeEventListener\"",
                             "\"__callFunction\"",
                             "\"watch\"",
                             "\"!}}v{}!\"",
                             "\"!}}^{}!\"",
                             "\"kiv.__callFunction\"",
                             "\"XMLSocket\"",
                             "\"127.0.0.1\"",
                             "\"KIVAS3EVENTCALLBACK\"",
                             "\"addCallback\"",
                             "\"<{kest}>\"",
                             "\"<{kestp}>\"",
                             "\"<{kest}>\\\"\"",
                             "\"\\\",\\\"\"",
                             "\"@co@\"",
                             "\"@dq@\"",
                             "\"@amp@\"",
                             "\"@q@\"",
                             "\"__buildTree\"",
                             "\"<{!z!!}>\"",
                             "\"<{!!z!!}>\"",
                             "\"ppsv\"",
                             "\"__resolve\"",
                             "\"__resolveMethod\"",
                             "\"__path\"",
                             "\"_level0\"",
                             "\".swf\"",
                             "\".dat\"",
                             "\"!}id}!\"",
                             "\"12345!formmport!63281\""}) {
        EXPECT_NE(listing.find(text), std::string::npos) << text;
    }
}

// The escapes run comma, quote, ampersand: the order shows in the listing.
TEST(LoaderMovie, EscapesArgumentsInWireOrder)
{
    const Bytes movie = Build();
    std::string listing;
    std::string error;
    ASSERT_TRUE(kiv::avm1::DisassembleMovie(movie.data(), movie.size(), listing, error)) << error;
    const std::size_t comma = listing.find("\"@co@\"");
    const std::size_t quote = listing.find("\"@dq@\"");
    const std::size_t ampersand = listing.find("\"@amp@\"");
    ASSERT_NE(ampersand, std::string::npos);
    EXPECT_LT(comma, quote);
    EXPECT_LT(quote, ampersand);
}

TEST(LoaderMovie, AnotherParserReadsItAfterThePatches)
{
    kiv::tooltest::CScratchDir scratch;
    const kiv::tooltest::ToolRun probe =
        kiv::tooltest::RunProgram(KIV_PYTHON3, {"-c", "import yaswfp"}, scratch);
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/setup test installs it)";
    }
    Bytes movie = Build();
    Patch(movie, kiv::projector::kFormIdPlaceholder, "000042");
    Patch(movie, kiv::projector::kPortPlaceholder, "12345!formmport!50042");
    kiv::tooltest::WriteBytes(scratch.Path() / "2.swf", movie);
    const kiv::tooltest::ToolRun run =
        kiv::tooltest::RunProgram(KIV_PYTHON3, {YASWFP_LISTING, scratch / "2.swf"}, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("DoAction"), std::string::npos);
    EXPECT_NE(run.out.find("GetURL2"), std::string::npos);
}

} // namespace
