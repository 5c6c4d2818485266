// The projector's host without a screen: forms are records, the loader is the runner's own, the
// screen has the size the options name, and the loop is the line reader's.
#pragma once

#include "headlessrunner/RunnerOptions.h"
#include "hostkit/KitHost.h"

#include <functional>

class CWindowRules;

class CHeadlessHost : public CKitHost
{
public:
    // onMainClosed runs when the main form closes; wake runs on any thread to wake the loop.
    CHeadlessHost(const SRunnerOptions& options, std::function<void()> onMainClosed,
                  std::function<void()> wake);

    // The kit's rules, which every form reports its happenings to; set before start-up.
    void SetRules(CWindowRules& rules) { m_pRules = &rules; }

    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void GetScreenSize(int& width, int& height) override;
    void WakeLoop() override;

private:
    const SRunnerOptions& m_options;
    std::function<void()> m_onMainClosed;
    std::function<void()> m_wake;
    CWindowRules* m_pRules = nullptr;
};
