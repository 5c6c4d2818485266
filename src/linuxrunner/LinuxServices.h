// The services the Linux host does better than the portable defaults: the module description's
// constants from the running system, and message boxes as GTK dialogs.
#pragma once

#include "commandshandler/SystemHostConstants.h"
#include "system/MessageBoxPresenter.h"

#include <gtk/gtk.h>
#include <vector>

class CLinuxHostConstants : public CSystemHostConstants
{
public:
    // strResources: the folder holding kiv.dat; its parent is the application folder.
    explicit CLinuxHostConstants(const std::wstring& strResources);

    std::wstring GetBundleFolder() const override;
    std::wstring GetResourceFolder() const override;
    std::wstring GetBundlePath() const override;
    // The XDG folders (desktop, fonts, configuration).
    std::wstring GetFolder(EHostFolder folder) const override;
    // The distribution's name and version ("Debian GNU/Linux 12 (bookworm)").
    std::wstring GetSystemVersion() const override;

private:
    std::wstring m_strResources;
    std::wstring m_strApplication;
};

// A box runs a loop of its own until it is answered; a quit request must not wait for that.
class CGtkMessageBoxPresenter : public CMessageBoxPresenter
{
public:
    int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                void* hwnd) override;

    // Closes every open box as its close button would (each answers its cancelling button), so
    // that the loops they run return. With bForGood set, later boxes answer that way at once
    // without showing: the run is ending.
    void DismissAll(bool bForGood);

private:
    std::vector<GtkWidget*> m_vOpen;
    bool m_bEnding = false;
};
