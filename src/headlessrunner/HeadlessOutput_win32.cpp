#include "headlessrunner/HeadlessOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void PrepareConsoleStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}
