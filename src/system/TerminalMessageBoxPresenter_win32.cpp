#include "system/TerminalMessageBoxPresenter.h"

#include <io.h>

#include <cstdio>

bool IsStdinInteractive()
{
    return _isatty(_fileno(stdin)) != 0;
}
