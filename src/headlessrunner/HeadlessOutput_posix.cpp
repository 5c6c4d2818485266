#include "headlessrunner/HeadlessOutput.h"

#include <csignal>

// A driver that stops reading must not kill the run before its shutdown removed the temporary
// files: writes then fail quietly and the end of input ends the run.
void PrepareConsoleStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
}
