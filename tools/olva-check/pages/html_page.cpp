/*
 * Turns plain text and numbers into pieces of HTML and wraps a finished body in a full page.
 * Escape makes text fit for element content and quoted attributes. Columns, Wrap and the private
 * OffsetOfColumn count UTF-8 code points by skipping continuation bytes (10xxxxxx), so a cut never
 * lands inside a multi-byte character. Number prints a fixed count of decimals and drops the minus
 * sign from values that round to zero. Document puts the escaped title and kBaseStyle, followed by
 * the caller's style, around a body that must already be markup.
 */
#include "html_page.h"

#include <cmath>
#include <cstdio>

namespace olva::check::html {

// The control characters replaced are bytes below 0x20 other than newline and tab (a carriage
// return included) and 0x7F. Each becomes the three UTF-8 bytes of U+FFFD, so the output can be
// longer than the reserved size. Bytes of 0x80 and above pass through, so valid UTF-8 stays
// intact.
std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
                out += "\xEF\xBF\xBD";  // U+FFFD
            } else {
                out += c;
            }
        }
    }
    return out;
}

namespace {

bool IsContinuation(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset after `count` characters of text, or text.size().
std::size_t OffsetOfColumn(std::string_view text, std::size_t count) noexcept
{
    // The index moves only over bytes, and `seen` counts lead bytes. For "aéb" and count 2: 'a' at
    // 0 makes seen 1, the lead byte of 'é' at 1 makes seen 2, its continuation byte at 2 is
    // skipped, and 'b' at 3 returns 3. When the text has count or fewer characters, the loop ends
    // and returns text.size().
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i])) {
            if (seen == count) {
                return i;
            }
            ++seen;
        }
    }
    return i;
}

}  // namespace

// Counts each byte that is not a continuation byte, which is one per code point. A stray
// continuation byte counts as nothing.
std::size_t Columns(std::string_view text) noexcept
{
    std::size_t count = 0;
    for (const char c : text) {
        count += IsContinuation(c) ? 0 : 1;
    }
    return count;
}

std::vector<std::string> Wrap(std::string_view text, std::size_t columns)
{
    // A width of zero would make the word-cutting loop below cut zero bytes forever, so it is
    // raised to one.
    if (columns == 0) {
        columns = 1;
    }
    std::vector<std::string> lines;
    std::string line;
    std::size_t lineColumns = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
        lineColumns = 0;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        // One word and the spaces that end it.
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view word = text.substr(start, end - start);
        // Words are split on single spaces, so a run of spaces gives empty words. Those are
        // skipped, which collapses the run into one space or a line break.
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        std::size_t wordColumns = Columns(word);
        // Tracing "ab cde fghijkl" at 4 columns: "ab" starts the line. "cde" needs 2+1+3=6>4, so
        // "ab" is flushed. "fghijkl" needs 3+1+7>4, so "cde" is flushed, "fghi" goes out as a
        // whole line, and "jkl" starts the last line.
        if (lineColumns > 0 && lineColumns + 1 + wordColumns > columns) {
            flush();
        }
        // A word longer than a line (the line is empty here) is cut into
        // pieces of a whole line.
        while (wordColumns > columns) {
            const std::size_t cut = OffsetOfColumn(word, columns);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
            wordColumns -= columns;
        }
        if (word.empty()) {
            continue;
        }
        if (lineColumns > 0) {
            line += ' ';
            ++lineColumns;
        }
        line += word;
        lineColumns += wordColumns;
    }
    // Empty or all-space text produces no words, yet still returns one empty line, so callers can
    // always take front().
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string Number(double value, int decimals)
{
    // NaN and infinities print as a bare "0" whatever `decimals` is.
    if (!std::isfinite(value)) {
        return "0";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Anything that rounds to zero prints as zero without a sign. For example, -0.04 with one
    // decimal prints "-0.0" and becomes "0.0", and -0.3 with none prints "-0" and becomes "0".
    if (out == "-0" || out.find_first_not_of("-0.") == std::string::npos) {
        out = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    }
    return out;
}

const char* const kBaseStyle = R"(
:root { color-scheme: light; }
body { margin: 24px 32px; font: 14px/1.45 "DejaVu Sans", "Liberation Sans", sans-serif; color: #1d2330;
       background: #f6f7f9; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 28px 0 6px; }
code, .mono { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 13px; }
.sub { color: #5a6273; margin: 0 0 12px; }
.card { background: #fff; border: 1px solid #dde1e8; border-radius: 8px; padding: 14px 18px; margin: 14px 0; }
.card > h2:first-child { margin-top: 2px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 6px 0; }
dl.facts dt { color: #5a6273; }
dl.facts dd { margin: 0; }
ul.findings { list-style: none; padding: 0; margin: 8px 0 0; }
ul.findings li { margin: 6px 0; padding: 6px 10px; border-left: 4px solid #d08a00; background: #fff8e6; }
ul.findings li.error { border-color: #c0392b; background: #fdecea; }
.code { font-weight: bold; }
.loc { color: #5a6273; font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 12px; }
svg text { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; }
)";

// The 4096 bytes reserved cover the frame and the base style sheet. Only the title is escaped
// here. The style follows kBaseStyle, so a page rule of equal specificity overrides the shared
// one.
std::string Document(std::string_view title, std::string_view style, std::string_view body)
{
    std::string page;
    page.reserve(body.size() + 4096);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"generator\" content=\"olva-check\">\n<title>";
    page += Escape(title);
    page += "</title>\n<style>";
    page += kBaseStyle;
    page += style;
    page += "</style>\n</head>\n<body>\n";
    page += body;
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace olva::check::html
