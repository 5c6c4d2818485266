#include "shellmodule/MacShellAPI.h"

#include "shellmodule/ShellProcess.h"
#include "system/SysStringHelper.h"

#include <algorithm>

static_assert(CShellProcess::kOutputLimit == std::size_t{16} << 20, "the notice names the limit");

namespace {

// A cut may fall inside a character: its first bytes go too, rather than becoming U+FFFD.
void DropPartialCharacter(std::string& strUTF8)
{
    std::size_t lead = strUTF8.size();
    while (lead > 0 && strUTF8.size() - lead < 3 &&
           (static_cast<unsigned char>(strUTF8[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead == 0) {
        return;
    }
    const auto first = static_cast<unsigned char>(strUTF8[lead - 1]);
    std::size_t length = 1;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
    }
    if (strUTF8.size() - (lead - 1) < length) {
        strUTF8.resize(lead - 1);
    }
}

} // namespace

CMacShellAPI& CMacShellAPI::GetSingleton()
{
    static CMacShellAPI api;
    return api;
}

void CMacShellAPI::exec(const std::wstring& strCommandLine)
{
    m_exitStatus = 0;
    std::string().swap(m_strOutput);
    if (strCommandLine.empty()) {
        return;
    }
    // Lines of any length run as given; truncating one could run a different command.
    const std::string strUTF8 = CSysStringHelper::GetSingleton().ToUTF8(strCommandLine);
    if (strUTF8.empty()) {
        return;
    }
    SShellRun run = CShellProcess::Run(strUTF8);
    const bool bStdout = !run.strStdout.empty();
    m_strOutput = std::move(bStdout ? run.strStdout : run.strStderr);
    if (bStdout ? run.bStdoutCut : run.bStderrCut) {
        DropPartialCharacter(m_strOutput);
        m_strOutput += kCutNotice;
    }
    m_exitStatus = run.status;
}

std::wstring CMacShellAPI::getOutput() const
{
    // UTF-8 whatever the locale: a byte that does not decode costs one U+FFFD, not the output.
    return CSysStringHelper::GetSingleton().FromUTF8(m_strOutput);
}

void CMacShellAPI::AnswerOutput(bool bFlash9, std::wstring& strAnswer) const
{
    // No more characters than bytes, and one more per doubled backslash (its byte is itself).
    std::size_t extra = 2;
    if (bFlash9) {
        for (const char c : m_strOutput) {
            extra += static_cast<std::size_t>(c == '\\');
        }
    }
    std::wstring().swap(strAnswer);
    strAnswer.reserve(m_strOutput.size() + extra);
    strAnswer += L'"';
    // Converted a piece at a time, so the whole output is never held wide twice. A piece ends
    // before a byte that starts a character, where a cut changes nothing of the decoding.
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const auto continues = [this](std::size_t at) {
        return (static_cast<unsigned char>(m_strOutput[at]) & 0xC0) == 0x80;
    };
    constexpr std::size_t kPiece = 65536;
    std::string strPiece;
    for (std::size_t from = 0; from < m_strOutput.size();) {
        std::size_t to = std::min(m_strOutput.size(), from + kPiece);
        while (to < m_strOutput.size() && to > from && continues(to)) {
            --to;
        }
        if (to == from) {
            to = std::min(m_strOutput.size(), from + kPiece);
            while (to < m_strOutput.size() && continues(to)) {
                ++to;
            }
        }
        strPiece.assign(m_strOutput, from, to - from);
        from = to;
        for (const wchar_t c : strings.FromUTF8(strPiece)) {
            if (c == L'\0') {
                strAnswer += static_cast<wchar_t>(0xFFFD);
                continue;
            }
            if (c == L'\\' && bFlash9) {
                strAnswer += L'\\';
            }
            strAnswer += c;
        }
    }
    strAnswer += L'"';
}
