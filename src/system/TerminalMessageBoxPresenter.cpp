#include "system/TerminalMessageBoxPresenter.h"

#include "system/MessageBoxButtons.h"
#include "system/SysStringHelper.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMaxQuestions = 3;

std::string Narrow(const std::wstring& text)
{
    return CSysStringHelper::GetSingleton().ToUTF8(text);
}

std::string Trimmed(const char* line)
{
    std::string text(line);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    return text.substr(start);
}

bool SameLabel(const std::string& answer, const std::string& label)
{
    if (answer.size() != label.size()) {
        return false;
    }
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(answer[i])) !=
            std::tolower(static_cast<unsigned char>(label[i]))) {
            return false;
        }
    }
    return true;
}

// Index of the button the answer names (its number or its label), or -1.
int FindButton(const std::string& answer, const std::vector<SMessageBoxButton>& vButtons)
{
    char* end = nullptr;
    const long number = std::strtol(answer.c_str(), &end, 10);
    if (end != answer.c_str() && *end == '\0' && number >= 1 &&
        number <= static_cast<long>(vButtons.size())) {
        return static_cast<int>(number - 1);
    }
    for (std::size_t i = 0; i < vButtons.size(); ++i) {
        if (SameLabel(answer, Narrow(vButtons[i].strLabel))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

CTerminalMessageBoxPresenter::CTerminalMessageBoxPresenter()
    : CTerminalMessageBoxPresenter(stdin, stderr, IsStdinInteractive())
{}

CTerminalMessageBoxPresenter::CTerminalMessageBoxPresenter(FILE* in, FILE* out, bool bInteractive)
    : m_pIn(in), m_pOut(out), m_bInteractive(bInteractive && in != nullptr)
{}

int CTerminalMessageBoxPresenter::Present(const std::wstring& message, const std::wstring& caption,
                                          unsigned flags, void* /*hwnd*/)
{
    const std::vector<SMessageBoxButton> vButtons = GetMessageBoxButtons(flags);
    std::fprintf(m_pOut, "\n[ %s ]\n%s\n", Narrow(caption).c_str(), Narrow(message).c_str());
    for (std::size_t i = 0; i < vButtons.size(); ++i) {
        std::fprintf(m_pOut, "  %u) %s%s\n", static_cast<unsigned>(i + 1),
                     Narrow(vButtons[i].strLabel).c_str(), i == 0 ? " (default)" : "");
    }
    int chosen = 0;
    for (int attempt = 0; m_bInteractive && attempt < kMaxQuestions; ++attempt) {
        std::fprintf(m_pOut, "Choose 1-%u: ", static_cast<unsigned>(vButtons.size()));
        std::fflush(m_pOut);
        char line[256];
        if (std::fgets(line, sizeof line, m_pIn) == nullptr) {
            break;
        }
        const std::string answer = Trimmed(line);
        if (answer.empty()) {
            break;
        }
        const int index = FindButton(answer, vButtons);
        if (index >= 0) {
            chosen = index;
            break;
        }
    }
    std::fprintf(m_pOut, "-> %s\n",
                 Narrow(vButtons[static_cast<std::size_t>(chosen)].strLabel).c_str());
    std::fflush(m_pOut);
    return static_cast<int>(vButtons[static_cast<std::size_t>(chosen)].result);
}
