// The projector's host without a screen: forms are records, the loader is the runner's own, the
// screen has the size the options name.
#pragma once

#include "headlessrunner/RunnerOptions.h"
#include "projector/ProjectorHost.h"

#include <functional>

class CHeadlessHost : public CProjectorHost
{
public:
    // onMainClosed runs when the main form closes.
    CHeadlessHost(const SRunnerOptions& options, std::function<void()> onMainClosed);

    CCommandsPlugin* GetBuiltInModule(EBuiltInModule module) override;
    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void GetScreenSize(int& width, int& height) override;

private:
    const SRunnerOptions& m_options;
    std::function<void()> m_onMainClosed;
};
