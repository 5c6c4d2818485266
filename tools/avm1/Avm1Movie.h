// An uncompressed version-8 movie for AVM1 code: FileAttributes and background first, then
// frames of DoAction, DoInitAction, sprites and labels. Uncompressed so that text in it can be
// patched in place.
#pragma once

#include "avm1/ActionAssembler.h"
#include "swfwriter/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::avm1 {

inline constexpr int kMovieVersion = 8;

struct MovieSettings
{
    int width = 550; // pixels
    int height = 400;
    double frameRate = 24.0;
    std::uint32_t background = 0xFFFFFF; // 0xRRGGBB
    std::uint32_t fileAttributes = 0;    // swf::kFileUseNetwork or 0 for local file access
};

// Appends a DoAction with the assembler's code to a timeline (the movie's or a sprite's).
bool AddDoAction(swf::CSwfTagList& timeline, const CActionAssembler& code, std::string& error);

class CAvm1Movie
{
public:
    explicit CAvm1Movie(const MovieSettings& settings);

    void DoAction(const CActionAssembler& code);
    // The sprite must be defined before.
    void DoInitAction(std::uint16_t spriteId, const CActionAssembler& code);
    void DefineSprite(std::uint16_t spriteId, const swf::CSwfTagList& timeline);
    void FrameLabel(const std::string& label);
    void ShowFrame();

    // Any other tag goes through the writer.
    swf::CSwfWriter& Writer() { return m_writer; }

    // The whole "FWS" file, or the first error met while building it.
    bool Finish(std::vector<unsigned char>& out, std::string& error);
    // Finish, written to a file; the error also says when the file could not be written.
    bool WriteFile(const std::string& path, std::string& error);

private:
    swf::CSwfWriter m_writer;
    std::string m_error;
};

} // namespace kiv::avm1
