/*
 * Builds Markdown pieces for the generated reference: backtick code spans sized to fit their
 * content, fenced blocks, pipe tables and GitHub-style heading anchors. Callers pass raw cell
 * text, because each cell is escaped when its row is rendered. A CAnchors instance keeps state for
 * one page, so it must see that page's headings in the order they appear.
 */
#include "refgen/Markdown.h"

#include "system/SysStringHelper.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kiv::refgen {

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // (as "\\|" contains "|") is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string SafeCell(const std::string& cell)
{
    // Escaping pipes lets a cell hold "|" without splitting its row, and "<br>" keeps a multi-line
    // cell on one table line.
    return Replaced(Replaced(cell, "|", "\\|"), "\n", "<br>");
}

std::string Row(const std::vector<std::string>& cells)
{
    std::string row = "|";
    for (const std::string& cell : cells) {
        row += " " + SafeCell(cell) + " |";
    }
    return row + "\n";
}

} // namespace

std::string Utf8(const std::wstring& text)
{
    return CSysStringHelper::GetSingleton().ToUTF8(text);
}

std::string Code(const std::string& text)
{
    if (text.empty()) {
        return "(empty)";
    }
    // A text made only of spaces is named by its count, so three spaces give "(3 spaces)".
    if (text.find_first_not_of(' ') == std::string::npos) {
        return text.size() == 1 ? "(one space)" : "(" + std::to_string(text.size()) + " spaces)";
    }
    // The fence is one backtick longer than the longest run of backticks inside, so no run can
    // close it: "a``b" gives "```a``b```".
    std::size_t longestRun = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = c == '`' ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const std::string fence(longestRun + 1, '`');
    // A space goes inside each fence when the text starts or ends with a backtick or a space, so
    // "`x" becomes "`` `x ``".
    const bool bPad =
        text.front() == '`' || text.back() == '`' || text.front() == ' ' || text.back() == ' ';
    const std::string pad = bPad ? " " : "";
    return fence + pad + text + pad + fence;
}

std::string Code(const std::wstring& text)
{
    return Code(Utf8(text));
}

std::string Block(const std::vector<std::string>& lines)
{
    std::string block = "```\n";
    for (const std::string& line : lines) {
        block += line + "\n";
    }
    return block + "```\n";
}

CTable::CTable(std::vector<std::string> headers) : m_headers(std::move(headers)) {}

void CTable::Add(std::vector<std::string> cells)
{
    // Short rows get empty trailing cells and long rows lose their extra cells, so every row has
    // as many cells as there are headers.
    cells.resize(m_headers.size());
    m_rows.push_back(std::move(cells));
}

std::string CTable::Render() const
{
    std::string text = Row(m_headers) + "|";
    // The separator has one "---" per header, so two headers give "|---|---|".
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        text += "---|";
    }
    text += "\n";
    for (const std::vector<std::string>& row : m_rows) {
        text += Row(row);
    }
    return text;
}

std::string CAnchors::Next(const std::string& heading)
{
    std::string slug;
    for (const char c : heading) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits, "-" and "_" are kept in lower case, each space becomes "-", and every
        // other character is dropped: "Form styles" gives "form-styles".
        if (std::isalnum(byte) != 0 || c == '-' || c == '_') {
            slug += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            slug += '-';
        }
    }
    // The count before the increment numbers the repeats: the first "form-styles" stays bare and
    // the second becomes "form-styles-1".
    const int count = m_seen[slug]++;
    return count == 0 ? slug : slug + "-" + std::to_string(count);
}

} // namespace kiv::refgen
