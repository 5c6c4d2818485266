/*
 * Answers the probe: a fixed "yes" on Mac, and otherwise the value fetch_add takes from one atomic
 * counter, formatted by FormatProbeCount.
 */
#include "commandshandler/ProbeAnswer.h"

#include <atomic>

namespace kiv::bridge {

namespace {

std::atomic<unsigned long> g_nextProbeCount{0};

} // namespace

std::wstring AnswerProbe(EFlavour flavour)
{
    if (flavour == EFlavour::Mac) {
        return L"yes";
    }
    return FormatProbeCount(g_nextProbeCount.fetch_add(1));
}

std::wstring FormatProbeCount(unsigned long count)
{
    std::wstring digits = std::to_wstring(count);
    // 42 gives "000042"; 1234567 keeps all seven digits.
    constexpr std::size_t kWidth = 6;
    if (digits.size() < kWidth) {
        digits.insert(0, kWidth - digits.size(), L'0');
    }
    return digits;
}

} // namespace kiv::bridge
