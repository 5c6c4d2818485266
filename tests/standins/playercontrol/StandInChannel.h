// The automation channel of the stand-in player control: a test sends its player's window
// WM_COPYDATA with one of these codes and UTF-16 text, passing its own window as wParam; the
// stand-in answers by sending that window WM_COPYDATA with kReply and the answer text.
#pragma once

#include <windows.h>

namespace kiv::standin {

// The class of the control's own window inside a player window.
inline constexpr wchar_t kWindowClass[] = L"KIVSTANDINPLAYER";

enum ECommand : ULONG_PTR {
    kCommandCall = 1,      // "the movie" makes an ExternalInterface call; answer: its return value
    kCommandLog = 2,       // answer: every recorded request, one per line
    kCommandResource = 3,  // "the movie" loads a URL; answer: "ok <bytes>", "declined"
    kCommandStage = 4,     // answer: "<width>x<height> #RRGGBB" of the loaded movie
    kCommandFs = 5,        // "the movie" sends a command event
    kCommandVariable = 6,  // answer: the movie variable's value, "(unset)" when none
    kCommandRecording = 7, // "off" stops recording requests (for benchmarks), "on" resumes
};
inline constexpr ULONG_PTR kReply = 0xA11;

} // namespace kiv::standin
