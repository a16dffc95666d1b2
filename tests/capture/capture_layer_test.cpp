// The capture layer loaded as an application's library would load it, with
// the test runtime (or the simulated one) as the real runtime: bad
// configurations, forwarding of every entry point, what is recorded, and
// one recorded runtime at a time.
#include "support/elf_symbols.h"
#include "capture_format.h"
#include "common/entry_point_index.h"
#include "runtime/test_runtime.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace olva::capture;
using olva::EntryPoint;

// Paths the build supplies as macros: the layer under test, three runtimes it can forward to, the
// framework library, a simulation scenario and a folder for capture files.
const std::string kLayer = OLVA_CAPTURE_LAYER;
const std::string kTestRuntime = OLVA_TEST_RUNTIME_FULL;
const std::string kSimRuntime = OLVA_SIM_RUNTIME;
const std::string kThrowingRuntime = OLVA_THROWING_RUNTIME;
const std::string kFramework = OLVA_FRAMEWORK_SO;
const std::string kScenario = OLVA_SIM_SCENARIO;
const std::string kWork = OLVA_TEST_WORK_DIR;

// One name per entry point, in the include file's order; the export test compares against this
// list, and the forwarding test counts with the same order.
constexpr const char* kNames[] = {
#define OLVA_ENTRY(ret, name, params, args, absent) #name,
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Builds {"capture": {"runtime": R, "file": F}} and splices extra after the capture object, so
// extra must begin with a comma and add top-level keys. For example, Config("a", "b", ", \"x\":
// 1") gives {"capture": {"runtime": "a", "file": "b"}, "x": 1}.
std::string Config(const std::string& runtime, const std::string& file, const std::string& extra = "")
{
    return "{\"capture\": {\"runtime\": " + Quoted(runtime) + ", \"file\": " + Quoted(file) + "}" + extra + "}";
}


// Compared as sets, so order does not matter, but any extra or missing defined dynamic symbol
// fails the test.
TEST(CaptureLayerModule, ExportsExactlyTheRuntimeFunctions)
{
    EXPECT_EQ(olva::test::DefinedDynamicSymbols(kLayer), std::set<std::string>(std::begin(kNames), std::end(kNames)));
}

class CaptureLayer : public ::testing::Test {
protected:
    // The test runtime is opened on its own only to reach its shared state; the layer opens
    // whatever runtime the configuration names.
    void SetUp() override
    {
        m_layer = dlopen(kLayer.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_layer, nullptr) << dlerror();
        m_testRuntime = dlopen(kTestRuntime.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_testRuntime, nullptr) << dlerror();
        // The state lives inside the test runtime library, so the test can steer what the runtime
        // answers and count its calls. It is reset to defaults before each test.
        state = reinterpret_cast<olva::test::PFN_olva_test_runtime_state>(
            dlsym(m_testRuntime, "olva_test_runtime_state"))();
        *state = olva::test::RuntimeState{};
        // The process id keeps test processes running at once from sharing a capture file.
        file = kWork + "/capture_layer_test_" + std::to_string(::getpid()) + ".txt";
    }

    // Runs in this order: destroy the recorded runtime through the layer, then clean up, then
    // unload. Tests that destroy it themselves set runtime to null so it is not destroyed twice.
    void TearDown() override
    {
        // The layer records one runtime at a time: leave none behind.
        if (runtime != nullptr) {
            Fn<olva::PFN_OLVA_DestroyRuntime>("OLVA_DestroyRuntime")(runtime);
        }
        std::remove(file.c_str());
        *state = olva::test::RuntimeState{};
        dlclose(m_testRuntime);
        dlclose(m_layer);
    }

    // Looks up an entry point by name in the layer and casts it to the matching pointer type.
    template <typename Pfn>
    Pfn Fn(const char* name)
    {
        return reinterpret_cast<Pfn>(dlsym(m_layer, name));
    }

    int32_t Create(const std::string& config, void** out)
    {
        // The info points into config, so the text only has to outlive this call.
        const OLVA_RuntimeCreateInfo info = {config.c_str()};
        return Fn<olva::PFN_OLVA_CreateRuntime>("OLVA_CreateRuntime")(&info, out);
    }

    // A failed read is reported as a non-fatal failure with the reader's message, and the test
    // goes on.
    Capture ReadBack()
    {
        Capture capture;
        std::string error;
        EXPECT_TRUE(ReadCaptureFile(file, capture, error)) << error;
        return capture;
    }

    // Valid only between SetUp and the dlclose in TearDown.
    olva::test::RuntimeState* state = nullptr;
    // The runtime the layer is recording. TearDown destroys it when it is non-null, so the layer
    // never carries a recording into the next test.
    void* runtime = nullptr;
    std::string file;

private:
    void* m_layer = nullptr;
    void* m_testRuntime = nullptr;
};

// One bad configuration per row: a nonzero result, nothing recorded, and
// exactly one line on standard error that names the problem.
TEST_F(CaptureLayer, BadConfigurationsGiveOneLineAndAResult)
{
    // Each row has a trace label, a configuration, and text that the layer's one error line must
    // contain.
    struct Row {
        const char* what;
        std::string config;
        std::string message;
    };
    const std::string missingDir = "/nonexistent-capture-dir/session.txt";
    // The last row has the framework create its runtime from olvaruntimepath, which points back at
    // the layer. The layer must detect this re-entry and must not record it.
    const Row rows[] = {
        {"not JSON", "{capture", "the configuration is not JSON"},
        {"not an object", "[1]", "not a JSON object"},
        {"no capture key", "{\"olvaruntimepath\": \"x\"}", "has no \"capture\" object"},
        {"unknown key", "{\"capture\": {\"runtime\": \"a\", \"file\": \"b\", \"rate\": \"c\"}}",
         "unknown key \"capture.rate\""},
        {"runtime not a string", "{\"capture\": {\"runtime\": 1, \"file\": \"b\"}}", "must be a non-empty string"},
        {"no file", "{\"capture\": {\"runtime\": \"a\"}}", "\"capture.file\" is missing"},
        {"missing runtime", Config("/nonexistent/libno_runtime.so", file),
         "cannot open the runtime library '/nonexistent/libno_runtime.so': "},
        {"the layer itself", Config(kLayer, file), "is the capture layer itself"},
        {"file in a missing folder", Config(kTestRuntime, missingDir),
         "cannot create the capture file '" + missingDir + "': No such file or directory"},
        {"file that takes no data", Config(kTestRuntime, "/dev/full"),
         "cannot write the capture file '/dev/full': No space left on device"},
        {"a scenario named as the capture file", Config(kTestRuntime, kScenario),
         "'" + kScenario + "' exists and is not a capture; not overwritten"},
        {"libolva_framework named as the real runtime",
         Config(kFramework, file, ", \"olvaruntimepath\": " + Quoted(kLayer)),
         "created its runtime through the capture layer again"},
    };
    // Standard error is captured around a single Create per row, so each row's line count is
    // separate.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ::testing::internal::CaptureStderr();
        void* created = nullptr;
        const int32_t result = Create(row.config, &created);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(result, 0);
        EXPECT_EQ(created, nullptr);
        // One line of the layer's (libolva_framework, when loaded, logs its
        // own banner).
        std::istringstream lines(err);
        std::string line;
        int layerLines = 0;
        while (std::getline(lines, line)) {
            // A prefix test: rfind starting at position 0 only matches at the start of the line.
            if (line.rfind("olva_capture: ", 0) == 0) {
                ++layerLines;
                EXPECT_NE(line.find(row.message), std::string::npos) << line;
            }
        }
        EXPECT_EQ(layerLines, 1) << err;
    }
    // Across every bad row, the test runtime's creation was never called. All rejections happen
    // before the layer forwards.
    EXPECT_EQ(state->calls[static_cast<std::size_t>(EntryPoint::OLVA_CreateRuntime)], 0u);
    // A null create info and a null configuration text are rejected without the one-line message
    // check.
    EXPECT_EQ(Fn<olva::PFN_OLVA_CreateRuntime>("OLVA_CreateRuntime")(nullptr, &runtime), OLVA_RESULT_INVALID_ARGUMENT);
    const OLVA_RuntimeCreateInfo noText = {nullptr};
    EXPECT_EQ(Fn<olva::PFN_OLVA_CreateRuntime>("OLVA_CreateRuntime")(&noText, &runtime), OLVA_RESULT_INVALID_ARGUMENT);
}

// Calls fn with zero for every argument and returns its result as 64 bits.
template <typename Ret, typename... Args>
int64_t CallWithZeros(Ret (*fn)(Args...))
{
    // Args{} value-initialises each parameter, so pointers are null and numbers are zero. A void
    // call reports 0.
    if constexpr (std::is_void_v<Ret>) {
        fn(Args{}...);
        return 0;
    } else {
        return static_cast<int64_t>(fn(Args{}...));
    }
}

TEST_F(CaptureLayer, ForwardsEveryEntryPointAndItsResult)
{
    ASSERT_EQ(Create(Config(kTestRuntime, file), &runtime), 0);
    // Every output pointer below is null, so the runtime only counts the call and stores its
    // arguments.
    state->recordOnly = true;  // null outputs below: write through none
    for (std::size_t i = 0; i < olva::kEntryPointCount; ++i) {
        // Each entry point gets a distinct result, 100 plus its index (entry 5 returns 105), so a
        // result coming from the wrong function shows up.
        state->results[i] = 100 + static_cast<int64_t>(i);
    }
    // index advances for every entry point, the skipped OLVA_CreateRuntime included, so it stays
    // equal to the state's array index. A call count of 1 shows the layer forwarded once. int32_t
    // results must be exactly 100+index. bool results must be 1, the value a nonzero result
    // converts to.
    std::size_t index = 0;
#define OLVA_ENTRY(ret, name, params, args, absent)                                                      \
    if (EntryPoint::name != EntryPoint::OLVA_CreateRuntime) {                                            \
        SCOPED_TRACE(#name);                                                                             \
        const int64_t result = CallWithZeros(Fn<olva::PFN_##name>(#name));                               \
        EXPECT_EQ(state->calls[index], 1u);                                                              \
        if constexpr (std::is_same_v<ret, int32_t>) {                                                    \
            EXPECT_EQ(result, 100 + static_cast<int64_t>(index));                                        \
        } else if constexpr (std::is_same_v<ret, bool>) {                                                \
            EXPECT_EQ(result, 1);                                                                        \
        }                                                                                                \
    }                                                                                                    \
    ++index;
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY
    // Arguments arrive unchanged, floats included.
    OLVA_Vector2f vector{};
    // lastArgs holds each argument as bits produced by ArgBits, so pointers, integers and floats
    // are all compared by bit pattern.
    Fn<olva::PFN_OLVA_GetInputAnalogState>("OLVA_GetInputAnalogState")(runtime, 4, 3, 9, &vector);
    const auto* args = state->lastArgs[static_cast<std::size_t>(EntryPoint::OLVA_GetInputAnalogState)];
    EXPECT_EQ(args[0], olva::test::ArgBits(runtime));
    EXPECT_EQ(args[1], 4u);
    EXPECT_EQ(args[2], 3u);
    EXPECT_EQ(args[3], 9u);
    EXPECT_EQ(args[4], olva::test::ArgBits(&vector));
    // A negative float checks that floats are not converted or truncated on the way through.
    Fn<olva::PFN_OLVA_ResetOrientationAndPosition>("OLVA_ResetOrientationAndPosition")(runtime, -1.5f);
    EXPECT_EQ(state->lastArgs[static_cast<std::size_t>(EntryPoint::OLVA_ResetOrientationAndPosition)][1],
              olva::test::ArgBits(-1.5f));
}

TEST_F(CaptureLayer, FunctionsTheRealRuntimeLacksGiveTheirAbsentResult)
{
    // The simulated runtime lacks these entry points. The layer answers UNSUPPORTED where the
    // function returns a result, false where it returns bool, and nothing for void.
    ASSERT_EQ(Create(Config(kSimRuntime, file, ", \"simulation\": " + Quoted(kScenario)), &runtime), 0);
    EXPECT_EQ(Fn<olva::PFN_OLVA_GetDisplay>("OLVA_GetDisplay")(runtime, 0, nullptr), OLVA_RESULT_UNSUPPORTED);
    EXPECT_FALSE(Fn<olva::PFN_OLVA_SetPerformanceLevels>("OLVA_SetPerformanceLevels")(runtime, 1, 1));
    Fn<olva::PFN_OLVA_ReleaseControllerModelData>("OLVA_ReleaseControllerModelData")(runtime, nullptr);
    EXPECT_EQ(Fn<olva::PFN_OLVA_SetSystemSetting>("OLVA_SetSystemSetting")(runtime, 1), OLVA_RESULT_UNSUPPORTED);
}

TEST_F(CaptureLayer, ExceptionsOfTheRealRuntimeBecomeFailureResults)
{
    // Each call into this runtime throws. The layer turns the exception into RUNTIME_FAILURE, into
    // false, or into plain return for void.
    ASSERT_EQ(Create(Config(kThrowingRuntime, file), &runtime), 0);
    uint64_t mask = 0;
    EXPECT_EQ(Fn<olva::PFN_OLVA_GetInputClickStates>("OLVA_GetInputClickStates")(runtime, 3, 3, &mask),
              OLVA_RESULT_RUNTIME_FAILURE);
    EXPECT_FALSE(Fn<olva::PFN_OLVA_SetPerformanceLevels>("OLVA_SetPerformanceLevels")(runtime, 1, 1));
    Fn<olva::PFN_OLVA_ReleaseControllerModelData>("OLVA_ReleaseControllerModelData")(runtime, nullptr);
    // A failed WaitFrame still ends the frame; its result is the failure.
    EXPECT_EQ(Fn<olva::PFN_OLVA_WaitFrame>("OLVA_WaitFrame")(runtime, nullptr), OLVA_RESULT_RUNTIME_FAILURE);
    // What the application saw is what the capture says.
    const Capture capture = ReadBack();
    ASSERT_EQ(capture.frames.size(), 1u);
    EXPECT_EQ(capture.frames[0].waitResult, OLVA_RESULT_RUNTIME_FAILURE);
    // Only the click query is recorded in the frame. It is recorded with the failure result and no
    // written output.
    ASSERT_EQ(capture.frames[0].entryCount, 1u);
    EXPECT_EQ(capture.entries[0].answer.result, OLVA_RESULT_RUNTIME_FAILURE);
    EXPECT_FALSE(capture.entries[0].answer.written);
}

TEST_F(CaptureLayer, RecordsAnswersResultsAndFrames)
{
    olva::test::RuntimeDevice& right = state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER];
    right.connected = 1;
    right.clickStates = 0x100;
    // Negative zero checks that the sign of zero survives the trip through the capture.
    right.analog[8] = {0.5f, -0.0f};
    right.writesAnalog[8] = true;
    state->supportedDevices = 0x8;
    ASSERT_EQ(Create(Config(kTestRuntime, file), &runtime), 0);
    const auto devices = Fn<olva::PFN_OLVA_GetSupportedDevices>("OLVA_GetSupportedDevices");
    const auto connected = Fn<olva::PFN_OLVA_IsDeviceConnected>("OLVA_IsDeviceConnected");
    const auto click = Fn<olva::PFN_OLVA_GetInputClickStates>("OLVA_GetInputClickStates");
    const auto analog = Fn<olva::PFN_OLVA_GetInputAnalogState>("OLVA_GetInputAnalogState");
    const auto wait = Fn<olva::PFN_OLVA_WaitFrame>("OLVA_WaitFrame");

    uint64_t mask = 0;
    EXPECT_EQ(devices(runtime, &mask), 0);
    // Frame 0 holds just the supported-devices answer.
    EXPECT_EQ(wait(runtime, nullptr), 0);  // frame 0 ends

    uint32_t flag = 0;
    uint64_t clicks = 0;
    OLVA_Vector2f trigger{};
    OLVA_Vector2f stick{7.0f, 7.0f};
    connected(runtime, 3, &flag);
    click(runtime, 3, 3, &clicks);
    analog(runtime, 3, 3, 8, &trigger);
    right.analogResult[9] = -5;
    // The vector keeps its 7s. The recorded answer is result -5 with nothing written, which the
    // test compares to Answer{} with only result set.
    analog(runtime, 3, 3, 9, &stick);  // fails and leaves the vector alone
    state->recordOnly = true;  // the test runtime would write through the null output
    EXPECT_EQ(click(runtime, 3, 3, nullptr), 0);  // no output: forwarded, not recorded
    state->recordOnly = false;
    uint64_t other = 0;
    // The address of a local serves as a runtime handle the layer did not create.
    click(&other, 3, 3, &other);  // another runtime handle: not recorded
    state->results[static_cast<std::size_t>(EntryPoint::OLVA_WaitFrame)] = -11;
    EXPECT_EQ(wait(runtime, nullptr), -11);  // frame 1 ends with that result

    // Destroying the runtime writes the frame in progress as frame 2, which has no wait result.
    EXPECT_EQ(Fn<olva::PFN_OLVA_DestroyRuntime>("OLVA_DestroyRuntime")(runtime), 0);
    runtime = nullptr;

    const Capture capture = ReadBack();
    ASSERT_EQ(capture.frames.size(), 3u);
    EXPECT_TRUE(capture.problems.empty());
    EXPECT_NE(capture.header.find("\"runtime\":\"" + kTestRuntime + "\""), std::string::npos) << capture.header;
    EXPECT_EQ(capture.frames[0].waitResult, 0);
    EXPECT_EQ(capture.frames[1].waitResult, -11);
    EXPECT_FALSE(capture.frames[2].waitResult.has_value());  // ended by OLVA_DestroyRuntime
    // Applying frames 0 and 1 gathers one answer per distinct key. That gives five: the supported
    // devices, the connection, the click states, and the two analog indices. The null-output and
    // foreign-handle calls add nothing.
    AnswerState answers;
    answers.Apply(capture, capture.frames[0]);
    answers.Apply(capture, capture.frames[1]);
    EXPECT_EQ(answers.entries().size(), 5u);
    EXPECT_EQ(answers.Find({Call::SupportedDevices, 0, 0, 0})->value, 0x8u);
    EXPECT_EQ(answers.Find({Call::Connected, 3, 0, 0})->value, 1u);
    EXPECT_EQ(answers.Find({Call::ClickStates, 3, 3, 0})->value, 0x100u);
    Answer expected;
    expected.written = true;
    expected.vector = {0.5f, -0.0f};
    EXPECT_TRUE(*answers.Find({Call::AnalogState, 3, 3, 8}) == expected);
    expected = Answer{};
    expected.result = -5;
    EXPECT_TRUE(*answers.Find({Call::AnalogState, 3, 3, 9}) == expected);
}

// An application that exits without destroying its runtime: the layer's
// exit-time destructor writes the frame in progress, ended with "end".
TEST_F(CaptureLayer, ExitWithoutDestroyingWritesTheFrameInProgress)
{
    // Set before fork so the child starts from it. The child's later change to 0x4 stays in the
    // child.
    state->devices[3].clickStates = 0x2;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        void* created = nullptr;
        // Exit status 2 marks a failed creation; the parent's status check catches it.
        if (Create(Config(kTestRuntime, file), &created) != 0) {
            ::_exit(2);
        }
        const auto click = Fn<olva::PFN_OLVA_GetInputClickStates>("OLVA_GetInputClickStates");
        uint64_t mask = 0;
        click(created, 3, 3, &mask);
        Fn<olva::PFN_OLVA_WaitFrame>("OLVA_WaitFrame")(created, nullptr);
        state->devices[3].clickStates = 0x4;
        click(created, 3, 3, &mask);
        // ::_exit would skip the exit-time destructors and the frame in progress would be lost.
        // Frame 1 holds only the second click, 0x4, because the wait ended frame 0.
        std::exit(0);  // runs exit-time destructors, as an application's return from main does
    }
    int status = 0;
    // The parent never created a runtime, so TearDown has nothing to destroy. It reads the file
    // the child wrote.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const Capture capture = ReadBack();
    ASSERT_EQ(capture.frames.size(), 2u);
    EXPECT_EQ(capture.frames[0].waitResult, 0);
    EXPECT_FALSE(capture.frames[1].waitResult.has_value());
    ASSERT_EQ(capture.frames[1].entryCount, 1u);
    EXPECT_EQ(capture.entries[capture.frames[1].firstEntry].answer.value, 0x4u);
}

TEST_F(CaptureLayer, RecordsOneRuntimeAtATime)
{
    ASSERT_EQ(Create(Config(kTestRuntime, file), &runtime), 0);
    ::testing::internal::CaptureStderr();
    void* second = nullptr;
    // The second creation fails before touching its file, so the file must not exist afterwards.
    EXPECT_EQ(Create(Config(kTestRuntime, file + ".second"), &second), OLVA_RESULT_INVALID_ARGUMENT);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("already being recorded to '" + file + "'"), std::string::npos) << err;
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(access((file + ".second").c_str(), F_OK), 0);

    // After the first is destroyed, a new runtime starts a new capture.
    Fn<olva::PFN_OLVA_DestroyRuntime>("OLVA_DestroyRuntime")(runtime);
    runtime = nullptr;
    // The same path is reused. The read sees only the new capture's finished frame: the earlier
    // destroyed capture's frame is gone from the file, and the live runtime's frame in progress is
    // not written yet.
    ASSERT_EQ(Create(Config(kTestRuntime, file), &runtime), 0);
    Fn<olva::PFN_OLVA_WaitFrame>("OLVA_WaitFrame")(runtime, nullptr);
    const Capture capture = ReadBack();
    ASSERT_EQ(capture.frames.size(), 1u);
    EXPECT_EQ(capture.frames[0].waitResult, 0);
}

#if defined(__GLIBCXX__)
// Thread cancellation inside the real runtime is not a failure to record:
// pthread_exit unwinds through the layer to the thread's start, where
// swallowing it would abort the process. libstdc++ only: glibc's forced
// unwind does not get through Debian's libc++ even without us, and
// Android's C library has no cancellation.
struct OnThread {
    // returned stays false when the thread ends inside call instead of returning.
    std::function<void()> call;
    bool returned = false;
};

void* RunCall(void* argument)
{
    auto* run = static_cast<OnThread*>(argument);
    run->call();
    run->returned = true;
    return nullptr;
}

// Whether the call returned (false: the thread was unwound).
bool ReturnsOnThread(std::function<void()> call)
{
    // run lives on this stack. Joining before returning keeps it valid for the whole life of the
    // thread.
    OnThread run{std::move(call)};
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, nullptr, RunCall, &run), 0);
    EXPECT_EQ(pthread_join(thread, nullptr), 0);
    return run.returned;
}

TEST_F(CaptureLayer, ThreadExitInsideTheRealRuntimeUnwindsThroughTheLayer)
{
    // In creation: the layer is left as a failed creation leaves it.
    const std::string config = Config(kTestRuntime, file);
    // With this flag the test runtime ends the calling thread inside its creation.
    state->exitsThread[static_cast<std::size_t>(EntryPoint::OLVA_CreateRuntime)] = true;
    EXPECT_FALSE(ReturnsOnThread([&] {
        void* created = nullptr;
        Create(config, &created);
    }));
    state->exitsThread[static_cast<std::size_t>(EntryPoint::OLVA_CreateRuntime)] = false;
    // A normal creation right after succeeds, so the interrupted creation left no recording
    // claimed.
    ASSERT_EQ(Create(config, &runtime), 0);

    // In a recorded question: nothing is recorded for it, recording goes on.
    const auto click = Fn<olva::PFN_OLVA_GetInputClickStates>("OLVA_GetInputClickStates");
    state->exitsThread[static_cast<std::size_t>(EntryPoint::OLVA_GetInputClickStates)] = true;
    EXPECT_FALSE(ReturnsOnThread([&] {
        uint64_t mask = 0;
        click(runtime, 3, 3, &mask);
    }));
    state->exitsThread[static_cast<std::size_t>(EntryPoint::OLVA_GetInputClickStates)] = false;
    // The frame ends with no entries: the interrupted click query was never recorded, yet the
    // recording still accepts the next frame.
    EXPECT_EQ(Fn<olva::PFN_OLVA_WaitFrame>("OLVA_WaitFrame")(runtime, nullptr), 0);
    const Capture capture = ReadBack();
    ASSERT_EQ(capture.frames.size(), 1u);
    EXPECT_EQ(capture.frames[0].entryCount, 0u);
}
#endif

}  // namespace
