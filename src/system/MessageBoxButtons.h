// The buttons each box type offers, default first, with the result code of each. Every
// presenter uses this one table so a button gives the same code on every platform.
#pragma once

#include <string>
#include <vector>

struct SMessageBoxButton
{
    std::wstring strLabel;
    unsigned result;
};

// Buttons for the type part of `flags`; an unknown type is shown as a plain OK box.
std::vector<SMessageBoxButton> GetMessageBoxButtons(unsigned flags);

// Result of the default (first) button of the box described by `flags`.
unsigned GetDefaultMessageBoxResult(unsigned flags);
