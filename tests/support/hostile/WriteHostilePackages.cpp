// Writes the hostile packages into a folder, one NAME.kiv each, and the deflate stream of the
// splash bomb as splash-bomb.deflate, for benchmarks and for trying the tools by hand.
#include "hostile/HostilePackages.h"
#include "package/PackageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s FOLDER [BOMB_MIB]\n"
                    "Writes packages that are wrong on purpose; bombs inflate to BOMB_MIB MiB "
                    "(default 64).\n",
                    argv[0]);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("write_hostile_packages 1\n");
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [BOMB_MIB]\n", argv[0]);
        return 2;
    }
    const long mib = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 64;
    if (mib < 1 || mib > 2047) {
        std::fprintf(stderr, "%s: BOMB_MIB must be 1 to 2047\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& hostile : kiv::hostile::HostilePackages(static_cast<std::size_t>(mib) << 20)) {
        const std::filesystem::path path = folder / (hostile.name + ".kiv");
        std::string error;
        if (!kiv::package::CPackageWriter::WritePackageFile(hostile.source, path.wstring(),
                                                            error)) {
            std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error.c_str());
            return 1;
        }
        if (hostile.name == "splash-bomb") {
            const auto& deflated = hostile.source.storedSplash.deflated;
            const std::string stream = (folder / "splash-bomb.deflate").string();
            std::FILE* out = std::fopen(stream.c_str(), "wb");
            if (out == nullptr ||
                std::fwrite(deflated.data(), 1, deflated.size(), out) != deflated.size() ||
                std::fclose(out) != 0) {
                std::fprintf(stderr, "%s: cannot write\n", stream.c_str());
                return 1;
            }
        }
    }
    return 0;
}
