// What the hosts and the loader movie agree on. The loader's build reads these same constants, so
// a change here changes both sides together.
#pragma once

namespace kiv::projector {

// Patched in place; the replacements have the same length.
inline constexpr char kFormIdPlaceholder[] = "!}id}!";
inline constexpr char kPortPlaceholder[] = "12345!formmport!63281";
inline constexpr char kPortPrefix[] = "12345!formmport!";
inline constexpr int kPortPrefixLength = sizeof kPortPrefix - 1;

// Port of a form's loader socket: (50000 + id) modulo 65536.
inline constexpr int kFirstLoaderPort = 50000;
constexpr int LoaderPort(int formId)
{
    return (kFirstLoaderPort + formId) % 65536;
}

// Movies of this version and below run behind the loader.
inline constexpr int kLoaderVersion = 8;
// The Mac bundle's copy of the loader.
inline constexpr wchar_t kMacLoaderFileName[] = L"rdata8.dat";
inline constexpr char kMacLoaderFileNameNarrow[] = "rdata8.dat";

// The loader runs from "<stem>.swf" and loads the real movie from "<stem>.dat" beside it.
inline constexpr char kLoaderExtension[] = ".swf";
inline constexpr char kMovieExtension[] = ".dat";

// URLs that start with this name files relative to the application's folder.
inline constexpr char kPseudoHostPrefix[] = "http://kiv/";
static_assert(sizeof kPseudoHostPrefix - 1 == 11, "scheme, three-letter host and slash");

} // namespace kiv::projector
