// Reading a package with large movies and scanning a large program for the marker, each against
// a plain read of the same file. The reader may leave movies in the file's mapping, so a second
// pair also hands every movie byte on, against reading the file through one reused buffer.
#include "package/Package.h"
#include "package/PackageForm.h"
#include "package/PackageLocator.h"
#include "package/PackageWriter.h"
#include "system/MemoryAdvice.h"
#include "system/SysFile.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kiv::package::CPackageWriter;
using kiv::package::PackageSource;

// 50 MiB per movie, four movies, so the package holds 200 MiB of movie bytes.
constexpr std::size_t kMovieBytes = 50u << 20;
constexpr int kMovieCount = 4;
// The program is 100 MiB, and kChunk is 1 MiB.
constexpr std::size_t kProgramBytes = 100u << 20;
constexpr std::size_t kChunk = 1 << 20;

fs::path g_dir;
fs::path g_packagePath;
fs::path g_programPath;

// Fills bytes from a linear congruential sequence seeded per call, so each movie differs and the
// output is the same on every run. Each byte is taken from bits 23 to 30 of the state.
std::vector<unsigned char> Pattern(std::size_t length, unsigned seed)
{
    std::vector<unsigned char> bytes(length);
    std::uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 23);
    }
    return bytes;
}

bool CreateFiles()
{
    // A directory named after the current steady-clock count, so concurrent or repeated runs do
    // not share files.
    g_dir = fs::temp_directory_path() /
            ("kiv-package-bench-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(g_dir);
    g_packagePath = g_dir / "movies.dat";
    g_programPath = g_dir / "program.exe";

    PackageSource source;
    for (int i = 0; i < kMovieCount; ++i) {
        kiv::package::FormSource form;
        form.name = "form" + std::to_string(i);
        form.swf = Pattern(kMovieBytes, static_cast<unsigned>(i + 1));
        source.forms.push_back(std::move(form));
    }
    std::string error;
    // Writes the four 50 MiB movies, named form0 to form3, into one package file.
    if (!CPackageWriter::WritePackageFile(source, g_packagePath.wstring(), error)) {
        std::cerr << "writing the package failed: " << error << "\n";
        return false;
    }

    // A program whose package starts 4 KB before its end; its image bytes avoid the marker.
    std::vector<unsigned char> image = Pattern(kProgramBytes - 4096, 99);
    for (unsigned char& byte : image) {
        // Every byte equal to the marker's first byte is zeroed, so the scan cannot match the
        // marker anywhere in the image and must reach the appended package.
        if (byte == kiv::package::PackageMarker()[0]) {
            byte = 0;
        }
    }
    const fs::path runtime = g_dir / "runtime.exe";
    // The size is passed as int; 100 MiB fits.
    if (!CSysFile::WriteFromRamToDisk(runtime.wstring(), image.data(),
                                      static_cast<int>(image.size()))) {
        return false;
    }
    PackageSource small;
    small.title = "scan";
    small.splashImage = Pattern(4000, 5);
    // Writes the runtime image followed by a small package, holding a title and a 4000-byte
    // splash, to the program path that the scan benchmark reads.
    return CPackageWriter::AppendToProgram(small, runtime.wstring(), g_programPath.wstring(),
                                           error);
}

// Reads the package once per iteration and hands it to `use`.
template <typename Use> void ReadPackageEachTime(benchmark::State& state, Use use)
{
    for (auto _ : state) {
        CSysFile file;
        CPackage package;
        // A file that fails to open or a package that fails to read ends the benchmark with an
        // error instead of timing a partial run.
        if (!file.Open(g_packagePath.wstring(), L"rb") || !package.Read(0, file)) {
            state.SkipWithError("package read failed");
            break;
        }
        use(package);
    }
    // Bytes processed are the whole file per iteration, so throughput compares directly with the
    // plain read of the same file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(g_packagePath)));
}

void BM_ReadPackageWithMovies(benchmark::State& state)
{
    ReadPackageEachTime(state, [](const CPackage& package) {
        // Only the last movie's pointer is touched, so movie bytes left in the mapping are never
        // read here.
        benchmark::DoNotOptimize(package.m_vPackageForms.back()->m_pSwf);
    });
}

// The yardstick: one fread of the whole file into an exactly-sized buffer.
void BM_PlainReadOfPackageFile(benchmark::State& state)
{
    const std::size_t size = fs::file_size(g_packagePath);
    for (auto _ : state) {
        FILE* fp = std::fopen(g_packagePath.string().c_str(), "rb");
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
        // The advice the reader gives its movies: both then pay the same first touch of memory.
        AdviseLargeBuffer(buffer.get(), size);
        // The file is opened, the buffer allocated and advised, and the file read all inside the
        // loop, as the reader does on each iteration.
        const std::size_t got = std::fread(buffer.get(), 1, size, fp);
        std::fclose(fp);
        benchmark::DoNotOptimize(buffer.get());
        // A short read stops the benchmark with an error.
        if (got != size) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

void BM_MarkerScanOfProgram(benchmark::State& state)
{
    // Each iteration opens the program anew and scans until it is positioned past the marker.
    for (auto _ : state) {
        CSysFile file;
        if (!file.Open(g_programPath.wstring(), L"rb") ||
            !kiv::package::SeekPastPackageMarker(file)) {
            state.SkipWithError("marker not found");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(g_programPath)));
}

void BM_ReadPackageAndUnpackMovies(benchmark::State& state)
{
    // The callback returns true for every chunk and sums the lengths, so every movie byte is
    // handed on and counted.
    ReadPackageEachTime(state, [](const CPackage& package) {
        std::size_t total = 0;
        for (const CPackageForm* form : package.m_vPackageForms) {
            form->UnpackSWFTo([&total](const unsigned char* data, std::size_t length) {
                benchmark::DoNotOptimize(data);
                total += length;
                return true;
            });
        }
        benchmark::DoNotOptimize(total);
    });
}

// The yardstick of streaming work: the file read sequentially through one reused buffer.
void ReadThroughOneBuffer(benchmark::State& state, const fs::path& path)
{
    // The buffer is allocated once, outside the loop, so only opening and reading are timed.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    for (auto _ : state) {
        FILE* fp = std::fopen(path.string().c_str(), "rb");
        std::size_t total = 0;
        std::size_t got = 0;
        // The loop ends when fread returns 0 at the end of the file.
        while ((got = std::fread(buffer.get(), 1, kChunk, fp)) > 0) {
            total += got;
        }
        std::fclose(fp);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_PlainReadOfPackageThroughOneBuffer(benchmark::State& state)
{
    ReadThroughOneBuffer(state, g_packagePath);
}

void BM_PlainReadOfProgram(benchmark::State& state)
{
    ReadThroughOneBuffer(state, g_programPath);
}

// Each iteration reads hundreds of megabytes, hence millisecond units and a two-second minimum
// time per benchmark.
BENCHMARK(BM_ReadPackageWithMovies)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadOfPackageFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadPackageAndUnpackMovies)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadOfPackageThroughOneBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MarkerScanOfProgram)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadOfProgram)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Benchmark flags are parsed before the files are created, so an unknown argument exits before
    // any large file is written.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const bool ready = CreateFiles();
    if (ready) {
        benchmark::RunSpecifiedBenchmarks();
    }
    std::error_code ignored;
    // The directory is removed whether or not the files were created; the error_code overload does
    // not throw if removal fails.
    fs::remove_all(g_dir, ignored);
    benchmark::Shutdown();
    return ready ? 0 : 1;
}
