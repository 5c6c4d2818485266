#include "headlessrunner/LoaderMovie.h"

#include "projector/MoviePreparation.h"

#include <cstdint>
#include <string>

namespace {

constexpr unsigned char kActionPush = 0x96;
constexpr unsigned char kActionTrace = 0x26;
constexpr unsigned kTagShowFrame = 1;
constexpr unsigned kTagDoAction = 12;

void PutU16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Long tag headers always, so the length never has to fit in six bits.
void PutTag(std::vector<unsigned char>& out, unsigned code, const std::vector<unsigned char>& body)
{
    PutU16(out, (code << 6) | 0x3F);
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

void PutTrace(std::vector<unsigned char>& actions, const std::string& text)
{
    actions.push_back(kActionPush);
    PutU16(actions, static_cast<unsigned>(text.size() + 2));
    actions.push_back(0); // string
    actions.insert(actions.end(), text.begin(), text.end());
    actions.push_back(0);
    actions.push_back(kActionTrace);
}

} // namespace

std::vector<unsigned char> BuildHeadlessLoaderMovie()
{
    std::vector<unsigned char> actions;
    PutTrace(actions, kiv::projector::kFormIdPlaceholder);
    PutTrace(actions, kiv::projector::kPortPlaceholder);
    actions.push_back(0); // end of actions

    std::vector<unsigned char> body;
    body.push_back(0x00);  // empty stage rectangle: five zero bits
    PutU16(body, 12 << 8); // 12 frames per second, 8.8 fixed point
    PutU16(body, 1);       // one frame
    PutTag(body, kTagDoAction, actions);
    PutTag(body, kTagShowFrame, {});
    PutU16(body, 0); // end tag

    std::vector<unsigned char> movie = {'F', 'W', 'S',
                                        static_cast<unsigned char>(kiv::projector::kLoaderVersion)};
    PutU32(movie, static_cast<std::uint32_t>(8 + body.size()));
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}
