// Reads arbitrary bytes as a sequence of package strings, scrambled and plain.
#include "system/SysFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzzers run natively only, so the input can be read in place.
    FILE* fp = size == 0 ? nullptr : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (fp == nullptr) {
        return 0;
    }
    for (const bool decrypt : {true, false}) {
        rewind(fp);
        CSysFile file(fp);
        std::wstring text;
        std::string bytes;
        // Alternate the wide and the UTF-8 reader until the input runs out.
        for (int i = 0; i < 64; ++i) {
            const bool ok =
                (i % 2 == 0) ? file.ReadString(text, decrypt) : file.ReadStringUTF8(bytes, decrypt);
            if (!ok) {
                break;
            }
        }
    }
    fclose(fp);
    return 0;
}
