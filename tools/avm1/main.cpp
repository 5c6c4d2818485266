// avm1dis: lists the tags and AVM1 actions of a movie, or a bare block of action records.
#include "avm1/Disassembler.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kUsageExit = 2;
constexpr const char* kVersion = "avm1dis 1.0";

const char kUsage[] = "usage: avm1dis FILE.swf\n"
                      "       avm1dis --actions FILE   action records as in a DoAction body\n"
                      "options:\n"
                      "  -h, --help     this text\n"
                      "  --version      the program's version\n";

int Usage(const std::string& problem)
{
    std::cerr << "avm1dis: " << problem << "\n" << kUsage;
    return kUsageExit;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << kVersion << "\n";
        return 0;
    }
    const bool actionsOnly = !args.empty() && args[0] == "--actions";
    if (args.size() != (actionsOnly ? 2U : 1U) || (!actionsOnly && args[0].rfind('-', 0) == 0)) {
        return Usage(args.empty() ? "no file given" : "unexpected arguments");
    }
    const std::string& path = args.back();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "avm1dis: cannot open " << path << "\n";
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::string text;
    std::string error;
    const bool ok = actionsOnly
                        ? kiv::avm1::DisassembleActions(bytes.data(), bytes.size(), text, error)
                        : kiv::avm1::DisassembleMovie(bytes.data(), bytes.size(), text, error);
    std::cout << text;
    if (!ok) {
        std::cerr << "avm1dis: " << path << ": " << error << "\n";
        return 1;
    }
    return 0;
}
