/*
 * Loads golden description fixtures from the test data folder and cuts description texts into
 * entries, so the golden tests can compare them entry by entry. LoadDescriptionFixture removes
 * every CR and LF byte before it decodes the UTF-8 bytes to a wide string. SplitDescriptionEntries
 * keeps each end marker with its own entry.
 */
#include "DescriptionFixtures.h"

#include "commandshandler/DescriptionTokens.h"
#include "system/SysStringHelper.h"

#include <fstream>
#include <iterator>

std::wstring LoadDescriptionFixture(const std::string& name)
{
    // Binary mode keeps any CR bytes, so the loop below drops them on every platform. A file that
    // cannot be opened yields no bytes, which gives an empty text.
    std::ifstream file(std::string(KIV_TEST_DATA_DIR) + "/description/" + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string text;
    for (const char ch : bytes) {
        // Line breaks are dropped as bytes before decoding. In UTF-8 these byte values never occur
        // inside a multi-byte character.
        if (ch != '\n' && ch != '\r') {
            text += ch;
        }
    }
    return CSysStringHelper::GetSingleton().FromUTF8(text);
}

std::vector<std::wstring> SplitDescriptionEntries(const std::wstring& text)
{
    const std::wstring end = kiv::description::tokens::kEntryEnd;
    std::vector<std::wstring> entries;
    std::size_t start = 0;
    // Each search resumes just past the previous marker. With a marker M, the text "aMbMc" gives
    // the entries "aM", "bM" and "c".
    for (std::size_t found = text.find(end); found != std::wstring::npos;
         found = text.find(end, start)) {
        entries.push_back(text.substr(start, found + end.size() - start));
        start = found + end.size();
    }
    // Text after the last marker becomes its own entry. An empty text gives no entries.
    if (start < text.size()) {
        entries.push_back(text.substr(start));
    }
    return entries;
}
