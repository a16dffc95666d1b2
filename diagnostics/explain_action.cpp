// olva_explain_action: the explainer's chain run in the application's own
// process, on the runtime's controllers and input of this moment and on the
// library's own answer, read in a short-lived copy of the process so that the
// application's input state stays exactly as it was.
#include <olva/olva_diagnostics.h>

#include "explain.h"

#include "input/model/analog_slots.h"
#include "input/model/documents.h"
#include "input/model/names.h"
#include "platform/c_boundary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using olva::check::ControllerSetup;
using olva::check::ExplainInput;
using olva::check::HandAnswer;
using olva::check::HandFrame;

constexpr const char* kHandPaths[2] = {"/user/hand/left", "/user/hand/right"};
constexpr OLVA_DeviceType kHandDevices[2] = {OLVA_DEVICE_TYPE_LEFT_CONTROLLER, OLVA_DEVICE_TYPE_RIGHT_CONTROLLER};

// How long the copy may take to answer before it is killed and the answer
// left unread: a few lookups and one query take microseconds, so this only
// ends a copy that is stuck (a lock held by a thread that fork left behind).
constexpr int kAnswerTimeoutMs = 5000;

// The hand a user path names (kLeft, kRight), -1 for any other path.
int HandOfPath(const char* path) noexcept
{
    for (int hand = 0; hand < 2; ++hand) {
        if (olva::input::EqualsIgnoreCase(path, kHandPaths[hand])) {
            return hand;
        }
    }
    return -1;
}

// The runtime's controllers now, stored as the manifest load stores them,
// and named as olva-check's --controllers writes them.
ControllerSetup RuntimeControllers(void* runtime)
{
    uint64_t deviceMask = 0;
    if (OLVA_GetSupportedDevices(runtime, &deviceMask) != 0) {
        deviceMask = 0;  // a load would fail with that result: no controllers to show
    }
    std::vector<std::pair<OLVA_DeviceType, uint64_t>> reported;
    for (OLVA_DeviceType device :
         {OLVA_DEVICE_TYPE_LEFT_CONTROLLER, OLVA_DEVICE_TYPE_RIGHT_CONTROLLER, OLVA_DEVICE_TYPE_GAMEPAD}) {
        if ((deviceMask >> device) & 1u) {
            uint64_t inputType = 0;  // a runtime that writes nothing reports "other"
            OLVA_GetSupportedDeviceInputType(runtime, device, &inputType);
            reported.emplace_back(device, inputType);
        }
    }
    ControllerSetup setup = olva::check::ReportedControllerSetup(reported);
    setup.name = "the runtime's controllers (" + setup.name + ")";
    return setup;
}

// One hand's raw input now, read as the library's update reads it. A slot
// the runtime does not offer stays zero here, where the update would keep
// last frame's value.
HandFrame ReadHand(void* runtime, const ControllerSetup& setup, std::size_t hand)
{
    HandFrame frame;
    const OLVA_DeviceType device = kHandDevices[hand];
    const auto entry = setup.table.find(device);
    if (entry == setup.table.end()) {
        return frame;  // the update polls only the controllers the load recorded
    }
    const OLVA_Device_InputType kind = entry->second;
    uint32_t connected = 0;
    OLVA_IsDeviceConnected(runtime, device, &connected);
    frame.connected = connected != 0;
    OLVA_GetInputClickStates(runtime, device, kind, &frame.click);
    OLVA_GetInputTouchStates(runtime, device, kind, &frame.touch);
    const olva::input::AnalogSlotSource* slots = olva::input::AnalogSlotsOf(kind);
    for (int i = 0; slots != nullptr && i < 3; ++i) {
        uint64_t configuration = 0;
        if (OLVA_GetInputIdConfiguration(runtime, device, kind, slots[i].inputId, &configuration) != 0 ||
            !olva::input::SlotConfigured(slots[i], configuration)) {
            continue;
        }
        OLVA_Vector2f value{};
        if (OLVA_GetInputAnalogState(runtime, device, kind, slots[i].inputId, &value) == 0) {
            frame.analog[slots[i].slot] = value;
        }
    }
    return frame;
}

// What the copy of the process sends back: plain bytes, fixed size.
struct CopyAnswer {
    uint32_t complete = 0;  // kComplete once every field is written
    int32_t result = 0;
    uint64_t handHandle = 0;
    uint64_t inputSource = 0;
    uint8_t active = 0;
    uint8_t state = 0;
    uint8_t changed = 0;
    float x = 0.0f;
    float y = 0.0f;
};
constexpr uint32_t kComplete = 0x4f4c5641u;

// In the copy: looks the action and the hand up and asks the library as the
// application would, digital first, then analog. Only the library's own
// input entry points run here, and they call no runtime function.
void AskInCopy(void* runtime, const char* actionName, std::size_t hand, CopyAnswer& out) noexcept
{
    unsigned long action = 0;
    unsigned long handles[2] = {0, 0};
    OLVA_GetXrActionHandle(runtime, actionName, &action);
    for (std::size_t h = 0; h < 2; ++h) {
        OLVA_GetXrInputSourceHandle(runtime, kHandPaths[h], &handles[h]);
    }
    out.handHandle = handles[hand];
    OLVA_XrInputDigitalActionData digital;
    out.result = OLVA_GetXrActionDigitalData(runtime, action, &digital, 0, handles[hand]);
    if (out.result == 0) {
        out.inputSource = digital.inputSource;
        out.active = digital.isActive;
        out.state = digital.currentState;
        out.changed = digital.changedSinceLastSync;
    } else {
        OLVA_XrInputAnalogActionData analog;
        out.result = OLVA_GetXrActionAnalogData(runtime, action, &analog, 0, handles[hand]);
        out.inputSource = analog.inputSource;
        out.active = analog.isActive;
        out.x = analog.x;
        out.y = analog.y;
    }
    out.complete = kComplete;
}

[[noreturn]] void AnswerFromCopy(int fd, void* runtime, const char* actionName, std::size_t hand) noexcept
{
    CopyAnswer answer;
    AskInCopy(runtime, actionName, hand, answer);
    const char* bytes = reinterpret_cast<const char*>(&answer);
    std::size_t left = sizeof answer;
    while (left > 0) {
        const ssize_t written = write(fd, bytes, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            _exit(1);
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    _exit(0);  // no exit handlers, no stdio flushing: the copy leaves nothing behind
}

int64_t NowMs() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads the copy's answer within the time left; false on end of file, an
// error or the timeout.
bool ReadAnswer(int fd, CopyAnswer& answer) noexcept
{
    char* bytes = reinterpret_cast<char*>(&answer);
    std::size_t got = 0;
    const int64_t deadline = NowMs() + kAnswerTimeoutMs;
    while (got < sizeof answer) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            return false;
        }
        pollfd ready = {fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        const ssize_t n = read(fd, bytes + got, sizeof answer - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return answer.complete == kComplete;
}

// The library's answer for one hand, asked in a copy of this process: the
// query moves edge flags and last states, and a lookup creates records, all
// of which the copy takes with it when it ends. Nothing when the copy cannot
// be made or does not answer in time.
std::optional<CopyAnswer> AskLibrary(void* runtime, const char* actionName, std::size_t hand) noexcept
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        AnswerFromCopy(fds[1], runtime, actionName, hand);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    CopyAnswer answer;
    const bool read = ReadAnswer(fds[0], answer);
    close(fds[0]);
    if (!read) {
        kill(child, SIGKILL);
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // An application that reaps every child itself may have taken the
    // status (ECHILD); the answer read in full still stands.
    const bool exitedWell = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!read || !exitedWell) {
        return std::nullopt;
    }
    return answer;
}

ExplainInput LiveInput(void* runtime, const ControllerSetup& setup, const char* actionName)
{
    ExplainInput input;
    input.live = true;
    for (std::size_t hand = 0; hand < 2; ++hand) {
        input.hands[hand].frames.push_back(ReadHand(runtime, setup, hand));
    }
    // One copy per hand: asking one hand can fall through to the other and
    // move its edge, which a second question in the same copy would miss.
    for (std::size_t hand = 0; hand < 2; ++hand) {
        const std::optional<CopyAnswer> copy = AskLibrary(runtime, actionName, hand);
        if (!copy) {
            continue;
        }
        HandAnswer answer;
        answer.result = copy->result;
        answer.active = copy->active != 0;
        answer.state = copy->state != 0;
        answer.changed = copy->changed != 0;
        answer.value = {copy->x, copy->y};
        input.hands[hand].answers.push_back(answer);
        input.hands[hand].libraryHasSources =
            copy->result == 0 && copy->handHandle != 0 && copy->inputSource == copy->handHandle;
    }
    return input;
}

}  // namespace

extern "C" int32_t olva_explain_action(void* runtime, const char* manifestPath, const char* actionName,
                                       const char* inputSourcePath, olva_explain_callback callback, void* userData)
{
    if (runtime == nullptr) {
        return OLVA_RESULT_INVALID_RUNTIME;
    }
    if (manifestPath == nullptr || manifestPath[0] == '\0' || actionName == nullptr || actionName[0] == '\0') {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    const int hand = inputSourcePath == nullptr ? -2 : HandOfPath(inputSourcePath);
    if (hand == -1) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    // Out of memory, or a callback that threw: the explanation stops.
    return olva::CallAtCBoundary(int32_t{OLVA_RESULT_RUNTIME_FAILURE}, [&]() -> int32_t {
        olva::check::ExplainRequest request;
        request.manifest = manifestPath;
        request.action = actionName;
        if (hand >= 0) {
            request.hand = hand == static_cast<int>(olva::check::kLeft) ? olva::input::Hand::Left :
                                                                          olva::input::Hand::Right;
        }
        request.setup = RuntimeControllers(runtime);
        // The documents alone first: when they already break the chain, the
        // runtime is asked nothing more and no copy is made.
        olva::check::Explanation explanation = olva::check::ExplainAction(request);
        if (explanation.cause.empty()) {
            const ExplainInput input = LiveInput(runtime, request.setup, actionName);
            explanation = olva::check::ExplainAction(request, &input);
        }
        for (const olva::check::ExplainStep& step : explanation.steps) {
            if (callback == nullptr) {
                break;
            }
            const olva_explain_step shown = {step.code.c_str(), step.holds ? 0 : 1, step.file.c_str(),
                                             step.location.c_str(), step.message.c_str()};
            callback(&shown, userData);
        }
        return explanation.cause.empty() ? 0 : 1;
    });
}
