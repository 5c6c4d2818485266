// kivswf: writes a small test movie, or prints the header of an existing one.
#include "swfwriter/SwfHeader.h"
#include "swfwriter/SwfMovie.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr int kUsageExit = 2;

const char kUsage[] = "usage: kivswf [options] -o OUT.swf\n"
                      "       kivswf --info FILE.swf\n"
                      "options:\n"
                      "  --version N          SWF version (1..255, default 10)\n"
                      "  --compress           zlib-compressed body (CWS), version 6 or later\n"
                      "  --width W --height H stage size in pixels (default 550 x 400)\n"
                      "  --background RRGGBB  background colour (default FFFFFF)\n"
                      "  --frame-rate F       frames per second (default 24)\n"
                      "  --frames N           number of frames (default 1)\n"
                      "  --label TEXT         frame label on the first frame\n"
                      "  --trace TEXT         DoAction on the first frame that traces TEXT\n"
                      "  --rectangle RRGGBB   a centred rectangle of that colour\n";

int Usage(const std::string& problem)
{
    std::cerr << "kivswf: " << problem << "\n" << kUsage;
    return kUsageExit;
}

bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < -0x7FFFFFFFL || parsed > 0x7FFFFFFFL) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool ParseColour(std::string text, std::uint32_t& value)
{
    if (!text.empty() && text[0] == '#') {
        text.erase(0, 1);
    }
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    value = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

int PrintInfo(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "kivswf: cannot open " << path << "\n";
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    kiv::swf::SwfHeader header;
    std::string error;
    if (!kiv::swf::ReadSwfHeader(bytes.data(), bytes.size(), header, error)) {
        std::cerr << "kivswf: " << path << ": " << error << "\n";
        return 1;
    }
    std::cout << path << ": " << (header.compressed ? "CWS" : "FWS") << " version "
              << header.version << ", " << header.fileLength << " bytes inflated, stage "
              << (header.xMax - header.xMin) / 20 << " x " << (header.yMax - header.yMin) / 20
              << " px, " << header.frameRate << " fps, " << header.frameCount << " frame(s), "
              << header.tagCodes.size() << " tags\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    kiv::swf::MovieSettings settings;
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--compress") {
            settings.compress = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            return Usage(arg == "--info" || arg == "-o" || arg.rfind("--", 0) == 0
                             ? "missing value after " + arg
                             : "unexpected argument " + arg);
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--info") {
            return PrintInfo(value);
        } else if (arg == "-o") {
            outPath = value;
        } else if (arg == "--version") {
            ok = ParseInt(value, settings.version);
        } else if (arg == "--width") {
            ok = ParseInt(value, settings.width);
        } else if (arg == "--height") {
            ok = ParseInt(value, settings.height);
        } else if (arg == "--frames") {
            ok = ParseInt(value, settings.frameCount);
        } else if (arg == "--frame-rate") {
            char* end = nullptr;
            settings.frameRate = std::strtod(value.c_str(), &end);
            ok = !value.empty() && *end == '\0';
        } else if (arg == "--background") {
            ok = ParseColour(value, settings.background);
        } else if (arg == "--rectangle") {
            settings.rectangle = ParseColour(value, settings.rectangleColour);
            ok = settings.rectangle;
        } else if (arg == "--label") {
            settings.frameLabel = value;
        } else if (arg == "--trace") {
            settings.traceText = value;
        } else {
            return Usage("unknown option " + arg);
        }
        if (!ok) {
            return Usage("bad value '" + value + "' for " + arg);
        }
    }
    if (outPath.empty()) {
        return Usage("no output file (-o)");
    }

    std::vector<unsigned char> movie;
    std::string error;
    if (!kiv::swf::BuildMovie(settings, movie, error)) {
        std::cerr << "kivswf: " << error << "\n";
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(movie.data()),
              static_cast<std::streamsize>(movie.size()));
    if (!out.flush()) {
        std::cerr << "kivswf: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}
