// The per-frame update against the test runtime: which runtime calls it
// makes, in which order and with which arguments, and what it stores.
#include "frame/frame_fixture.h"
#include "common/entry_point_index.h"
#include "loader/olva_framework.h"
#include "support/process_state.h"
#include "support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace olva::test {
namespace {

using olva::input::Inspector;

// Each test gets a fresh test runtime and a pointer to its shared RuntimeState. Through that state
// a test sets the runtime's answers and reads the calls logged against it.
class FrameUpdate : public ProcessStateTest {
protected:
    FrameUpdate()
    {
        runtime = CreateRuntime();
        state = StateOf(kFullRuntime);
    }

    // This writes the device's input type straight into the input object, so no manifest load or
    // device query is needed.
    void SetController(OLVA_DeviceType device, OLVA_Device_InputType inputType)
    {
        Inspector::SetDeviceInputType(input, device, inputType);
    }

    // Every analog input id of a device configured and readable.
    void ConfigureAll(OLVA_DeviceType device)
    {
        // A reference into the runtime's state, so these writes change what the runtime answers.
        RuntimeDevice& d = state->devices[device];
        for (std::size_t id = 0; id < kMaxInputId; ++id) {
            // 0xFF sets bits 0 to 7, which include bits 2 and 3, the ones a slot read looks for,
            // so every slot passes.
            d.idConfiguration[id] = 0xFF;
            d.writesAnalog[id] = true;
        }
    }

    // The action set pointer and the two counts are dummies; NullRuntimeChangesNothing shows they
    // are never read.
    int32_t Update() { return input.OLVA_UpdateXrActionState(runtime, nullptr, 0, 0); }

    // The runtime calls since the last look, as "name arg arg ...", leaving
    // out the runtime handle (checked here) and the output pointer.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (uint32_t i = 0; i < state->logSize; ++i) {
            const RuntimeCall& call = state->log[i];
            // Every logged call must carry this fixture's runtime as its first argument.
            EXPECT_EQ(call.args[0], ArgBits(runtime));
            std::string text = g_funVec.at(call.entry);
            std::size_t argCount = 0;
            // This is how many arguments after the handle are printed; the output pointer comes
            // after them and is left out. Entry points not listed print their name alone.
            switch (static_cast<EntryPoint>(call.entry)) {
            case EntryPoint::OLVA_IsDeviceConnected:
                argCount = 1;
                break;
            case EntryPoint::OLVA_GetInputClickStates:
            case EntryPoint::OLVA_GetInputTouchStates:
                argCount = 2;
                break;
            case EntryPoint::OLVA_GetInputIdConfiguration:
            case EntryPoint::OLVA_GetInputAnalogState:
                argCount = 3;
                break;
            default:
                break;
            }
            for (std::size_t a = 1; a <= argCount; ++a) {
                // Only the low 32 bits are kept and printed signed, so a value such as -1 reads as
                // "-1".
                text += " " + std::to_string(static_cast<int64_t>(static_cast<int32_t>(call.args[a])));
            }
            calls.push_back(text);
        }
        // Emptying the log means the next look sees only calls made after this one.
        state->logSize = 0;
        return calls;
    }

    // The nine calls of one hand with every analog slot read.
    static std::vector<std::string> FullPoll(int device, int inputType, int positionId, int triggerId, int gripId)
    {
        // The device and the input type are the first two arguments of both mask calls.
        const std::string d = std::to_string(device) + " " + std::to_string(inputType);
        auto id = [&](int inputId) { return d + " " + std::to_string(inputId); };
        // The order is connection, click mask, touch mask, then a configuration query and an
        // analog read for each of position, trigger and grip.
        return {
            "OLVA_IsDeviceConnected " + std::to_string(device),
            "OLVA_GetInputClickStates " + d,
            "OLVA_GetInputTouchStates " + d,
            "OLVA_GetInputIdConfiguration " + id(positionId),
            "OLVA_GetInputAnalogState " + id(positionId),
            "OLVA_GetInputIdConfiguration " + id(triggerId),
            "OLVA_GetInputAnalogState " + id(triggerId),
            "OLVA_GetInputIdConfiguration " + id(gripId),
            "OLVA_GetInputAnalogState " + id(gripId),
        };
    }

    // a is taken by value, so appending never changes the caller's vector.
    static std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    void* runtime = nullptr;
    RuntimeState* state = nullptr;
    // input is declared before records, so it is built first and still alive when records
    // registers the two hand values in it.
    olva_input input;
    FrameRecords records{input};
};

// The touch controller reads ids 5, 4 and 3 and the joystick controller ids 9, 8 and 7. The right
// hand (device 3, type 2) is polled before the left (device 4, type 3). The gamepad is set up and
// fully configured but is still never polled.
TEST_F(FrameUpdate, PollsRightThenLeftAndNeverTheGamepad)
{
    SetController(OLVA_DEVICE_TYPE_GAMEPAD, OLVA_INPUT_TYPE_GAMEPAD);
    SetController(OLVA_DEVICE_TYPE_LEFT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_TOUCH);
    ConfigureAll(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER);
    ConfigureAll(OLVA_DEVICE_TYPE_LEFT_CONTROLLER);
    ConfigureAll(OLVA_DEVICE_TYPE_GAMEPAD);

    ASSERT_EQ(Update(), 0);
    EXPECT_EQ(TakeCalls(), Concat(FullPoll(3, 2, 5, 4, 3), FullPoll(4, 3, 9, 8, 7)));
    // The first update also builds the action sets.
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));

    // The same every frame.
    ASSERT_EQ(Update(), 0);
    // The second frame makes no extra calls, so building does not repeat any runtime calls.
    EXPECT_EQ(TakeCalls(), Concat(FullPoll(3, 2, 5, 4, 3), FullPoll(4, 3, 9, 8, 7)));
}

// On the joystick controller, ids 9, 8 and 7 fill slots 0, 1 and 2. A connection answer of 7 is
// nonzero and reads as connected.
TEST_F(FrameUpdate, StoresTheAnswersAndKeepsTheFrameBefore)
{
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    ConfigureAll(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER);
    RuntimeDevice& right = state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER];
    right.connected = 7;
    right.clickStates = 0x100;
    right.touchStates = 0x300;
    right.analog[9] = {0.1f, 0.2f};
    right.analog[8] = {0.3f, 0.0f};
    right.analog[7] = {0.4f, 0.0f};

    ASSERT_EQ(Update(), 0);
    const OLVA_XrInputValue& value = *records.right;
    EXPECT_TRUE(value.connected);
    EXPECT_TRUE(value.currentValid);
    // On the first frame there is no earlier frame, so previous stays zeroed and is not marked
    // valid.
    EXPECT_FALSE(value.previousValid);
    EXPECT_EQ(value.current.clickStates, 0x100u);
    EXPECT_EQ(value.current.touchStates, 0x300u);
    EXPECT_EQ(value.current.analog[0].x, 0.1f);
    EXPECT_EQ(value.current.analog[0].y, 0.2f);
    EXPECT_EQ(value.current.analog[1].x, 0.3f);
    EXPECT_EQ(value.current.analog[2].x, 0.4f);
    EXPECT_EQ(value.previous.clickStates, 0u);

    // On the second update, the first frame's answers move to previous before the new answers are
    // stored.
    right.connected = 0;
    right.clickStates = 0;
    right.analog[9] = {-1.0f, 0.5f};
    ASSERT_EQ(Update(), 0);
    EXPECT_FALSE(value.connected);
    EXPECT_TRUE(value.previousValid);
    EXPECT_EQ(value.previous.clickStates, 0x100u);
    EXPECT_EQ(value.previous.analog[0].x, 0.1f);
    EXPECT_EQ(value.current.clickStates, 0u);
    EXPECT_EQ(value.current.analog[0].x, -1.0f);
    // The trigger slot holds 0.3 because the runtime still answers 0.3, not because the old value
    // was kept.
    EXPECT_EQ(value.current.analog[1].x, 0.3f);

    // No change in the answers: the frame before equals this one.
    ASSERT_EQ(Update(), 0);
    // previous is a whole byte copy of the frame before, so the two records compare equal byte for
    // byte.
    EXPECT_EQ(std::memcmp(&value.previous, &value.current, sizeof value.current), 0);

    // The left hand has no controller table entry: never touched.
    EXPECT_FALSE(records.left->currentValid);
}

// A slot is read only when its configuration query returns 0 and the low byte of the configuration
// has the slot's bit. Position needs bit 3 (0x8); trigger and grip take bit 2 or bit 3. A failed
// read is still made but stores nothing.
TEST_F(FrameUpdate, ReadsASlotOnlyWhenItsConfigurationAllows)
{
    struct Row {
        const char* what;
        int slot;
        uint32_t inputId;
        int32_t configurationResult;
        uint64_t configuration;
        int32_t analogResult;
        bool read;    // GetInputAnalogState is called
        bool stored;  // and its vector kept
    };
    // The value 0xC00 holds bits 2 and 3 moved up one byte, and that does not count.
    const Row rows[] = {
        {"position, bit 3", 0, 9, 0, 0x8, 0, true, true},
        {"position, bit 2 alone does not count", 0, 9, 0, 0x4, 0, false, false},
        {"trigger, bit 2", 1, 8, 0, 0x4, 0, true, true},
        {"trigger, bit 3", 1, 8, 0, 0x8, 0, true, true},
        {"grip, bits 2 and 3 among others", 2, 7, 0, 0xFE, 0, true, true},
        {"trigger, no bit of the mask", 1, 8, 0, 0xF3, 0, false, false},
        {"grip, only above the lowest byte", 2, 7, 0, 0xC00, 0, false, false},
        {"position, configuration query failed", 0, 9, -1, 0xFF, 0, false, false},
        {"trigger, configuration query unsupported", 1, 8, OLVA_RESULT_UNSUPPORTED, 0xFF, 0, false, false},
        {"grip, the read failed", 2, 7, 0, 0xC, -3, true, false},
    };
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    RuntimeDevice& right = state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The device is reset on every row, so only this row's id carries a configuration and a
        // value.
        right = RuntimeDevice{};
        right.idConfigurationResult[row.inputId] = row.configurationResult;
        right.idConfiguration[row.inputId] = row.configuration;
        right.analogResult[row.inputId] = row.analogResult;
        right.writesAnalog[row.inputId] = true;
        right.analog[row.inputId] = {0.9f, -0.9f};
        const OLVA_Vector2f before{0.25f, 0.5f};
        // current is preset so that a skipped or failed read shows up as this value staying in
        // place, and so that previous shows the move.
        records.right->current.analog[row.slot] = before;

        ASSERT_EQ(Update(), 0);
        // Device 3 is the right controller, and its input type is joystick, which is also 3.
        const std::string readCall = "OLVA_GetInputAnalogState 3 3 " + std::to_string(row.inputId);
        std::vector<std::string> analogReads;
        for (const std::string& call : TakeCalls()) {
            // Calling rfind at position 0 tests for a prefix: only the analog reads are kept.
            if (call.rfind("OLVA_GetInputAnalogState", 0) == 0) {
                analogReads.push_back(call);
            }
        }
        EXPECT_EQ(analogReads, row.read ? std::vector<std::string>{readCall} : std::vector<std::string>{});
        const OLVA_Vector2f stored = records.right->current.analog[row.slot];
        EXPECT_EQ(stored.x, row.stored ? 0.9f : before.x);
        EXPECT_EQ(stored.y, row.stored ? -0.9f : before.y);
        // previous always gets the old current, whether or not the read was made.
        EXPECT_EQ(records.right->previous.analog[row.slot].x, before.x);
    }
}

// Any input type other than joystick or touch polls only the connection and the two masks. The
// click mask is still stored, and analog slots keep their old values.
TEST_F(FrameUpdate, OtherControllerKindsPollOnlyTheMasks)
{
    for (OLVA_Device_InputType inputType : {OLVA_INPUT_TYPE_OTHER, OLVA_INPUT_TYPE_NONE, OLVA_INPUT_TYPE_GAMEPAD}) {
        SCOPED_TRACE(inputType);
        SetController(OLVA_DEVICE_TYPE_LEFT_CONTROLLER, inputType);
        ConfigureAll(OLVA_DEVICE_TYPE_LEFT_CONTROLLER);
        state->devices[OLVA_DEVICE_TYPE_LEFT_CONTROLLER].clickStates = 0x42;
        records.left->current.analog[1] = {0.5f, 0.5f};

        ASSERT_EQ(Update(), 0);
        const std::string d = "4 " + std::to_string(inputType);
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OLVA_IsDeviceConnected 4", "OLVA_GetInputClickStates " + d,
                                                         "OLVA_GetInputTouchStates " + d}));
        EXPECT_EQ(records.left->current.clickStates, 0x42u);
        EXPECT_EQ(records.left->current.analog[1].x, 0.5f);
    }
}

// The stored values are whatever the runtime wrote into its outputs, even when the call returns
// -5.
TEST_F(FrameUpdate, IgnoresTheResultsOfTheRuntimeCalls)
{
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    ConfigureAll(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER);
    RuntimeDevice& right = state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER];
    right.connected = 1;
    right.clickStates = 0x2;
    right.touchStates = 0x4;
    for (EntryPoint entry : {EntryPoint::OLVA_IsDeviceConnected, EntryPoint::OLVA_GetInputClickStates,
                             EntryPoint::OLVA_GetInputTouchStates}) {
        state->results[static_cast<std::size_t>(entry)] = -5;
    }
    ASSERT_EQ(Update(), 0);
    EXPECT_TRUE(records.right->connected);
    EXPECT_EQ(records.right->current.clickStates, 0x2u);
    EXPECT_EQ(records.right->current.touchStates, 0x4u);

    // A runtime that writes nothing: the preset values, not last frame's.
    state->recordOnly = true;
    ASSERT_EQ(Update(), 0);
    EXPECT_FALSE(records.right->connected);
    EXPECT_EQ(records.right->current.clickStates, 0u);
    EXPECT_EQ(records.right->current.touchStates, 0u);
}

TEST_F(FrameUpdate, NullRuntimeChangesNothing)
{
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    // A null runtime is refused before building or polling, so nothing is built, stored or called.
    EXPECT_EQ(input.OLVA_UpdateXrActionState(nullptr, nullptr, 0, 0), OLVA_RESULT_INVALID_RUNTIME);
    EXPECT_FALSE(Inspector::ActionSetsBuilt(input));
    EXPECT_FALSE(records.right->currentValid);
    EXPECT_TRUE(TakeCalls().empty());

    // Its other arguments are never read.
    OLVA_XrActiveActionSet* garbage = reinterpret_cast<OLVA_XrActiveActionSet*>(uintptr_t{0x10});
    // The garbage pointer and the large count are never dereferenced or used.
    EXPECT_EQ(input.OLVA_UpdateXrActionState(runtime, garbage, 0xFFFFFFFFu, 5), 0);
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));
    EXPECT_TRUE(records.right->currentValid);
}

// When building fails, the update returns its error before polling and the built flag stays clear,
// so the next update tries to build again.
TEST_F(FrameUpdate, FailedBuildPollsNothingAndIsRetried)
{
    SetController(OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_INPUT_TYPE_JOYSTICK);
    OLVA_XrActionSet* set = olva::input::NewActionSet();
    set->name = "/actions/game";
    Inspector::AddActionSet(input, set->name, set);
    Json::Value sources(Json::objectValue);  // sources must be a list
    sources["first"] = Json::Value(Json::objectValue);
    Json::Value bindings;
    bindings["bindings"]["/actions/game"]["sources"] = sources;
    Inspector::SetBindings(input, bindings);

    EXPECT_EQ(Update(), OLVA_RESULT_INVALID_ARGUMENT);
    EXPECT_FALSE(Inspector::ActionSetsBuilt(input));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(records.right->currentValid);

    // An empty list is well formed, so this time building succeeds and polling follows.
    bindings["bindings"]["/actions/game"]["sources"] = Json::Value(Json::arrayValue);
    Inspector::SetBindings(input, bindings);
    EXPECT_EQ(Update(), 0);
    EXPECT_TRUE(Inspector::ActionSetsBuilt(input));
    EXPECT_TRUE(records.right->currentValid);
}

}  // namespace
}  // namespace olva::test
