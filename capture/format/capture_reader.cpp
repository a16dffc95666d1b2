// Reading captures: the header, frame lines, torn and corrupt lines.
#include "capture_format.h"
#include "capture_text.h"
#include "float_text.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace olva::capture {

namespace {

using text::ArgumentCount;
using text::FloatFromBits;

// ---- Decoding

template <typename T>
bool TakeNumber(std::string_view& text, T& value, int base = 10)
{
    // On success the digits are removed from the front of text, so callers chain Take* calls over
    // one view as a cursor; on failure text is left as it was. Base 16 is used for answer values
    // and NaN bits, which the writer puts in hex.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || ptr == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return true;
}

bool TakeChar(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

bool TakeFloat(std::string_view& text, float& value)
{
    // A '#' marks a float written as its raw bits in hex, which the writer uses for NaN so that
    // its sign and payload read back bit for bit.
    if (TakeChar(text, '#')) {
        uint32_t bits = 0;
        if (!TakeNumber(text, bits, 16)) {
            return false;
        }
        value = FloatFromBits(bits);
        return true;
    }
    // Not std::from_chars: libc++ has no float overload.
    const auto [ptr, ec] = text::FloatFromChars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return true;
}

std::optional<Call> CallOfLetter(char letter)
{
    // The index of a letter in kLetters is the Call's enum value, the same table CallLetter uses
    // when writing.
    for (std::size_t i = 0; i < kCallCount; ++i) {
        if (text::kLetters[i] == letter) {
            return static_cast<Call>(i);
        }
    }
    return std::nullopt;
}

// Parses one "KEY=ANSWER" token; error says what is wrong with it.
bool ParseEntry(std::string_view token, Entry& entry, std::string& error)
{
    // A copy is kept before token is consumed, so every error quotes the whole token.
    const std::string shown(token);
    const std::optional<Call> call = token.empty() ? std::nullopt : CallOfLetter(token.front());
    if (!call) {
        error = "unknown entry \"" + shown + "\"";
        return false;
    }
    token.remove_prefix(1);
    // Reset so that the arguments a call does not take stay 0, which makes these keys compare
    // equal to the writer's.
    entry = Entry{};
    entry.key.call = *call;
    // Arguments come in the order device, input type, id, separated by '.'. For example,
    // "B2.3=1f!-4" gives ClickStates, device 2, input type 3, value 0x1f written, result -4.
    const int arguments = ArgumentCount(*call);
    bool ok = true;
    if (arguments >= 1) {
        ok = ok && TakeNumber(token, entry.key.device);
    }
    if (arguments >= 2) {
        ok = ok && TakeChar(token, '.') && TakeNumber(token, entry.key.inputType);
    }
    if (arguments >= 3) {
        ok = ok && TakeChar(token, '.') && TakeNumber(token, entry.key.id);
    }
    if (!ok || !TakeChar(token, '=')) {
        error = "bad question in \"" + shown + "\"";
        return false;
    }
    Answer& answer = entry.answer;
    // '_' is the answer to a call whose output was not written; value and vector then stay 0.
    if (TakeChar(token, '_')) {
        answer.written = false;  // the runtime left the output alone
    } else {
        // An analog state is two floats joined by ','; every other call has one hex number.
        const bool ok = *call == Call::AnalogState ? TakeFloat(token, answer.vector.x) && TakeChar(token, ',') &&
                                                          TakeFloat(token, answer.vector.y)
                                                    : TakeNumber(token, answer.value, 16);
        if (!ok) {
            error = "bad answer in \"" + shown + "\"";
            return false;
        }
        answer.written = true;
    }
    // No '!' leaves result at 0. "!0" is rejected because the writer only writes '!' for a nonzero
    // result.
    if (TakeChar(token, '!') && (!TakeNumber(token, answer.result) || answer.result == 0)) {
        error = "bad result code in \"" + shown + "\"";
        return false;
    }
    // Any leftover text rejects the token, for example "C1=1x".
    if (!token.empty()) {
        error = "unexpected text after the answer in \"" + shown + "\"";
        return false;
    }
    return true;
}

// Parses a frame line (without its newline) into frame and out.entries.
bool ParseFrameLine(std::string_view line, Frame& frame, std::vector<Entry>& entries, std::string& error)
{
    // firstEntry is set before anything is pushed, so the caller can cut entries back to it on
    // failure. A line without "W=" or "end" means OLVA_WaitFrame returned 0, which the writer
    // leaves out.
    frame.firstEntry = entries.size();
    frame.entryCount = 0;
    frame.waitResult = 0;
    // "." is the line of a frame in which nothing changed.
    if (line == ".") {
        return true;
    }
    if (line.empty()) {
        error = "empty line";
        return false;
    }
    bool ended = false;
    bool waited = false;
    while (!line.empty()) {
        // Tokens are split on single spaces; a leading space or two spaces in a row yield an empty
        // token.
        const std::size_t space = line.find(' ');
        const std::string_view token = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (token.empty()) {
            error = "two spaces in a row";
            return false;
        }
        if (token == "end") {
            ended = true;
            // "end" marks a frame that closed the session without OLVA_WaitFrame.
            frame.waitResult.reset();
        } else if (token.substr(0, 2) == "W=") {
            std::string_view number = token.substr(2);
            int32_t result = 0;
            // The number must fill the rest of the token and be nonzero, since the writer never
            // writes "W=0".
            if (!TakeNumber(number, result) || !number.empty() || result == 0) {
                error = "bad OLVA_WaitFrame result \"" + std::string(token) + "\"";
                return false;
            }
            waited = true;
            frame.waitResult = result;
        } else if (token.substr(0, 2) == "X=") {
            std::string_view number = token.substr(2);
            if (!TakeNumber(number, frame.lostAnswers) || !number.empty()) {
                error = "bad lost-answer count \"" + std::string(token) + "\"";
                return false;
            }
        } else {
            Entry entry;
            if (!ParseEntry(token, entry, error)) {
                return false;
            }
            // Entries go into the capture-wide vector, so each frame covers a contiguous range of
            // it.
            entries.push_back(entry);
            ++frame.entryCount;
        }
    }
    if (ended && waited) {
        error = "a frame cannot both end the session and carry an OLVA_WaitFrame result";
        return false;
    }
    return true;
}

// The header is the magic, a space, the version, a space and a JSON object, such as "olva-capture
// 1 {}".
bool ParseHeader(std::string_view line, Capture& out, std::string& error)
{
    const std::string prefix = std::string(kMagic) + " ";
    if (line.substr(0, prefix.size()) != prefix) {
        error = "line 1: not a capture (it does not start with \"" + std::string(kMagic) + "\")";
        return false;
    }
    line.remove_prefix(prefix.size());
    int version = 0;
    if (!TakeNumber(line, version) || !TakeChar(line, ' ')) {
        error = "line 1: no format version after \"" + std::string(kMagic) + "\"";
        return false;
    }
    if (version != kFormatVersion) {
        error = "line 1: capture format version " + std::to_string(version) + " is not supported (this reader knows " +
                std::to_string(kFormatVersion) + ")";
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
    const nlohmann::json details = nlohmann::json::parse(line, nullptr, false);
    if (details.is_discarded() || !details.is_object()) {
        error = "line 1: the header's details are not a JSON object";
        return false;
    }
    out.version = version;
    // The details are kept as the raw text that was written, not as the parsed object.
    out.header = std::string(line);
    return true;
}

}  // namespace

// ---- Reading

bool Capture::Corrupt() const
{
    for (const Problem& problem : problems) {
        if (!problem.torn) {
            return true;
        }
    }
    return false;
}

bool LooksLikeCapture(std::string_view text)
{
    // The magic must be followed by a space, so a longer word that starts with it does not match.
    return text.substr(0, kMagic.size() + 1) == std::string(kMagic) + " ";
}

bool ReadCapture(std::string_view text, Capture& out, std::string& error)
{
    // Building strings, vectors and JSON can throw; catching here keeps the promise that reading
    // never throws.
    try {
        // The capture is built locally and moved into out only on success, so a bad header leaves
        // out untouched.
        Capture capture;
        const std::size_t headerEnd = text.find('\n');
        if (headerEnd == std::string_view::npos) {
            error = LooksLikeCapture(text) ? "line 1: the header is cut off (no newline)"
                                           : "line 1: not a capture (it does not start with \"" +
                                                 std::string(kMagic) + "\")";
            return false;
        }
        if (!ParseHeader(text.substr(0, headerEnd), capture, error)) {
            return false;
        }
        std::size_t position = headerEnd + 1;
        std::size_t lineNumber = 1;
        while (position < text.size()) {
            ++lineNumber;
            const std::size_t newline = text.find('\n', position);
            // A line without a newline is reported as torn and ignored, and the frames before it
            // still count.
            if (newline == std::string_view::npos) {
                capture.problems.push_back(
                    {lineNumber, true, "the last line is cut off (no newline): ignored"});
                break;
            }
            const std::string_view line = text.substr(position, newline - position);
            position = newline + 1;
            Frame frame;
            frame.line = lineNumber;
            std::string problem;
            if (!ParseFrameLine(line, frame, capture.entries, problem)) {
                // Entries the bad line already pushed are dropped, so entries only holds the
                // ranges of kept frames.
                capture.entries.resize(frame.firstEntry);
                capture.problems.push_back({lineNumber, false, problem + "; the rest of the file is not read"});
                break;
            }
            // A nullopt waitResult in the previous frame means that frame closed the session.
            if (!capture.frames.empty() && !capture.frames.back().waitResult) {
                // The writer never writes past the line that ended the
                // session, so this file was pieced together.
                capture.entries.resize(frame.firstEntry);
                capture.problems.push_back(
                    {lineNumber, false, "a frame after the line that ended the session; the rest is not read"});
                break;
            }
            capture.frames.push_back(frame);
        }
        // Problems found after the header still return true; callers tell them apart with
        // Corrupt().
        out = std::move(capture);
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot read the capture: ") + e.what();
        return false;
    }
}

bool ReadCaptureFile(const std::string& path, Capture& out, std::string& error)
{
    struct stat info {};
    // A stat failure is left to the open below to report; only an existing non-regular file, such
    // as a directory, is rejected here.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    // Binary mode keeps "\r\n" as it is, so the line splitting in ReadCapture sees the exact
    // bytes.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the capture file: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // bad() catches read errors during the copy; an empty file is not one and fails later as a
    // missing header.
    if (file.bad()) {
        error = path + ": cannot read the capture file";
        return false;
    }
    std::string problem;
    if (!ReadCapture(text.str(), out, problem)) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace olva::capture
