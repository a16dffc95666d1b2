/*
 * Turns a replay record into the session page model. Each hand becomes a connection lane, one lane
 * per distinct button mask bit with off, touched or clicked levels, and two trace panels. Each
 * action becomes one lane per hand, holding either its boolean state and change arrays or its x
 * and y traces. SessionPageOf emits the actions right hand first and, when given verdictOf, fills
 * each lane's badge. ReplaySession first needs ReplayToRecord to succeed and returns false with
 * its error otherwise.
 */
#include "html_session_replay.h"
#include "wording.h"

#include "input/model/digital_rules.h"

#include <algorithm>
#include <map>

namespace olva::check {

namespace {

using olva::input::Button;

// The order decides how buttons sharing a bit are joined, so B before menu gives "B / menu". Each
// name also becomes a lane id once lowered with spaces turned to hyphens, so "stick click" becomes
// "stick-click".
constexpr std::pair<Button, const char*> kButtons[] = {
    {Button::A, "A"},       {Button::B, "B"},    {Button::X, "X"},
    {Button::Y, "Y"},       {Button::Menu, "menu"}, {Button::Grip, "grip"},
    {Button::Trigger, "trigger"}, {Button::Thumb, "stick click"},
};

const char* KindWords(uint64_t type)
{
    // Input types that ControllerKindWords does not name come back as null and are shown as "other
    // controller".
    const char* words = ControllerKindWords(static_cast<int64_t>(type));
    return words != nullptr ? words : "other controller";
}

// A lane per bit of the hand's kind: buttons that share a bit (the touch
// controller's B and menu, X and grip, Y and trigger) share a lane.
std::vector<html::SessionLane> ButtonLanes(const HandSeries& hand)
{
    std::vector<html::SessionLane> lanes;
    // Connection knows no touch, so a connected frame uses kLaneClicked as its "on" level.
    html::SessionLane connected{"connected", "connected", {}};
    for (const HandSample& sample : hand.frames) {
        connected.levels.push_back(sample.connected ? html::kLaneClicked : html::kLaneOff);
    }
    lanes.push_back(std::move(connected));
    const auto type = static_cast<OLVA_Device_InputType>(hand.inputType);
    // Keyed by bit, so lanes come out in ascending bit order rather than kButtons order. A second
    // button with the same bit lands on the lane already made.
    std::map<uint64_t, html::SessionLane> byBit;  // ascending bit
    for (const auto& [button, name] : kButtons) {
        const uint64_t bit = olva::input::ButtonBit(button, type);
        if (bit == 0) {
            continue;
        }
        html::SessionLane& lane = byBit[bit];
        std::string id = olva::input::LowerKey(name);
        for (char& c : id) {
            c = c == ' ' ? '-' : c;
        }
        // Joining with "-" for the id and " / " for the label gives e.g. "b-menu" and "B / menu".
        lane.id += (lane.id.empty() ? "" : "-") + id;
        lane.label += (lane.label.empty() ? "" : " / ") + std::string(name);
    }
    for (auto& [bit, lane] : byBit) {
        for (const HandSample& sample : hand.frames) {
            // Click outranks touch, so a frame with both bits set reads as clicked.
            lane.levels.push_back((sample.click & bit) != 0   ? html::kLaneClicked :
                                  (sample.touch & bit) != 0 ? html::kLaneTouched :
                                                              html::kLaneOff);
        }
        lanes.push_back(std::move(lane));
    }
    return lanes;
}

std::vector<html::SessionPanel> HandPanels(const HandSeries& hand)
{
    // Stick x and y come from analog[0] over -1..1. Trigger is analog[1].x and grip is analog[2].x
    // over 0..1. The loop below fills traces by index, so it follows this initializer order.
    html::SessionPanel stick{"stick", "stick or pad", -1, 1, {{"stick-x", "x", {}}, {"stick-y", "y", {}}}};
    html::SessionPanel pulls{"trigger-grip", "trigger, grip", 0, 1, {{"trigger", "trigger", {}}, {"grip", "grip", {}}}};
    for (const HandSample& sample : hand.frames) {
        stick.traces[0].values.push_back(sample.analog[0].x);
        stick.traces[1].values.push_back(sample.analog[0].y);
        pulls.traces[0].values.push_back(sample.analog[1].x);
        pulls.traces[1].values.push_back(sample.analog[2].x);
    }
    return {std::move(stick), std::move(pulls)};
}

}  // namespace

html::SessionHand SessionHandOf(const HandSeries& series)
{
    html::SessionHand page;
    page.right = series.right;
    // An absent hand gets only a kind and a note, with no lanes or panels.
    if (!series.present) {
        page.kind = "absent";
        page.note = "the runtime reports no controller in this hand";
        return page;
    }
    page.kind = KindWords(series.inputType);
    page.lanes = ButtonLanes(series);
    page.panels = HandPanels(series);
    return page;
}

namespace {

constexpr const char* kHandNames[2] = {"left", "right"};

// One hand's lane of an action, or its trace panel.
html::SessionAction ActionLaneOf(const ActionSeries& action, int hand)
{
    const ActionHandSeries& series = action.hands[hand];
    html::SessionAction lane;
    lane.name = action.name;
    lane.type = action.type;
    lane.hand = kHandNames[hand];
    // Every class other than Analog is drawn as a boolean lane.
    lane.boolean = action.actionClass != olva::input::ActionClass::Analog;
    // Also true when active is empty, since none_of of no elements holds.
    lane.collapsed = std::none_of(series.active.begin(), series.active.end(), [](uint8_t a) { return a != 0; });
    // A nonzero last result wins over the collapsed note. Otherwise `bound` tells "never active"
    // apart from "no source in this hand".
    if (series.lastResult != 0) {
        lane.note = "every query returns " + ResultText(series.lastResult);
    } else if (lane.collapsed) {
        lane.note = series.bound ? "never active in any frame" : "no source in this hand, so not asked";
    }
    if (lane.boolean) {
        lane.state = series.state;
        lane.changed = series.changed;
        return lane;
    }
    const std::size_t axes = AxisCount(action);
    lane.values.id = olva::input::LowerKey(action.name) + "-" + kHandNames[hand];
    lane.values.traces = {{"x", "x", {}}, {"y", "y", {}}};
    // Drops the y trace for one-axis actions, leaving just x.
    lane.values.traces.resize(axes);
    for (const OLVA_Vector2f& value : series.values) {
        lane.values.traces[0].values.push_back(value.x);
        if (axes > 1) {
            lane.values.traces[1].values.push_back(value.y);
        }
    }
    bool negative = false;
    for (const html::SessionTrace& trace : lane.values.traces) {
        negative = negative || std::any_of(trace.values.begin(), trace.values.end(), [](float v) { return v < 0; });
    }
    // Two-axis actions always span -1..1. One-axis actions span 0..1 unless a value dips below
    // zero, e.g. values {0.2, -0.1} give min -1.
    lane.values.min = negative || axes > 1 ? -1 : 0;
    lane.values.max = 1;
    return lane;
}

}  // namespace

html::SessionPage SessionPageOf(const ReplayRecord& record, const VerdictOf& verdictOf)
{
    html::SessionPage page;
    page.frameCount = record.frameCount;
    page.firstFrame = record.firstFrame;
    for (const HandSeries& hand : record.hands) {
        page.hands.push_back(SessionHandOf(hand));
    }
    for (const ActionSeries& action : record.actions) {
        // The right hand first, in the order of the queries.
        for (const int hand : {1, 0}) {
            html::SessionAction lane = ActionLaneOf(action, hand);
            // An empty std::function tests false, leaving lanes unjudged with no badge.
            if (verdictOf) {
                lane.judged = true;
                verdictOf(action, hand, lane.verdict, lane.verdictMessage);
            }
            page.actions.push_back(std::move(lane));
        }
    }
    return page;
}

bool ReplaySession(const ReplayOptions& options, html::SessionPage& out, std::string& error)
{
    ReplayRecord record;
    if (!ReplayToRecord(options, record, error)) {
        return false;
    }
    // The default VerdictOf is empty, so the page carries no verdicts.
    out = SessionPageOf(record);
    return true;
}

}  // namespace olva::check
