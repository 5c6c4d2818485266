#include "headlessrunner/LoaderMovie.h"

#include <cstddef>

extern const unsigned char kLoaderMovieBytes[];
extern const std::size_t kLoaderMovieSize;

std::vector<unsigned char> BuildHeadlessLoaderMovie()
{
    return {kLoaderMovieBytes, kLoaderMovieBytes + kLoaderMovieSize};
}
