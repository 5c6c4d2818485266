// The windows of the Linux host on a virtual X display: each form opens at exactly its package's
// size, full screen follows the movie's stage and the application's call both ways, and the
// windows carry the application's class and icon.
#include "LinuxRunnerFixture.h"

#include "package/PackageSource.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

namespace kiv::linuxhost::test {
namespace {

struct SGeometry
{
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
};

std::ostream& operator<<(std::ostream& out, const SGeometry& geometry)
{
    return out << geometry.width << "x" << geometry.height << "+" << geometry.x << "+"
               << geometry.y;
}

// A 16 by 16 icon file with one 32-bit picture, as a Windows package carries for its tray.
Bytes TrayIconFile()
{
    Bytes icon = {0, 0, 1, 0, 1, 0};
    const unsigned imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    const unsigned char entry[16] = {16,
                                     16,
                                     0,
                                     0,
                                     1,
                                     0,
                                     32,
                                     0,
                                     static_cast<unsigned char>(imageSize & 0xff),
                                     static_cast<unsigned char>(imageSize >> 8),
                                     0,
                                     0,
                                     22,
                                     0,
                                     0,
                                     0};
    icon.insert(icon.end(), entry, entry + 16);
    const unsigned char header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    icon.insert(icon.end(), header, header + 40);
    for (int i = 0; i < 16 * 16; ++i) {
        icon.insert(icon.end(), {0x33, 0x66, 0xCC, 0xFF});
    }
    icon.insert(icon.end(), 16 * 4, 0);
    return icon;
}

class WindowTest : public LinuxRunnerTest
{
protected:
    static Bytes WindowMovie() { return ReadAll(KIV_WINDOW_TEST_MOVIE); }

    static package::PackageSource WindowPackage(int style, int width, int height)
    {
        package::FormSource form = Form("main", WindowMovie());
        form.style = style;
        form.width = width;
        form.height = height;
        package::PackageSource source = Package({form});
        source.title = "Window Test";
        return source;
    }

    // Titles until the movie reports exactly strWanted; the last one seen otherwise.
    std::string WaitForTitle(const std::string& strWanted)
    {
        std::string strTitle;
        for (int i = 0; i < 30 && strTitle != strWanted; ++i) {
            strTitle = NextTitle(60s);
            if (strTitle.rfind("(no title", 0) == 0) {
                break;
            }
        }
        return strTitle;
    }

    // The application's visible window, found by its class.
    std::string Window() const
    {
        const std::string strIds = Tool("xdotool search --onlyvisible --class " + kSlug);
        return strIds.substr(0, strIds.find('\n'));
    }

    // The window's place and size as the X server has them.
    void ExpectGeometry(int x, int y, int width, int height) const
    {
        const SGeometry geometry = Geometry();
        EXPECT_EQ(geometry.x, x) << geometry;
        EXPECT_EQ(geometry.y, y) << geometry;
        EXPECT_EQ(geometry.width, width) << geometry;
        EXPECT_EQ(geometry.height, height) << geometry;
    }

    SGeometry Geometry() const
    {
        SGeometry geometry;
        std::istringstream lines(Tool("xwininfo -id " + Window()));
        std::string strLine;
        while (std::getline(lines, strLine)) {
            const std::size_t colon = strLine.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            const std::string strKey = strLine.substr(0, colon);
            const int value = std::atoi(strLine.c_str() + colon + 1);
            if (strKey.find("Absolute upper-left X") != std::string::npos) {
                geometry.x = value;
            } else if (strKey.find("Absolute upper-left Y") != std::string::npos) {
                geometry.y = value;
            } else if (strKey == "  Width") {
                geometry.width = value;
            } else if (strKey == "  Height") {
                geometry.height = value;
            }
        }
        return geometry;
    }

    void End()
    {
        Signal(SIGTERM);
        EXPECT_EQ(Finish(), 0) << ErrorText();
    }

    const std::string kSlug = "window-test";
};

enum class EIcon { File, Tray, None, Damaged };

struct SSizeCase
{
    const char* pName;
    int style;
    int width;
    int height;
    EIcon icon;
};

class WindowSizeTest : public WindowTest, public ::testing::WithParamInterface<SSizeCase>
{
};

// The movie is 300 by 300: a stage of the form's size shows the player was not given its own.
TEST_P(WindowSizeTest, FormOpensAtThePackagesSizeWithTheApplicationsClassAndIcon)
{
    const SSizeCase& c = GetParam();
    package::PackageSource source = WindowPackage(c.style, c.width, c.height);
    const fs::path resources = m_root / m_strApp / "Resources";
    fs::create_directories(resources);
    if (c.icon == EIcon::File) {
        ASSERT_EQ(Capture("convert -size 48x48 xc:#CC6633 png:" +
                          (resources / "icon.png").string() + " && echo ok"),
                  "ok");
    } else if (c.icon == EIcon::Damaged) {
        std::ofstream(resources / "icon.png") << "not a picture";
    } else if (c.icon == EIcon::Tray) {
        source.trayIconImage = TrayIconFile();
    }
    Run(source, {"size"});
    const std::string strSize = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(WaitForTitle("STAGE normal " + strSize), "STAGE normal " + strSize);
    const SGeometry geometry = Geometry();
    EXPECT_EQ(geometry.width, c.width) << geometry;
    EXPECT_EQ(geometry.height, c.height) << geometry;

    const std::string strClass = Tool("xprop -id " + Window() + " WM_CLASS");
    EXPECT_EQ(strClass, "WM_CLASS(STRING) = \"" + kSlug + "\", \"" + kSlug + "\"");
    const std::string strIcon = Tool("xprop -id " + Window() + " _NET_WM_ICON");
    const bool bIcon = c.icon == EIcon::File || c.icon == EIcon::Tray;
    EXPECT_EQ(strIcon.rfind("_NET_WM_ICON(CARDINAL) = ", 0) == 0, bIcon) << strIcon.substr(0, 80);
    if (c.icon == EIcon::File) {
        EXPECT_EQ(strIcon.rfind("_NET_WM_ICON(CARDINAL) = \tIcon (48 x 48):", 0), 0U)
            << strIcon.substr(0, 80);
    } else if (c.icon == EIcon::Tray) {
        EXPECT_EQ(strIcon.rfind("_NET_WM_ICON(CARDINAL) = \tIcon (16 x 16):", 0), 0U)
            << strIcon.substr(0, 80);
    }
    End();
    const std::string strErrors = ErrorText();
    EXPECT_EQ(strErrors.find("icon.png is not used as the application's icon") != std::string::npos,
              c.icon == EIcon::Damaged)
        << strErrors;
}

INSTANTIATE_TEST_SUITE_P(Styles, WindowSizeTest,
                         ::testing::Values(SSizeCase{"StandardSquare", 0, 100, 100, EIcon::File},
                                           SSizeCase{"StandardWideAndLow", 0, 400, 120,
                                                     EIcon::Tray},
                                           SSizeCase{"Sizeable", 1, 100, 100, EIcon::None},
                                           SSizeCase{"NoBorder", 5, 100, 100, EIcon::Damaged}),
                         [](const ::testing::TestParamInfo<SSizeCase>& param) {
                             return std::string(param.param.pName);
                         });

// The movie's own full screen after a click; Escape, as in a browser, leaves it, and only that,
// on a form that Escape would otherwise close.
TEST_F(WindowTest, MovieGoesFullScreenOnAClickAndEscapeRestoresTheWindow)
{
    package::PackageSource source = WindowPackage(0, 100, 100);
    source.forms[0].escapeCloses = true;
    Run(source, {"click"});
    ASSERT_EQ(WaitForTitle("STAGE normal 100x100"), "STAGE normal 100x100");
    Tool("xdotool mousemove 90 100 click 1");
    EXPECT_EQ(WaitForTitle("STAGE full 1024x768"), "STAGE full 1024x768");
    ExpectGeometry(0, 0, 1024, 768);

    Tool("xdotool key Escape");
    EXPECT_EQ(WaitForTitle("STAGE normal 100x100"), "STAGE normal 100x100");
    ExpectGeometry(40, 50, 100, 100);
    End();
}

class WindowManagerTest : public WindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    // A window manager on the test's display, which then does full screen itself; false where
    // none is installed.
    bool StartWindowManager()
    {
#ifdef KIV_TEST_WINDOW_MANAGER
        Tool(std::string(KIV_TEST_WINDOW_MANAGER) + " --sm-disable >/dev/null 2>&1 &");
        for (int i = 0; i < 200; ++i) {
            if (Tool("xprop -root _NET_SUPPORTED").find("_NET_WM_STATE_FULLSCREEN") !=
                std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
#endif
        return false;
    }
};

// The application's call takes the window and the movie's stage to full screen together, and
// back: with a window manager, and on a bare display where the host covers the screen itself.
TEST_P(WindowManagerTest, ApplicationsCallSwitchesTheWindowAndTheStage)
{
    const bool bManaged = GetParam();
    if (bManaged && !StartWindowManager()) {
        GTEST_SKIP() << "no window manager to run (openbox)";
    }
    Run(WindowPackage(0, 100, 100), {"switch"});
    EXPECT_EQ(WaitForTitle("STAGE full 1024x768"), "STAGE full 1024x768");
    ExpectGeometry(0, 0, 1024, 768);

    Tool("xdotool mousemove 500 400 click 1");
    EXPECT_EQ(WaitForTitle("STAGE normal 100x100"), "STAGE normal 100x100");
    const SGeometry geometry = Geometry();
    // A window manager puts its frame where the window was asked to go.
    if (!bManaged) {
        EXPECT_EQ(geometry.x, 40) << geometry;
        EXPECT_EQ(geometry.y, 50) << geometry;
    }
    EXPECT_EQ(geometry.width, 100) << geometry;
    EXPECT_EQ(geometry.height, 100) << geometry;
    End();
}

INSTANTIATE_TEST_SUITE_P(Display, WindowManagerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Managed" : "Bare");
                         });

} // namespace
} // namespace kiv::linuxhost::test
