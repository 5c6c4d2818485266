// The page each form's web view shows: the player, the movie, and the page half of the bridge.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv::linuxhost {

// Which of the player's renderers draws the movie. Auto leaves the player its own order (wgpu on
// WebGL, WebGL, canvas): only the GPU ones draw filters, blend modes and focal gradients.
enum class ERenderer { Auto, Wgpu, WebGl, Canvas };

// "auto", "wgpu", "webgl", "canvas"; nothing for any other name.
std::optional<ERenderer> RendererFromName(const std::string& strName);
const char* RendererName(ERenderer renderer);

// A device font the host serves to the player as /font/INDEX, and the fonts the player's default
// device fonts (_sans, _serif, _typewriter, ...) try in order, by family name.
struct SPageFonts
{
    std::size_t count = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> vDefaults;
};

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
    ERenderer renderer = ERenderer::Auto;
    // The movie's own stage colour ("#RRGGBB") where the front movie would hide it; empty: the
    // stage has the front movie's colour.
    std::string strStageColour;
    SPageFonts fonts;
    // Calls go to the web extension's kivNativeCall when the page has it.
    bool bNativeChannel = false;
    // Bare page: the player and the movie without the bridge (benchmarks compare against it).
    bool bBare = false;
    // The movie's trace lines go to the host (the player logs them at "info" then).
    bool bTraceMovie = false;
};

// The page as UTF-8 HTML.
std::string BuildFormPage(const SFormPageSettings& settings);

// The page's half of the bridge, a script that runs before the player's.
const char* FormBridgeScript();

// "#RRGGBB" from the package's 0x00BBGGRR colour.
std::string CssColourFromBgr(unsigned long bgr);

} // namespace kiv::linuxhost
