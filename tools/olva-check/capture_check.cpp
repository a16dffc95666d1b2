/*
 * Reads a capture file, turns a failed read, torn or corrupt lines and lost answers into findings,
 * and summarises the session the capture holds. Summarise walks the per-frame hand timeline,
 * counting rising edges of each click and touch mask bit and keeping the least and greatest value
 * of each analog slot. Devices replays the recorded answers frame by frame until the first
 * successful supported-device answer. RunCaptureCheck then writes either one JSON document or a
 * text report, with the replayed actions when options.replay is set. Both forms end with the
 * findings and return their exit status.
 */
#include "capture_check.h"

#include "findings.h"
#include "terminal.h"
#include "wording.h"

#include "capture_format.h"
#include "input/model/digital_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

namespace olva::check {

namespace {

using capture::Hand;
using capture::HandFrame;
using json = nlohmann::ordered_json;

// Indexed by a hand's position in HandFrame::hands, as the text report's loop over h uses it.
constexpr std::array<const char*, 2> kHandNames = {"right", "left"};
// Slot order follows analog[slot] and analogRead[slot]; the text report gives two axes only to
// slot 0.
constexpr std::array<const char*, 3> kSlotNames = {"position", "trigger", "grip"};

// A running least and greatest value; seen stays false until the first non-NaN value arrives, so a
// slot never read can be left out.
struct Range {
    bool seen = false;
    float min = 0.0f;
    float max = 0.0f;

    void Add(float value)
    {
        if (value != value) {
            return;  // a NaN has no place in a range
        }
        // The first value sets both ends, because the default zeros would otherwise stretch the
        // range: values 0.3 then 0.8 would report a minimum of 0 instead of 0.3.
        min = seen ? std::min(min, value) : value;
        max = seen ? std::max(max, value) : value;
        seen = true;
    }
};

struct HandSummary {
    // Overwritten by each frame where the hand is present, so it holds the last such frame's
    // value; empty when the hand was never present.
    std::optional<int32_t> inputType;
    std::size_t connectedFrames = 0;
    std::size_t answeredFrames = 0;  // frames with an answer to the connection question
    std::map<int, int> presses;  // click mask bit -> rising edges
    std::map<int, int> touches;  // touch mask bit -> rising edges
    std::array<Range, 3> x;      // by slot
    std::array<Range, 3> y;
};

// Counts bits that are set in after but clear in before. For example, before 0b0101 and after
// 0b0110 give rising 0b0010, so only counts[1] goes up: bit 0 fell and bit 2 was already held.
void CountRises(uint64_t before, uint64_t after, std::map<int, int>& counts)
{
    const uint64_t rising = after & ~before;
    for (int bit = 0; bit < 64; ++bit) {
        // Shift binds tighter than &, so this tests (rising >> bit) & 1.
        if ((rising >> bit & 1u) != 0) {
            ++counts[bit];
        }
    }
}

std::array<HandSummary, 2> Summarise(const std::vector<HandFrame>& timeline)
{
    std::array<HandSummary, 2> hands;
    // The previous masks start at zero, so a bit already set in the first frame counts as one
    // press.
    std::array<uint64_t, 2> click{};
    std::array<uint64_t, 2> touch{};
    for (const HandFrame& frame : timeline) {
        for (std::size_t h = 0; h < 2; ++h) {
            const capture::HandState& state = frame.hands[h];
            HandSummary& summary = hands[h];
            if (state.present) {
                summary.inputType = state.inputType;
            }
            summary.connectedFrames += state.connected ? 1 : 0;
            summary.answeredFrames += state.connectionAnswered ? 1 : 0;
            // The edges are counted against the previous frame's masks before those masks are
            // overwritten; swapping the two steps would never count a rise.
            CountRises(click[h], state.click, summary.presses);
            CountRises(touch[h], state.touch, summary.touches);
            click[h] = state.click;
            touch[h] = state.touch;
            for (std::size_t slot = 0; slot < 3; ++slot) {
                // Only slots read in this frame feed the ranges, so an unread slot keeps seen
                // false and is omitted from both reports.
                if (state.analogRead[slot]) {
                    summary.x[slot].Add(state.analog[slot].x);
                    summary.y[slot].Add(state.analog[slot].y);
                }
            }
        }
    }
    return hands;
}

// Falls back to the raw number when ControllerKindWords has no words for it, e.g. "input type 7".
std::string KindName(int32_t inputType)
{
    const char* words = ControllerKindWords(inputType);
    return words != nullptr ? words : "input type " + std::to_string(inputType);
}

// %g gives the shortest form: 0.5 becomes "0.5" and 1.0 becomes "1". 32 bytes holds any %g
// rendering of a double.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A range whose ends are equal prints as one number, e.g. "0"; otherwise it prints as "-1 .. 1".
std::string RangeText(const Range& range)
{
    return range.min == range.max ? Number(range.min) : Number(range.min) + " .. " + Number(range.max);
}

// The inputs a mask bit stands for on a controller kind, as the library's
// digital rules read them ("trigger", "b/menu" where the touch controller
// shares a bit); empty for a bit no rule reads or another kind.
std::string InputsOfBit(std::optional<int32_t> inputType, int bit)
{
    using input::Button;
    // Each index b is cast to input::Button, so this order must follow that enum's values.
    constexpr std::array<const char*, 8> kButtonNames = {"a", "b", "x", "y", "menu", "grip", "trigger", "thumbstick"};
    // Only joystick and touch kinds get names; a missing or other input type leaves every bit
    // unnamed.
    if (!inputType || (*inputType != OLVA_INPUT_TYPE_JOYSTICK && *inputType != OLVA_INPUT_TYPE_TOUCH)) {
        return "";
    }
    std::string names;
    for (std::size_t b = 0; b < kButtonNames.size(); ++b) {
        // Several buttons can share one bit on a kind, so every match is joined with "/".
        if (input::ButtonBitNumber(static_cast<Button>(b), *inputType) == static_cast<uint32_t>(bit)) {
            names += (names.empty() ? "" : "/") + std::string(kButtonNames[b]);
        }
    }
    return names;
}

// A bit no rule reads shows bare, e.g. "(bit 4) 1"; an empty map prints "none".
std::string Counts(const std::map<int, int>& counts, std::optional<int32_t> inputType)
{
    std::string text;
    for (const auto& [bit, count] : counts) {
        const std::string inputs = InputsOfBit(inputType, bit);
        text += (text.empty() ? "" : ", ") + (inputs.empty() ? "" : inputs + " ") + "(bit " + std::to_string(bit) +
                ") " + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

// The devices of the supported-device mask and their input types, as the
// first frame that answered them said.
json Devices(const capture::Capture& capture)
{
    // The state gathers answers frame by frame, so Apply must run before Find to see this frame's
    // answers.
    capture::AnswerState state;
    json devices = json::array();
    for (const capture::Frame& frame : capture.frames) {
        state.Apply(capture, frame);
        const capture::Answer* mask = state.Find({capture::Call::SupportedDevices, 0, 0, 0});
        // Frames are skipped until the mask has been written with result 0.
        if (mask == nullptr || !mask->written || mask->result != 0) {
            continue;
        }
        // Each of the 64 mask bits that is set becomes one entry.
        for (int device = 0; device < 64; ++device) {
            if ((mask->value >> device & 1u) == 0) {
                continue;
            }
            json entry = {{"device", device}};
            const char* name = device == OLVA_DEVICE_TYPE_RIGHT_CONTROLLER  ? "right hand"
                               : device == OLVA_DEVICE_TYPE_LEFT_CONTROLLER ? "left hand"
                               : device == OLVA_DEVICE_TYPE_GAMEPAD         ? "gamepad"
                                                                            : "other device";
            entry["name"] = name;
            // The input type is looked up in the same accumulated state, so it is the answer as of
            // the frame that answered the mask.
            const capture::Answer* type = state.Find({capture::Call::DeviceInputType, device, 0, 0});
            if (type != nullptr && type->written && type->result == 0) {
                entry["inputType"] = type->value;
                entry["kind"] = KindName(static_cast<int32_t>(type->value));
            }
            devices.push_back(entry);
        }
        // Only the first frame with a successful mask is used; later answers are never looked at.
        break;
    }
    return devices;
}

json HandJson(const HandSummary& hand)
{
    json out = json::object();
    if (hand.inputType) {
        out["inputType"] = *hand.inputType;
        out["kind"] = KindName(*hand.inputType);
    }
    out["connectedFrames"] = hand.connectedFrames;
    out["connectionAnsweredFrames"] = hand.answeredFrames;
    // One pass over each map; comparing the pointer picks the JSON key.
    for (const auto* counts : {&hand.presses, &hand.touches}) {
        json list = json::array();
        for (const auto& [bit, count] : *counts) {
            list.push_back({{"bit", bit}, {"inputs", InputsOfBit(hand.inputType, bit)}, {"count", count}});
        }
        out[counts == &hand.presses ? "presses" : "touches"] = list;
    }
    json analog = json::object();
    for (std::size_t slot = 0; slot < 3; ++slot) {
        // Whether x was seen decides if the slot is written; y is written beside it as its own
        // [min, max].
        if (!hand.x[slot].seen) {
            continue;
        }
        analog[kSlotNames[slot]] = {{"x", {hand.x[slot].min, hand.x[slot].max}},
                                    {"y", {hand.y[slot].min, hand.y[slot].max}}};
    }
    out["analog"] = analog;
    return out;
}

// Frame numbers, the first few of a long list.
std::string Frames(const std::vector<int64_t>& frames)
{
    // At most eight numbers are shown, e.g. ten frames print the first eight followed by ", ...".
    constexpr std::size_t kShown = 8;
    std::string text;
    for (std::size_t i = 0; i < frames.size() && i < kShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(frames[i]);
    }
    return frames.size() > kShown ? text + ", ..." : text;
}

// For example, count 1 with frames {12} gives "1 press (frame 12)", and count 3 gives "3 presses
// (frames 4, 9, 20)".
std::string Edges(std::size_t count, const char* one, const char* many, const std::vector<int64_t>& frames)
{
    return std::to_string(count) + " " + (count == 1 ? one : many) +
           (frames.empty() ? "" : " (frame" + std::string(frames.size() == 1 ? " " : "s ") + Frames(frames) + ")");
}

// One line: presses and releases of a boolean action, ranges and changes of
// an analog one, or why every query failed.
std::string ActionText(const ActionSummary& action)
{
    // A note replaces every other detail of the action.
    if (!action.note.empty()) {
        return action.note;
    }
    if (action.boolean) {
        // A boolean action with no presses reads "never pressed", whatever its releases hold.
        return action.presses.empty() ? std::string("never pressed")
                                      : Edges(action.presses.size(), "press", "presses", action.presses) + ", " +
                                            Edges(action.releases.size(), "release", "releases", action.releases);
    }
    constexpr std::array<const char*, 2> kAxes = {"x", "y"};
    std::string text;
    for (std::size_t axis = 0; axis < action.ranges.size() && axis < kAxes.size(); ++axis) {
        // The stored pair is run through Range so that it shares RangeText's formatting; Add drops
        // a NaN end.
        Range range;
        range.Add(action.ranges[axis].first);
        range.Add(action.ranges[axis].second);
        text += std::string(axis == 0 ? "" : "   ") + kAxes[axis] + " " + RangeText(range);
    }
    // For example, 0 changes gives ", no change", 1 gives ", 1 change" and 5 gives ", 5 changes".
    return text + (action.changes == 0 ? ", no change" :
                   action.changes == 1 ? ", 1 change" : ", " + std::to_string(action.changes) + " changes");
}

json ReplayJson(const CaptureReplayReport& replay)
{
    json actions = json::array();
    for (const ActionSummary& action : replay.actions) {
        json entry = {{"name", action.name}, {"type", action.type}};
        if (action.boolean) {
            entry["presses"] = action.presses;
            entry["releases"] = action.releases;
        } else {
            for (std::size_t axis = 0; axis < action.ranges.size() && axis < 2; ++axis) {
                entry[axis == 0 ? "x" : "y"] = {action.ranges[axis].first, action.ranges[axis].second};
            }
            entry["changes"] = action.changes;
        }
        if (!action.note.empty()) {
            entry["note"] = action.note;
        }
        actions.push_back(entry);
    }
    return {{"manifest", replay.manifest}, {"runtime", replay.runtime}, {"actions", actions}};
}

}  // namespace

int RunCaptureCheck(const CaptureOptions& options, std::ostream& out)
{
    // Colour is used only for text output, and only when ColourWanted allows it.
    const Style style(!options.json && ColourWanted());
    Findings findings;
    capture::Capture capture;
    std::string error;
    const bool read = capture::ReadCaptureFile(options.file, capture, error);
    // A failed read does not stop the run: the loops below still go through whatever capture
    // holds, and only the summary parts are gated on read.
    if (!read) {
        // The reader's message starts with the file name, which the finding
        // shows already.
        const std::string prefix = options.file + ": ";
        // rfind(prefix, 0) == 0 is a starts-with test; the prefix is cut only when the message
        // begins with it.
        findings.Add(Severity::Error, "capture-unreadable", options.file, "",
                     error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    }
    uint32_t lost = 0;
    std::size_t waitFailures = 0;
    for (const capture::Frame& frame : capture.frames) {
        lost += frame.lostAnswers;
        // A frame counts as a failure only when it has a wait result and that result is non-zero;
        // a frame with no wait result counts as 0.
        waitFailures += frame.waitResult.value_or(0) != 0 ? 1 : 0;
    }
    for (const capture::Problem& problem : capture.problems) {
        // A torn line becomes a warning and any other problem an error, which feeds the exit
        // status.
        findings.Add(problem.torn ? Severity::Warning : Severity::Error, problem.torn ? "torn-line" : "corrupt-line",
                     options.file, "line " + std::to_string(problem.line), problem.what);
    }
    if (lost != 0) {
        findings.Add(Severity::Warning, "lost-answers", options.file, "",
                     std::to_string(lost) + " answers were not recorded: the session asked more than " +
                         std::to_string(capture::FrameRecorder::kMaxQuestions) + " distinct questions");
    }
    // The session counts as ended when the last frame has no wait result; an empty capture never
    // counts as ended.
    const bool ended = !capture.frames.empty() && !capture.frames.back().waitResult;
    const std::array<HandSummary, 2> hands = Summarise(capture::HandTimeline(capture));
    const json devices = Devices(capture);

    if (options.json) {
        json report = {{"file", options.file}};
        if (read) {
            report["version"] = capture.version;
            // Parsing with exceptions turned off gives a discarded value instead of throwing on a
            // bad header.
            report["header"] = json::parse(capture.header, nullptr, false);
            report["frames"] = capture.frames.size();
            report["ended"] = ended;
            report["waitFailures"] = waitFailures;
            report["devices"] = devices;
            report["hands"] = {{"right", HandJson(hands[capture::kRight])}, {"left", HandJson(hands[capture::kLeft])}};
            if (options.replay) {
                report["replay"] = ReplayJson(*options.replay);
            }
        }
        // Findings are added even when the read failed, so the document always holds the file and
        // its findings.
        findings.AddToJson(report, options.strict);
        out << report.dump(2) << '\n';
        return findings.ExitStatus(options.strict);
    }

    out << style.Bold("Capture") << "  " << options.file << '\n';
    if (read) {
        const json header = json::parse(capture.header, nullptr, false);
        std::string details;
        // A header that is not an object adds nothing. String values appear unquoted and other
        // values as JSON text, e.g. {"rate":90} gives ", rate 90".
        if (header.is_object()) {
            for (const auto& item : header.items()) {
                details += ", " + item.key() + " " + (item.value().is_string() ? item.value().get<std::string>()
                                                                                : item.value().dump());
            }
        }
        out << "Format   version " << capture.version << details << '\n';
        out << "Frames   " << capture.frames.size()
            << (ended ? " (the session ended at OLVA_DestroyRuntime or exit)"
                      : " (no end line: the process stopped without ending the session)")
            << '\n';
        if (waitFailures != 0) {
            out << "         " << waitFailures << " OLVA_WaitFrame calls failed\n";
        }
        out << "Devices  ";
        if (devices.empty()) {
            out << "none recorded";
        }
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const json& device = devices[i];
            out << (i == 0 ? "" : "; ") << device["name"].get<std::string>() << " ("
                << device["device"].get<int>() << ")";
            if (device.contains("kind")) {
                out << ": " << device["kind"].get<std::string>();
            }
        }
        out << "\n\n";
        for (std::size_t h = 0; h < 2; ++h) {
            const HandSummary& hand = hands[h];
            // A hand that was never present and never connected is left out of the text report.
            if (!hand.inputType && hand.connectedFrames == 0) {
                continue;
            }
            out << style.Bold(std::string(kHandNames[h]) + " hand") << "  "
                << (hand.inputType ? KindName(*hand.inputType) : std::string("input type not asked"))
                << (hand.answeredFrames == 0 ? std::string(", connection never answered")
                                             : ", connected in " + std::to_string(hand.connectedFrames) + " of " +
                                                   std::to_string(hand.answeredFrames) + " answered frames")
                << '\n';
            out << "  presses   " << Counts(hand.presses, hand.inputType) << '\n';
            out << "  touches   " << Counts(hand.touches, hand.inputType) << '\n';
            for (std::size_t slot = 0; slot < 3; ++slot) {
                if (!hand.x[slot].seen) {
                    continue;
                }
                // The stick or pad has two axes, trigger and grip one.
                out << "  " << Pad(kSlotNames[slot], 10);
                if (slot == 0) {
                    out << "x " << RangeText(hand.x[slot]) << "   y " << RangeText(hand.y[slot]);
                } else {
                    out << RangeText(hand.x[slot]);
                }
                out << '\n';
            }
        }
        if (options.replay) {
            const CaptureReplayReport& replay = *options.replay;
            out << '\n' << style.Bold("Actions") << "  replayed through the library with " << replay.manifest << " on "
                << replay.runtime << '\n';
            // The name column is sized to the longest action name plus two spaces, so the type
            // column lines up.
            std::size_t width = 0;
            for (const ActionSummary& action : replay.actions) {
                width = std::max(width, action.name.size());
            }
            if (replay.actions.empty()) {
                out << "  none declared\n";
            }
            for (const ActionSummary& action : replay.actions) {
                out << "  " << Pad(action.name, width + 2) << Pad(action.type, 8) << ' ' << ActionText(action) << '\n';
            }
        }
        out << '\n';
    }
    // Findings come after the report, and the exit status comes from them alone.
    findings.Print(out, style, options.strict);
    return findings.ExitStatus(options.strict);
}

}  // namespace olva::check
