// The calls the bridge movie makes for itself rather than for a module: the dispatcher answers
// them before it looks for a module, and the reference generator lists them from this table.
#pragma once

#include "commandshandler/BridgeTokens.h"

#include <string>
#include <string_view>

namespace kiv::bridge {

enum class EReservedCall { Probe, Initialise, InitForms, InitPpsv, Flash9Ready };

struct SReservedCall
{
    EReservedCall call;
    const wchar_t* name;
    // The answer when it never changes; null when the dispatcher works it out.
    const wchar_t* fixedAnswer;
    // For authors, in Markdown.
    const char* purpose;
};

inline constexpr SReservedCall kReservedCalls[] = {
    {EReservedCall::Probe, tokens::kProbeFunction, nullptr,
     "The bridge movie's check that it can call the host and get an answer back at once."},
    {EReservedCall::Initialise, tokens::kInitialiseFunction, nullptr,
     "Asks for the module description: every script object below `kiv` with its properties."},
    {EReservedCall::InitForms, tokens::kInitFormsFunction, nullptr,
     "Asks for the form list; the call's form id names the caller."},
    {EReservedCall::InitPpsv, tokens::kInitPpsvFunction, L"invalid",
     "Asked by the bridge movie at start."},
    {EReservedCall::Flash9Ready, tokens::kFlash9ReadyFunction, L"",
     "Says that the calling form plays a Flash 9 (or later) movie: its answers keep their "
     "backslashes from then on, and on Windows the host's calls reach it through its callback."},
};

// Null for a name that is no reserved call.
inline const SReservedCall* FindReservedCall(std::wstring_view name)
{
    for (const SReservedCall& reserved : kReservedCalls) {
        if (name == reserved.name) {
            return &reserved;
        }
    }
    return nullptr;
}

} // namespace kiv::bridge
