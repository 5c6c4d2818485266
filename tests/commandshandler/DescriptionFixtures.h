// Golden description texts are stored with line breaks between entries and properties so that they
// read like the catalogue tables; the breaks are not part of the text.
#pragma once

#include <string>
#include <vector>

// The fixture tests/data/description/<name> without its line breaks; empty when it cannot be read.
std::wstring LoadDescriptionFixture(const std::string& name);

// The text cut after every entry end marker, for comparisons that name the first differing entry.
std::vector<std::wstring> SplitDescriptionEntries(const std::wstring& text);
