// The text "kiv.__dispatchEvent" receives: event name, object path, instance id and property list,
// separated by "{}".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kiv::events {

using EventProperty = std::pair<std::wstring, std::wstring>;

// name "<{z}>" value pairs joined with "<{!z!}>".
std::wstring BuildPropertyList(const std::vector<EventProperty>& properties);

// Host events leave the instance id empty, so they reach the object itself.
std::wstring BuildEventString(const std::wstring& eventName, const std::wstring& objectPath,
                              const std::vector<EventProperty>& properties);

} // namespace kiv::events
