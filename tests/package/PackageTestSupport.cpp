/*
 * Builds test data and packages for the package tests: generators for movie-like and pseudo-random
 * bytes, whole-file reads and writes, and a source that fills every field of the newest package.
 * PackageTest gives each test its own temporary folder from SetUp until TearDown. WritePackage
 * sends a PackageSource through CPackageWriter into that folder, ReadPackage loads it back with
 * CPackage::Read from offset 0, and RoundTrip chains the two.
 */
#include "PackageTestSupport.h"

#include "package/PackageWriter.h"
#include "system/SysFile.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

namespace kiv::package::test {

Bytes MakeMovie(std::size_t length, unsigned char version, unsigned seed)
{
    Bytes movie(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Pattern (i * 7 + seed * 13) mod 256, so different seeds give different bytes; the first
        // four are then overwritten by the header, fewer when length is below 4.
        movie[i] = static_cast<unsigned char>((i * 7 + seed * 13) & 0xFF);
    }
    const unsigned char header[] = {'F', 'W', 'S', version};
    for (std::size_t i = 0; i < sizeof(header) && i < length; ++i) {
        movie[i] = header[i];
    }
    return movie;
}

Bytes Incompressible(std::size_t length, unsigned seed)
{
    Bytes bytes(length);
    // A zero state would stay zero under xorshift; the + 1 gives seed 0 the state 1.
    std::uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // A 32-bit xorshift step; only its top byte is kept.
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

PackageSource FullPackageSource()
{
    PackageSource source;
    source.wideCharSize = static_cast<unsigned>(sizeof(wchar_t));
    source.projectType = 2;
    source.title = "Demo \xC3\xA9t\xC3\xA9";
    source.reserved1 = "r1";
    source.trayIcon = true;
    source.taskbarButton = false;
    source.splash = true;
    source.reserved2 = "r2";
    source.splashWidth = 320;
    source.splashHeight = 200;
    source.splashTime = 1500;

    FormSource main;
    main.name = "main";
    main.swf = MakeMovie(300, 9);
    main.mask = Bytes(64, 0xAB);
    main.preview = MakeMovie(40, 8, 3);
    main.extra = {1, 2, 3};
    main.windowTitle = "Main window";
    main.clip = true;
    main.clipColour = 0x00112233;
    main.clipWidth = 640;
    main.clipHeight = 480;
    FormSource second;
    second.name = "second";
    // A version-4 record holding only a movie, so the package mixes form record versions.
    second.recordVersion = 4;
    second.swf = MakeMovie(50, 6, 2);
    source.forms = {main, second};

    source.modules = {BinarySource{1, {9, 8, 7, 6}}, BinarySource{3, {}}};
    source.secureVars = {{"key",
                          "s\xC3\xA9"
                          "cret",
                          1},
                         {"plain", "visible", 0}};
    source.files = {{"data/readme.txt", BinarySource{1, ToBytes("hello library")}},
                    {"empty.bin", BinarySource{2, {}}}};
    source.reservedStrings = {{"", "reserved", 1}};
    source.password = true;
    source.splashImage = Bytes(500, 0x42);
    source.trayIconImage = Bytes(90, 0x17);
    source.passwordText = "open sesame";
    source.globalVars = {{"g1", "one", 1}, {"g2", "two", 5}};
    source.texts = {"t0", "t1", "legal", "t3", "t4", "t5", "1.2.3"};
    source.reserved = true;
    return source;
}

void PackageTest::SetUp()
{
    static std::atomic<unsigned> counter{0};
    // The clock stamp separates runs and the counter separates fixtures within one run, so no two
    // tests share a folder.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_dir = std::filesystem::temp_directory_path() /
            ("kiv-package-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_dir);
}

void PackageTest::TearDown()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_dir, ignored);
}

std::filesystem::path PackageTest::WritePackage(const PackageSource& source,
                                                const std::string& name)
{
    const std::filesystem::path path = PathOf(name);
    std::string error;
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(CPackageWriter::WritePackageFile(source, path.wstring(), error)) << error;
    return path;
}

bool PackageTest::ReadPackage(const std::filesystem::path& path, CPackage& package)
{
    CSysFile file;
    // Read runs only when Open succeeds; offset 0 means the package starts at the file's first
    // byte.
    return file.Open(path.wstring(), L"rb") && package.Read(0, file);
}

void PackageTest::RoundTrip(const PackageSource& source, CPackage& package)
{
    const std::filesystem::path path = WritePackage(source);
    // A failed ASSERT here returns only from RoundTrip; callers go on unless they check
    // HasFatalFailure.
    ASSERT_TRUE(ReadPackage(path, package));
}

} // namespace kiv::package::test
