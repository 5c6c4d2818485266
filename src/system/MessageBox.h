// Platform-neutral message-box flags and results. The icon sits in the low byte, the button set
// in the second byte; every result is one bit so callers can test for groups of buttons.
#pragma once

inline constexpr unsigned KIV_MSGBOX_ICON_MASK = 0xFF;
inline constexpr unsigned KIV_MSGBOX_TYPE_MASK = 0xFF00;

inline constexpr unsigned KIV_MSGBOX_ICON_NONE = 0;
inline constexpr unsigned KIV_MSGBOX_ICON_QUESTION = 1;
inline constexpr unsigned KIV_MSGBOX_ICON_ERROR = 2;
inline constexpr unsigned KIV_MSGBOX_ICON_INFO = 4;
inline constexpr unsigned KIV_MSGBOX_ICON_WARNING = 8;

inline constexpr unsigned KIV_MSGBOX_TYPE_OK = 0x100;
inline constexpr unsigned KIV_MSGBOX_TYPE_OKCANCEL = 0x200;
inline constexpr unsigned KIV_MSGBOX_TYPE_RETRYCANCEL = 0x400;
inline constexpr unsigned KIV_MSGBOX_TYPE_YESNO = 0x800;
inline constexpr unsigned KIV_MSGBOX_TYPE_YESNOCANCEL = 0x1000;
inline constexpr unsigned KIV_MSGBOX_TYPE_ABORTIGNORE = 0x2000;

inline constexpr unsigned KIV_MSGBOX_RESULT_ABORT = 1;
inline constexpr unsigned KIV_MSGBOX_RESULT_CANCEL = 2;
inline constexpr unsigned KIV_MSGBOX_RESULT_IGNORE = 4;
inline constexpr unsigned KIV_MSGBOX_RESULT_NO = 8;
inline constexpr unsigned KIV_MSGBOX_RESULT_OK = 16;
inline constexpr unsigned KIV_MSGBOX_RESULT_RETRY = 32;
inline constexpr unsigned KIV_MSGBOX_RESULT_YES = 64;
inline constexpr unsigned KIV_MSGBOX_RESULT_NONE = 128;
