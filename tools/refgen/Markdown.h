// Small Markdown helpers for the reference pages: code spans, table cells and tables, and the
// heading anchors GitHub makes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kiv::refgen {

std::string Utf8(const std::wstring& text);

// A code span that shows the text exactly; empty and all-blank texts are named instead.
std::string Code(const std::string& text);
std::string Code(const std::wstring& text);

// A fenced block holding the lines as they are.
std::string Block(const std::vector<std::string>& lines);

class CTable
{
public:
    explicit CTable(std::vector<std::string> headers);
    // Cells are Markdown; pipes and line breaks are made safe here.
    void Add(std::vector<std::string> cells);
    bool Empty() const { return m_rows.empty(); }
    std::string Render() const;

private:
    std::vector<std::string> m_headers;
    std::vector<std::vector<std::string>> m_rows;
};

// The anchor of each heading of one page, numbered when a heading repeats ("-1", "-2").
class CAnchors
{
public:
    std::string Next(const std::string& heading);

private:
    std::map<std::string, int> m_seen;
};

} // namespace kiv::refgen
