// The two windows that come before the movie: the start-up password dialog (resource 150) and
// the splash window of class "KIVKEST3SPLASHWINDOW".
#pragma once

#include <windows.h>

#include <string>

class CCommandsHandlerForm;
class CPackage;

namespace kiv::winrunner {

inline constexpr wchar_t kSplashClassName[] = L"KIVKEST3SPLASHWINDOW";
inline constexpr int kPasswordDialog = 150;
inline constexpr int kPasswordEdit = 1000;

// Modal, owned by the desktop. True for OK with the typed text (at most 259 characters) in
// strEntered; false when cancelled or closed. The dialog's own copy of the text is wiped.
bool AskStartupPassword(HINSTANCE hInstance, const std::wstring& strTitle,
                        std::wstring& strEntered);

// Shows the package's splash centred on the screen and returns once its display time ran out,
// after "onSplashClosed" and "SplashClosed" went to the main form. A package without a splash, an
// image that does not inflate or is no usable bitmap, or no window: returns at once.
void ShowSplashAndWait(HINSTANCE hInstance, const CPackage& package, CCommandsHandlerForm& mainForm,
                       HWND hOwner);

} // namespace kiv::winrunner
