/*
 * Turns one source of an action (component path, input kind, mode) into a Verdict by asking the
 * library's digital rule table, and names bits, buttons, directions and analog slots for the
 * report. DigitalVerdict first takes the single rule that MatchDigitalRule picks: a rule deciding
 * anything but Never gives a digital effect, and a Never rule gives a system-button code. With no
 * rule, it scans the whole table to choose the most specific reason. ComponentSuggestion builds
 * its list of known paths from the same table, once, and DigitalVerdict uses it for an unknown
 * path.
 */
#include "source_verdict.h"

#include "input/model/digital_rules.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace olva::check {

using olva::input::EqualsIgnoreCase;

namespace {

// A value outside the listed cases falls out of the switch and gives "?".
const char* ButtonName(olva::input::Button button) noexcept
{
    using olva::input::Button;
    switch (button) {
    case Button::A: return "A";
    case Button::B: return "B";
    case Button::X: return "X";
    case Button::Y: return "Y";
    case Button::Menu: return "menu";
    case Button::Grip: return "grip";
    case Button::Trigger: return "trigger";
    case Button::Thumb: return "thumb";
    }
    return "?";
}

const char* DirectionName(olva::input::Direction direction) noexcept
{
    using olva::input::Direction;
    switch (direction) {
    case Direction::East: return "east";
    case Direction::West: return "west";
    case Direction::North: return "north";
    case Direction::South: return "south";
    }
    return "?";
}

}  // namespace

// The index of the lowest set bit, then the mask in hex: 0x100 gives "bit 8 (0x100)".
std::string BitText(uint64_t mask)
{
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(mask));
    return "bit " + std::to_string(__builtin_ctzll(mask)) + " (" + hex + ")";
}

namespace {

// A rule names up to two component paths; the second is compared, ignoring case, only when it is
// not empty.
bool RulePathMatches(const olva::input::DigitalRule& rule, std::string_view component)
{
    return EqualsIgnoreCase(component, rule.componentPaths[0]) ||
           (!rule.componentPaths[1].empty() && EqualsIgnoreCase(component, rule.componentPaths[1]));
}

}  // namespace

// The rule table's verdict on a boolean action's source; when no rule
// recognises it, the reason is read from the table as well.
Verdict DigitalVerdict(std::string_view component, std::string_view inputKind, std::string_view mode)
{
    using olva::input::Decision;
    Verdict verdict;
    // A null rule is handled as no match and leads to the table scan below.
    const olva::input::DigitalRule* rule =
        olva::input::DigitalRuleByNumber(olva::input::MatchDigitalRule(component, inputKind, mode));
    if (rule != nullptr && rule->decision != Decision::Never) {
        verdict.effect = "digital";
        verdict.rule = rule->number;
        const std::string prefix = "rule " + std::to_string(rule->number) + ": ";
        // Direction rules name a direction of analog[0]; the others name a button's click or touch
        // bit.
        if (rule->decision == Decision::Direction) {
            verdict.direction = DirectionName(rule->direction);
            verdict.text = prefix + verdict.direction + " of the stick or pad position (analog[0])";
        } else {
            const char* mask = rule->decision == Decision::ClickBit ? "click" : "touch";
            verdict.mask = mask;
            // Both bit indices are kept because the same button can sit at different bits for
            // joystick and touch controllers.
            verdict.joystickBit = __builtin_ctzll(olva::input::ButtonBit(rule->button, OLVA_INPUT_TYPE_JOYSTICK));
            verdict.touchBit = __builtin_ctzll(olva::input::ButtonBit(rule->button, OLVA_INPUT_TYPE_TOUCH));
            // substr(4) drops "bit " from the second BitText: masks 0x1 and 0x20 give "bit 0 (0x1)
            // joystick / 5 (0x20) touch".
            verdict.text = prefix + ButtonName(rule->button) + " " + mask + ", " +
                           BitText(olva::input::ButtonBit(rule->button, OLVA_INPUT_TYPE_JOYSTICK)) + " joystick / " +
                           BitText(olva::input::ButtonBit(rule->button, OLVA_INPUT_TYPE_TOUCH)).substr(4) + " touch";
        }
        return verdict;
    }

    verdict.effect = "none";
    // A Never rule does recognise the source, but only to report nothing, so the effect stays
    // "none".
    if (rule != nullptr) {
        verdict.rule = rule->number;
        verdict.code = "system-button";
        verdict.text = "never reported: rule " + std::to_string(rule->number) + " recognises " + Quoted(component) +
                       " only to report nothing";
        return verdict;
    }
    bool pathKnown = false;
    bool kindKnown = false;
    std::string modeNeeded;
    std::vector<std::string> kindsOfPath;
    // kindKnown means some rule with a non-empty kind reads inputKind; pathKnown means some rule
    // reads this component. kindsOfPath collects the distinct kinds read on this path, and
    // modeNeeded comes from the last such rule with a matching or empty kind and a mode.
    for (const olva::input::DigitalRule& candidate : olva::input::kDigitalRules) {
        const bool kindMatches = candidate.inputKind.empty() || EqualsIgnoreCase(inputKind, candidate.inputKind);
        kindKnown = kindKnown || (!candidate.inputKind.empty() && kindMatches);
        if (!RulePathMatches(candidate, component)) {
            continue;
        }
        pathKnown = true;
        const std::string kind = Quoted(candidate.inputKind);
        // The kinds are stored quoted, so they are compared quoted too.
        if (!candidate.inputKind.empty() && std::find(kindsOfPath.begin(), kindsOfPath.end(), kind) == kindsOfPath.end()) {
            kindsOfPath.push_back(kind);
        }
        if (kindMatches && !candidate.mode.empty()) {
            modeNeeded = std::string(candidate.mode);
        }
    }
    // From most to least specific: a mode mismatch, then an input kind no rule reads, then a path
    // no rule reads, then a known path that reads other kinds.
    if (!modeNeeded.empty()) {
        verdict.code = "direction-needs-dpad";
        verdict.text = "never active: input " + Quoted(inputKind) + " on " + Quoted(component) +
                       " is read only with mode " + Quoted(modeNeeded) + ", not " + Quoted(mode);
    } else if (!kindKnown) {
        verdict.code = "input-kind-not-digital";
        verdict.text = "never active: no rule reads input " + Quoted(inputKind) + " for a boolean action";
    } else if (!pathKnown) {
        verdict.code = "unrecognised-source";
        verdict.text = "never active: no rule reads " + Quoted(component) + ComponentSuggestion(component);
    } else {
        std::string kinds;
        for (const std::string& kind : kindsOfPath) {
            // Two kinds join as "\"click\" and \"touch\"".
            kinds += (kinds.empty() ? "" : " and ") + kind;
        }
        verdict.code = "unrecognised-source";
        verdict.text = "never active: on " + Quoted(component) + " a boolean action reads only " + kinds;
    }
    return verdict;
}

std::string ComponentSuggestion(std::string_view component)
{
    // Every component path the rule table names; the analog slots read a
    // subset of them.
    static const std::vector<std::string> kComponents = [] {
        std::vector<std::string> names;
        for (const olva::input::DigitalRule& rule : olva::input::kDigitalRules) {
            for (std::string_view path : rule.componentPaths) {
                if (!path.empty() && std::find(names.begin(), names.end(), path) == names.end()) {
                    names.emplace_back(path);
                }
            }
        }
        return names;
    }();
    const bool known = std::any_of(kComponents.begin(), kComponents.end(),
                                   [&](const std::string& name) { return EqualsIgnoreCase(name, component); });
    // A known path, in any letter case, gets no suggestion; an unknown one may still get "" when
    // nothing is close.
    return known ? std::string() : DidYouMean(component, kComponents);
}

// Only slots 0 to 2 have names; any other slot gives "?".
const char* SlotName(int slot) noexcept
{
    switch (slot) {
    case 0: return "stick or pad position";
    case 1: return "trigger";
    case 2: return "grip";
    default: return "?";
    }
}

}  // namespace olva::check
