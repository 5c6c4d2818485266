#include "system/TerminalMessageBoxPresenter.h"

#include <unistd.h>

bool IsStdinInteractive()
{
    return isatty(STDIN_FILENO) != 0;
}
