// Packages that are wrong on purpose, the way a damaged download or an attacker makes them: the
// tests run the tools against them and the fuzzers start from them.
#pragma once

#include "package/PackageSource.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kiv::hostile {

struct SHostilePackage
{
    std::string name;  // a file name stem
    std::string shows; // what it tries, in a few words
    kiv::package::PackageSource source;
};

// A deflate stream of `head` followed by `zeros` zero bytes, made a megabyte at a time, so that a
// bomb of any size costs a few megabytes to make.
std::vector<unsigned char> DeflatedZeros(const std::vector<unsigned char>& head, std::size_t zeros);

// A splash image that inflates to `inflatedBytes` (a bitmap header, then zeros).
kiv::package::StoredImage BombImage(std::size_t inflatedBytes);

// The set: inflation bombs, streams cut short or stated wrongly, names that climb out of a folder
// or do not fit a file system, and duplicate names. Bombs are kept to `bombBytes` each.
std::vector<SHostilePackage> HostilePackages(std::size_t bombBytes = std::size_t{64} << 20);

} // namespace kiv::hostile
