/*
 * Answers the Linux host's folder and system questions and shows message boxes as modal GTK
 * dialogs. CLinuxHostConstants takes the application folder as the parent of the resource folder
 * and the bundle folder as that folder's parent. It asks GLib for the desktop, fonts and
 * configuration folders and the OS name, and hands other folders to the base class.
 * CGtkMessageBoxPresenter maps the flags to a dialog type and a button set, and records each
 * dialog in m_vOpen while gtk_dialog_run spins its nested loop. DismissAll answers every recorded
 * dialog so those loops return; once the run is ending, Present answers at once without showing
 * anything.
 */
#include "linuxrunner/LinuxServices.h"

#include "system/MessageBox.h"
#include "system/NativePath.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <filesystem>
#include <gtk/gtk.h>
#include <utility>
#include <vector>

namespace {

std::wstring Wide(const char* pText)
{
    // A null pointer, which several GLib lookups can return, becomes an empty string here rather
    // than reaching the converter.
    return CSysStringHelper::GetSingleton().FromUTF8(pText != nullptr ? pText : "");
}

std::string Utf8(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8(strText);
}

std::wstring Parent(const std::wstring& strPath)
{
    return FromFsPath(ToFsPath(strPath).parent_path());
}

} // namespace

// Example: resources "/opt/app/Resources" give the application "/opt/app", and GetBundleFolder
// then gives "/opt".
CLinuxHostConstants::CLinuxHostConstants(const std::wstring& strResources)
    : m_strResources(strResources), m_strApplication(Parent(strResources))
{}

std::wstring CLinuxHostConstants::GetBundleFolder() const
{
    return Parent(m_strApplication);
}

std::wstring CLinuxHostConstants::GetResourceFolder() const
{
    return m_strResources;
}

std::wstring CLinuxHostConstants::GetBundlePath() const
{
    return m_strApplication;
}

std::wstring CLinuxHostConstants::GetFolder(EHostFolder folder) const
{
    switch (folder) {
    case EHostFolder::Desktop: {
        // GLib gives null when no desktop folder is configured for the user; the fallback is the
        // home folder's "Desktop".
        const char* pDesktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
        return pDesktop != nullptr ? Wide(pDesktop)
                                   : Wide(g_get_home_dir()) + std::wstring(L"/Desktop");
    }
    case EHostFolder::Fonts:
        return Wide(g_get_user_data_dir()) + L"/fonts";
    case EHostFolder::Preferences:
        return Wide(g_get_user_config_dir());
    default:
        return CSystemHostConstants::GetFolder(folder);
    }
}

std::wstring CLinuxHostConstants::GetSystemVersion() const
{
    // The returned string is newly allocated, or null when the system does not say; a null name
    // gives an empty version.
    gchar* pName = g_get_os_info(G_OS_INFO_KEY_PRETTY_NAME);
    std::wstring strName = Wide(pName);
    g_free(pName);
    return strName;
}

int CGtkMessageBoxPresenter::Present(const std::wstring& message, const std::wstring& caption,
                                     unsigned flags, void*)
{
    GtkMessageType type = GTK_MESSAGE_OTHER;
    // Only the icon bits choose the dialog type; an unknown or absent icon shows
    // GTK_MESSAGE_OTHER, which has no icon.
    switch (flags & KIV_MSGBOX_ICON_MASK) {
    case KIV_MSGBOX_ICON_QUESTION:
        type = GTK_MESSAGE_QUESTION;
        break;
    case KIV_MSGBOX_ICON_ERROR:
        type = GTK_MESSAGE_ERROR;
        break;
    case KIV_MSGBOX_ICON_INFO:
        type = GTK_MESSAGE_INFO;
        break;
    case KIV_MSGBOX_ICON_WARNING:
        type = GTK_MESSAGE_WARNING;
        break;
    default:
        break;
    }
    // Each result code doubles as the button's GTK response id, so gtk_dialog_run returns it
    // directly. A result that is not positive would be read as a close at the final return.
    std::vector<std::pair<const char*, unsigned>> vButtons;
    switch (flags & KIV_MSGBOX_TYPE_MASK) {
    case KIV_MSGBOX_TYPE_OKCANCEL:
        vButtons = {{"OK", KIV_MSGBOX_RESULT_OK}, {"Cancel", KIV_MSGBOX_RESULT_CANCEL}};
        break;
    case KIV_MSGBOX_TYPE_RETRYCANCEL:
        vButtons = {{"Retry", KIV_MSGBOX_RESULT_RETRY}, {"Cancel", KIV_MSGBOX_RESULT_CANCEL}};
        break;
    case KIV_MSGBOX_TYPE_YESNO:
        vButtons = {{"Yes", KIV_MSGBOX_RESULT_YES}, {"No", KIV_MSGBOX_RESULT_NO}};
        break;
    case KIV_MSGBOX_TYPE_YESNOCANCEL:
        vButtons = {{"Yes", KIV_MSGBOX_RESULT_YES},
                    {"No", KIV_MSGBOX_RESULT_NO},
                    {"Cancel", KIV_MSGBOX_RESULT_CANCEL}};
        break;
    case KIV_MSGBOX_TYPE_ABORTIGNORE:
        vButtons = {{"Abort", KIV_MSGBOX_RESULT_ABORT}, {"Ignore", KIV_MSGBOX_RESULT_IGNORE}};
        break;
    // An unknown or plain type gets a single OK button, which is then also the answer to a close.
    default:
        vButtons = {{"OK", KIV_MSGBOX_RESULT_OK}};
        break;
    }
    // Closing the box without a button answers its last (cancelling) button.
    const int cancelled = static_cast<int>(vButtons.back().second);
    // Example: after DismissAll(true), a YESNOCANCEL box returns the Cancel result and a plain box
    // returns OK, with no window shown.
    if (m_bEnding) {
        return cancelled;
    }
    // The message goes through "%s" so that a '%' in it is not read as a format directive. The
    // null parent leaves the dialog attached to no window.
    GtkWidget* pDialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE,
                                                "%s", Utf8(message).c_str());
    gtk_window_set_title(GTK_WINDOW(pDialog), Utf8(caption).c_str());
    for (const auto& [pLabel, result] : vButtons) {
        gtk_dialog_add_button(GTK_DIALOG(pDialog), pLabel, static_cast<int>(result));
    }
    // Recorded before running, so that DismissAll can reach the box while its loop waits.
    m_vOpen.push_back(pDialog);
    const int response = gtk_dialog_run(GTK_DIALOG(pDialog));
    m_vOpen.erase(std::find(m_vOpen.begin(), m_vOpen.end(), pDialog));
    gtk_widget_destroy(pDialog);
    // GTK's own response ids are negative; for example, closing gives GTK_RESPONSE_DELETE_EVENT,
    // which maps to the cancelling button.
    return response > 0 ? response : cancelled;
}

void CGtkMessageBoxPresenter::DismissAll(bool bForGood)
{
    // The flag is sticky: a later DismissAll(false) does not clear an ending already set.
    m_bEnding = m_bEnding || bForGood;
    // A box opened while another was waiting runs inside the other's loop: the newest goes first.
    const std::vector<GtkWidget*> vOpen = m_vOpen;
    for (auto it = vOpen.rbegin(); it != vOpen.rend(); ++it) {
        // DELETE_EVENT is the answer a close gives, so each Present maps it to its cancelling
        // button.
        gtk_dialog_response(GTK_DIALOG(*it), GTK_RESPONSE_DELETE_EVENT);
    }
}
