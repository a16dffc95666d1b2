// The session behind olva-check explain --capture: the controllers it
// reports, and the session replayed through the library's input system with
// the application's manifest, as the session page replays it.
#include "explain_check.h"

#include "capture_format.h"
#include "html_capture.h"
#include "session_replay.h"

#include "input/model/names.h"

#ifdef OLVA_CHECK_WITH_SCENARIOS
#include "replay.h"
#include "scenario.h"
#endif

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>

namespace olva::check {

namespace {

// Told apart as the simulated runtime that replays it tells them apart.
bool IsCapture(const std::string& path)
{
#ifdef OLVA_CHECK_WITH_SCENARIOS
    return olva::sim::IsCaptureFile(path);
#else
    (void)path;
    return true;  // without the scenario reader only a capture can be read; its reader says when it is none
#endif
}

}  // namespace

// This reads only what the replay needs up front: the controllers each hand or slot reports, and
// the number of frames to replay, which --frame may shorten. Opening the file first makes a
// missing file fail with the system's reason before either reader runs. usage is cleared on entry
// and set only for a --frame outside the session.
bool ControllersOfSession(const ExplainOptions& options, SessionInput& out, bool& usage, std::string& error)
{
    usage = false;
    if (!std::ifstream(options.session)) {
        error = options.session + ": cannot open the session file: " + std::strerror(errno);
        return false;
    }
    std::size_t frames = 0;
    std::vector<std::pair<OLVA_DeviceType, uint64_t>> controllers;
    if (IsCapture(options.session)) {
        capture::Capture capture;
        if (!capture::ReadCaptureFile(options.session, capture, error)) {
            return false;
        }
        // Frame 0 holds what was asked before the first OLVA_WaitFrame;
        // every later frame is one update.
        frames = capture.frames.empty() ? 0 : capture.frames.size() - 1;
        // A capture's frame 0 is never replayed as an update, so its frames are numbered from 1.
        // For example, a capture with five recorded frames gives frames 1 to 4.
        out.input.firstFrame = 1;
        const std::vector<capture::HandFrame> timeline = capture::HandTimeline(capture);
        // For each hand, the first frame in which that hand is present supplies its input type. A
        // hand that is never present adds no controller, so the setup holds only the hands that
        // showed up.
        for (const auto& [hand, device] : {std::pair{capture::kLeft, OLVA_DEVICE_TYPE_LEFT_CONTROLLER},
                                           std::pair{capture::kRight, OLVA_DEVICE_TYPE_RIGHT_CONTROLLER}}) {
            for (const capture::HandFrame& frame : timeline) {
                if (frame.hands[hand].present) {
                    controllers.emplace_back(device, static_cast<uint64_t>(frame.hands[hand].inputType));
                    break;
                }
            }
        }
    }
#ifdef OLVA_CHECK_WITH_SCENARIOS
    else {
        olva::sim::Scenario scenario;
        if (!olva::sim::LoadScenarioFile(options.session, scenario, error)) {
            // A file that is neither kind reports the scenario reader's error, prefixed so the
            // user sees that it was not taken for a capture either.
            error = "neither a capture (no \"" + std::string(capture::kMagic) + "\" first line) nor a scenario: " + error;
            return false;
        }
        // Frame 0 is the first update; one frame past the last change shows
        // what it left behind.
        frames = scenario.timeline.empty() ? 1 : static_cast<std::size_t>(scenario.timeline.back().frame) + 2;
        // Scenario frames start at 0. With the last change at frame 10, the replay covers 12
        // frames, 0 to 11; a scenario with an empty timeline still replays one frame.
        out.input.firstFrame = 0;
        for (const auto& [slot, device] : {std::pair{olva::sim::Slot::Left, OLVA_DEVICE_TYPE_LEFT_CONTROLLER},
                                           std::pair{olva::sim::Slot::Right, OLVA_DEVICE_TYPE_RIGHT_CONTROLLER},
                                           std::pair{olva::sim::Slot::Gamepad, OLVA_DEVICE_TYPE_GAMEPAD}}) {
            // Only the slots the scenario fills add a controller, and a scenario can also report a
            // gamepad, which a capture here never does.
            if (const auto kind = scenario.controllers[static_cast<std::size_t>(slot)]) {
                controllers.emplace_back(device, static_cast<uint64_t>(*kind));
            }
        }
    }
#endif
    if (options.frame) {
        // With firstFrame 1 and 4 frames, the valid range is 1 to 4. Then --frame 3 cuts the
        // replay to 3 frames, so it stops at the frame asked for.
        const int64_t last = out.input.firstFrame + static_cast<int64_t>(frames) - 1;
        if (*options.frame < out.input.firstFrame || *options.frame > last) {
            usage = true;
            error = "--frame " + std::to_string(*options.frame) + " is outside the session's frames " +
                    std::to_string(out.input.firstFrame) + " to " + std::to_string(last);
            return false;
        }
        frames = static_cast<std::size_t>(*options.frame - out.input.firstFrame) + 1;
    }
    // out.frames and out.setup are written only when everything succeeded; every failure path
    // above leaves them untouched.
    out.frames = frames;
    out.setup = ReportedControllerSetup(controllers);
    return true;
}

// The setup is built from the hands the replay found present, left before right, the same way
// ControllersOfSession does it for a capture.
ControllerSetup SetupOfRecord(const ReplayRecord& record)
{
    std::vector<std::pair<OLVA_DeviceType, uint64_t>> controllers;
    for (std::size_t hand : {kLeft, kRight}) {
        if (record.hands[hand].present) {
            controllers.emplace_back(hand == kLeft ? OLVA_DEVICE_TYPE_LEFT_CONTROLLER : OLVA_DEVICE_TYPE_RIGHT_CONTROLLER,
                                     record.hands[hand].inputType);
        }
    }
    return ReportedControllerSetup(controllers);
}

// The setup comes from the replay itself rather than from any option, and the input starts at the
// record's first frame, so every frame of the record is judged.
Explanation ExplainReplayedAction(const ReplayRecord& record, const std::string& manifest,
                                  const std::string& actionName, olva::input::Hand hand)
{
    ExplainRequest request;
    request.manifest = manifest;
    request.action = actionName;
    request.hand = hand;
    request.setup = SetupOfRecord(record);
    const ExplainInput input = InputOfAction(record, actionName);
    return ExplainAction(request, &input);
}

ExplainInput InputOfAction(const ReplayRecord& record, const std::string& actionName, std::size_t from)
{
    ExplainInput input;
    // Frame numbers stay the session's, because skipping `from` frames moves firstFrame by the
    // same count.
    input.firstFrame = record.firstFrame + static_cast<int64_t>(from);
    const std::string key = olva::input::LowerKey(actionName);
    const ActionSeries* action = nullptr;
    // The first action whose name matches, ignoring case, is kept; later matches leave it
    // unchanged, and no match leaves it null.
    for (const ActionSeries& candidate : record.actions) {
        action = action == nullptr && olva::input::LowerKey(candidate.name) == key ? &candidate : action;
    }
    for (std::size_t hand : {kLeft, kRight}) {
        HandInput& in = input.hands[hand];
        const HandSeries& series = record.hands[hand];
        // A hand's stored inputs are copied from frame `from` onward even when the action is not
        // found; only the answers need the action.
        if (from < series.frames.size()) {
            in.frames.assign(series.frames.begin() + static_cast<std::ptrdiff_t>(from), series.frames.end());
        }
        if (action == nullptr) {
            continue;
        }
        const ActionHandSeries& answers = action->hands[hand];
        // The active series decides how many answers there are. State, changed and value read as
        // false or zero for frames past the end of their own series, and every answer carries that
        // hand's lastResult.
        for (std::size_t i = from; i < answers.active.size(); ++i) {
            HandAnswer answer;
            answer.result = answers.lastResult;
            answer.active = answers.active[i] != 0;
            answer.state = i < answers.state.size() && answers.state[i] != 0;
            answer.changed = i < answers.changed.size() && answers.changed[i] != 0;
            answer.value = i < answers.values.size() ? answers.values[i] : OLVA_Vector2f{};
            in.answers.push_back(answer);
        }
    }
    return input;
}

bool ReplayForExplain(const ExplainOptions& options, SessionInput& out, std::string& error)
{
    ReplayOptions replay;
    // An empty --runtime falls back to the simulated runtime found beside the tool or in its
    // installed module folder.
    replay.runtime = options.runtime.empty() ? SimulatedRuntimePath() : options.runtime;
    replay.simulation = options.session;
    replay.manifest = options.manifest;
    replay.frames = out.frames;
    replay.firstFrame = out.input.firstFrame;
    ReplayRecord record;
    if (!ReplayToRecord(replay, record, error)) {
        return false;
    }
    // Only a successful replay names the runtime, so the text header mentions it only then.
    out.runtime = replay.runtime;
    // Only the frame asked for, when one is; the replay ran up to it so that
    // its edges are the session's.
    out.input = InputOfAction(record, options.action, options.frame ? record.frameCount - 1 : 0);
    return true;
}

}  // namespace olva::check
