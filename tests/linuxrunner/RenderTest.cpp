// What a form's movie looks like: filters and focal gradients drawn as the player's own renderer
// choice draws them in a page of its own, device text beyond Latin in the system's fonts, and a
// Flash 8 form's stage in its movie's colour rather than the loader's.
#include "LinuxRunnerFixture.h"

#include <cstdlib>
#include <sstream>

namespace kiv::linuxhost::test {
namespace {

constexpr int kLeft = 40;
constexpr int kTop = 50;

class RenderTest : public LinuxRunnerTest
{
protected:
    static Bytes RenderMovie() { return ReadAll(KIV_RENDER_TEST_MOVIE); }

    static package::PackageSource RenderPackage()
    {
        package::FormSource form = Form("main", RenderMovie());
        form.width = 300;
        form.height = 240;
        return Package({form});
    }

    // The screen pixel at a point of the stage, once the first frame is there (the square's blue).
    std::string StagePixel(int x, int y) const { return Pixel(kLeft + x, kTop + y); }

    bool WaitForFirstFrame()
    {
        for (int attempt = 0; attempt < 1200; ++attempt) {
            if (StagePixel(30, 30) == "#3366CC") {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // How many pixels of a stage rectangle are dark: glyph ink on the white stage.
    int Ink(int x, int y, int width, int height) const
    {
        const std::string strText =
            Tool("import -window root -crop " + std::to_string(width) + "x" +
                 std::to_string(height) + "+" + std::to_string(kLeft + x) + "+" +
                 std::to_string(kTop + y) + " -colorspace gray -depth 8 txt:-");
        std::istringstream lines(strText);
        std::string strLine;
        int dark = 0;
        while (std::getline(lines, strLine)) {
            const std::size_t at = strLine.find(": (");
            if (at != std::string::npos &&
                std::strtol(strLine.c_str() + at + 3, nullptr, 10) < 128) {
                ++dark;
            }
        }
        return dark;
    }

    // Runs the render movie with the options, reads the points, and ends the run.
    std::vector<std::string> Shot(const std::vector<std::string>& vOptions,
                                  const std::vector<std::pair<int, int>>& vPoints)
    {
        Run(RenderPackage(), {}, vOptions);
        std::vector<std::string> vPixels;
        EXPECT_TRUE(WaitForFirstFrame()) << ErrorText();
        for (const auto& [x, y] : vPoints) {
            vPixels.push_back(StagePixel(x, y));
        }
        m_ink = Ink(10, 110, 220, 44) + Ink(10, 160, 220, 44);
        Signal(SIGTERM);
        Finish();
        return vPixels;
    }

    static bool Near(const std::string& strA, const std::string& strB)
    {
        if (strA.size() != 7 || strB.size() != 7) {
            return false;
        }
        for (int i = 1; i < 7; i += 2) {
            const long a = std::strtol(strA.substr(i, 2).c_str(), nullptr, 16);
            const long b = std::strtol(strB.substr(i, 2).c_str(), nullptr, 16);
            if (std::labs(a - b) > 24) {
                return false;
            }
        }
        return true;
    }

    int m_ink = 0;
};

// The shadow's corner, then points across the gradient whose focal point sits near its right edge.
const std::vector<std::pair<int, int>> kPoints = {{54, 54},  {248, 50}, {230, 50},
                                                  {200, 30}, {150, 50}, {110, 80}};

TEST_F(RenderTest, FiltersAndFocalGradientsLookAsInAPageOfThePlayersOwn)
{
    const std::vector<std::string> vOurs = Shot({}, kPoints);
    const std::vector<std::string> vBare = Shot({"--bare-pages"}, kPoints);
    const std::vector<std::string> vCanvas = Shot({"--renderer", "canvas"}, kPoints);
    ASSERT_EQ(vOurs.size(), kPoints.size());
    ASSERT_EQ(vBare.size(), kPoints.size());
    // The shadow is there at all (the canvas renderer draws none).
    EXPECT_TRUE(Near(vOurs[0], "#000000")) << vOurs[0];
    EXPECT_TRUE(Near(vCanvas[0], "#FFFFFF")) << vCanvas[0];
    bool bCanvasDiffers = false;
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        EXPECT_TRUE(Near(vOurs[i], vBare[i]))
            << "at " << kPoints[i].first << "," << kPoints[i].second << ": " << vOurs[i]
            << " against " << vBare[i];
        bCanvasDiffers = bCanvasDiffers || !Near(vCanvas[i], vBare[i]);
    }
    EXPECT_TRUE(bCanvasDiffers);
}

TEST_F(RenderTest, DeviceTextBeyondLatinIsDrawnInTheSystemsFonts)
{
    ASSERT_FALSE(Capture("fc-list :lang=ja file").empty())
        << "no font on this system draws Japanese (scripts/setup test installs one)";
    Shot({}, {});
    const int withFonts = m_ink;
    // A fontconfig that knows no fonts: the player gets none and draws no glyph.
    const fs::path config = m_root / "nofonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    Shot({}, {});
    unsetenv("FONTCONFIG_FILE");
    const int withoutFonts = m_ink;
    // Two lines of four glyphs at 30 pixels: hundreds of dark pixels each.
    EXPECT_GT(withFonts, 600);
    EXPECT_LT(withoutFonts, withFonts / 4);
}

// The Flash 8 movie plays behind the loader, whose own stage is white.
Bytes StageColourMovie()
{
    avm1::CActionAssembler a;
    // _global.kiv.Application.settitle("F8 STARTED")
    a.Push({"F8 STARTED", 1, "_global"});
    a.GetVariable();
    a.Push({"kiv"});
    a.GetMember();
    a.Push({"Application"});
    a.GetMember();
    a.Push({"settitle"});
    a.CallMethod();
    a.Pop();
    a.Stop();
    return Flash8MovieOf(a);
}

TEST_F(RenderTest, AFlash8FormsStageHasItsMoviesColourOnceTheMovieRuns)
{
    package::FormSource form = Form("main", StageColourMovie());
    form.backgroundColour = 0xB0F3FF;
    Run(Package({form}), {});
    EXPECT_EQ(NextTitle(), "F8 STARTED");
    std::string strPixel;
    for (int attempt = 0; attempt < 100 && strPixel != "#00AA44"; ++attempt) {
        strPixel = StagePixel(100, 75);
        if (strPixel != "#00AA44") {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_EQ(strPixel, "#00AA44");
    Signal(SIGTERM);
    Finish();
}

} // namespace
} // namespace kiv::linuxhost::test
