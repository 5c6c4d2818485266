// The loader movie every Flash 8 form plays first; the same bytes the Mac bundle ships as
// "rdata8.dat", embedded from the committed build of tools/loadermovie.
#pragma once

#include <vector>

std::vector<unsigned char> BuildHeadlessLoaderMovie();
