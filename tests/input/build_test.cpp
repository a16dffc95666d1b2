// Building action sources from the selected binding document.
#include "input/model/documents.h"
#include "input_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace olva::test {
namespace {

// Each test starts with an empty registry, cleared edge flags and zeroed
// test runtime control blocks, and leaves them so.
using input::Inspector;
using ActionSetBuilding = ProcessStateTest;

const std::string kThreeKinds = DataPath("three_kinds/manifest.json");

// Looks up an action's handle by name. EXPECT rather than ASSERT records a failed lookup and still
// returns the handle, which stays 0 then, so the calling test goes on.
unsigned long Handle(void* runtime, const char* actionName)
{
    unsigned long handle = 0;
    EXPECT_EQ(OLVA_GetXrActionHandle(runtime, actionName, &handle), 0);
    return handle;
}

// Looks up the handle of a user path. The tests compare it with an action's leftInputValue or
// rightInputValue to show which hand the action was attached to.
unsigned long Hand(void* runtime, const char* userPath)
{
    unsigned long handle = 0;
    EXPECT_EQ(OLVA_GetXrInputSourceHandle(runtime, userPath, &handle), 0);
    return handle;
}

// The fields a source gets from its binding, in a comparable form.
struct Expected {
    // The strings are compared with EXPECT_EQ against the built source's members. An empty text
    // stands for a field the binding left empty, such as a missing sub-mode.
    const char* set;
    const char* path;
    const char* userPath;
    const char* inputKind;
    const char* mode;
    const char* subMode;
    const char* category;
    // -1.0 is what ReadThreshold gives for an absent parameter, so -1.0 here means the binding
    // named no threshold.
    double activate;
    double deactivate;
    int digitalRule;
    int analogSlot;
};

// Compares the sources position by position, so the expectations must be listed in the order the
// build produced them. The size ASSERT returns from this helper only, and the calling test
// continues. SCOPED_TRACE labels each failure with its source index.
void ExpectSources(const std::vector<OLVA_XrActionSource*>& sources, const std::vector<Expected>& expected)
{
    ASSERT_EQ(sources.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("source " + std::to_string(i));
        const OLVA_XrActionSource& source = *sources[i];
        const Expected& e = expected[i];
        EXPECT_EQ(source.actionSetName, e.set);
        EXPECT_EQ(source.path, e.path);
        EXPECT_EQ(source.userPath, e.userPath);
        EXPECT_EQ(source.inputKind, e.inputKind);
        EXPECT_EQ(source.mode, e.mode);
        EXPECT_EQ(source.subMode, e.subMode);
        EXPECT_EQ(source.inputCategory, e.category);
        EXPECT_DOUBLE_EQ(source.clickActivateThreshold, e.activate);
        EXPECT_DOUBLE_EQ(source.clickDeactivateThreshold, e.deactivate);
        EXPECT_EQ(source.digitalRule, e.digitalRule);
        EXPECT_EQ(source.analogSlot, e.analogSlot);
        // Neither remembered state may be set, so a freshly built source starts with no last state
        // for either hand.
        EXPECT_EQ(source.lastStateLeft | source.lastStateRight, 0u);
    }
}

TEST_F(ActionSetBuilding, SetsSourcesAndInputKeysInOrder)
{
    void* runtime = CreateRuntime();
    // The state is reported before the manifest path is set. The last test keeps the same order.
    Report(StateOf(kFullRuntime), {3, 0, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);
    olva_input& input = *olva_input::getInstance();
    // Builds every loaded set. The flag checked next is what later builds consult, and what makes
    // them do nothing.
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));

    const unsigned long left = Hand(runtime, "/user/hand/left");
    const unsigned long right = Hand(runtime, "/user/hand/right");

    // "/actions/aux" sorts before "/actions/main"; within a source "click"
    // comes before "touch" whatever the file's order.
    const auto* trigger = RecordOf<OLVA_XrAction>(Handle(runtime, "/actions/main/in/trigger"));
    // Each hand's input value is the handle of the user path whose sources fed it, here both
    // hands.
    EXPECT_EQ(trigger->rightInputValue, right);
    EXPECT_EQ(trigger->leftInputValue, left);
    ExpectSources(trigger->rightSources,
                  {
                      {"/actions/aux", "/user/hand/right/input/a", "/user/hand/right", "click", "button", "", "button",
                       -1.0, -1.0, 10, -1},
                      {"/actions/main", "/user/hand/right/input/trigger", "/user/hand/right", "click", "button",
                       "click", "trigger", 0.75, 0.25, 2, 1},
                      {"/actions/main", "/user/hand/right/input/trigger", "/user/hand/right", "touch", "button",
                       "click", "trigger", 0.75, 0.25, 3, 1},
                  });
    // The left source keeps the capitals the file wrote, in its path and its user path, yet it
    // still lands in leftSources. Matching it to a hand ignores letter case, while the stored text
    // does not change it.
    ExpectSources(trigger->leftSources, {{"/actions/main", "/USER/HAND/LEFT/input/trigger", "/USER/HAND/LEFT", "click",
                                          "button", "", "trigger", -1.0, -1.0, 2, 1}});

    const auto* grip = RecordOf<OLVA_XrAction>(Handle(runtime, "/actions/main/in/grip_value"));
    // Only a left binding exists, so the right input value stays 0. The "pull" input keeps an
    // activate threshold of 0.5 and an unset deactivate.
    EXPECT_EQ(grip->rightInputValue, 0u);
    ExpectSources(grip->leftSources, {{"/actions/main", "/user/hand/left/input/grip", "/user/hand/left", "pull",
                                       "trigger", "", "trigger", 0.5, -1.0, 0, 2}});

    // One joystick source gives three entries, one per input (position, north, west), in that
    // order. Each entry has its own digital rule and they share analog slot 0.
    const auto* stick = RecordOf<OLVA_XrAction>(Handle(runtime, "/actions/main/in/stick"));
    EXPECT_TRUE(stick->leftSources.empty());
    ExpectSources(stick->rightSources,
                  {
                      {"/actions/main", "/user/hand/right/input/joystick", "/user/hand/right", "position", "dpad", "",
                       "joystick", -1.0, -1.0, 0, 0},
                      {"/actions/main", "/user/hand/right/input/joystick", "/user/hand/right", "north", "dpad", "",
                       "joystick", -1.0, -1.0, 6, 0},
                      {"/actions/main", "/user/hand/right/input/joystick", "/user/hand/right", "west", "dpad", "",
                       "joystick", -1.0, -1.0, 5, 0},
                  });

    // A head source creates its action, with no sources and no hands; its
    // boolean threshold is never read.
    ASSERT_EQ(Inspector::Actions(input).count("/actions/main/in/head_only"), 1u);
    const auto* head = Inspector::Actions(input).at("/actions/main/in/head_only");
    // An action created only by a binding has the type "<unset>". An action declared in the
    // manifest without a type has the empty type, as in the next test.
    EXPECT_EQ(head->type, "<unset>");
    EXPECT_TRUE(head->leftSources.empty() && head->rightSources.empty());
    EXPECT_EQ(head->leftInputValue | head->rightInputValue, 0u);

    // Keys other than the eight, and sets under a key in capitals, are not built.
    EXPECT_EQ(Inspector::Actions(input).count("/actions/main/in/never"), 0u);
    EXPECT_EQ(Inspector::Actions(input).count("/actions/main/in/wrong_case_set"), 0u);

    // Building happens once.
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    // The second build returns success and adds nothing, so the trigger still has exactly three
    // right sources.
    EXPECT_EQ(trigger->rightSources.size(), 3u);
}

TEST_F(ActionSetBuilding, OddButReadableDocumentsStillLoadAndBuild)
{
    void* runtime = CreateRuntime();
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, DataPath("accepted/manifest.json").c_str()), 0);
    olva_input& input = *olva_input::getInstance();
    // The accepted manifest passes the shape checks despite its content. A set may be named "7",
    // and a usage is kept as the text "3".
    ASSERT_EQ(Inspector::ActionSets(input).size(), 2u);
    EXPECT_EQ(Inspector::ActionSets(input).at("/actions/odd")->usage, "3");
    EXPECT_EQ(Inspector::ActionSets(input).at("7")->usage, "");
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);

    // "DUP" is declared as a boolean action and gets no sources. "untyped" is declared with no
    // type and keeps the empty type.
    const auto* dup = RecordOf<OLVA_XrAction>(Handle(runtime, "DUP"));
    EXPECT_EQ(dup->type, "boolean");
    EXPECT_TRUE(dup->leftSources.empty() && dup->rightSources.empty());
    const auto* untyped = RecordOf<OLVA_XrAction>(Handle(runtime, "untyped"));
    EXPECT_EQ(untyped->type, "");
    EXPECT_TRUE(untyped->leftSources.empty() && untyped->rightSources.empty());

    // The empty output names an action too; its component paths are what
    // follows the fifteenth character, "/" or not.
    const auto* unnamed = RecordOf<OLVA_XrAction>(Handle(runtime, ""));
    EXPECT_EQ(unnamed->leftInputValue, Hand(runtime, "/user/hand/left"));
    // The user path is the first fifteen characters of the source path, "/user/hand/left", so
    // "/user/hand/leftx" still counts as the left hand. Only "/input/x" is a button category, and
    // the rest fall back to "joystick". The mode "1" is kept as text.
    ExpectSources(unnamed->leftSources,
                  {
                      {"/actions/odd", "/user/hand/left/input/x", "/user/hand/left", "click", "button", "", "button",
                       -1.0, -1.0, 12, -1},
                      {"/actions/odd", "/user/hand/leftx", "/user/hand/left", "click", "1", "", "joystick", -1.0, -1.0,
                       0, -1},
                      {"/actions/odd", "/user/hand/left", "/user/hand/left", "touch", "", "", "joystick", -1.0, -1.0,
                       0, -1},
                  });
}

TEST_F(ActionSetBuilding, AFailedBuildAttachesNothingAndCanBeRetried)
{
    void* runtime = CreateRuntime();
    // A local instance, not the singleton, so the sets and bindings set below affect only this
    // test.
    olva_input input;
    for (const char* name : {"/actions/a", "/actions/b"}) {
        OLVA_XrActionSet* set = input::NewActionSet();
        set->name = name;
        Inspector::AddActionSet(input, name, set);
    }
    unsigned long shared = 0;
    // Getting the handle creates "shared" before any build, so the test can watch whether the
    // failed build attaches anything to it.
    ASSERT_EQ(input.OLVA_GetXrActionHandle(runtime, "shared", &shared), 0);

    // Bindings that loading would have refused, set directly.
    const char* text = R"({"bindings": {
        "/actions/a": {"sources": [{"path": "/user/hand/right/input/trigger", "mode": "button",
                                    "inputs": {"click": {"output": "shared"}, "touch": {"output": "fresh"}}}]},
        "/actions/b": {"sources": [{"path": "/user/hand/left/input/grip", "mode": "button",
                                    "parameters": {"click_activate_threshold": "half"},
                                    "inputs": {"click": {"output": "shared"}}}]}}})";
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value bindings;
    ASSERT_TRUE(reader->parse(text, text + std::strlen(text), &bindings, nullptr));
    Inspector::SetBindings(input, bindings);

    const RegistryState before = RegistryState::Of(input);
    // Set b's threshold "half" is no number, so the build fails with INVALID_ARGUMENT. Set a's
    // sources are not attached either, and "fresh" is not created. The snapshot comparison shows
    // the registry is untouched, so a build applies all sets or none.
    EXPECT_EQ(input.OLVA_BuildAllXrActionSets(runtime), OLVA_RESULT_INVALID_ARGUMENT);
    EXPECT_TRUE(RegistryState::Of(input) == before);
    const auto* action = RecordOf<OLVA_XrAction>(shared);
    EXPECT_TRUE(action->leftSources.empty() && action->rightSources.empty());
    EXPECT_EQ(action->leftInputValue | action->rightInputValue, 0u);

    // A numeric text is accepted by ReadThreshold, so the same document now builds.
    bindings["bindings"]["/actions/b"]["sources"][0]["parameters"]["click_activate_threshold"] = "0.5";
    Inspector::SetBindings(input, bindings);
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));
    // "shared" now gets one right source from set a and one left source from set b. "fresh" exists
    // only because the build created it.
    ASSERT_EQ(action->rightSources.size(), 1u);
    ASSERT_EQ(action->leftSources.size(), 1u);
    EXPECT_DOUBLE_EQ(action->leftSources[0]->clickActivateThreshold, 0.5);
    EXPECT_EQ(Inspector::Actions(input).at("fresh")->rightSources.size(), 1u);
}

TEST_F(ActionSetBuilding, SetsLoadedAfterTheFirstBuildAreNeverBuilt)
{
    void* runtime = CreateRuntime();
    olva_input& input = *olva_input::getInstance();
    // The first build runs with nothing loaded and still marks the sets as built. The later load
    // therefore never gets built.
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));

    Report(StateOf(kFullRuntime), {3, 0, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    const auto* trigger = RecordOf<OLVA_XrAction>(Handle(runtime, "/actions/main/in/trigger"));
    EXPECT_TRUE(trigger->leftSources.empty() && trigger->rightSources.empty());
    // A null runtime is refused even after building, so the runtime check comes before the
    // already-built shortcut.
    EXPECT_EQ(input.OLVA_BuildAllXrActionSets(nullptr), OLVA_RESULT_INVALID_RUNTIME);
}

}  // namespace
}  // namespace olva::test
