// Whether a file holds a whole library before the system loader sees it. The loaders map the file
// ranges a library's headers name, and a range past the end of a cut-off file faults inside the
// loader (a bus error at start-up) instead of failing the load; checked first, the library is
// refused like any other that does not load.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kiv::library {

// ELF on Linux and the like, PE on Windows, Mach-O (thin or universal) on macOS.
enum class ELibraryFormat { Elf, Pe, MachO };

// Empty when the bytes hold a whole library of the format, else a one-line reason. Both ELF
// classes and byte orders pass, as do both PE optional header kinds; the system loader still
// turns away a library built for another machine, but safely.
std::string CheckLibraryImage(const unsigned char* pData, std::size_t size, ELibraryFormat format);
// The same for an open file, read from its start.
std::string CheckLibraryFile(std::FILE* fp, ELibraryFormat format);

// The diagnostics line for a refused library, "<program>: <path>: <reason>", the program named
// the way the runtime's own messages are ("headlessrunner: ...").
std::string RefusedLibraryLine(const std::string& strProgram, const std::string& strPath,
                               const std::string& strReason);
// Writes RefusedLibraryLine for this program to stderr.
void ReportRefusedLibrary(const std::string& strPath, const std::string& strReason);

} // namespace kiv::library
