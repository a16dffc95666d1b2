/*
 * Holds the ordered table of digital rules and the lookups that read it or sit beside it.
 * MatchDigitalRule walks kDigitalRules from top to bottom and returns the 1-based number of the
 * first row whose paths, input kind and mode fit; DigitalRuleByNumber turns that number back into
 * the row. AnalogSlotFor maps a component path to an analog slot. Both lookups compare through
 * EqualsIgnoreCase and keep no state. A row's empty kind or mode acts as a wildcard, and the empty
 * kAnyKind and kAnyMode express that.
 */
#include "input/model/digital_rules.h"

#include "input/model/names.h"

namespace olva::input {

namespace {
// Empty on purpose: MatchDigitalRule tests the kind or mode only when the rule's field is
// non-empty, so these match anything.
constexpr std::string_view kAnyKind{};
constexpr std::string_view kAnyMode{};
// Joystick and trackpad share rules 4 to 9 through one row each, filling both path slots.
constexpr std::string_view kStick[2] = {"/input/joystick", "/input/trackpad"};
// Fillers for fields a rule's decision never reads: Direction rows carry kNoButton, bit rows carry
// kNoDirection, and rule 18 carries both.
constexpr Button kNoButton = Button::A;
constexpr Direction kNoDirection = Direction::East;
}  // namespace

// Tried in this order; the first rule that matches decides.
const DigitalRule kDigitalRules[kDigitalRuleCount] = {
    // #    component path           kind      mode      decision             button           direction         right flag                     left flag                     last state
    {1,   {"/input/grip"},         "click",  kAnyMode, Decision::ClickBit,  Button::Grip,    kNoDirection,     EdgeFlag::RightGripPressed,    EdgeFlag::LeftGripPressed,    LastState::OfHand},
    {2,   {"/input/trigger"},      "click",  kAnyMode, Decision::ClickBit,  Button::Trigger, kNoDirection,     EdgeFlag::RightTriggerPressed, EdgeFlag::LeftTriggerPressed, LastState::OfHand},
    {3,   {"/input/trigger"},      "touch",  kAnyMode, Decision::TouchBit,  Button::Trigger, kNoDirection,     EdgeFlag::RightTriggerTouched, EdgeFlag::LeftTriggerTouched, LastState::OfHand},
    {4,   {kStick[0], kStick[1]},  "east",   "dpad",   Decision::Direction, kNoButton,       Direction::East,  EdgeFlag::RightJoystickEast,   EdgeFlag::LeftJoystickEast,   LastState::OfHand},
    {5,   {kStick[0], kStick[1]},  "west",   "dpad",   Decision::Direction, kNoButton,       Direction::West,  EdgeFlag::RightJoystickWest,   EdgeFlag::LeftJoystickWest,   LastState::OfHand},
    {6,   {kStick[0], kStick[1]},  "north",  "dpad",   Decision::Direction, kNoButton,       Direction::North, EdgeFlag::RightJoystickNorth,  EdgeFlag::LeftJoystickNorth,  LastState::OfHand},
    {7,   {kStick[0], kStick[1]},  "south",  "dpad",   Decision::Direction, kNoButton,       Direction::South, EdgeFlag::RightJoystickSouth,  EdgeFlag::LeftJoystickSouth,  LastState::OfHand},
    {8,   {kStick[0], kStick[1]},  "click",  kAnyMode, Decision::ClickBit,  Button::Thumb,   kNoDirection,     EdgeFlag::RightThumbPressed,   EdgeFlag::LeftThumbPressed,   LastState::OfHand},
    {9,   {kStick[0], kStick[1]},  "touch",  kAnyMode, Decision::TouchBit,  Button::Thumb,   kNoDirection,     EdgeFlag::RightThumbTouched,   EdgeFlag::LeftThumbTouched,   LastState::OfHand},
    {10,  {"/input/a"},            "click",  kAnyMode, Decision::ClickBit,  Button::A,       kNoDirection,     EdgeFlag::AButtonPressed,      EdgeFlag::AButtonPressed,     LastState::AlwaysRight},
    {11,  {"/input/a"},            "touch",  kAnyMode, Decision::TouchBit,  Button::A,       kNoDirection,     EdgeFlag::AButtonTouched,      EdgeFlag::AButtonTouched,     LastState::AlwaysRight},
    {12,  {"/input/x"},            "click",  kAnyMode, Decision::ClickBit,  Button::X,       kNoDirection,     EdgeFlag::XButtonPressed,      EdgeFlag::XButtonPressed,     LastState::AlwaysLeft},
    {13,  {"/input/x"},            "touch",  kAnyMode, Decision::TouchBit,  Button::X,       kNoDirection,     EdgeFlag::XButtonTouched,      EdgeFlag::XButtonTouched,     LastState::AlwaysLeft},
    {14,  {"/input/b"},            "click",  kAnyMode, Decision::ClickBit,  Button::B,       kNoDirection,     EdgeFlag::BButtonPressed,      EdgeFlag::BButtonPressed,     LastState::AlwaysRight},
    {15,  {"/input/b"},            "touch",  kAnyMode, Decision::TouchBit,  Button::B,       kNoDirection,     EdgeFlag::BButtonTouched,      EdgeFlag::BButtonTouched,     LastState::AlwaysRight},
    {16,  {"/input/y"},            "click",  kAnyMode, Decision::ClickBit,  Button::Y,       kNoDirection,     EdgeFlag::YButtonPressed,      EdgeFlag::YButtonPressed,     LastState::AlwaysLeft},
    {17,  {"/input/y"},            "touch",  kAnyMode, Decision::TouchBit,  Button::Y,       kNoDirection,     EdgeFlag::YButtonTouched,      EdgeFlag::YButtonTouched,     LastState::AlwaysLeft},
    {18,  {"/input/system"},       kAnyKind, kAnyMode, Decision::Never,     kNoButton,       kNoDirection,     EdgeFlag::None,                EdgeFlag::None,               LastState::OfHand},
    {19,  {"/input/menu"},         "click",  kAnyMode, Decision::ClickBit,  Button::Menu,    kNoDirection,     EdgeFlag::MenuButtonPressed,   EdgeFlag::MenuButtonPressed,  LastState::OfHand},
};

int MatchDigitalRule(std::string_view componentPath, std::string_view inputKind, std::string_view mode) noexcept
{
    for (const DigitalRule& rule : kDigitalRules) {
        // The emptiness check keeps a one-path rule's empty second slot from matching an empty
        // componentPath. For example, ("/input/trackpad", "north", "dpad") fails rules 1 to 3 on
        // path and matches rule 4 on its second path. It then fails rules 4 and 5 on kind and
        // returns 6.
        const bool pathMatches = EqualsIgnoreCase(componentPath, rule.componentPaths[0]) ||
                                 (!rule.componentPaths[1].empty() && EqualsIgnoreCase(componentPath, rule.componentPaths[1]));
        if (!pathMatches) {
            continue;
        }
        // Rule 18 names no kind, so "/input/system" with any kind returns 18, whose decision is
        // Never.
        if (!rule.inputKind.empty() && !EqualsIgnoreCase(inputKind, rule.inputKind)) {
            continue;
        }
        // Mode matters only for the four dpad rows: ("/input/joystick", "north", "") fails rule 6
        // on mode and rules 7 to 9 on kind, and returns 0.
        if (!rule.mode.empty() && !EqualsIgnoreCase(mode, rule.mode)) {
            continue;
        }
        return rule.number;
    }
    // 0 is no rule number, and DigitalRuleByNumber gives null for it.
    return 0;
}

int AnalogSlotFor(std::string_view componentPath) noexcept
{
    struct Row {
        std::string_view componentPath;
        int slot;
    };
    // Trackpad and joystick both map to slot 0, the analog[0] that Direction decisions also test.
    static constexpr Row kRows[] = {
        {"/input/trackpad", 0},
        {"/input/joystick", 0},
        {"/input/trigger", 1},
        {"/input/grip", 2},
    };
    for (const Row& row : kRows) {
        if (EqualsIgnoreCase(componentPath, row.componentPath)) {
            return row.slot;
        }
    }
    // -1 also for paths that have only digital rules, such as "/input/a" or "/input/menu".
    return -1;
}

}  // namespace olva::input
