/*
 * Turns scenario JSON text into a Scenario and applies its keyframe changes to controller state.
 * ParseScenario first bounds the text's size and bracket depth, then parses it with nlohmann and
 * hands the tree to ParseDocument. ParseDocument and its helpers throw a Problem carrying a dotted
 * path such as "timeline[2].right.stick[0]", and ParseScenario turns it into one error line.
 * LoadScenarioFile reads a file with a size cap and prefixes every error with its path. Each
 * ControllerChange holds only the fields an entry names, and ApplyTo overlays them on a
 * ControllerState.
 */
#include "scenario.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace olva::sim {

namespace {

using nlohmann::json;

// SlotName indexes this array by the Slot value, so the order must follow the Slot enum.
constexpr std::array<std::string_view, kSlotCount> kSlotNames = {"right", "left", "gamepad"};
// The index of each name is the Control value whose Bit a name in "pressed" or "touched" sets.
constexpr std::array<std::string_view, kControlCount> kControlNames = {"trigger", "grip", "a", "b",
                                                                        "x", "y", "menu", "thumbstick"};

// A failed check: the place in the document and what is wrong there.
struct Problem {
    std::string where;
    std::string what;
};

// Quoted and escaped, so that control characters in a scenario text cannot
// garble the message line.
std::string Quoted(const std::string& text)
{
    // ensure_ascii escapes non-ASCII characters, and the replace handler substitutes invalid UTF-8
    // instead of throwing. A key containing a newline is shown as "a\nb".
    return json(text).dump(-1, ' ', true, json::error_handler_t::replace);
}

std::string Join(const std::string& where, std::string_view key)
{
    // An empty path gives the bare key: Join("", "name") is "name", and Join("timeline[2]",
    // "right") is "timeline[2].right".
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string Index(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// The deepest bracket nesting outside of strings. nlohmann parses and frees
// documents without recursion, but a bound keeps the work per byte small and
// the messages meaningful.
int NestingDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    // Backslash escapes are tracked so that \" does not end a string, and brackets inside strings
    // do not count. Example: {"a":[1,[2]],"b":"[["} gives 3.
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Extra closers can drive depth below zero; only the maximum is returned, and the
            // parser rejects the imbalance later.
            --depth;
        }
    }
    return deepest;
}

void RejectUnknownKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> known)
{
    // Throws on the first unknown key and lists every accepted key in the message.
    for (const auto& item : object.items()) {
        bool isKnown = false;
        for (std::string_view key : known) {
            isKnown = isKnown || item.key() == key;
        }
        if (!isKnown) {
            std::string expected;
            for (std::string_view key : known) {
                expected += (expected.empty() ? "" : ", ") + std::string(key);
            }
            throw Problem{where.empty() ? "top level" : where,
                          "unknown key " + Quoted(item.key()) + " (expected " + expected + ")"};
        }
    }
}

const json& RequireObject(const json& value, const std::string& where)
{
    if (!value.is_object()) {
        throw Problem{where.empty() ? "top level" : where, "must be an object"};
    }
    return value;
}

const json& RequireArray(const json& value, const std::string& where)
{
    if (!value.is_array()) {
        throw Problem{where, "must be an array"};
    }
    return value;
}

float RangedNumber(const json& value, const std::string& where, double low, double high)
{
    if (!value.is_number()) {
        throw Problem{where, "must be a number"};
    }
    const double number = value.get<double>();
    // Both bounds are inclusive, and NaN and infinities are refused. Example: a trigger of 1.5
    // gives "must lie in [0, 1], not 1.5".
    if (!std::isfinite(number) || number < low || number > high) {
        std::ostringstream message;
        message << "must lie in [" << low << ", " << high << "], not " << value.dump();
        throw Problem{where, message.str()};
    }
    return static_cast<float>(number);
}

Kind ParseKind(const json& value, const std::string& where)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The match against KindName is exact and case-sensitive, so "Touch" is refused.
        for (Kind kind : {Kind::Touch, Kind::Joystick, Kind::Gamepad}) {
            if (text == KindName(kind)) {
                return kind;
            }
        }
        throw Problem{where, "unknown controller kind " + Quoted(text) + " (expected touch, joystick or gamepad)"};
    }
    throw Problem{where, "must be a controller kind: \"touch\", \"joystick\" or \"gamepad\""};
}

ControlSet ParseControls(const json& value, const std::string& where)
{
    RequireArray(value, where);
    ControlSet set = 0;
    // A repeated name sets the same bit again. An empty array yields 0, which ApplyTo still
    // writes, so it clears every control.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& element = value[i];
        const std::string place = Index(where, i);
        if (!element.is_string()) {
            throw Problem{place, "must be a control name"};
        }
        const std::string& name = element.get_ref<const std::string&>();
        bool found = false;
        for (std::size_t c = 0; c < kControlCount && !found; ++c) {
            if (name == kControlNames[c]) {
                set |= Bit(static_cast<Control>(c));
                found = true;
            }
        }
        if (!found) {
            throw Problem{place, "unknown control " + Quoted(name) +
                                     " (expected trigger, grip, a, b, x, y, menu or thumbstick)"};
        }
    }
    return set;
}

ControllerChange ParseChange(const json& value, const std::string& where)
{
    RequireObject(value, where);
    RejectUnknownKeys(value, where, {"connected", "pressed", "touched", "stick", "trigger", "grip"});
    // Keys that are absent stay unset, so ApplyTo keeps the previous value of those fields.
    ControllerChange change;
    if (auto it = value.find("connected"); it != value.end()) {
        if (!it->is_boolean()) {
            throw Problem{Join(where, "connected"), "must be true or false"};
        }
        change.connected = it->get<bool>();
    }
    if (auto it = value.find("pressed"); it != value.end()) {
        change.pressed = ParseControls(*it, Join(where, "pressed"));
    }
    if (auto it = value.find("touched"); it != value.end()) {
        change.touched = ParseControls(*it, Join(where, "touched"));
    }
    if (auto it = value.find("stick"); it != value.end()) {
        const std::string place = Join(where, "stick");
        if (!it->is_array() || it->size() != 2) {
            throw Problem{place, "must be an array of two numbers [x, y]"};
        }
        change.stick = std::array<float, 2>{RangedNumber((*it)[0], Index(place, 0), -1.0, 1.0),
                                            RangedNumber((*it)[1], Index(place, 1), -1.0, 1.0)};
    }
    if (auto it = value.find("trigger"); it != value.end()) {
        change.trigger = RangedNumber(*it, Join(where, "trigger"), 0.0, 1.0);
    }
    if (auto it = value.find("grip"); it != value.end()) {
        change.grip = RangedNumber(*it, Join(where, "grip"), 0.0, 1.0);
    }
    return change;
}

uint64_t ParseFeatures(const json& value, const std::string& where)
{
    RequireArray(value, where);
    uint64_t mask = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& element = value[i];
        // Accepts only non-negative integers that are powers of two: 256 passes because 256 & 255
        // is 0, while 257 fails because 257 & 256 is 256. Negative numbers and fractions fail
        // is_number_unsigned.
        const bool single = element.is_number_unsigned() && element.get<uint64_t>() != 0 &&
                            (element.get<uint64_t>() & (element.get<uint64_t>() - 1)) == 0;
        if (!single) {
            throw Problem{Index(where, i), "must be a feature value with exactly one bit set, e.g. 256"};
        }
        // Repeating a feature ORs in the same bit and is harmless.
        mask |= element.get<uint64_t>();
    }
    return mask;
}

Scenario ParseDocument(const json& document)
{
    RequireObject(document, "");
    RejectUnknownKeys(document, "", {"name", "description", "controllers", "xr_features", "timeline"});

    Scenario scenario;
    if (auto it = document.find("name"); it != document.end()) {
        if (!it->is_string()) {
            throw Problem{"name", "must be a string"};
        }
        scenario.name = it->get<std::string>();
    }
    // The description is only type-checked; its text is not kept.
    if (auto it = document.find("description"); it != document.end() && !it->is_string()) {
        throw Problem{"description", "must be a string"};
    }

    const auto controllers = document.find("controllers");
    if (controllers == document.end()) {
        throw Problem{"top level", "missing key \"controllers\""};
    }
    RequireObject(*controllers, "controllers");
    // Unknown slot keys are refused before the empty check, so {"foo": ...} reports the unknown
    // key rather than a missing controller.
    RejectUnknownKeys(*controllers, "controllers", {"right", "left", "gamepad"});
    for (Slot slot : kSlots) {
        if (auto it = controllers->find(std::string(SlotName(slot))); it != controllers->end()) {
            scenario.controllers[static_cast<std::size_t>(slot)] =
                ParseKind(*it, Join("controllers", SlotName(slot)));
        }
    }
    // Runs after the slot loop, so an empty object passes every per-slot check and fails here.
    if (controllers->empty()) {
        throw Problem{"controllers", "names no controller (expected right, left and/or gamepad)"};
    }

    if (auto it = document.find("xr_features"); it != document.end()) {
        scenario.xrFeatures = ParseFeatures(*it, "xr_features");
    }

    if (auto timeline = document.find("timeline"); timeline != document.end()) {
        RequireArray(*timeline, "timeline");
        for (std::size_t i = 0; i < timeline->size(); ++i) {
            const json& entry = (*timeline)[i];
            const std::string where = Index("timeline", i);
            RequireObject(entry, where);
            RejectUnknownKeys(entry, where, {"frame", "comment", "right", "left", "gamepad"});

            Keyframe keyframe;
            const auto frame = entry.find("frame");
            if (frame == entry.end()) {
                throw Problem{where, "missing key \"frame\""};
            }
            // Unsigned values are also compared in their own type, so a value beyond the int64
            // range is refused without depending on its conversion to int64.
            if (!frame->is_number_integer() || frame->get<int64_t>() < 0 || frame->get<int64_t>() > kMaxFrame ||
                (frame->is_number_unsigned() && frame->get<uint64_t>() > static_cast<uint64_t>(kMaxFrame))) {
                throw Problem{Join(where, "frame"),
                              "must be a whole number from 0 to " + std::to_string(kMaxFrame)};
            }
            keyframe.frame = frame->get<int64_t>();
            // Frames must rise strictly: entries at frames 0, 10, 10 fail on the third entry,
            // whose message names 10.
            if (!scenario.timeline.empty() && keyframe.frame <= scenario.timeline.back().frame) {
                throw Problem{Join(where, "frame"), "must be greater than the frame of the entry before (" +
                                                        std::to_string(scenario.timeline.back().frame) + ")"};
            }
            if (auto it = entry.find("comment"); it != entry.end() && !it->is_string()) {
                throw Problem{Join(where, "comment"), "must be a string"};
            }
            for (Slot slot : kSlots) {
                const auto change = entry.find(std::string(SlotName(slot)));
                if (change == entry.end()) {
                    continue;
                }
                const std::string place = Join(where, SlotName(slot));
                // A change may only name a slot that "controllers" gave a kind, because the test
                // reads the kinds parsed above.
                if (!scenario.controllers[static_cast<std::size_t>(slot)]) {
                    throw Problem{place, "names a controller that \"controllers\" does not declare"};
                }
                keyframe.changes[static_cast<std::size_t>(slot)] = ParseChange(*change, place);
            }
            scenario.timeline.push_back(std::move(keyframe));
        }
    }
    return scenario;
}

std::string StripExceptionPrefix(const std::string& message)
{
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (!message.empty() && message.front() == '[') {
        // A message that starts with '[' but has no "] " is returned unchanged.
        if (const auto end = message.find("] "); end != std::string::npos) {
            return message.substr(end + 2);
        }
    }
    return message;
}

}  // namespace

bool ControllerState::operator==(const ControllerState& other) const
{
    // Floats are compared exactly, so equality holds only when every value matches bit for bit
    // apart from signed zero.
    return connected == other.connected && pressed == other.pressed && touched == other.touched &&
           stickX == other.stickX && stickY == other.stickY && trigger == other.trigger && grip == other.grip;
}

void ControllerChange::ApplyTo(ControllerState& state) const
{
    // Only the fields that the change carries overwrite the state; the stick always sets both axes
    // together.
    if (connected) {
        state.connected = *connected;
    }
    if (pressed) {
        state.pressed = *pressed;
    }
    if (touched) {
        state.touched = *touched;
    }
    if (stick) {
        state.stickX = (*stick)[0];
        state.stickY = (*stick)[1];
    }
    if (trigger) {
        state.trigger = *trigger;
    }
    if (grip) {
        state.grip = *grip;
    }
}

bool ParseScenario(std::string_view text, Scenario& out, std::string& error)
{
    // The cheap size and depth checks run before any parsing, and the size check comes first.
    if (text.size() > kMaxScenarioBytes) {
        error = "larger than " + std::to_string(kMaxScenarioBytes) + " bytes";
        return false;
    }
    if (NestingDepth(text) > kMaxNestingDepth) {
        error = "nested deeper than " + std::to_string(kMaxNestingDepth) + " levels";
        return false;
    }
    try {
        // The nullptr callback keeps every value; true makes parse errors throw; false makes
        // comments in the text a parse error.
        const json document = json::parse(text.begin(), text.end(), nullptr, true, false);
        Scenario parsed = ParseDocument(document);
        // out is replaced only after the whole document has parsed, so a failure leaves the
        // caller's Scenario unchanged.
        out = std::move(parsed);
        return true;
    } catch (const Problem& problem) {
        // Produces messages such as "timeline[0].frame: must be a whole number from 0 to ...".
        error = problem.where + ": " + problem.what;
    } catch (const json::exception& e) {
        error = StripExceptionPrefix(e.what());
    } catch (const std::exception& e) {
        // Other standard exceptions, such as a failed allocation, pass on their own message.
        error = e.what();
    }
    return false;
}

bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error)
{
    struct stat info {};
    // A failed stat is not an error here; opening the file reports it instead. Directories and
    // other non-regular files are refused up front.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the scenario file";
        return false;
    }
    std::string text;
    char buffer[8192];
    // The last chunk is usually short, so read returns false but gcount is still above 0, and the
    // chunk is appended before the loop ends.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Reading stops once the limit is passed, so at most kMaxScenarioBytes plus one buffer is
        // held in memory.
        if (text.size() > kMaxScenarioBytes) {
            break;  // ParseScenario reports the size
        }
    }
    // Only bad() counts as a read error; the fail and eof bits that end the loop are normal.
    if (file.bad()) {
        error = path + ": cannot read the scenario file";
        return false;
    }
    std::string problem;
    if (!ParseScenario(text, out, problem)) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}

std::string_view SlotName(Slot slot) { return kSlotNames[static_cast<std::size_t>(slot)]; }

std::string_view KindName(Kind kind)
{
    switch (kind) {
    case Kind::Touch:
        return "touch";
    case Kind::Joystick:
        return "joystick";
    case Kind::Gamepad:
        return "gamepad";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

std::string_view ControlName(Control control) { return kControlNames[static_cast<std::size_t>(control)]; }

}  // namespace olva::sim
