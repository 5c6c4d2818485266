// Turning package movies into something the player loads: loader patches, file names, and what a
// host is handed for each form.
#pragma once

#include "projector/LoaderContract.h"

#include <string>
#include <vector>

// What the host gives its player for one form.
struct SPreparedMovie
{
    // The movie runs through the loader, which then loads the movie file beside it.
    bool bFlash8 = false;
    // The file the player opens: the patched loader, or (Mac, Flash 9 and later) the name the
    // stream layer answers from the package. Empty when the movie comes from memory.
    std::wstring strPath;
    // Windows, Flash 9 and later: the unscrambled movie, never written to disk.
    std::vector<unsigned char> vMovie;
};

namespace kiv::projector {

// Overwrites the first occurrence of `find` with as many bytes of `replace`. The search restarts
// after a mismatching byte without comparing that byte again, the way the loaders were patched
// from the start. False when `find` does not occur or `replace` is shorter.
bool ReplaceFirst(std::vector<unsigned char>& buffer, const std::string& find,
                  const std::string& replace);
// The same on a whole file, written back only when patched.
bool ReplaceData(const std::wstring& strPath, const std::string& find, const std::string& replace);

// "%.6d" of the id.
std::string FormIdText(int formId);
// "12345!formmport!%.5d" of LoaderPort(id).
std::string PortText(int formId);

// Form number n = id + 1 in the names below.
std::wstring MacMovieFileName(int formId);      // "%d.dat"
std::wstring MacLoaderFileName(int formId);     // "%d.swf"
std::wstring WindowsMovieFileName(int formId);  // "~swd%d.dat"
std::wstring WindowsLoaderFileName(int formId); // "~swd%d.swf"

// Folder with its trailing separator.
std::wstring WithSeparator(const std::wstring& strFolder);

} // namespace kiv::projector
