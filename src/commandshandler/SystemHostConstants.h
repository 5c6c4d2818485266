// Host constants taken from the platform layer. The screen size comes from the host, which knows
// its display; until it sets one the description reports 1024 x 768.
#pragma once

#include "commandshandler/HostConstants.h"

#include <atomic>

class CSystemHostConstants : public CHostConstants
{
public:
    std::wstring GetProgramPath() const override;
    std::wstring GetBundleFolder() const override;
    std::wstring GetResourceFolder() const override;
    std::wstring GetBundlePath() const override;
    std::wstring GetTempFolder() const override;
    // Folders the platform layer does not know are empty.
    std::wstring GetFolder(EHostFolder folder) const override;
    // Empty when the version file does not open or lacks the entry.
    std::wstring GetSystemVersion() const override;
    int GetScreenWidth() const override { return m_screenWidth; }
    int GetScreenHeight() const override { return m_screenHeight; }

    void SetScreenSize(int width, int height);

private:
    std::atomic<int> m_screenWidth{1024};
    std::atomic<int> m_screenHeight{768};
};
