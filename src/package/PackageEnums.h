// The enumerated values of the package records, with the int32 each one is stored as. Record
// fields keep the raw number: a value no enumerator names must still read, keep and write back
// unchanged. Free of other includes, so the enciphered-string reader beneath the package and the
// packaging tool use the same names.
#pragma once

namespace kiv::package {

// The writer emits at most these; the reader reads a newer package as the newest it knows.
inline constexpr int kNewestPackageVersion = 11;
inline constexpr int kNewestFormVersion = 10;

// Anything else runs as an application.
enum class EProjectType : int { Application = 0, Screensaver = 1, Kiosk = 2 };

// Unit of a form's position and, separately, of its size; anything else gives 0.
enum class EGeometryUnit : int { Pixels = 0, Percent = 1 };

enum class EWindowKind : int {
    Normal = 0,
    Alpha = 1,       // whole-window opacity, fades allowed
    Shaped = 2,      // outline from the mask image
    Transparent = 3, // per-pixel transparency of the movie
};

enum class EWindowStyle : int {
    Standard = 0,
    SizeableStandard = 1,
    Tool = 2,
    SizeableTool = 3,
    Dialog = 4,
    NoBorder = 5,
};

enum class EStartState : int { Normal = 0, Minimised = 1, Maximised = 2 };

// What one mouse button does over the movie; Normal on the right button lets the menu appear.
enum class EMouseMode : int { Normal = 0, Ignored = 1, DragsWindow = 2 };

enum class EFade : int { Off = 0, On = 1 };

// The kind of a string record is the cipher's (EStringRecordKind, encryption/EncryptedString.h).

// The int32 the file holds for a value.
template <typename TEnum> constexpr int StoredValue(TEnum value)
{
    return static_cast<int>(value);
}

} // namespace kiv::package
