// The table of host events (Events.def): what EventRaiser sends for each and what the reference
// generator tells authors.
#pragma once

#include <cstddef>

namespace kiv::events {

// What completes the event's and the direct function's names.
enum class ENameSuffix {
    None,
    TimerId,  // the timer's number
    MenuItem, // the menu item's identifier (MenuIdentifier.h)
};

// Which of Raise's two calls, the direct call or the event dispatch, runs first; both are made
// either way.
enum class ECallOrder { DirectFirst, EventFirst };

// How the direct call's arguments travel (DirectCallArguments.h, EventRaiser.h).
enum class EDirectStyle {
    Geometry, // joined with ","
    Whole,    // joined with a separator none of them holds
};

// The form the event is raised on.
enum class ETarget { Form, MainForm };

struct SEventProperty
{
    const wchar_t* name = nullptr; // null ends the list
    const char* meaning = "";
};

struct SDirectArgument
{
    const char* name = nullptr; // null ends the list
    const char* meaning = "";
};

// Room in each field list; a list that fills all six slots has no null name, so the counters also
// stop at this bound.
inline constexpr std::size_t kMaxEventFields = 6;

// One row per event, filled by KIV_EVENT from Events.def; unfilled slots of the two lists keep
// their null default name.
struct SEventEntry
{
    const wchar_t* name;
    ENameSuffix suffix;
    const wchar_t* objectPath;
    ECallOrder order;
    const wchar_t* directFunction;
    EDirectStyle directStyle;
    SEventProperty properties[kMaxEventFields];
    SDirectArgument directArguments[kMaxEventFields];
    ETarget target;
    const char* summary;
};

#define KIV_PROPERTY(name, meaning)                                                                \
    kiv::events::SEventProperty                                                                    \
    {                                                                                              \
        name, meaning                                                                              \
    }
#define KIV_DIRECT(name, meaning)                                                                  \
    kiv::events::SDirectArgument                                                                   \
    {                                                                                              \
        name, meaning                                                                              \
    }
#ifndef KIV_UNPAREN
// Strips the parentheses around a list passed as one macro argument, so (a, b) becomes the brace
// contents a, b.
#define KIV_UNPAREN(...) __VA_ARGS__
#endif

enum class EEvent {
// The enumerators and the kEvents rows come from the same Events.def in the same order, which
// GetEventEntry relies on to index rows by enumerator value.
#define KIV_EVENT(id, ...) id,
#include "commandshandler/Events.def"
};

inline constexpr SEventEntry kEvents[] = {
#define KIV_EVENT(id, name, suffix, objectPath, order, directFunction, directStyle, properties,    \
                  directArguments, target, summary)                                                \
    SEventEntry{name,                                                                              \
                ENameSuffix::suffix,                                                               \
                objectPath,                                                                        \
                ECallOrder::order,                                                                 \
                directFunction,                                                                    \
                EDirectStyle::directStyle,                                                         \
                {KIV_UNPAREN properties},                                                          \
                {KIV_UNPAREN directArguments},                                                     \
                ETarget::target,                                                                   \
                summary},
#include "commandshandler/Events.def"
};

// Indexes the table by the enumerator's underlying value, so the nth enumerator maps to the nth
// row of Events.def.
constexpr const SEventEntry& GetEventEntry(EEvent event)
{
    return kEvents[static_cast<std::size_t>(event)];
}

// Counts names up to the first null or the bound; a row with two properties and four default slots
// gives 2.
constexpr std::size_t PropertyCount(const SEventEntry& event)
{
    std::size_t count = 0;
    while (count < kMaxEventFields && event.properties[count].name != nullptr) {
        ++count;
    }
    return count;
}

// Counted the same way over the direct-argument list.
constexpr std::size_t DirectArgumentCount(const SEventEntry& event)
{
    std::size_t count = 0;
    while (count < kMaxEventFields && event.directArguments[count].name != nullptr) {
        ++count;
    }
    return count;
}

} // namespace kiv::events
