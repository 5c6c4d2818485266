#include "avm1/Avm1Movie.h"

#include <fstream>

namespace kiv::avm1 {
namespace {

constexpr int kMaxStageSide = 8191; // pixels; larger sides exceed what players accept

} // namespace

bool AddDoAction(swf::CSwfTagList& timeline, const CActionAssembler& code, std::string& error)
{
    std::vector<unsigned char> actions;
    if (!code.Finish(actions, error)) {
        return false;
    }
    timeline.AddDoAction(actions);
    return true;
}

CAvm1Movie::CAvm1Movie(const MovieSettings& settings)
    : m_writer(kMovieVersion, settings.width, settings.height, settings.frameRate)
{
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxStageSide ||
        settings.height > kMaxStageSide) {
        m_error = "width and height must be 1.." + std::to_string(kMaxStageSide) + " pixels";
    } else if (settings.background > 0xFFFFFF) {
        m_error = "the background colour is 0xRRGGBB";
    }
    m_writer.AddFileAttributes(settings.fileAttributes);
    m_writer.AddSetBackgroundColour(settings.background);
}

void CAvm1Movie::DoAction(const CActionAssembler& code)
{
    std::string error;
    if (!AddDoAction(m_writer, code, error) && m_error.empty()) {
        m_error = "DoAction: " + error;
    }
}

void CAvm1Movie::DoInitAction(std::uint16_t spriteId, const CActionAssembler& code)
{
    std::vector<unsigned char> actions;
    std::string error;
    if (!code.Finish(actions, error)) {
        if (m_error.empty()) {
            m_error = "DoInitAction: " + error;
        }
        return;
    }
    m_writer.AddDoInitAction(spriteId, actions);
}

void CAvm1Movie::DefineSprite(std::uint16_t spriteId, const swf::CSwfTagList& timeline)
{
    m_writer.AddDefineSprite(spriteId, timeline);
}

void CAvm1Movie::FrameLabel(const std::string& label)
{
    if (label.find('\0') != std::string::npos && m_error.empty()) {
        m_error = "FrameLabel: string with an embedded NUL byte";
    }
    m_writer.AddFrameLabel(label);
}

void CAvm1Movie::ShowFrame()
{
    m_writer.ShowFrame();
}

bool CAvm1Movie::Finish(std::vector<unsigned char>& out, std::string& error)
{
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    if (m_writer.FrameCount() == 0) {
        error = "a movie needs at least one frame (ShowFrame)";
        return false;
    }
    return m_writer.Finish(false, out, error);
}

bool CAvm1Movie::WriteFile(const std::string& path, std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!Finish(bytes, error)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace kiv::avm1
