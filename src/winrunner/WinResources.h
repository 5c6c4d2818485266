// Resource ids of winrunner.exe, shared by the resource script and the code.
#pragma once

#define KIV_RESOURCE_ICON 107
#define KIV_RESOURCE_CONTROL 135
#define KIV_RESOURCE_LOADER 137
#define KIV_RESOURCE_KIOSK 140

#ifndef RC_INVOKED
namespace kiv::winrunner {
inline constexpr int kIconResource = KIV_RESOURCE_ICON;
inline constexpr int kControlResource = KIV_RESOURCE_CONTROL;
inline constexpr int kLoaderResource = KIV_RESOURCE_LOADER;
inline constexpr int kKioskResource = KIV_RESOURCE_KIOSK;
inline constexpr wchar_t kBinaryResourceType[] = L"BIN";
} // namespace kiv::winrunner
#endif
