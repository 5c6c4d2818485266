// Start-up of winrunner.exe to its first form on the screen, against headlessrunner.exe
// --exit-after-startup on the same package (10 forms, 5 MB of movie each), and the working set
// each extra form with the stand-in control costs.
// usage: winrunner_startup_bench [runs]
#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "swfwriter/SwfMovie.h"
#include "winrunner/TopWindows.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

fs::path WindowsPath(std::string str)
{
    if (!str.empty() && str[0] == '/') {
        str = "Z:" + str;
    }
    std::replace(str.begin(), str.end(), '/', '\\');
    return fs::path(str);
}

// A version 9 movie grown to about `size` bytes by a tag no player reads.
Bytes Movie(std::size_t size, unsigned seed)
{
    kiv::swf::MovieSettings settings;
    settings.version = 9;
    settings.background = 0x204080 + seed;
    Bytes movie;
    std::string error;
    kiv::swf::BuildMovie(settings, movie, error);
    movie.resize(movie.size() - 2); // the End tag goes after the padding
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    const std::uint16_t header = static_cast<std::uint16_t>((1000U << 6) | 0x3FU);
    movie.push_back(static_cast<unsigned char>(header & 0xFF));
    movie.push_back(static_cast<unsigned char>(header >> 8));
    for (int i = 0; i < 4; ++i) {
        movie.push_back(static_cast<unsigned char>(length >> (8 * i)));
    }
    std::uint32_t x = 2463534242U + seed;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        movie.push_back(static_cast<unsigned char>(x));
    }
    movie.push_back(0);
    movie.push_back(0);
    const std::uint32_t total = static_cast<std::uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i) {
        movie[4 + i] = static_cast<unsigned char>(total >> (8 * i));
    }
    return movie;
}

kiv::package::PackageSource Package(int forms, std::size_t movieSize)
{
    kiv::package::PackageSource source;
    source.title = "Bench";
    source.wideCharSize = 2;
    for (int i = 0; i < forms; ++i) {
        kiv::package::FormSource form;
        form.name = "form" + std::to_string(i);
        form.windowTitle = form.name;
        form.swf = Movie(movieSize, static_cast<unsigned>(i));
        form.width = 200;
        form.height = 150;
        form.x = 10 + 20 * i;
        form.y = 10 + 20 * i;
        source.forms.push_back(form);
    }
    return source;
}

int VisibleForms(DWORD processId)
{
    return static_cast<int>(
        kiv::winrunner::test::TopWindows(processId, L"KIVKEST3WINDOW", true).size());
}

bool Spawn(const fs::path& program, const std::wstring& strArguments, const fs::path& folder,
           PROCESS_INFORMATION& process)
{
    std::wstring strCommand = L"\"" + program.wstring() + L"\" " + strArguments;
    // The headless runner's lines are not the benchmark's output.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE hNull =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hNull;
    startup.hStdError = hNull;
    const bool bStarted =
        CreateProcessW(program.wstring().c_str(), &strCommand[0], nullptr, nullptr, TRUE, 0,
                       nullptr, folder.wstring().c_str(), &startup, &process) != FALSE;
    CloseHandle(hNull);
    return bStarted;
}

BOOL CALLBACK CloseMain(HWND hWnd, LPARAM lParam)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t szTitle[32] = {};
    GetWindowTextW(hWnd, szTitle, 32);
    if (pid == static_cast<DWORD>(lParam) && std::wstring(szTitle) == L"Bench") {
        PostMessageW(hWnd, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

struct SRun
{
    double firstForm = 0; // ms
    double allForms = 0;  // ms
    SIZE_T workingSet = 0;
};

SRun RunWinrunner(const fs::path& app, const fs::path& folder, int forms)
{
    SRun run;
    PROCESS_INFORMATION process = {};
    const auto start = Clock::now();
    if (!Spawn(app, L"", folder, process)) {
        return run;
    }
    for (;;) {
        const int visible = VisibleForms(process.dwProcessId);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (visible > 0 && run.firstForm == 0) {
            run.firstForm = ms;
        }
        if (visible >= forms) {
            run.allForms = ms;
            break;
        }
        if (ms > 60000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        // Gentle polling: every look is a round of server requests under Wine.
        Sleep(10);
    }
    Sleep(300);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters)) {
        run.workingSet = counters.WorkingSetSize;
    }
    EnumWindows(&CloseMain, static_cast<LPARAM>(process.dwProcessId));
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

double RunHeadless(const fs::path& runner, const fs::path& folder)
{
    PROCESS_INFORMATION process = {};
    const auto start = Clock::now();
    if (!Spawn(runner, L"--exit-after-startup --quiet", folder, process)) {
        return 0;
    }
    WaitForSingleObject(process.hProcess, 60000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool Write(const kiv::package::PackageSource& source, const fs::path& runtime, const fs::path& out)
{
    std::string error;
    fs::remove(out);
    if (!kiv::package::CPackageWriter::AppendToProgram(source, runtime.wstring(), out.wstring(),
                                                       error)) {
        std::fprintf(stderr, "package: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path winrunner = WindowsPath(KIV_WINRUNNER);
    const fs::path headless = WindowsPath(KIV_HEADLESS_RUNNER);
    const fs::path folder = fs::temp_directory_path() / "kiv_winrunner_bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path stub = folder / "stub.exe";
    std::ofstream(stub, std::ios::binary) << "MZ stub";

    // 10 forms, 50 MB of movies: winrunner to its first form, headless through its start-up.
    const kiv::package::PackageSource big = Package(10, 5 * 1024 * 1024);
    if (!Write(big, winrunner, folder / "app.exe") || !Write(big, stub, folder / "~~~~,~k3.exe")) {
        return 1;
    }
    std::vector<double> vFirst;
    std::vector<double> vAll;
    std::vector<double> vHeadless;
    for (int i = 0; i < runs; ++i) {
        const SRun run = RunWinrunner(folder / "app.exe", folder, 10);
        vFirst.push_back(run.firstForm);
        vAll.push_back(run.allForms);
        vHeadless.push_back(RunHeadless(headless, folder));
    }
    const double first = Median(vFirst);
    const double all = Median(vAll);
    const double head = Median(vHeadless);
    std::printf("runs: %d (medians); package: 10 forms, 10 x 5 MB movies\n", runs);
    std::printf("winrunner, start to first form shown: %.0f ms (all 10 shown: %.0f ms)\n", first,
                all);
    std::printf("headlessrunner --exit-after-startup, start to exit: %.0f ms\n", head);
    std::printf("ratio first form / headless: %.2f (all forms / headless: %.2f)\n", first / head,
                all / head);

    // Working set: one small form against ten.
    const kiv::package::PackageSource one = Package(1, 1024);
    const kiv::package::PackageSource ten = Package(10, 1024);
    std::vector<double> vOne;
    std::vector<double> vTen;
    for (int i = 0; i < runs; ++i) {
        if (Write(one, winrunner, folder / "app.exe")) {
            vOne.push_back(
                static_cast<double>(RunWinrunner(folder / "app.exe", folder, 1).workingSet));
        }
        if (Write(ten, winrunner, folder / "app.exe")) {
            vTen.push_back(
                static_cast<double>(RunWinrunner(folder / "app.exe", folder, 10).workingSet));
        }
    }
    const double perForm = (Median(vTen) - Median(vOne)) / 9;
    std::printf("working set: 1 form %.1f MB, 10 forms %.1f MB: %.0f KB per extra form\n",
                Median(vOne) / 1048576, Median(vTen) / 1048576, perForm / 1024);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
