// The projector's host on GNUstep: the plug-in from the bundle's resources, one MyWindow per form,
// the splash, and the update tick on the main run loop.
#pragma once

#include "hostkit/KitHost.h"

#include <string>

class CHostKit;

class CMacHost : public CKitHost
{
public:
    CMacHost() = default;
    void SetKit(CHostKit* pKit) { m_pKit = pKit; }
    // The shell's Controller, which the timer threads wake through the main run loop.
    void SetController(void* controller) { m_controller = controller; }

    bool LoadPlayer(const std::wstring& strResourcePath) override;
    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void ShowSplash(const CPackage& package) override;
    void GetScreenSize(int& width, int& height) override;
    void WakeLoop() override;

private:
    CHostKit* m_pKit = nullptr;
    void* m_controller = nullptr;
    std::wstring m_strResources;
};

// One line on stdout when KIV_MACRUNNER_TRACE is set: what the shell did, in order.
void MacTrace(const std::string& strLine);
