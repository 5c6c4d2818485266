// What the splash costs at start-up: winrunner.exe from its start to the splash window on the
// screen (a 1 MB bitmap), against the same package without a splash from its start to the first
// form; and the splash image's decoding alone (inflate, header check, device bitmap), in process.
// usage: winrunner_splash_bench [runs]
#include "package/ImageFiles.h"
#include "package/Package.h"
#include "package/PackageLocator.h"
#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "support/BitmapFile.h"
#include "swfwriter/SwfMovie.h"
#include "winrunner/TopWindows.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

constexpr int kSplashWidth = 600;
constexpr int kSplashHeight = 580; // 24 bits: 1 044 054 bytes with the headers

fs::path WindowsPath(std::string str)
{
    if (!str.empty() && str[0] == '/') {
        str = "Z:" + str;
    }
    std::replace(str.begin(), str.end(), '/', '\\');
    return fs::path(str);
}

// A photograph-like image: smooth gradients with noise, which deflate about as photographs do.
Bytes SplashImage()
{
    std::uint32_t x = 2463534242U;
    return kiv::test::BitmapFile(kSplashWidth, kSplashHeight, [&x](int col, int row) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const auto blue = static_cast<unsigned char>(col / 3 + (x & 15));
        const auto green = static_cast<unsigned char>(row / 3 + ((x >> 4) & 15));
        const auto red = static_cast<unsigned char>((row + col) / 5 + ((x >> 8) & 15));
        return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    });
}

kiv::package::PackageSource Package(bool bSplash)
{
    kiv::package::PackageSource source;
    source.title = "Bench";
    source.wideCharSize = 2;
    kiv::package::FormSource form;
    form.name = "main";
    form.windowTitle = "main";
    kiv::swf::MovieSettings settings;
    settings.version = 9;
    std::string error;
    kiv::swf::BuildMovie(settings, form.swf, error);
    form.width = 320;
    form.height = 240;
    source.forms.push_back(form);
    if (bSplash) {
        source.splash = true;
        source.splashWidth = kSplashWidth;
        source.splashHeight = kSplashHeight;
        source.splashTime = 0;
        source.splashImage = SplashImage();
    }
    return source;
}

bool HasVisible(DWORD processId, const wchar_t* pszClass)
{
    return !kiv::winrunner::test::TopWindows(processId, pszClass, true).empty();
}

// Milliseconds from the start to a visible window of that class; 0 when none came.
double TimeToWindow(const fs::path& app, const wchar_t* pszClass)
{
    PROCESS_INFORMATION process = {};
    std::wstring strCommand = L"\"" + app.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const auto start = Clock::now();
    if (!CreateProcessW(app.wstring().c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                        app.parent_path().wstring().c_str(), &startup, &process)) {
        return 0;
    }
    double result = 0;
    for (;;) {
        const bool bFound = HasVisible(process.dwProcessId, pszClass);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (bFound) {
            result = ms;
            break;
        }
        if (ms > 60000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        Sleep(2);
    }
    // The splash (time 0) goes by itself; the form waits for its close box.
    for (int i = 0; i < 500 && WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0; ++i) {
        if (HasVisible(process.dwProcessId, L"KIVKEST3WINDOW")) {
            break;
        }
        Sleep(10);
    }
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(hWnd, &pid);
            if (pid == static_cast<DWORD>(lParam)) {
                PostMessageW(hWnd, WM_CLOSE, 0, 0);
            }
            return TRUE;
        },
        static_cast<LPARAM>(process.dwProcessId));
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

// Inflating, checking and making the device bitmap, as the splash does; milliseconds.
double DecodeOnce(const CPackage& package)
{
    const auto start = Clock::now();
    unsigned char* pData = nullptr;
    int length = 0;
    if (!package.UnpackSplashToRam(&pData, length)) {
        return 0;
    }
    const std::unique_ptr<unsigned char[]> owner(pData);
    if (!kiv::package::IsUsableBitmapImage(pData, static_cast<std::size_t>(length))) {
        return 0;
    }
    BITMAPFILEHEADER file;
    std::memcpy(&file, pData, sizeof file);
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pData + sizeof file);
    HDC hdc = GetDC(nullptr);
    HBITMAP hBitmap = CreateDIBitmap(hdc, &pInfo->bmiHeader, CBM_INIT, pData + file.bfOffBits,
                                     pInfo, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (hBitmap != nullptr) {
        DeleteObject(hBitmap);
    }
    return ms;
}

double Median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path folder = fs::temp_directory_path() / "kiv_splash_bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path runtime = WindowsPath(KIV_WINRUNNER);
    const fs::path withSplash = folder / "splash.exe";
    const fs::path without = folder / "plain.exe";
    std::string error;
    if (!kiv::package::CPackageWriter::AppendToProgram(Package(true), runtime.wstring(),
                                                       withSplash.wstring(), error) ||
        !kiv::package::CPackageWriter::AppendToProgram(Package(false), runtime.wstring(),
                                                       without.wstring(), error)) {
        std::fprintf(stderr, "package: %s\n", error.c_str());
        return 1;
    }
    CPackage package;
    if (!kiv::package::ReadPackageFromProgram(withSplash.wstring(), package)) {
        std::fprintf(stderr, "cannot read the package back\n");
        return 1;
    }
    std::vector<double> vSplash;
    std::vector<double> vForm;
    std::vector<double> vDecode;
    for (int i = 0; i < runs; ++i) {
        vSplash.push_back(TimeToWindow(withSplash, L"KIVKEST3SPLASHWINDOW"));
        vForm.push_back(TimeToWindow(without, L"KIVKEST3WINDOW"));
    }
    for (int i = 0; i < runs * 5; ++i) {
        vDecode.push_back(DecodeOnce(package));
    }
    std::printf("splash image: %d x %d, %d bytes, %d stored\n", kSplashWidth, kSplashHeight,
                package.m_splashSize, package.m_splashLength);
    std::printf("start to splash on screen (median of %d): %8.1f ms\n", runs, Median(vSplash));
    std::printf("start to first form, no splash:           %8.1f ms\n", Median(vForm));
    std::printf("splash image decoding alone (median of %d): %6.2f ms\n", runs * 5,
                Median(vDecode));
    fs::remove_all(folder);
    return 0;
}
