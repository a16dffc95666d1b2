// The session page of a replay record (session_replay.h): the hands as the
// library stored them and, per action, a lane or trace panel for each hand's
// own query.
#pragma once

#include "html_session.h"
#include "session_replay.h"

#include <functional>
#include <string>

namespace olva::check {

// The hand's section of the session page: a lane for the connection and one
// per mask bit of its kind (buttons sharing a bit share a lane), and traces
// of the stick axes, trigger and grip.
html::SessionHand SessionHandOf(const HandSeries& series);

// Fills one hand's verdict on an action (hand: 0 left, 1 right): a short
// code, empty when the action fires, and one sentence.
using VerdictOf = std::function<void(const ActionSeries& action, int hand, std::string& verdict,
                                     std::string& message)>;

// The page of a record: both hands, then every action per hand, right hand
// first. A hand where the action is never active is one line saying so.
// With verdictOf, every lane carries its verdict's badge.
html::SessionPage SessionPageOf(const ReplayRecord& record, const VerdictOf& verdictOf = {});

// ReplayToRecord, then SessionPageOf without verdicts.
bool ReplaySession(const ReplayOptions& options, html::SessionPage& out, std::string& error);

}  // namespace olva::check
