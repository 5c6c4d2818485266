// How a form's page asks the player to draw: the renderer named on the command line, the host's
// fonts by their place in its list, and the stage colour of a movie behind the loader.
#include "linuxrunner/FormPage.h"
#include "linuxrunner/LinuxOptions.h"
#include "linuxrunner/WebBridge.h"
#include "package/MovieStage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace kiv::linuxhost {
namespace {

// Each row gives the words after the program name and either the renderer parsed or the exact
// error text. A row without "--renderer" yields Auto, a repeated option keeps its last value
// (canvas then webgl gives WebGl), and values are matched case-sensitively, so "WebGL" is refused.
TEST(RendererOptionTest, TheOptionNamesOneOfFourRenderersOrSaysWhichItTakes)
{
    struct SCase
    {
        std::vector<std::wstring> vWords;
        std::optional<ERenderer> renderer;
        std::wstring strError;
    };
    const SCase cases[] = {
        {{}, ERenderer::Auto, L""},
        {{L"--renderer", L"auto"}, ERenderer::Auto, L""},
        {{L"--renderer", L"wgpu"}, ERenderer::Wgpu, L""},
        {{L"--renderer", L"webgl"}, ERenderer::WebGl, L""},
        {{L"--renderer", L"canvas"}, ERenderer::Canvas, L""},
        {{L"--renderer", L"canvas", L"--renderer", L"webgl"}, ERenderer::WebGl, L""},
        {{L"--renderer", L"WebGL"},
         std::nullopt,
         L"--renderer takes auto, wgpu, webgl or canvas, not \"WebGL\""},
        {{L"--renderer", L""},
         std::nullopt,
         L"--renderer takes auto, wgpu, webgl or canvas, not \"\""},
        {{L"--renderer"}, std::nullopt, L"--renderer needs a value"},
        {{L"--renderer", L"--", L"x"},
         std::nullopt,
         L"--renderer takes auto, wgpu, webgl or canvas, not \"--\""},
    };
    for (const SCase& c : cases) {
        std::vector<std::wstring> vArguments = {L"linuxrunner"};
        vArguments.insert(vArguments.end(), c.vWords.begin(), c.vWords.end());
        // A positional word follows the options so that an option's value is never the last
        // argument.
        vArguments.emplace_back(L"app-word");
        // For the row holding "--renderer" alone the word is dropped: otherwise "app-word" would
        // be read as the renderer value and the "needs a value" error would never show.
        if (c.vWords.size() == 1) {
            vArguments.pop_back();
        }
        SLinuxOptions options;
        std::wstring strError;
        const bool bParsed = ParseLinuxOptions(vArguments, options, strError);
        // Parsing succeeds exactly for the rows that name a renderer; the argument count is
        // printed to tell failing rows apart.
        EXPECT_EQ(bParsed, c.renderer.has_value()) << vArguments.size();
        EXPECT_EQ(strError, c.strError);
        if (c.renderer) {
            EXPECT_EQ(options.renderer, *c.renderer);
            // On success the positional word ends up last among the application's arguments rather
            // than being taken by the option.
            EXPECT_EQ(options.vApplicationArguments.back(), L"app-word");
        }
    }
    // The help text must document the option.
    EXPECT_NE(LinuxHelp().find(L"--renderer R"), std::wstring::npos);
}

TEST(RenderPageTest, ThePlayerGetsTheRendererAskedForAndChoosesItselfOnAuto)
{
    // Wgpu is asked for as "wgpu-webgl", while webgl and canvas keep their own names.
    const std::pair<ERenderer, const char*> cases[] = {
        {ERenderer::Wgpu, "preferredRenderer:\"wgpu-webgl\""},
        {ERenderer::WebGl, "preferredRenderer:\"webgl\""},
        {ERenderer::Canvas, "preferredRenderer:\"canvas\""},
    };
    SFormPageSettings settings;
    settings.strMovieUrl = "/movie/1.swf";
    // Default settings put no preferredRenderer key in the page at all.
    EXPECT_EQ(BuildFormPage(settings).find("preferredRenderer"), std::string::npos);
    for (const auto& [renderer, pConfig] : cases) {
        settings.renderer = renderer;
        const std::string strPage = BuildFormPage(settings);
        EXPECT_NE(strPage.find(pConfig), std::string::npos) << pConfig;
        // find equal to rfind means the key appears exactly once in the page.
        EXPECT_EQ(strPage.find("preferredRenderer"), strPage.rfind("preferredRenderer"));
    }
}

TEST(RenderPageTest, ThePageNamesTheHostsFontsByNumberAndTheDefaultsByFamily)
{
    SFormPageSettings settings;
    settings.strMovieUrl = "/movie/1.swf";
    // With no fonts counted, the page carries no fontSources key.
    EXPECT_EQ(BuildFormPage(settings).find("fontSources"), std::string::npos);
    settings.fonts.count = 2;
    // The second family's only name holds a quote, a closing script tag and a three-byte UTF-8
    // character, to test escaping.
    settings.fonts.vDefaults = {{"sans", {"DejaVu Sans", "WenQuanYi Micro Hei"}},
                                {"typewriter", {"Mono \"</script>\xE6\x97\xA5"}}};
    const std::string strPage = BuildFormPage(settings);
    // Fonts are referred to by index URLs /font/0 to /font/count-1, not by file or name.
    EXPECT_NE(strPage.find("fontSources:[\"/font/0\",\"/font/1\"]"), std::string::npos);
    EXPECT_NE(strPage.find("defaultFonts:{\"sans\":[\"DejaVu Sans\",\"WenQuanYi Micro Hei\"],"
                           "\"typewriter\":[\"Mono \\\"\\u003c/script>\\u65e5\"]}"),
              std::string::npos)
        << strPage;
}

TEST(RenderPageTest, AFontIsNamedByItsNumberOnly)
{
    // Only one to three decimal digits directly after "/font/" name a font. Four digits, signs,
    // letters, extensions, further segments, dot segments and percent escapes all classify as
    // Unknown, as does "/font" without its slash.
    const std::pair<const char*, int> cases[] = {
        {"/font/0", 0},       {"/font/12", 12},  {"/font/999", 999},  {"/font/", -1},
        {"/font/1234", -1},   {"/font/a", -1},   {"/font/-1", -1},    {"/font/0/x", -1},
        {"/font/../etc", -1}, {"/font/%2e", -1}, {"/font/1.ttf", -1}, {"/font", -1},
    };
    for (const auto& [pPath, index] : cases) {
        const SSchemeTarget target = ClassifySchemePath(pPath);
        if (index < 0) {
            EXPECT_EQ(target.kind, SSchemeTarget::EKind::Unknown) << pPath;
        } else {
            EXPECT_EQ(target.kind, SSchemeTarget::EKind::Font) << pPath;
            EXPECT_EQ(target.fontIndex, index) << pPath;
        }
    }
}

TEST(RenderPageTest, NoTextEndsThePagesScriptEarly)
{
    SFormPageSettings settings;
    // Both the movie URL and a flash var carry "</script>" and "<!--", and either would end or
    // disturb the inline script if copied raw.
    settings.strMovieUrl = "/movie/</script><script>alert(1)//.swf";
    settings.vFlashVars = {{L"q", L"\"</script><!--"}};
    const std::string strPage = BuildFormPage(settings);
    EXPECT_EQ(strPage.find("</script><script>alert"), std::string::npos);
    EXPECT_EQ(strPage.find("<!--"), std::string::npos);
    EXPECT_NE(strPage.find("\"q\":\"\\\"\\u003c/script>\\u003c!--\""), std::string::npos)
        << strPage;
}

TEST(RenderPageTest, TheMoviesOwnStageColourGoesToThePlayer)
{
    SFormPageSettings settings;
    settings.strMovieUrl = "/movie/1.swf";
    // Without a stage colour the page sets no backgroundColor.
    EXPECT_EQ(BuildFormPage(settings).find("backgroundColor"), std::string::npos);
    settings.strStageColour = "#00AA44";
    EXPECT_NE(BuildFormPage(settings).find("backgroundColor:\"#00AA44\""), std::string::npos);
}

using Bytes = std::vector<unsigned char>;

// The 16-bit little-endian header packs code<<6 with the body length in the low six bits, and 0x3f
// there means a 32-bit little-endian length follows. For code 9 with 3 bytes, head is 0x0243,
// written as 0x43, 0x02. Bodies of 63 bytes or more, or any body when bLong is set, take the long
// form.
void AddTag(Bytes& vMovie, unsigned code, const Bytes& vBody, bool bLong = false)
{
    const unsigned short head = static_cast<unsigned short>(
        (code << 6) | (bLong || vBody.size() >= 0x3f ? 0x3fU : vBody.size()));
    vMovie.push_back(static_cast<unsigned char>(head & 0xff));
    vMovie.push_back(static_cast<unsigned char>(head >> 8));
    if ((head & 0x3fU) == 0x3f) {
        for (int shift = 0; shift < 32; shift += 8) {
            vMovie.push_back(static_cast<unsigned char>(vBody.size() >> shift));
        }
    }
    vMovie.insert(vMovie.end(), vBody.begin(), vBody.end());
}

// A movie with a 550x400 frame, 24 fps, one frame: the tags given.
Bytes Movie(const std::vector<std::pair<unsigned, Bytes>>& vTags, bool bLongTags = false)
{
    // Frame rectangle with 15-bit fields: 0, 11000, 0, 8000 twips.
    Bytes vMovie = {'F',  'W',  'S',  8,    0,    0,    0,    0,    0x78, 0x00, 0x05,
                    0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00, 0x00, 0x18, 0x01, 0x00};
    for (const auto& [code, vBody] : vTags) {
        AddTag(vMovie, code, vBody, bLongTags);
    }
    // The 32-bit little-endian total length at bytes 4 to 7 is patched in only after all tags are
    // appended.
    const auto length = static_cast<std::uint32_t>(vMovie.size());
    for (int i = 0; i < 4; ++i) {
        vMovie[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    }
    return vMovie;
}

// Keeps the 8-byte header, including the uncompressed length, changes its first byte to 'C' and
// zlib-compresses everything after it. The buffer starts at compressBound's size and is cut to the
// size compress reports.
Bytes Compressed(Bytes vMovie)
{
    uLongf size = compressBound(static_cast<uLong>(vMovie.size()));
    Bytes vOut(8 + size);
    std::copy(vMovie.begin(), vMovie.begin() + 8, vOut.begin());
    vOut[0] = 'C';
    EXPECT_EQ(
        compress(vOut.data() + 8, &size, vMovie.data() + 8, static_cast<uLong>(vMovie.size() - 8)),
        Z_OK);
    vOut.resize(8 + size);
    return vOut;
}

TEST(MovieStageTest, TheColourIsTheMoviesOwnTagBeforeItsFirstFrame)
{
    const Bytes vGreen = {0x00, 0xAA, 0x44};
    const Bytes vFileAttributes = {0x08, 0, 0, 0};
    const Bytes vBigDefinition(5000, 0x11);
    // The reference movie holds a four-byte tag, then the three-byte colour 00 AA 44, then two
    // empty tags.
    const Bytes vColoured = Movie({{69, vFileAttributes}, {9, vGreen}, {1, {}}, {0, {}}});
    Bytes vCut = vColoured;
    // Dropping the last 6 bytes removes both empty tags (2 bytes each) and two of the colour's
    // three body bytes. The colour tag then runs past the end while the header still states the
    // full length.
    vCut.resize(vCut.size() - 6);
    Bytes vLzma = vColoured;
    vLzma[0] = 'Z';
    Bytes vNotAMovie = vColoured;
    vNotAMovie[1] = 'X';
    // The colour is found through compression, in the long tag form, and after a 5000-byte tag. It
    // is not found after a tag 1, when absent, when its body is two bytes, or in a cut,
    // 'Z'-marked, misnamed, header-only or empty buffer.
    const std::pair<Bytes, std::optional<std::uint32_t>> cases[] = {
        {vColoured, 0x00AA44},
        {Compressed(vColoured), 0x00AA44},
        {Movie({{9, vGreen}}, true), 0x00AA44},
        {Movie({{6, vBigDefinition}, {9, vGreen}, {1, {}}}), 0x00AA44},
        {Movie({{69, vFileAttributes}, {1, {}}, {9, vGreen}}), std::nullopt},
        {Movie({{69, vFileAttributes}, {0, {}}}), std::nullopt},
        {Movie({{9, {0x00, 0xAA}}}), std::nullopt},
        {Movie({{6, vBigDefinition}}), std::nullopt},
        {vCut, std::nullopt},
        {vLzma, std::nullopt},
        {vNotAMovie, std::nullopt},
        {Bytes(vColoured.begin(), vColoured.begin() + 8), std::nullopt},
        {Bytes(), std::nullopt},
    };
    // The row index goes into each failure message.
    int row = 0;
    for (const auto& [vMovie, colour] : cases) {
        EXPECT_EQ(package::MovieStageColour(vMovie.data(), vMovie.size()), colour) << "row " << row;
        ++row;
    }
    Bytes vHugeLength = Movie({{6, {1, 2, 3}}});
    // A tag whose length runs past the end of the file.
    vHugeLength.insert(vHugeLength.end(), {0x3f, 0x02, 0xff, 0xff, 0xff, 0x7f, 1});
    EXPECT_EQ(package::MovieStageColour(vHugeLength.data(), vHugeLength.size()), std::nullopt);
}

} // namespace
} // namespace kiv::linuxhost
