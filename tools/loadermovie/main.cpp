// loadermovie OUT.swf          writes the loader movie
// loadermovie --check GOLDEN   fails when the committed copy no longer matches the source
#include "loadermovie/LoaderMovieBuilder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: loadermovie OUT.swf | loadermovie --check GOLDEN.swf\n");
        return 2;
    }
    std::vector<unsigned char> movie;
    std::string error;
    if (!kiv::loadermovie::BuildLoaderMovie(movie, error)) {
        std::fprintf(stderr, "loadermovie: %s\n", error.c_str());
        return 1;
    }
    const char* path = argv[argc - 1];
    if (check) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> golden{std::istreambuf_iterator<char>(in), {}};
        if (golden != movie) {
            std::fprintf(stderr, "loadermovie: %s is stale; build the loadermovie_update target\n",
                         path);
            return 1;
        }
        return 0;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(movie.data()),
              static_cast<std::streamsize>(movie.size()));
    return out ? 0 : 1;
}
