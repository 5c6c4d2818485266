/*
 * Builds the module's constant command table at compile time. TimerCommands.def, expanded through
 * KIV_COMMAND_ENTRY, gives one entry per command. kModule pairs those entries with the module's
 * name, its flavours and the description shown for it.
 */
#include "projector/timer/CommandsPluginApplicationTimer.h"

#include <iterator>

namespace {

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

constexpr SCommandEntry kCommands[] = {
#define KIV_COMMAND KIV_COMMAND_ENTRY
#include "projector/timer/TimerCommands.def"
};

// The command count comes from the array itself, so a new line in TimerCommands.def needs no
// change here.
constexpr SModuleTable kModule{
    L"kiv.Application.Timer",
    EFlavours::Both,
    false,
    "Timers a movie starts under numbers it chooses. The numbers belong to the whole application, "
    "not to a form: one number names one timer whichever form started it, so when form 1 starts "
    "timer 1, form 0's timer 1 stops and the new one raises its events in form 1; forms that run "
    "timers side by side must use different numbers. Each expiry raises the `Timer` event in the "
    "form that started the timer, with the count of earlier expiries; a closed form's timer stays "
    "silent but keeps counting.",
    kCommands,
    std::size(kCommands)};

} // namespace

const SModuleTable& CCommandsPluginApplicationTimer::CommandTable()
{
    return kModule;
}
