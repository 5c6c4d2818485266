// Bytes as a peer of the bridge socket sends them, arriving in pieces whose sizes the input
// chooses: the frame reader must give the frames a plain reading gives, refuse a frame beyond
// its limit, and each frame's call must read as an independent JSON parser reads it.
#include "linuxrunner/FrameReader.h"
#include "linuxrunner/WebBridge.h"
#include "system/SysStringHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLimit = 4096;

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The frames a plain reading finds, and whether it meets a frame beyond the limit.
std::vector<std::string> PlainFrames(const std::string& strStream, bool& bRefused)
{
    std::vector<std::string> vFrames;
    std::size_t at = 0;
    bRefused = false;
    while (strStream.size() - at >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(strStream.data() + at);
        const std::size_t size =
            p[0] | (std::size_t{p[1]} << 8) | (std::size_t{p[2]} << 16) | (std::size_t{p[3]} << 24);
        if (size > kLimit) {
            bRefused = true;
            break;
        }
        if (strStream.size() - at - 4 < size) {
            break;
        }
        vFrames.push_back(strStream.substr(at + 4, size));
        at += 4 + size;
    }
    return vFrames;
}

void CompareWithJsonParser(const std::string& strBody)
{
    const auto call = kiv::linuxhost::ParsePageCall(strBody);
    // The reference parser takes a NUL for the end of its input; JSON allows none anywhere.
    if (strBody.find('\0') != std::string::npos) {
        Require(!call.has_value());
        return;
    }
    const nlohmann::json parsed = nlohmann::json::parse(strBody, nullptr, false);
    bool bStrings = !parsed.is_discarded() && parsed.is_array() && !parsed.empty();
    if (bStrings) {
        for (const auto& item : parsed) {
            bStrings = bStrings && item.is_string();
        }
    }
    Require(call.has_value() == bStrings);
    if (!bStrings) {
        return;
    }
    const auto& helper = CSysStringHelper::GetSingleton();
    Require(call->strFunction == helper.FromUTF8(parsed[0].get<std::string>()));
    Require(call->strFormId ==
            (parsed.size() > 1 ? helper.FromUTF8(parsed[1].get<std::string>()) : L""));
    Require(call->strParameters ==
            (parsed.size() > 2 ? helper.FromUTF8(parsed[2].get<std::string>()) : L""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte sets the sizes of the pieces the rest arrives in.
    const std::size_t piece = 1 + data[0] % 13;
    const std::string strStream(reinterpret_cast<const char*>(data + 1), size - 1);
    bool bPlainRefused = false;
    const std::vector<std::string> vPlain = PlainFrames(strStream, bPlainRefused);

    kiv::linuxhost::CFrameReader reader(kLimit);
    std::vector<std::string> vRead;
    bool bRefused = false;
    for (std::size_t at = 0; at < strStream.size() && !bRefused;) {
        const std::size_t count = std::min(piece, strStream.size() - at);
        std::size_t used = 0;
        while (used < count) {
            const std::size_t took = reader.Feed(strStream.data() + at + used, count - used);
            if (took == std::string::npos) {
                bRefused = true;
                break;
            }
            Require(took <= count - used);
            used += took;
            if (reader.IsComplete()) {
                vRead.push_back(reader.Take());
            }
        }
        at += count;
    }
    Require(bRefused == bPlainRefused);
    Require(vRead == vPlain);
    for (const std::string& strFrame : vRead) {
        CompareWithJsonParser(strFrame);
    }
    // The whole input as one call, too: most inputs are no frames at all.
    CompareWithJsonParser(strStream);
    return 0;
}
