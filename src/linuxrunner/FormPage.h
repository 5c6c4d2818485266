// The page each form's web view shows: the player, the movie, and the page half of the bridge.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kiv::linuxhost {

struct SFormPageSettings
{
    int formId = 0;
    // Path of the movie below the scheme's root, e.g. "/movie/1.swf".
    std::string strMovieUrl;
    // "#RRGGBB": the page behind the stage (the stage itself has the movie's colour).
    std::string strBackground = "#FFFFFF";
    // Scale the movie with the window (otherwise it keeps its own size).
    bool bScale = true;
    // Handed to the movie as its FlashVars, in order.
    std::vector<std::pair<std::wstring, std::wstring>> vFlashVars;
    // Ruffle's log level: "error", "warn", "info", "debug", "trace".
    std::string strLogLevel = "warn";
    // Leave Ruffle's own choice of renderer (otherwise the canvas one, which needs no GPU).
    bool bAnyRenderer = false;
    // Calls go to the web extension's kivNativeCall when the page has it.
    bool bNativeChannel = false;
    // Bare page: the player and the movie without the bridge (benchmarks compare against it).
    bool bBare = false;
};

// The page as UTF-8 HTML.
std::string BuildFormPage(const SFormPageSettings& settings);

// The page's half of the bridge, a script that runs before the player's.
const char* FormBridgeScript();

// "#RRGGBB" from the package's 0x00BBGGRR colour.
std::string CssColourFromBgr(unsigned long bgr);

} // namespace kiv::linuxhost
