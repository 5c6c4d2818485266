// kivpack: builds, inspects and extracts packages.
#include "kivpack/Commands.h"
#include "kivpack/TerminalProgress.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return kiv::kivpack::RunKivpack(args, std::cout, std::cerr,
                                    kiv::kivpack::CTerminalProgress::StderrIsTerminal());
}
