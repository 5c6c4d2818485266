// Runs one command line through /bin/sh and collects everything it writes.
//
// Nothing the shell starts may outlive the runtime. Each shell leads a process group of its own,
// which its background processes join; the groups that may still have members are remembered,
// and EndAll kills them (SIGKILL: a group that ignored a polite request would stay). The module
// calls it when it is released at shutdown, and the runtime's handler for terminating signals
// calls it through the library's EndChildProcesses export.
#pragma once

#include <cstddef>
#include <string>

struct SShellRun
{
    std::string strStdout;
    // Empty once the command has written to its standard output, which is what the movie gets.
    std::string strStderr;
    // The stream wrote more than kOutputLimit bytes; the text holds the first kOutputLimit.
    bool bStdoutCut = false;
    bool bStderrCut = false;
    // The exit code, or the signal number when a signal ended the shell; -1 when it never ran.
    int status = -1;
};

class CShellProcess
{
public:
    // Blocks until the shell has ended and both of its output streams have closed. A background
    // process can hold a stream open for as long as it lives, so once the shell itself has ended
    // the streams get kOutputGraceSeconds more; then reading stops and the run returns what was
    // collected, the process left running until EndAll. Standard input is /dev/null: the
    // runtime's own input is not the command's to read, and a reader must not wait forever.
    // A run is refused (status -1) while EndAll holds, or when too many groups are still alive.
    static SShellRun Run(const std::string& strCommandLine);
    // Kills every remembered group and refuses new runs until AllowRuns. Async-signal-safe; waits
    // for a run on another thread that is between starting its shell and remembering its group.
    static void EndAll();
    static void AllowRuns();

    static constexpr int kOutputGraceSeconds = 2;
    // What is kept of each stream. Bytes beyond it are read and dropped, so the command still
    // runs to its end instead of stalling on a full pipe.
    static constexpr std::size_t kOutputLimit = std::size_t{16} << 20;
};
