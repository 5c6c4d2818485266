// What a module's commands look like to the movie: name, flavours, arguments and answer. Each
// module keeps its list once, in a ".def" file that the module expands to register its commands
// and that the reference generator expands to write the authors' documentation.
//
// A module's ".def" file holds one KIV_COMMAND per command:
//
//   KIV_COMMAND(flavours, name, class, (arguments), result, result note, summary)
//
// flavours: Both, WindowsOnly or MacOnly. name: the method name as the movie calls it (a wide
// literal). class: the command class the module creates. arguments: KIV_ARG (required) and
// KIV_OPT (may be left out) entries in call order, "()" for none. result: an EResultKind
// enumerator. The notes are Markdown for authors.
#pragma once

#include "system/Flavour.h"

#include <cstddef>

namespace kiv::commands {

enum class EFlavours { WindowsOnly, MacOnly, Both };

constexpr bool Includes(EFlavours flavours, EFlavour flavour)
{
    return flavours == EFlavours::Both ||
           (flavours == EFlavours::WindowsOnly) == (flavour == EFlavour::Windows);
}

// How a command reads an argument's text.
enum class EArgumentType {
    Text,
    Integer, // decimal; anything else counts as 0
    Flag,    // "true" or "false"; the note says how other texts count
    Path,    // a file or folder path of the platform
};

// The shape of the answer in the value grammar of the bridge.
enum class EResultKind {
    Nothing,     // always the empty answer
    String,      // a string in double quotes
    Number,      // digits
    Boolean,     // true or false
    StringArray, // an array of strings
    BareText,    // the text itself, without quotes
    CallList,    // function-call strings joined by the queued-call separator
};

struct SArgumentEntry
{
    const char* name = nullptr; // null ends the list
    EArgumentType type = EArgumentType::Text;
    const char* meaning = "";
    // What leaving the argument out means; null for a required argument.
    const char* whenOmitted = nullptr;
};

inline constexpr std::size_t kMaxArguments = 8;

struct SCommandEntry
{
    const wchar_t* name;
    EFlavours flavours;
    SArgumentEntry arguments[kMaxArguments];
    EResultKind result;
    const char* resultNote;
    const char* summary;
};

// Arguments in call order up to the first empty entry.
constexpr std::size_t ArgumentCount(const SCommandEntry& command)
{
    std::size_t count = 0;
    while (count < kMaxArguments && command.arguments[count].name != nullptr) {
        ++count;
    }
    return count;
}

// Arguments before the first optional one: with fewer, the command does nothing.
constexpr std::size_t RequiredArgumentCount(const SCommandEntry& command)
{
    std::size_t count = 0;
    while (count < ArgumentCount(command) && command.arguments[count].whenOmitted == nullptr) {
        ++count;
    }
    return count;
}

struct SModuleTable
{
    const wchar_t* name;
    EFlavours flavours;
    bool bExtension; // loaded from an extension library rather than built in
    const char* summary;
    const SCommandEntry* commands;
    std::size_t commandCount;
};

} // namespace kiv::commands

// Expansions shared by every ".def" file.
#define KIV_ARG(name, type, meaning)                                                               \
    kiv::commands::SArgumentEntry                                                                  \
    {                                                                                              \
        name, kiv::commands::EArgumentType::type, meaning, nullptr                                 \
    }
#define KIV_OPT(name, type, meaning, whenOmitted)                                                  \
    kiv::commands::SArgumentEntry                                                                  \
    {                                                                                              \
        name, kiv::commands::EArgumentType::type, meaning, whenOmitted                             \
    }
#define KIV_UNPAREN(...) __VA_ARGS__

// The table entry of one command: for "#define KIV_COMMAND KIV_COMMAND_ENTRY" inside an array.
#define KIV_COMMAND_ENTRY(flavours, name, cls, arguments, result, resultNote, summary)             \
    kiv::commands::SCommandEntry{name,                                                             \
                                 kiv::commands::EFlavours::flavours,                               \
                                 {KIV_UNPAREN arguments},                                          \
                                 kiv::commands::EResultKind::result,                               \
                                 resultNote,                                                       \
                                 summary},
