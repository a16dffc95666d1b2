// A session replayed by the library itself: a runtime created on the
// simulated runtime, which plays a scenario or a capture file, the
// application's manifest loaded, every frame updated and every declared
// action queried per hand, as an application that asks per hand does. The
// record is what the library answered; the session page and the capture
// report are drawn from it.
#pragma once

#include "explain.h"

#include "input/model/names.h"

#include <olva/olva_framework.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace olva::check {

struct ReplayOptions {
    std::string runtime;      // the simulated runtime library
    std::string simulation;   // its "simulation": a scenario or capture file
    std::string manifest;     // the application's action manifest
    std::size_t frames = 0;   // frames to run
    int64_t firstFrame = 0;   // the number the page gives the first of them
};

// One hand controller in one frame, however it was read: the library's
// stored state in a replay, or a capture's answers. The explainer's frame,
// so that a replay's frames are its input as they are.
using HandSample = HandFrame;
struct HandSeries {
    bool right = false;
    bool present = false;    // the runtime reports a controller in this hand
    uint64_t inputType = 0;  // as the runtime reports it
    std::vector<HandSample> frames;
};

// One action's answers for one hand, frame by frame, from the library's own
// query made with that hand's input source handle.
struct ActionHandSeries {
    std::vector<uint8_t> active;        // isActive
    std::vector<uint8_t> state;         // boolean: currentState
    std::vector<uint8_t> changed;       // boolean: changedSinceLastSync
    std::vector<OLVA_Vector2f> values;  // analog: (x, y)
    int32_t lastResult = 0;             // the query's result in the last frame
    // The bindings give the action a source in this hand. Without one the
    // library answers this hand's query as it does for both hands together.
    bool bound = false;
};

struct ActionSeries {
    std::string name;  // as the manifest declares it
    std::string type;  // as the library recorded it
    olva::input::ActionClass actionClass = olva::input::ActionClass::Other;
    ActionHandSeries hands[2];  // [0] left, [1] right
};

struct ReplayRecord {
    std::size_t frameCount = 0;
    int64_t firstFrame = 0;
    HandSeries hands[2];                // [0] left, [1] right
    std::vector<ActionSeries> actions;  // declared actions, manifest order, first of each name
};

// Runs the session in this process (the library's state is process-wide, so
// once per process). Returns false with one line in `error` when the runtime
// cannot be created, the manifest not loaded or a frame fails.
bool ReplayToRecord(const ReplayOptions& options, ReplayRecord& out, std::string& error);

// 1 for one-dimensional analog types ("single", "vector1"), else 2.
std::size_t AxisCount(const ActionSeries& action);

// A query's result as shown: the result's name and number.
std::string ResultText(int32_t result);

}  // namespace olva::check
