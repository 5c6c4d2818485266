// Reads back the header and tag list of a SWF file (plain or zlib-compressed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::swf {

struct SwfHeader
{
    bool compressed = false;
    int version = 0;
    std::uint32_t fileLength = 0; // as stored: the inflated length, header included
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0; // twips
    double frameRate = 0;
    int frameCount = 0;
    std::vector<std::uint16_t> tagCodes; // in file order, End included
};

struct SwfTagRecord
{
    std::uint16_t code = 0;
    std::size_t offset = 0; // of the tag's body, after its record header
    std::size_t length = 0;
};

struct SwfMovieData
{
    SwfHeader header;
    std::vector<unsigned char> body; // everything after the 8-byte header, inflated
    std::vector<SwfTagRecord> tags;  // offsets into `body`, End included
};

// Fails with a reason when the signature, the length field or the tag chain is wrong.
bool ReadSwfHeader(const unsigned char* data, std::size_t length, SwfHeader& header,
                   std::string& error);
bool ReadSwfMovie(const unsigned char* data, std::size_t length, SwfMovieData& movie,
                  std::string& error);

// Why a movie's bytes cannot hold what its header declares: a compressed body that does not
// inflate to the length field, or a file cut short of it. Empty when neither; other oddities are
// left to ReadSwfMovie.
std::string SwfBodyDamage(const unsigned char* data, std::size_t length);

// The tag chain from `offset`, which must close with an End tag at the very end of `data`, as in
// a movie body or a sprite's timeline.
bool ReadTagRecords(const unsigned char* data, std::size_t length, std::size_t offset,
                    std::vector<SwfTagRecord>& tags, std::string& error);

} // namespace kiv::swf
