// olva-check capture --html: the session page of a capture file. Without a
// manifest it shows what the capture recorded of both hands; with one, the
// capture is replayed through the library's own input system (the simulated
// runtime playing the capture, the manifest loaded, every declared action
// queried each frame per hand) and the page shows the hands as the library
// stored them and each hand's answers for every action.
#pragma once

#include "capture_check.h"
#include "capture_format.h"
#include "html_session.h"
#include "session_replay.h"

#include <ostream>
#include <string>

namespace olva::check {

struct CapturePageOptions {
    std::string file;      // the capture
    std::string manifest;  // empty: the recorded hands only
    std::string html;      // the page to write
    std::string runtime;   // the simulated runtime; empty: the one installed with olva-check
};

// The page of the recorded hands, frame by frame from frame 0.
html::SessionPage SessionPageFromCapture(const capture::Capture& capture, const std::string& file);

// Writes the page; returns false with one line on err when the capture
// cannot be read or replayed or the page not written.
bool WriteCapturePage(const CapturePageOptions& options, std::ostream& err);

// The capture replayed with options.manifest (see above): the library's
// answers, the page drawn from them, and the runtime that replayed it as
// shown. Returns false with one line on err. Once per process.
bool ReplayCapture(const CapturePageOptions& options, const capture::Capture& capture, ReplayRecord& record,
                   html::SessionPage& page, std::string& runtime, std::ostream& err);

// Every action of a replay for the text and JSON report: presses and
// releases by frame number, analog ranges and changes, from what either
// hand's query answered.
CaptureReplayReport ReplayReportOf(const ReplayRecord& record, const std::string& manifest,
                                   const std::string& runtime);

// olva-check capture: the page with html, the replay with manifest (once,
// for the page and the report), then the report. Returns the exit status.
int RunCaptureCommand(CaptureOptions options, const std::string& html, const std::string& manifest,
                      std::ostream& out, std::ostream& err);

// The simulated runtime that replays captures: beside olva-check, in the
// module folder of its installation (found from the tool's own folder), or
// the one of this build.
std::string SimulatedRuntimePath();

}  // namespace olva::check
