// What expanding the slot list (FormSlots.def) needs: KIV_FORM_SLOT_IN(flavour, ...) gives its
// remaining arguments in the flavours that have the slot and nothing in the other one.
#pragma once

#include "system/Flavour.h"

#include <string>

#define KIV_FORM_SLOT_IN(flavour, ...) KIV_FORM_SLOT_IN_##flavour(__VA_ARGS__)
#define KIV_FORM_SLOT_IN_Both(...) __VA_ARGS__
#if KIV_FLAVOUR_WINDOWS
#define KIV_FORM_SLOT_IN_WindowsOnly(...) __VA_ARGS__
#define KIV_FORM_SLOT_IN_MacOnly(...)
#else
#define KIV_FORM_SLOT_IN_WindowsOnly(...)
#define KIV_FORM_SLOT_IN_MacOnly(...) __VA_ARGS__
#endif

// Declares every slot of this flavour as an override, for a class body:
//   #define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
//   #include "commandshandler/FormSlots.def"
#define KIV_FORM_SLOT_OVERRIDE(flavour, result, name, params, args)                                \
    KIV_FORM_SLOT_IN(flavour, result name params override;)
