// The system's own words for an errno value ("No such file or directory"), so a message about a
// file that could not be opened or written says why.
#pragma once

#include <string>
#include <system_error>

inline std::string SystemErrorText(int code)
{
    return code == 0 ? std::string("unknown error") : std::generic_category().message(code);
}
