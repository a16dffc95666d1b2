// olva-check capture: checks a capture file and summarises the session it
// holds (format, frames, devices, presses per input per hand, analog
// ranges, and with a replay every action's answers), and reports where it is
// torn or corrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace olva::check {

// A declared action as the library answered it when the capture was
// replayed through its input system (capture --manifest).
struct ActionSummary {
    std::string name;
    std::string type;  // as the manifest declares it
    bool boolean = false;
    std::vector<int64_t> presses;  // frame numbers, as in the capture
    std::vector<int64_t> releases;
    // Analog actions: the least and greatest x (and y for two axes), and the
    // frames whose value differs from the frame before.
    std::vector<std::pair<float, float>> ranges;
    std::size_t changes = 0;
    std::string note;  // e.g. why every query fails
};

struct CaptureReplayReport {
    std::string manifest;
    std::string runtime;  // the simulated runtime that replayed it
    std::vector<ActionSummary> actions;
};

struct CaptureOptions {
    std::string file;
    bool json = false;
    bool strict = false;
    std::optional<CaptureReplayReport> replay;  // reported after the hands
};

// Writes the report to out; returns the exit status: a capture that cannot
// be read or has a corrupt line is an error, a torn last line or lost
// answers a warning.
int RunCaptureCheck(const CaptureOptions& options, std::ostream& out);

}  // namespace olva::check
