# cmake -DIN=file -DOUT=source.cpp -P EmbedBytes.cmake: the file as kLoaderMovieBytes.
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <cstddef>\n\n"
     "extern const unsigned char kLoaderMovieBytes[];\nextern const std::size_t kLoaderMovieSize;\n"
     "const unsigned char kLoaderMovieBytes[] = {\n${bytes}\n};\n"
     "const std::size_t kLoaderMovieSize = sizeof kLoaderMovieBytes;\n")
