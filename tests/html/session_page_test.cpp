// The session page of a replay record: a lane or panel per hand and action,
// in the order of the queries, with what each hand's query answered, and
// the verdicts asked for per hand.
#include "html_session.h"
#include "html_session_replay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace olva::check;
using html::SessionAction;
using html::SessionPage;

// A record of two frames: "fire" pressed with the right hand, never active
// on the left; "trigger_value" answered for the left hand only by falling
// back to both hands.
ReplayRecord TwoHandRecord()
{
    using olva::input::ActionClass;
    ReplayRecord record;
    record.frameCount = 2;
    record.firstFrame = 1;
    record.hands[1].right = true;
    ActionSeries fire;
    fire.name = "fire";
    fire.type = "boolean";
    fire.actionClass = ActionClass::Digital;
    fire.hands[1] = {{1, 1}, {0, 1}, {0, 1}, {}, 0, true};
    fire.hands[0] = {{0, 0}, {0, 0}, {0, 0}, {}, 0, false};
    ActionSeries pull;
    pull.name = "trigger_value";
    pull.type = "single";
    pull.actionClass = ActionClass::Analog;
    pull.hands[1] = {{1, 1}, {}, {}, {{0.0f, 0.0f}, {0.5f, 0.0f}}, 0, true};
    pull.hands[0] = {{0, 0}, {}, {}, {{0.0f, 0.0f}, {0.0f, 0.0f}}, 0, false};  // no source: not asked
    record.actions = {fire, pull};
    return record;
}

TEST(SessionPageOfRecord, HasALanePerHandRightFirstWithWhatEachHandAnswered)
{
    const SessionPage page = SessionPageOf(TwoHandRecord());
    EXPECT_EQ(page.firstFrame, 1);
    ASSERT_EQ(page.hands.size(), 2u);
    EXPECT_TRUE(page.hands[1].right);
    const struct {
        const char* name;
        const char* hand;
        bool boolean;
        bool collapsed;
        const char* note;  // a fragment, or empty for none
    } lanes[] = {
        {"fire", "right", true, false, ""},
        {"fire", "left", true, true, "no source in this hand"},
        {"trigger_value", "right", false, false, ""},
        {"trigger_value", "left", false, true, "no source in this hand, so not asked"},
    };
    ASSERT_EQ(page.actions.size(), std::size(lanes));
    for (std::size_t i = 0; i < std::size(lanes); ++i) {
        const SessionAction& lane = page.actions[i];
        EXPECT_EQ(lane.name, lanes[i].name) << i;
        EXPECT_EQ(lane.hand, lanes[i].hand) << i;
        EXPECT_EQ(lane.boolean, lanes[i].boolean) << i;
        EXPECT_EQ(lane.collapsed, lanes[i].collapsed) << i;
        EXPECT_FALSE(lane.judged) << i << ": no verdicts were given";
        if (*lanes[i].note == '\0') {
            EXPECT_EQ(lane.note, "") << i;
        } else {
            EXPECT_NE(lane.note.find(lanes[i].note), std::string::npos) << i << ": " << lane.note;
        }
    }
    EXPECT_EQ(page.actions[0].state, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(page.actions[0].changed, (std::vector<uint8_t>{0, 1}));
    // A one-axis action has one trace, and each hand's panel its own id.
    ASSERT_EQ(page.actions[2].values.traces.size(), 1u);
    EXPECT_EQ(page.actions[2].values.traces[0].values, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_NE(page.actions[2].values.id, page.actions[3].values.id);
}

TEST(SessionPageOfRecord, AsksForEachHandsVerdict)
{
    std::vector<std::string> asked;
    const SessionPage page = SessionPageOf(
        TwoHandRecord(), [&](const ActionSeries& action, int hand, std::string& verdict,
                             std::string& message) {
            asked.push_back(action.name + "/" + std::to_string(hand));
            if (action.name == "fire" && hand == 0) {
                verdict = "input-never-on";
                message = "The left hand never presses it.";
            }
        });
    EXPECT_EQ(asked, (std::vector<std::string>{"fire/1", "fire/0", "trigger_value/1", "trigger_value/0"}));
    ASSERT_EQ(page.actions.size(), 4u);
    for (const SessionAction& lane : page.actions) {
        EXPECT_TRUE(lane.judged);
    }
    EXPECT_EQ(page.actions[0].verdict, "");
    EXPECT_EQ(page.actions[1].verdict, "input-never-on");
    EXPECT_EQ(page.actions[1].verdictMessage, "The left hand never presses it.");
    EXPECT_NE(html::RenderSessionPage(page).find("data-verdict=\"input-never-on\""), std::string::npos);
}

}  // namespace
