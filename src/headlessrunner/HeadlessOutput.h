// Everything the runner tells its driver goes through here: one line per happening, UTF-8, written
// whole and flushed, from whichever thread raised it. Raw lines by default; in the JSON format
// each line is one object with the values decoded from the bridge's wire texts.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CHeadlessOutput
{
public:
    enum class EFormat { Raw, Json };

    static CHeadlessOutput& GetSingleton();

    // Set before the run starts.
    void SetFormat(EFormat format) { m_format = format; }

    void Form(int id, const std::wstring& strName);
    // strFunctionCall: the function name and its arguments joined by the field separator.
    void Event(int formId, const std::wstring& strFunctionCall);
    void Box(unsigned flags, const std::wstring& strCaption, const std::wstring& strMessage);
    // strEncoded: the text the player receives inside its string element. bBackslashesDoubled:
    // the dispatcher doubled them for an older movie's string literal.
    void Result(const std::wstring& strEncoded, bool bBackslashesDoubled);
    void State(int formId, const std::vector<std::pair<std::wstring, std::wstring>>& vFields);
    void Forms(const std::vector<std::pair<int, std::wstring>>& vForms);
    void Echo(const std::wstring& strText);
    void Error(const std::wstring& strMessage);
    void Trace(const std::wstring& strText);
    void Exit(int code);

private:
    bool IsJson() const { return m_format == EFormat::Json; }
    // Raw lines: line breaks inside become "&#13;" and "&#10;" so a happening never spans lines.
    void WriteLine(const std::wstring& strLine);

    std::atomic<EFormat> m_format{EFormat::Raw};
    std::mutex m_mutex;
};

// Switches stdout and stdin to raw bytes where the C library would translate line ends.
void PrepareConsoleStreams();

// The text as UTF-8 on the stream, a character without a UTF-8 form as U+FFFD.
void WriteText(std::FILE* pStream, const std::wstring& strText);
