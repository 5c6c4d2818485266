// What every host takes alike from a form's package entry, so that a window looks and fades the
// same whichever platform shows it.
#pragma once

#include <string>

class CPackageForm;

// Every form's window carries its own entry's title, the main form's included: the application
// title reaches the main form only when the movie sets it ("settitle").
std::wstring FormWindowTitle(const CPackageForm& entry);

struct SFormFade
{
    bool bFadeIn = false;
    bool bFadeOut = false;
    int delay = 0; // milliseconds per step of 1/255; above 0 whenever a fade is on
};

// Only the alpha and transparent kinds fade. A delay of zero or less has no step to time, so
// the form takes its opacity at once and closes without fading.
SFormFade FormFade(const CPackageForm& entry);
