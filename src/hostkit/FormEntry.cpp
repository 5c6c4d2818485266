/*
 * Extracts the window title and the fade settings a host applies to a form, both read from the
 * form's package entry.
 */
#include "hostkit/FormEntry.h"

#include "package/PackageForm.h"

std::wstring FormWindowTitle(const CPackageForm& entry)
{
    return entry.m_strWindowTitle;
}

SFormFade FormFade(const CPackageForm& entry)
{
    using kiv::package::EFade;
    using kiv::package::EWindowKind;
    const EWindowKind kind = entry.GetKind();
    if ((kind != EWindowKind::Alpha && kind != EWindowKind::Transparent) ||
        entry.m_fadeDelay <= 0) {
        return {};
    }
    SFormFade fade;
    fade.bFadeIn = entry.m_fadeIn == static_cast<int>(EFade::On);
    fade.bFadeOut = entry.m_fadeOut == static_cast<int>(EFade::On);
    // The delay stays zero when neither direction is on, so a nonzero delay always means some fade
    // is on.
    fade.delay = fade.bFadeIn || fade.bFadeOut ? entry.m_fadeDelay : 0;
    return fade;
}
