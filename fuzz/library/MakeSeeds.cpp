// Writes the seed corpus of the library check's fuzzer: the hand-made whole libraries of every
// format the tests use. Usage: library_fuzz_seeds CORPUS_ROOT (the fuzz/corpus folder).
#include "support/LibraryImages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace images = kiv::library::test;

bool Write(const fs::path& path, const images::Bytes& image)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "library_image";
    fs::create_directories(folder);
    const struct
    {
        const char* name;
        images::Bytes image;
    } seeds[] = {
        {"elf32-big.so", images::elf::Image(false, true)},
        {"elf64-little.so", images::elf::Image(true, false)},
        {"pe32.dll", images::pe::Image(false)},
        {"pe32plus.dll", images::pe::Image(true)},
        {"macho32-big.bundle", images::macho::Image(false, true)},
        {"macho64-little.bundle", images::macho::Image(true, false)},
        {"universal.bundle", images::macho::Universal(false)},
        {"universal64.bundle", images::macho::Universal(true)},
    };
    bool ok = true;
    for (const auto& seed : seeds) {
        ok = Write(folder / seed.name, seed.image) && ok;
    }
    return ok ? 0 : 1;
}
