// Writes the seed corpora of the package fuzzers: small packages of several versions, the hostile
// packages the tool tests use, and files of package strings.
// Usage: package_fuzz_seeds CORPUS_ROOT (the fuzz/corpus folder).
#include "hostile/HostilePackages.h"
#include "package/PackageWriter.h"
#include "system/SysFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace kiv::package;

std::vector<unsigned char> Movie(std::size_t length, unsigned char version)
{
    std::vector<unsigned char> movie(length, 0x11);
    const unsigned char header[] = {'F', 'W', 'S', version};
    std::copy(std::begin(header), std::end(header), movie.begin());
    return movie;
}

PackageSource Package(int version, int formVersion, unsigned wideCharSize)
{
    PackageSource source;
    source.version = version;
    source.wideCharSize = wideCharSize;
    source.title = "seed";
    FormSource form;
    form.recordVersion = formVersion;
    form.name = "main";
    form.swf = Movie(40, 8);
    form.mask = std::vector<unsigned char>(64, 0xFF);
    form.preview = Movie(12, 6);
    source.forms = {form};
    source.modules = {BinarySource{1, {1, 2, 3, 4}}};
    source.secureVars = {{"s", "secret", 1}, {"p", "plain", 0}};
    source.files = {{"a.txt", BinarySource{1, {'a', 'b'}}}, {"a.txt", BinarySource{1, {'c'}}}};
    source.reservedStrings = {{"", "r", 0}};
    source.splashImage = std::vector<unsigned char>(100, 0x80);
    source.trayIconImage = std::vector<unsigned char>(30, 0x01);
    source.passwordText = "pw";
    source.globalVars = {{"g", "global", 1}};
    source.texts = {"a", "b", "c", "d", "e", "f", "g"};
    return source;
}

bool WriteStrings(const fs::path& path, const std::vector<std::string>& texts, bool scrambled)
{
    CSysFile out;
    if (!out.Open(path.wstring(), L"wb")) {
        return false;
    }
    for (const std::string& text : texts) {
        if (!out.WriteStringUTF8(text, scrambled)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    const fs::path packages = fs::path(argv[1]) / "package_read";
    const fs::path strings = fs::path(argv[1]) / "read_string";
    fs::create_directories(packages);
    fs::create_directories(strings);

    struct Seed
    {
        const char* name;
        int version, formVersion;
        unsigned wideCharSize;
    };
    const Seed seeds[] = {{"v1-form1", 1, 1, 4},
                          {"v5-form4", 5, 4, 4},
                          {"v8-form8", 8, 8, 2},
                          {"v11-form10-mac", 11, 10, 4},
                          {"v11-form10-win", 11, 10, 2}};
    for (const Seed& seed : seeds) {
        std::string error;
        const fs::path path = packages / (std::string(seed.name) + ".kivpkg");
        if (!CPackageWriter::WritePackageFile(
                Package(seed.version, seed.formVersion, seed.wideCharSize), path.wstring(),
                error)) {
            std::fprintf(stderr, "%s: %s\n", seed.name, error.c_str());
            return 1;
        }
    }
    // Small bombs keep each run of the fuzzer quick; the shape is what matters.
    for (const kiv::hostile::SHostilePackage& hostile :
         kiv::hostile::HostilePackages(std::size_t{1} << 20)) {
        std::string error;
        const fs::path path = packages / ("hostile-" + hostile.name + ".kivpkg");
        if (!CPackageWriter::WritePackageFile(hostile.source, path.wstring(), error)) {
            std::fprintf(stderr, "%s: %s\n", hostile.name.c_str(), error.c_str());
            return 1;
        }
    }
    const std::string chunk(513, 'x');
    const bool ok =
        WriteStrings(strings / "scrambled", {"", "a", "h\xC3\xA9llo", chunk}, true) &&
        WriteStrings(strings / "plain", {"plain", "\xF0\x9F\x8E\x89", ""}, false) &&
        WriteStrings(strings / "malformed-utf8", {"\xC3", "\xED\xA0\x80", "\xFF"}, false);
    return ok ? 0 : 1;
}
