// olva-check explain: why one action does not fire, step by step from the
// manifest to the input bits, from the documents alone or with a session
// (a capture or a scenario) replayed through the library's input system.
#pragma once

#include "explain.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace olva::check {

struct ExplainOptions {
    std::string manifest;
    std::string action;
    std::optional<olva::input::Hand> hand;  // none: both hands
    std::optional<ControllerSetup> setup;   // none: as the session says, else a joystick controller in each hand
    std::optional<Query> query;             // --as
    std::string session;                    // --capture: a capture or a scenario file; empty: none
    std::optional<int64_t> frame;           // --frame
    bool json = false;
    std::string runtime;                    // the simulated runtime; empty: the one installed with olva-check
};

// The session's frames, replayed: the controllers it reports and what the
// library stored and answered for the action, frame by frame. Returns false
// with one line in error (a usage mistake when usage is set).
struct SessionInput {
    ControllerSetup setup;
    std::size_t frames = 0;  // to replay
    std::string runtime;     // the simulated runtime that replayed it, as shown
    ExplainInput input;
};
bool ControllersOfSession(const ExplainOptions& options, SessionInput& out, bool& usage, std::string& error);
bool ReplayForExplain(const ExplainOptions& options, SessionInput& out, std::string& error);

// What a replay saw of one action (named as the application names it), from
// frame `from` of the record on: the hands' stored inputs and the library's
// answers per hand.
struct ReplayRecord;
ExplainInput InputOfAction(const ReplayRecord& record, const std::string& actionName, std::size_t from = 0);

// The controllers a replay's runtime reported, as a setup.
ControllerSetup SetupOfRecord(const ReplayRecord& record);

// The chain for one action and hand of a replayed session, all its frames.
Explanation ExplainReplayedAction(const ReplayRecord& record, const std::string& manifest,
                                  const std::string& actionName, olva::input::Hand hand);

// The explanation as text (one line per step, the cause marked, then the
// verdict) or JSON.
void PrintExplanation(const Explanation& explanation, const ExplainOptions& options, const SessionInput& session,
                      const ControllerSetup& setup, std::ostream& out);
nlohmann::ordered_json ExplanationJson(const Explanation& explanation);

// Returns the exit status: 0 when nothing stops the action, 1 when a cause
// is found, 2 for bad usage.
int RunExplainCommand(const ExplainOptions& options, std::ostream& out, std::ostream& err);

}  // namespace olva::check
