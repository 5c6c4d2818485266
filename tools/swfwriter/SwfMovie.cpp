#include "swfwriter/SwfMovie.h"

#include "swfwriter/SwfWriter.h"

namespace kiv::swf {
namespace {

// Since version 8 the player expects FileAttributes as the first tag; 0 = AVM1, local files.
constexpr int kFirstVersionWithFileAttributes = 8;
constexpr int kFirstVersionWithActionPush = 4;
constexpr int kMaxStageSide = 8191; // pixels; larger sides exceed what players accept

} // namespace

bool BuildMovie(const MovieSettings& settings, std::vector<unsigned char>& out, std::string& error)
{
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxStageSide ||
        settings.height > kMaxStageSide) {
        error = "width and height must be 1.." + std::to_string(kMaxStageSide) + " pixels";
        return false;
    }
    if (settings.frameCount < 1 || settings.frameCount > 0xFFFF) {
        error = "frame count must be 1..65535";
        return false;
    }
    if (!settings.traceText.empty() && settings.version < kFirstVersionWithActionPush) {
        error = "a trace action needs SWF version 4 or later";
        return false;
    }
    if (settings.background > 0xFFFFFF || settings.rectangleColour > 0xFFFFFF) {
        error = "colours are 0xRRGGBB";
        return false;
    }

    CSwfWriter writer(settings.version, settings.width, settings.height, settings.frameRate);
    if (settings.version >= kFirstVersionWithFileAttributes) {
        writer.AddFileAttributes(0);
    }
    writer.AddSetBackgroundColour(settings.background);
    if (!settings.frameLabel.empty()) {
        writer.AddFrameLabel(settings.frameLabel);
    }
    if (settings.rectangle) {
        writer.AddRectangle(1, 1, settings.width / 4, settings.height / 4,
                            std::max(1, settings.width / 2), std::max(1, settings.height / 2),
                            settings.rectangleColour);
    }
    if (!settings.traceText.empty()) {
        writer.AddTraceAction(settings.traceText);
    }
    for (int frame = 0; frame < settings.frameCount; ++frame) {
        writer.ShowFrame();
    }
    return writer.Finish(settings.compress, out, error);
}

} // namespace kiv::swf
