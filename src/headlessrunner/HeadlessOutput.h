// Everything the runner tells its driver goes through here: one line per happening, UTF-8, written
// whole and flushed, from whichever thread raised it.
#pragma once

#include <mutex>
#include <string>

class CHeadlessOutput
{
public:
    static CHeadlessOutput& GetSingleton();

    // Line breaks inside the text become "&#13;" and "&#10;" so a happening never spans lines.
    void WriteLine(const std::wstring& strLine);

private:
    std::mutex m_mutex;
};

// Switches stdout and stdin to raw bytes where the C library would translate line ends.
void PrepareConsoleStreams();
