/*
 * Replays a session through the library and records every answer it gives. Replay creates a
 * runtime on the simulated runtime, reads the supported devices, and loads the manifest. It then
 * resolves action-set, action and hand-source handles and runs each frame as WaitFrame,
 * UpdateXrActionState, a hand sample, and per-hand action queries. Query and NotAsked each append
 * one entry per frame to the same per-hand vectors, so every series stays frame-aligned.
 * RuntimeGuard destroys the runtime on every exit. ReplayToRecord wraps Replay and turns thrown
 * texts and standard exceptions into an error line.
 */
#include "session_replay.h"

#include "input/model/documents.h"
#include "input/olva_input.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <exception>

namespace olva::check {

// Known codes get their name and number, so -8 becomes "OLVA_RESULT_INVALID_ARGUMENT (-8)". Any
// other code, such as 0, is shown as its bare number.
std::string ResultText(int32_t result)
{
    switch (result) {
    case OLVA_RESULT_UNSUPPORTED: return "OLVA_RESULT_UNSUPPORTED (-2)";
    case OLVA_RESULT_INVALID_ARGUMENT: return "OLVA_RESULT_INVALID_ARGUMENT (-8)";
    case OLVA_RESULT_INVALID_RUNTIME: return "OLVA_RESULT_INVALID_RUNTIME (-11)";
    default: return std::to_string(result);
    }
}

// The comparison ignores case, so "Vector1" gives 1 while "vector2" or an unknown type gives 2.
std::size_t AxisCount(const ActionSeries& action)
{
    return olva::input::EqualsIgnoreCase(action.type, "single") || olva::input::EqualsIgnoreCase(action.type, "vector1")
               ? 1 :
               2;
}

namespace {

// Indexes into the hands arrays of the record and the actions, and into `sources`.
constexpr std::size_t kLeft = 0;
constexpr std::size_t kRight = 1;

// The runtime, destroyed on every way out.
struct RuntimeGuard {
    void* runtime = nullptr;
    // Because the guard lives in Replay's scope, the runtime is destroyed on each early return and
    // when an exception leaves Replay.
    ~RuntimeGuard()
    {
        if (runtime != nullptr) {
            OLVA_DestroyRuntime(runtime);
        }
    }
};

// One query of one action with one hand's input source handle, appended to
// that hand's series.
void Query(void* runtime, unsigned long action, unsigned long source, bool analog, ActionHandSeries& hand)
{
    // lastResult is overwritten by each call, so it keeps only the final frame's result. Each call
    // appends one entry to `active`, plus either one to `values` or one each to `state` and
    // `changed`.
    if (analog) {
        OLVA_XrInputAnalogActionData data{};
        hand.lastResult = OLVA_GetXrActionAnalogData(runtime, action, &data, 0, source);
        hand.active.push_back(data.isActive != 0);
        hand.values.push_back({data.x, data.y});
    } else {
        OLVA_XrInputDigitalActionData data{};
        hand.lastResult = OLVA_GetXrActionDigitalData(runtime, action, &data, 0, source);
        hand.active.push_back(data.isActive != 0);
        hand.state.push_back(data.currentState != 0);
        hand.changed.push_back(data.changedSinceLastSync != 0);
    }
}

// A frame of a hand that was not asked: inactive, off, zero.
void NotAsked(bool analog, ActionHandSeries& hand)
{
    // Appends exactly what Query would, so frame indexes line up between asked and unasked hands.
    // lastResult is left untouched.
    hand.active.push_back(0);
    if (analog) {
        hand.values.push_back({0.0f, 0.0f});
    } else {
        hand.state.push_back(0);
        hand.changed.push_back(0);
    }
}

bool Replay(const ReplayOptions& options, ReplayRecord& out, std::string& error)
{
    // A path that names no file would reach the user as the loader's error;
    // say which library is missing instead. A bare name is left to the
    // dynamic loader's search.
    struct stat info {};
    if (options.runtime.find('/') != std::string::npos &&
        (::stat(options.runtime.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        error = "the simulated runtime " + options.runtime +
                " that replays sessions is not there (it is built and installed with olva-check)";
        return false;
    }
    const std::string config =
        nlohmann::json{{"olvaruntimepath", options.runtime}, {"simulation", options.simulation}}.dump();
    const OLVA_RuntimeCreateInfo createInfo = {config.c_str()};
    RuntimeGuard guard;
    // From here the guard owns whatever handle was written. A nonzero result or a null handle both
    // stop the replay.
    int32_t result = OLVA_CreateRuntime(&createInfo, &guard.runtime);
    if (result != 0 || guard.runtime == nullptr) {
        error = "the simulated runtime " + options.runtime + " did not start on " + options.simulation + ": " +
                ResultText(result);
        return false;
    }
    void* const runtime = guard.runtime;

    uint64_t devices = 0;
    if ((result = OLVA_GetSupportedDevices(runtime, &devices)) != 0) {
        error = "OLVA_GetSupportedDevices failed: " + ResultText(result);
        return false;
    }
    ReplayRecord record;
    record.frameCount = options.frames;
    record.firstFrame = options.firstFrame;
    for (std::size_t i : {kLeft, kRight}) {
        const OLVA_DeviceType device = i == kLeft ? OLVA_DEVICE_TYPE_LEFT_CONTROLLER : OLVA_DEVICE_TYPE_RIGHT_CONTROLLER;
        record.hands[i].right = i == kRight;
        // The device mask has one bit per device type value, so a set bit means the runtime
        // reports that controller.
        record.hands[i].present = (devices >> device & 1) != 0;
        if (record.hands[i].present) {
            // Only present hands are asked, and the result is not checked. Absent hands keep
            // inputType 0.
            OLVA_GetSupportedDeviceInputType(runtime, device, &record.hands[i].inputType);
        }
    }

    if ((result = OLVA_XrActionManifestPath(runtime, options.manifest.c_str())) != 0) {
        error = "the library did not load the manifest " + options.manifest + ": " + ResultText(result) +
                " (olva-check bindings tells why)";
        return false;
    }
    Json::Value manifest;
    // The library has already loaded the manifest. It is read again here only to get the declared
    // set and action names in manifest order.
    olva::input::ReadJsonDocument(options.manifest, manifest);
    std::vector<OLVA_XrActiveActionSet> sets;
    for (const std::string& name : olva::input::DeclaredActionSetNames(manifest)) {
        unsigned long handle = 0;
        // Sets the library does not resolve, or resolves to 0, are left out of every update.
        if (OLVA_GetXrActionSetHandle(runtime, name.c_str(), &handle) == 0 && handle != 0) {
            sets.push_back({handle, 0});
        }
    }
    std::vector<unsigned long> handles;  // beside record.actions
    // A manifest that is not an object, or whose "actions" is not an array, yields no actions.
    const Json::Value& declared = manifest.isObject() ? manifest["actions"] : Json::Value::nullSingleton();
    for (Json::ArrayIndex i = 0; declared.isArray() && i < declared.size(); ++i) {
        const Json::Value& name = declared[i].isObject() ? declared[i]["name"] : Json::Value::nullSingleton();
        if (!name.isString()) {
            continue;
        }
        ActionSeries action;
        action.name = name.asString();
        // Names are compared without case, so only the first of each name is kept, as ReplayRecord
        // documents.
        const bool seen = std::any_of(record.actions.begin(), record.actions.end(), [&](const ActionSeries& a) {
            return olva::input::EqualsIgnoreCase(a.name, action.name);
        });
        unsigned long handle = 0;
        if (seen || OLVA_GetXrActionHandle(runtime, action.name.c_str(), &handle) != 0 || handle == 0) {
            continue;
        }
        // The handle is used as the address of the library's action record, and the type is read
        // from it.
        action.type = reinterpret_cast<const OLVA_XrAction*>(handle)->type;
        action.actionClass = olva::input::ClassifyActionType(action.type);
        record.actions.push_back(std::move(action));
        // Pushed in step with record.actions, so handles[a] always belongs to record.actions[a].
        handles.push_back(handle);
    }
    // Lookup results are not checked. A source left at 0 gives a default HandSample each frame.
    unsigned long sources[2] = {};
    OLVA_GetXrInputSourceHandle(runtime, "/user/hand/left", &sources[kLeft]);
    OLVA_GetXrInputSourceHandle(runtime, "/user/hand/right", &sources[kRight]);

    // Any failing frame ends the whole replay with an error naming that frame.
    for (std::size_t frame = 0; frame < options.frames; ++frame) {
        if ((result = OLVA_WaitFrame(runtime, nullptr)) != 0) {
            error = "OLVA_WaitFrame failed at frame " + std::to_string(frame) + ": " + ResultText(result);
            return false;
        }
        // With no resolved sets, a null array and a count of 0 are passed.
        if ((result = OLVA_UpdateXrActionState(runtime, sets.empty() ? nullptr : sets.data(),
                                               static_cast<unsigned>(sets.size()), 0)) != 0) {
            error = "OLVA_UpdateXrActionState failed at frame " + std::to_string(frame) + ": " + ResultText(result);
            return false;
        }
        // The hands as the library stored them in this update.
        for (std::size_t i : {kLeft, kRight}) {
            HandSample sample;
            if (sources[i] != 0) {
                // Read right after the update, through the source handle used as the address of
                // the library's stored input value.
                const auto& value = *reinterpret_cast<const OLVA_XrInputValue*>(sources[i]);
                sample.connected = value.connected;
                sample.click = value.current.clickStates;
                sample.touch = value.current.touchStates;
                std::copy(std::begin(value.current.analog), std::end(value.current.analog), sample.analog);
            }
            record.hands[i].frames.push_back(sample);
        }
        // Each action per hand, right first: digital queries move edge
        // state the hands share, so the order is part of what is shown. A
        // hand without sources is not asked: the library answers it as both
        // hands, which would take the other hand's edge and show it here.
        for (std::size_t a = 0; a < record.actions.size(); ++a) {
            ActionSeries& action = record.actions[a];
            const auto& built = *reinterpret_cast<const OLVA_XrAction*>(handles[a]);
            // Re-read every frame, so the stored `bound` reflects the last frame.
            action.hands[kLeft].bound = built.leftInputValue != 0;
            action.hands[kRight].bound = built.rightInputValue != 0;
            const bool analog = action.actionClass == olva::input::ActionClass::Analog;
            for (std::size_t hand : {kRight, kLeft}) {
                if (action.hands[hand].bound) {
                    Query(runtime, handles[a], sources[hand], analog, action.hands[hand]);
                } else {
                    NotAsked(analog, action.hands[hand]);
                }
            }
        }
    }
    // `out` is assigned only here, so a failed replay leaves the caller's record unchanged.
    out = std::move(record);
    return true;
}

}  // namespace

bool ReplayToRecord(const ReplayOptions& options, ReplayRecord& out, std::string& error)
{
    try {
        return Replay(options, out, error);
    } catch (const char* text) {
        // The loader throws its own texts for a configuration it cannot use.
        error = std::string("the runtime could not be created: ") + text;
    } catch (const std::exception& exception) {
        // Exceptions of other types are not caught here.
        error = std::string("the replay stopped: ") + exception.what();
    }
    // Reached only after one of the two catches has written `error`.
    return false;
}

}  // namespace olva::check
