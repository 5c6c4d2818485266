// Runs one command line through /bin/sh and collects everything it writes.
#pragma once

#include <string>

struct SShellRun
{
    std::string strStdout;
    std::string strStderr;
    // The exit code, or the signal number when a signal ended the shell; -1 when it never ran.
    int status = -1;
};

class CShellProcess
{
public:
    // Blocks until the shell has ended. Standard input is the caller's own.
    static SShellRun Run(const std::string& strCommandLine);
};
