// What the desktop shows of the application: the program name and WM class its windows are
// grouped under, and the icon they carry. Set once, before the first window is made.
#pragma once

#include "linuxrunner/AppIdentity.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>

class CPackage;

namespace kiv::linuxhost {

// The application's icon: icon.png in the resource folder, else the icon the package carries for
// its tray; null (the toolkit's own icon) when there is neither. An icon that does not load is
// passed over with one line on stderr. The caller owns the reference.
GdkPixbuf* LoadApplicationIcon(const CPackage& package, const std::string& strResourceFolder);

// Program name, WM class (both strSlug) and the name for people; the icon (may be null) becomes
// every later window's default.
void ApplyDesktopIdentity(const SAppIdentity& identity, GdkPixbuf* pIcon);

} // namespace kiv::linuxhost
