/*
 * Decides whether to colour output and lays plain text out for the terminal. Style::Wrap adds an
 * ANSI escape around text only when colour was chosen at construction, so callers format the same
 * way either way. WrapWords and Columns measure in bytes, and Columns uses Pad to line its cells
 * up.
 */
#include "terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace olva::check {

bool ColourWanted()
{
    // Only presence is tested, so NO_COLOR set to an empty value also turns colour off.
    if (std::getenv("NO_COLOR") != nullptr) {
        return false;
    }
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) {
        return false;
    }
    // A pipe or a file gives 0 here, so redirected output is plain.
    return isatty(STDOUT_FILENO) == 1;
}

std::string Style::Wrap(const char* code, std::string_view text) const
{
    if (!m_colour) {
        return std::string(text);
    }
    // Code "1;31" gives "\x1b[1;31m" + text + "\x1b[0m"; the trailing code resets every attribute.
    std::string out = "\x1b[";
    out += code;
    out += 'm';
    out += text;
    out += "\x1b[0m";
    return out;
}

std::vector<std::string> WrapWords(std::string_view text, std::size_t width, std::size_t indent)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        // Runs of spaces are skipped, so doubled spaces collapse to one.
        while (start < text.size() && text[start] == ' ') {
            ++start;
        }
        if (start >= text.size()) {
            break;
        }
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        start = end;
        if (line.empty()) {
            // The first line gets no indent; every later line starts with indent spaces, which
            // count toward width.
            line.assign(lines.empty() ? 0 : indent, ' ');
            line += word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line.assign(indent, ' ');
            line += word;
        }
    }
    // Empty or all-space text gives one empty line, never an empty vector.
    if (!line.empty() || lines.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> Columns(const std::vector<std::string>& items, std::size_t indent, std::size_t width)
{
    std::vector<std::string> rows;
    if (items.empty()) {
        return rows;
    }
    std::size_t cell = 0;
    for (const std::string& item : items) {
        cell = std::max(cell, item.size());
    }
    constexpr std::size_t kGap = 2;
    const std::size_t room = width > indent ? width - indent : 1;
    // Every cell but the last takes the widest item plus a 2-space gap: room 76 and cell 10 give
    // (76+2)/12 = 6 columns.
    const std::size_t columns = std::max<std::size_t>(1, (room + kGap) / (cell + kGap));
    const std::size_t rowCount = (items.size() + columns - 1) / columns;
    for (std::size_t row = 0; row < rowCount; ++row) {
        std::string line(indent, ' ');
        for (std::size_t column = 0; column < columns; ++column) {
            // Filled column by column: 7 items in 3 columns give rowCount 3, so row 0 holds items
            // 0, 3 and 6.
            const std::size_t index = column * rowCount + row;
            if (index >= items.size()) {
                break;
            }
            // The last cell of a row is not padded, so rows carry no trailing spaces.
            const bool last = column + 1 == columns || index + rowCount >= items.size();
            line += last ? items[index] : Pad(items[index], cell + kGap);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

std::string Pad(std::string_view text, std::size_t width)
{
    std::string out(text);
    if (out.size() < width) {
        out.append(width - out.size(), ' ');
    }
    return out;
}

}  // namespace olva::check
