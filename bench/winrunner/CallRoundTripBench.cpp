// A movie's ExternalInterface call through the whole Windows path in one process: the stand-in
// control fires its call event, the kit's sink tells the player window's parent with WM_NOTIFY,
// the host runs the dispatcher and hands the answer back through the kit. Measured against the
// dispatcher alone (OnExecuteCommandEI) on the same request.
#include "StandInChannel.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "common/SettitleModule.h"
#include "winrunner/TopWindows.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace kit = kiv::playerkit;
using Clock = std::chrono::steady_clock;

std::wstring g_strReply;
// Answers without the dispatcher: what the control, the kit and the messages cost on their own.
bool g_bConstantAnswer = false;

// What a form window does with the notification, and where the stand-in's replies land.
LRESULT CALLBACK HostProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With g_bConstantAnswer set, a call is answered with the fixed reply. Otherwise the request
    // is run through the dispatcher and wrapped in a string element. Both paths return 1 after
    // setting the return value through the kit.
    if (message == WM_NOTIFY) {
        const auto* pCall = reinterpret_cast<const kit::SKitCallNotify*>(lParam);
        if (pCall->header.code == kit::kNotifyCall && g_bConstantAnswer) {
            kit::SetReturnValue(pCall->header.hwndFrom, L"<string>&quot;ok&quot;</string>");
            return 1;
        }
        if (pCall->header.code == kit::kNotifyCall) {
            const std::wstring strResult =
                CCommandsHandler::GetSingleton().OnExecuteCommandEI(pCall->pszRequest);
            kit::SetReturnValue(pCall->header.hwndFrom,
                                (L"<string>" + strResult + L"</string>").c_str());
            return 1;
        }
    }
    if (message == WM_COPYDATA) {
        const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // cbData includes the terminating zero, which is dropped: 10 bytes are 5 wide characters,
        // of which 4 are kept.
        g_strReply.assign(static_cast<const wchar_t*>(pData->lpData),
                          pData->cbData / sizeof(wchar_t) - 1);
        return TRUE;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

// Mean time over count calls, in nanoseconds.
template <class F> double NanosecondsPerCall(int count, F f)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        f();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

// Takes the element at size / 2; with the 5 runs used here, that is the third smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // At least one call per run, since the mean divides by count.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    CoInitialize(nullptr);
    // The control's bytes are read from the file at KIV_STANDIN_DLL and loaded from memory.
    std::ifstream in(KIV_STANDIN_DLL, std::ios::binary);
    const std::vector<unsigned char> vControl((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
    kit::HKITCONTROL hControl = kit::LoadControlFromMemory(vControl.data(), vControl.size());
    if (hControl == nullptr) {
        std::fprintf(stderr, "the stand-in control did not load\n");
        return 1;
    }
    kiv::bench::CSettitleModule module;
    module.Initialise();
    CRecordingForm form{0, L"main"};
    // The singleton is used because HostProc reaches the dispatcher only through GetSingleton.
    CCommandsHandler& handler = CCommandsHandler::GetSingleton();
    handler.AddPluginLookup(L"kiv.Application", &module);
    handler.Add_Form(0, &form);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KIVBENCHHOST";
    RegisterClassExW(&wc);
    // Calls are notified to the player window's parent, so this host window, with HostProc,
    // becomes that parent.
    HWND hHost = CreateWindowExW(0, L"KIVBENCHHOST", L"", WS_POPUP, 0, 0, 320, 240, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    HWND hPlayer =
        kit::CreatePlayerWindow(hControl, 0, L"", WS_CHILD | WS_VISIBLE | kit::kPlayerStyleBit, 0,
                                0, 320, 240, hHost, nullptr, wc.hInstance, nullptr);
    HWND hStandIn = kiv::winrunner::test::ChildOfClass(hPlayer, kiv::standin::kWindowClass);
    if (hStandIn == nullptr) {
        std::fprintf(stderr, "no stand-in window\n");
        return 1;
    }
    // The byte count includes the terminating zero, (size + 1) × sizeof(wchar_t).
    COPYDATASTRUCT data = {
        kiv::standin::kCommandCall,
        static_cast<DWORD>((kiv::bench::kThreeArgumentRequest.size() + 1) * sizeof(wchar_t)),
        const_cast<wchar_t*>(kiv::bench::kThreeArgumentRequest.c_str())};
    auto roundTrip = [&] {
        SendMessageW(hStandIn, WM_COPYDATA, reinterpret_cast<WPARAM>(hHost),
                     reinterpret_cast<LPARAM>(&data));
    };
    // The test channel's own part of a round trip: one request in, one reply out.
    COPYDATASTRUCT stage = {kiv::standin::kCommandStage, sizeof(wchar_t),
                            const_cast<wchar_t*>(L"")};
    auto channelAlone = [&] {
        SendMessageW(hStandIn, WM_COPYDATA, reinterpret_cast<WPARAM>(hHost),
                     reinterpret_cast<LPARAM>(&stage));
    };
    // What one message to a window of this thread costs on this system.
    auto emptyMessage = [&] { SendMessageW(hHost, WM_NULL, 0, 0); };
    // volatile keeps the result's size from being optimised away, so the whole call stays in the
    // timing.
    auto dispatcherAlone = [&] {
        volatile std::size_t n =
            handler.OnExecuteCommandEI(kiv::bench::kThreeArgumentRequest).size();
        (void)n;
    };
    // The stand-in keeps no record here: that is the test's, not the movie's, work.
    COPYDATASTRUCT quiet = {kiv::standin::kCommandRecording, 4 * sizeof(wchar_t),
                            const_cast<wchar_t*>(L"off")};
    // Sent once before timing, so every measured round trip runs with recording off; 4 wide
    // characters cover "off" and its terminator.
    SendMessageW(hStandIn, WM_COPYDATA, reinterpret_cast<WPARAM>(hHost),
                 reinterpret_cast<LPARAM>(&quiet));
    // One round trip serves both as warm-up and as a check that the whole path returns the
    // command's answer.
    roundTrip();
    if (g_strReply != L"<string>&quot;ok&quot;</string>") {
        std::fprintf(stderr, "unexpected answer: %ls\n", g_strReply.c_str());
        return 1;
    }
    std::vector<double> vRound;
    std::vector<double> vAlone;
    std::vector<double> vPlumbing;
    std::vector<double> vChannel;
    std::vector<double> vMessage;
    // The five measures are interleaved within each run, so drift in the system affects all of
    // them alike; the constant answer is switched on only around the plumbing measure.
    for (int run = 0; run < 5; ++run) {
        vMessage.push_back(NanosecondsPerCall(count, emptyMessage));
        vChannel.push_back(NanosecondsPerCall(count, channelAlone));
        vAlone.push_back(NanosecondsPerCall(count, dispatcherAlone));
        vRound.push_back(NanosecondsPerCall(count, roundTrip));
        g_bConstantAnswer = true;
        vPlumbing.push_back(NanosecondsPerCall(count, roundTrip));
        g_bConstantAnswer = false;
    }
    const double alone = Median(vAlone);
    const double round = Median(vRound);
    const double plumbing = Median(vPlumbing);
    const double channel = Median(vChannel);
    const double message = Median(vMessage);
    std::printf("calls per run: %d, runs: 5 (medians)\n", count);
    std::printf("dispatcher alone (OnExecuteCommandEI): %.0f ns per call\n", alone);
    std::printf("round trip (stand-in, kit, WM_NOTIFY, dispatcher, return value): %.0f ns\n",
                round);
    std::printf("the same with a constant answer instead of the dispatcher: %.0f ns\n", plumbing);
    std::printf("one empty SendMessageW to a window of the same thread: %.0f ns\n", message);
    std::printf("the test channel alone (request in, reply out, no call): %.0f ns\n", channel);
    // Example: a 9000 ns round trip, 2000 ns for the dispatcher and 3000 ns for the channel give
    // an added 4000 ns, 2.00 times the dispatcher's cost.
    const double added = round - alone - channel;
    std::printf("host's added share (round trip - dispatcher - test channel): %.0f ns = %.2f x "
                "the dispatcher's own cost\n",
                added, added / alone);
    // The form is removed from the singleton handler, then the player and host windows are
    // destroyed before the control is unloaded and COM is released.
    handler.Delete_Form(0);
    DestroyWindow(hPlayer);
    DestroyWindow(hHost);
    kit::UnloadControl(hControl);
    CoUninitialize();
    return 0;
}
