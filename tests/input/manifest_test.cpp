// Loading an action manifest through the entry point, against the test
// runtime: binding selection, registration, unusable documents and the
// runtime's failures.
#include "input/model/documents.h"
#include "input_fixture.h"
#include "common/entry_point_index.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace olva::test {
namespace {

// Each test starts with an empty registry, cleared edge flags and zeroed
// test runtime control blocks, and leaves them so.
using input::Inspector;
using ManifestLoading = ProcessStateTest;
using InputEntryPoints = ProcessStateTest;

namespace fs = std::filesystem;

// The same three-kind manifest: two sets, and joystick, touch and gamepad bindings beside it.
const std::string kThreeKinds = DataPath("three_kinds/manifest.json");

// directory_iterator gives no fixed order, so sorting keeps the files in the same order on every
// run. A missing directory throws filesystem_error, which fails the test.
std::vector<fs::path> FilesIn(const std::string& directory)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Traced through the rows: left reporting 3 picks joystick even when right reports 2 and the
// gamepad 4. With left at 2, right reporting 2 picks touch. Gamepad reporting 4 picks gamepad. A
// report that matches none of these, or no report at all, falls back to joystick.
TEST_F(ManifestLoading, SelectsTheBindingByWhatTheControllersReport)
{
    void* runtime = CreateRuntime();
    RuntimeState* state = StateOf(kFullRuntime);
    ASSERT_NE(state, nullptr);

    struct Row {
        const char* name;
        Controllers controllers;
        const char* kind;
        std::map<OLVA_DeviceType, OLVA_Device_InputType> table;
    };
    // table is the controller table keyed by device number (4 left, 3 right, 13 gamepad, as
    // Controllers lists them). For example, {3, 2, 4} becomes {{3, 2}, {4, 3}, {13, 4}}.
    const Row rows[] = {
        {"left joystick beats the others", {3, 2, 4}, "joystick", {{3, 2}, {4, 3}, {13, 4}}},
        {"right touch", {2, 2, 0}, "touch", {{3, 2}, {4, 2}}},
        {"gamepad", {7, 1, 4}, "gamepad", {{3, 1}, {4, 1}, {13, 4}}},
        {"no match falls back to joystick", {2, 3, 3}, "joystick", {{3, 3}, {4, 2}, {13, 1}}},
        {"no controllers at all", {0, 0, 0}, "joystick", {{3, 0}, {4, 0}, {13, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        *state = RuntimeState{};
        Report(state, row.controllers);
        // A local instance called through its member rather than the process singleton, so each
        // row starts from an empty registry.
        olva_input input;
        ASSERT_EQ(input.OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);
        EXPECT_EQ(Inspector::Bindings(input)["kind"].asString(), row.kind);
        EXPECT_EQ(Inspector::DeviceInputTypes(input), row.table);
    }
}

// The left controller is reported with type 3, but the runtime leaves its input type field
// unwritten. The table then holds OTHER for it, the joystick rule no longer applies, and the right
// controller's 2 selects touch.
TEST_F(ManifestLoading, AnInputTypeThatIsNeverWrittenCountsAsOther)
{
    void* runtime = CreateRuntime();
    RuntimeState* state = StateOf(kFullRuntime);
    Report(state, {3, 2, 0});
    state->devices[OLVA_DEVICE_TYPE_LEFT_CONTROLLER].writesInputType = false;

    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);
    const olva_input& input = *olva_input::getInstance();
    EXPECT_EQ(Inspector::DeviceInputTypes(input).at(OLVA_DEVICE_TYPE_LEFT_CONTROLLER), OLVA_INPUT_TYPE_OTHER);
    EXPECT_EQ(Inspector::Bindings(input)["kind"].asString(), "touch");
}

// Set names are registered in lower case with their usage. An upper-case lookup after the load
// returns the registered record itself.
TEST_F(ManifestLoading, RegistersActionSetsUnderLowerCaseNames)
{
    void* runtime = CreateRuntime();
    Report(StateOf(kFullRuntime), {3, 0, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);

    const olva_input& input = *olva_input::getInstance();
    ASSERT_EQ(Inspector::ActionSets(input).size(), 2u);
    const OLVA_XrActionSet* main = Inspector::ActionSets(input).at("/actions/main");
    EXPECT_EQ(main->name, "/actions/main");
    EXPECT_EQ(main->usage, "leftright");
    EXPECT_EQ(Inspector::ActionSets(input).at("/actions/aux")->usage, "single");

    unsigned long handle = 0;
    ASSERT_EQ(OLVA_GetXrActionSetHandle(runtime, "/ACTIONS/MAIN", &handle), 0);
    EXPECT_EQ(RecordOf<OLVA_XrActionSet>(handle), main);
}

// The binding path is the manifest's directory, then a slash, then the binding's name. A name that
// begins with a slash gives a double slash, which the file system reads as one.
TEST_F(ManifestLoading, TheBindingUrlAlwaysFollowsTheDirectoryAndASlash)
{
    void* runtime = CreateRuntime();
    olva_input leading;
    ASSERT_EQ(leading.OLVA_XrActionManifestPath(runtime, DataPath("leading_slash/manifest.json").c_str()), 0);
    // Read from ".../leading_slash//binding.json".
    EXPECT_EQ(Inspector::Bindings(leading)["kind"].asString(), "leading slash");

    // Without a separator the binding path is "/joystick.json", not one next
    // to the manifest: it does not open and reads as an empty object.
    ASSERT_EQ(chdir(DataPath("three_kinds").c_str()), 0);
    // The working directory stays changed for the rest of this process. The other tests pass full
    // paths built by DataPath.
    olva_input bare;
    ASSERT_EQ(bare.OLVA_XrActionManifestPath(runtime, "manifest.json"), 0);
    // An unopened binding file is not an error: the load succeeds with empty bindings, and both
    // sets still register.
    EXPECT_EQ(Inspector::Bindings(bare), Json::Value(Json::objectValue));
    EXPECT_EQ(Inspector::ActionSets(bare).size(), 2u);
}

// A first good load creates sets, an action record and a source record. The new report then makes
// any load that went through change the snapshot, so equality after each failed load shows it
// changed nothing.
TEST_F(ManifestLoading, UnusableDocumentsFailAndChangeNothing)
{
    void* runtime = CreateRuntime();
    RuntimeState* state = StateOf(kFullRuntime);
    Report(state, {3, 2, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);
    unsigned long handle = 0;
    ASSERT_EQ(OLVA_GetXrActionHandle(runtime, "/actions/main/in/trigger", &handle), 0);
    ASSERT_EQ(OLVA_GetXrInputSourceHandle(runtime, "/user/hand/left", &handle), 0);

    // A load that went through would now select differently, rewrite the
    // controller table and register "/actions/defect" or "/actions/main" anew.
    Report(state, {2, 3, 1});
    const olva_input& input = *olva_input::getInstance();
    // The snapshot holds record addresses, so even re-registering identical contents under new
    // records would break equality.
    const RegistryState before = RegistryState::Of(input);

    std::vector<std::string> manifests;
    for (const fs::path& file : FilesIn(DataPath("defects/manifests"))) {
        manifests.push_back(file.string());
    }
    // A lower bound keeps a wrong data directory from leaving the loop with nothing to check.
    ASSERT_GE(manifests.size(), 15u);

    // Each binding defect is read through the same good manifest.
    // A folder of this process: two test runs on one machine must not share it.
    const fs::path work = fs::path(testing::TempDir()) / ("binding_defects_" + std::to_string(::getpid()));
    // Removes what an earlier run with the same process id left, since copy_file fails when the
    // target already exists.
    fs::remove_all(work);
    const std::vector<fs::path> bindingDefects = FilesIn(DataPath("defects/bindings"));
    ASSERT_GE(bindingDefects.size(), 15u);
    for (const fs::path& defect : bindingDefects) {
        // One directory per defect, because each copied manifest reads the binding.json beside it.
        const fs::path directory = work / defect.stem();
        fs::create_directories(directory);
        fs::copy_file(DataPath("defects/manifest_for_bindings.json"), directory / "manifest.json");
        fs::copy_file(defect, directory / "binding.json");
        manifests.push_back((directory / "manifest.json").string());
    }
    manifests.push_back(DataPath("three_kinds/\xC3(/manifest.json"));  // path not valid UTF-8

    for (const std::string& manifest : manifests) {
        SCOPED_TRACE(manifest);
        EXPECT_EQ(OLVA_XrActionManifestPath(runtime, manifest.c_str()), OLVA_RESULT_INVALID_ARGUMENT);
        EXPECT_TRUE(RegistryState::Of(input) == before);
    }

    // The same good manifest with a good binding file loads.
    const fs::path good = work / "good";
    // The control case: the same manifest and the same copying, with a good binding file, does
    // load. So the failures above come from the binding files, not from the setup.
    fs::create_directories(good);
    fs::copy_file(DataPath("defects/manifest_for_bindings.json"), good / "manifest.json");
    fs::copy_file(DataPath("three_kinds/joystick.json"), good / "binding.json");
    EXPECT_EQ(OLVA_XrActionManifestPath(runtime, (good / "manifest.json").c_str()), 0);
    fs::remove_all(work);
}

// Argument checks come before any call into the runtime: the device-query counter stays 0 and the
// registry is unchanged. A null runtime is reported even when the path is null too.
TEST_F(ManifestLoading, NullOrEmptyPathAndNullRuntime)
{
    void* runtime = CreateRuntime();
    const olva_input& input = *olva_input::getInstance();
    const RegistryState before = RegistryState::Of(input);
    EXPECT_EQ(OLVA_XrActionManifestPath(runtime, nullptr), OLVA_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(OLVA_XrActionManifestPath(runtime, ""), OLVA_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(OLVA_XrActionManifestPath(nullptr, kThreeKinds.c_str()), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_XrActionManifestPath(nullptr, nullptr), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_TRUE(RegistryState::Of(input) == before);
    EXPECT_EQ(StateOf(kFullRuntime)->calls[static_cast<std::size_t>(EntryPoint::OLVA_GetSupportedDevices)], 0u);
}

// The first load uses a different manifest, so the two loads can be told apart. Setting the result
// slot to 5 makes the runtime's supported-devices query fail with 5, and the load returns that
// code as is. By then the new manifest is already stored, but sets, actions, bindings, table and
// built flag stay as the first load left them.
TEST_F(ManifestLoading, AFailingDeviceQueryIsPassedOnAndKeepsOnlyTheManifest)
{
    void* runtime = CreateRuntime();
    RuntimeState* state = StateOf(kFullRuntime);
    Report(state, {3, 0, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, DataPath("leading_slash/manifest.json").c_str()), 0);
    const olva_input& input = *olva_input::getInstance();
    RegistryState before = RegistryState::Of(input);

    state->results[static_cast<std::size_t>(EntryPoint::OLVA_GetSupportedDevices)] = 5;
    Report(state, {2, 2, 0});
    EXPECT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 5);

    Json::Value manifest;
    ASSERT_EQ(input::ReadJsonDocument(kThreeKinds, manifest), input::ReadStatus::Parsed);
    EXPECT_EQ(Inspector::Manifest(input), manifest);
    // Only the manifest should differ, so it is patched into the snapshot before the full
    // comparison.
    before.manifest = manifest;
    EXPECT_TRUE(RegistryState::Of(input) == before);
}

// A second load after a build keeps the built flag set and updates the controller table in place.
// The set name gets a new record while the old one stays readable. Actions and sources keep their
// handles and the sources the build attached.
TEST_F(ManifestLoading, ASecondLoadKeepsHandlesRecordsAndTheBuiltFlag)
{
    void* runtime = CreateRuntime();
    RuntimeState* state = StateOf(kFullRuntime);
    Report(state, {3, 2, 0});
    olva_input& input = *olva_input::getInstance();
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);

    unsigned long set = 0, action = 0, hand = 0;
    ASSERT_EQ(OLVA_GetXrActionSetHandle(runtime, "/actions/main", &set), 0);
    ASSERT_EQ(OLVA_GetXrActionHandle(runtime, "/actions/main/in/trigger", &action), 0);
    ASSERT_EQ(OLVA_GetXrInputSourceHandle(runtime, "/user/hand/right", &hand), 0);
    ASSERT_EQ(input.OLVA_BuildAllXrActionSets(runtime), 0);
    const std::size_t rightSources = RecordOf<OLVA_XrAction>(action)->rightSources.size();
    ASSERT_GT(rightSources, 0u);
    // The frame path keeps pointers into the controller table.
    const OLVA_Device_InputType* leftType = &Inspector::DeviceInputTypes(input).at(OLVA_DEVICE_TYPE_LEFT_CONTROLLER);

    Report(state, {2, 2, 0});
    ASSERT_EQ(OLVA_XrActionManifestPath(runtime, kThreeKinds.c_str()), 0);

    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));
    // Same address, so the entry was rewritten in place, not reallocated. With left now reporting
    // 2, it holds TOUCH and the touch binding is chosen.
    EXPECT_EQ(&Inspector::DeviceInputTypes(input).at(OLVA_DEVICE_TYPE_LEFT_CONTROLLER), leftType);
    EXPECT_EQ(*leftType, OLVA_INPUT_TYPE_TOUCH);
    EXPECT_EQ(Inspector::Bindings(input)["kind"].asString(), "touch");

    // The set's name now maps to a new record; the old one lives on.
    unsigned long setAgain = 0;
    ASSERT_EQ(OLVA_GetXrActionSetHandle(runtime, "/actions/main", &setAgain), 0);
    EXPECT_NE(setAgain, set);
    EXPECT_EQ(RecordOf<OLVA_XrActionSet>(set)->name, "/actions/main");

    unsigned long actionAgain = 0, handAgain = 0;
    ASSERT_EQ(OLVA_GetXrActionHandle(runtime, "/actions/main/in/trigger", &actionAgain), 0);
    ASSERT_EQ(OLVA_GetXrInputSourceHandle(runtime, "/user/hand/right", &handAgain), 0);
    EXPECT_EQ(actionAgain, action);
    EXPECT_EQ(handAgain, hand);
    // The reload did not clear the action: the right sources from the build are still there.
    EXPECT_EQ(RecordOf<OLVA_XrAction>(action)->rightSources.size(), rightSources);
}

// Seven entry points are called with a null runtime, some with null data pointers as well. Each
// returns invalid runtime without touching its output, the registry or the runtime's log.
TEST_F(InputEntryPoints, NullRuntimeGivesInvalidRuntimeEverywhereAndChangesNothing)
{
    CreateRuntime();
    const olva_input& input = *olva_input::getInstance();
    const RegistryState before = RegistryState::Of(input);
    unsigned long handle = 77;
    OLVA_XrInputDigitalActionData digital = {};
    OLVA_XrInputAnalogActionData analog = {};

    EXPECT_EQ(OLVA_XrActionManifestPath(nullptr, kThreeKinds.c_str()), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_GetXrActionSetHandle(nullptr, "/actions/main", &handle), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_GetXrActionHandle(nullptr, "/actions/main/in/trigger", &handle), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_GetXrInputSourceHandle(nullptr, "/user/hand/left", &handle), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_UpdateXrActionState(nullptr, nullptr, 0, 0), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_GetXrActionDigitalData(nullptr, 0, &digital, 0, 0), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_EQ(OLVA_GetXrActionAnalogData(nullptr, 0, &analog, 0, 0), OLVA_RESULT_INVALID_RUNTIME);

    EXPECT_EQ(handle, 77u);
    EXPECT_TRUE(RegistryState::Of(input) == before);
    EXPECT_TRUE(Inspector::Actions(input).empty() && Inspector::ActionSets(input).empty() &&
                Inspector::InputValues(input).empty());
    EXPECT_FALSE(Inspector::ActionSetsBuilt(input));
    EXPECT_EQ(StateOf(kFullRuntime)->logSize, 0u);
}

}  // namespace
}  // namespace olva::test
