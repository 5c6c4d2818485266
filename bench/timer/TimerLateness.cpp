// How late timer expiries reach the thread that runs commands: a periodic timer through the Timer
// module, and the bare portable service for comparison. Lateness is the moment the expiry runs on
// the pumping thread minus its ideal deadline (start + (n + 1) * period).
//
//   timer_lateness [period_ms] [ticks]      (defaults 10 and 1000)
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "commandsplugin/Command.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "projector/timer/ExpiryQueue.h"
#include "projector/timer/ThreadTimingService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the arrival of each direct timer call; the event call after it is not timed.
class CTimingForm : public CRecordingForm
{
public:
    using CRecordingForm::CRecordingForm;

    bool TransmitEventVariable(const std::wstring& strFunction,
                               const std::wstring& /*strJoinedArguments*/) override
    {
        // Only calls whose function name begins with "onAppTimer" (the first 10 characters) are
        // timed.
        if (strFunction.compare(0, 10, L"onAppTimer") == 0) {
            m_vArrivals.push_back(Clock::now());
        }
        return true;
    }

    std::vector<Clock::time_point> m_vArrivals;
};

struct SFigures
{
    double p50;
    double p99;
    double max;
    double mean;
};

// Nearest rank with rounding: with 1000 values, 0.99 gives index 0.99 × 999 + 0.5 = 989.51,
// truncated to 989, and 0.50 gives index 500.
double Percentile(const std::vector<double>& vSorted, double fraction)
{
    const std::size_t index =
        static_cast<std::size_t>(fraction * static_cast<double>(vSorted.size() - 1) + 0.5);
    return vSorted[index];
}

// The nth arrival (from 0) is measured against start + (n + 1) × period. With a 10 ms period,
// arrival n = 2 has its ideal deadline at start + 30 ms; arriving at 30.4 ms gives 400 us. Early
// arrivals give negative values.
SFigures Summarise(const std::vector<Clock::time_point>& vArrivals, Clock::time_point start,
                   std::chrono::milliseconds period)
{
    std::vector<double> vLateness;
    for (std::size_t n = 0; n < vArrivals.size(); ++n) {
        const Clock::time_point ideal = start + period * static_cast<int>(n + 1);
        vLateness.push_back(
            std::chrono::duration<double, std::micro>(vArrivals[n] - ideal).count());
    }
    std::sort(vLateness.begin(), vLateness.end());
    double sum = 0;
    for (double lateness : vLateness) {
        sum += lateness;
    }
    return {Percentile(vLateness, 0.50), Percentile(vLateness, 0.99), vLateness.back(),
            sum / static_cast<double>(vLateness.size())};
}

void Pump(CExpiryQueue& queue, const std::vector<Clock::time_point>& vArrivals, int ticks)
{
    // Expiries run on this thread inside WaitAndProcess and append to vArrivals; each wait is
    // bounded by 50 ms before the count is checked again.
    while (static_cast<int>(vArrivals.size()) < ticks) {
        queue.WaitAndProcess(std::chrono::milliseconds(50));
    }
}

SFigures MeasureModule(std::chrono::milliseconds period, int ticks)
{
    CExpiryQueue queue;
    CThreadTimingService service(queue);
    CCommandsHandler handler;
    CTimingForm form(0, L"main");
    handler.Add_Form(0, &form);
    CCommandsPluginApplicationTimer module(handler, service);
    module.Initialise();
    // Reserved past ticks so that push_back never reallocates while timing. The extra room covers
    // arrivals that land before stop takes effect.
    form.m_vArrivals.reserve(static_cast<std::size_t>(ticks) + 16);

    // The clock starts before the start command, so the command's own cost counts toward the first
    // tick's lateness.
    const Clock::time_point start = Clock::now();
    module.GetCommand(L"start")->OnExecute(&form, {L"1", std::to_wstring(period.count()), L"true"});
    Pump(queue, form.m_vArrivals, ticks);
    // The same first argument "1" is passed to start and stop, so stop addresses the timer started
    // above.
    module.GetCommand(L"stop")->OnExecute(&form, {L"1"});
    // Arrivals beyond ticks are dropped, so both measurements summarise exactly the same number of
    // ticks.
    form.m_vArrivals.resize(static_cast<std::size_t>(ticks));
    return Summarise(form.m_vArrivals, start, period);
}

SFigures MeasureService(std::chrono::milliseconds period, int ticks)
{
    CExpiryQueue queue;
    CThreadTimingService service(queue);
    std::vector<Clock::time_point> vArrivals;
    vArrivals.reserve(static_cast<std::size_t>(ticks) + 16);

    const Clock::time_point start = Clock::now();
    // The same period and flag as the module's start command, with the callback recording arrival
    // directly, so the difference between the two lines is the module's share.
    const CTimingService::TimerId id = service.StartTimer(
        static_cast<int>(period.count()), true, [&] { vArrivals.push_back(Clock::now()); });
    Pump(queue, vArrivals, ticks);
    service.StopTimer(id);
    vArrivals.resize(static_cast<std::size_t>(ticks));
    return Summarise(vArrivals, start, period);
}

void Print(const char* strWhat, const SFigures& figures)
{
    std::printf("%-28s p50 %8.1f us   p99 %8.1f us   max %8.1f us   mean %8.1f us\n", strWhat,
                figures.p50, figures.p99, figures.max, figures.mean);
}

} // namespace

int main(int argc, char** argv)
{
    // atoi yields 0 for non-numeric text, which the check below rejects.
    const int periodMs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (periodMs <= 0 || ticks <= 0) {
        std::fprintf(stderr, "usage: timer_lateness [period_ms > 0] [ticks > 0]\n");
        return 2;
    }
    const std::chrono::milliseconds period(periodMs);
    std::printf("period %d ms, %d ticks each, lateness after the ideal deadline\n", periodMs,
                ticks);
    Print("Timer module (thread svc):", MeasureModule(period, ticks));
    Print("Thread service alone:", MeasureService(period, ticks));
    return 0;
}
