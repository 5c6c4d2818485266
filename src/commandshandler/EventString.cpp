/*
 * Builds the dispatch text from the event name, object path, an empty instance id and the property
 * list, joined by the event field separator; each property is name, field separator, value.
 */
#include "commandshandler/EventString.h"

#include "commandshandler/DescriptionTokens.h"

namespace kiv::events {

namespace tokens = kiv::description::tokens;

std::wstring BuildPropertyList(const std::vector<EventProperty>& properties)
{
    std::wstring text;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        // The property-end token goes only between pairs, so an empty list gives an empty text.
        if (i > 0) {
            text += tokens::kPropertyEnd;
        }
        text += properties[i].first;
        text += tokens::kFieldSeparator;
        text += properties[i].second;
    }
    return text;
}

std::wstring BuildEventString(const std::wstring& eventName, const std::wstring& objectPath,
                              const std::vector<EventProperty>& properties)
{
    const std::wstring separator = tokens::kEventFieldSeparator;
    const std::wstring instanceId;
    return eventName + separator + objectPath + separator + instanceId + separator +
           BuildPropertyList(properties);
}

} // namespace kiv::events
