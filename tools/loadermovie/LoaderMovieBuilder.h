// The loader movie that runs in front of every Flash 8 and older movie: it reaches the host for
// its form and then loads the real movie into level 0.
#pragma once

#include <string>
#include <vector>

namespace kiv::loadermovie {

// False with the assembler's first complaint in `error`.
bool BuildLoaderMovie(std::vector<unsigned char>& movie, std::string& error);

} // namespace kiv::loadermovie
