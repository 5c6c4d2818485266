// Checks arbitrary bytes as a library of each format, from memory and through a stream: whatever
// the headers claim, the check answers with at most one line, and both readers agree.
#include "system/LibraryImageCheck.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kiv::library::ELibraryFormat;
    // The fuzzers run natively only, so the input can be read in place.
    FILE* fp = size == 0 ? nullptr : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    for (const ELibraryFormat format :
         {ELibraryFormat::Elf, ELibraryFormat::Pe, ELibraryFormat::MachO}) {
        const std::string reason = kiv::library::CheckLibraryImage(data, size, format);
        if (reason.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        if (fp != nullptr && kiv::library::CheckLibraryFile(fp, format) != reason) {
            __builtin_trap();
        }
    }
    if (fp != nullptr) {
        fclose(fp);
    }
    return 0;
}
