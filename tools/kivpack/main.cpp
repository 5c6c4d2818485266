// kivpack: builds, inspects and extracts packages.
#include "kivpack/Commands.h"
#include "kivpack/TerminalProgress.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    // Whatever escapes the commands still ends as one line and the failure code, not an abort.
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return kiv::kivpack::RunKivpack(args, std::cout, std::cerr,
                                        kiv::kivpack::CTerminalProgress::StderrIsTerminal());
    } catch (const std::exception& problem) {
        std::cerr << "kivpack: " << problem.what() << "\n";
    }
    return kiv::kivpack::kExitFailed;
}
