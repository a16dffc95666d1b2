/*
 * Checks the "simulation" entry of a configuration the way the simulated runtime would read it,
 * turning each reason its OLVA_CreateRuntime would fail into an error finding. CheckScenario
 * decides the case from the entry's JSON type. A string is a file path that ReadScenarioFile loads
 * from disk, and an object is serialized to text. Text from a file that looks like a capture goes
 * to the replay loader, and any other text goes to the scenario parser, whose slot controllers are
 * copied into the report. When OLVA_CHECK_WITH_SCENARIOS is off, only the key's presence and JSON
 * type are judged.
 */
#include "scenario_check.h"

#include "wording.h"

#if OLVA_CHECK_WITH_SCENARIOS
#include "replay.h"
#include "scenario.h"
#endif

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace olva::check {

namespace {

// The key looked up in the configuration, and also the key every finding here points at.
constexpr const char* kKey = "simulation";

#if OLVA_CHECK_WITH_SCENARIOS
// The scenario's own text, from its file (relative to the working directory,
// as the simulated runtime opens it); false with a finding when it cannot be
// read.
bool ReadScenarioFile(const std::string& path, const std::string& origin, std::string& text, Findings& findings)
{
    struct stat info {};
    // Cleared so that strerror reports what stat itself set.
    errno = 0;
    std::string reason;
    // stat comes before opening, so a missing path gets the system's own reason and a directory
    // gets its own message instead of a generic read failure.
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else {
        // Binary mode keeps the bytes exactly as stored, with no newline translation.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream content;
        // Streaming rdbuf marks `content` as failed when no characters arrive, so an empty file
        // also ends as "cannot be read".
        if (file && (content << file.rdbuf())) {
            text = content.str();
            return true;
        }
        reason = "cannot be read";
    }
    findings.Add(Severity::Error, "scenario-unreadable", origin, kKey,
                 "the simulated runtime cannot read the scenario file " + Quoted(ShownPath(path)) + " (" + reason +
                     "), so its OLVA_CreateRuntime fails");
    return false;
}
#endif

}  // namespace

ScenarioReport CheckScenario(const nlohmann::json& configuration, const std::string& origin, Findings& findings)
{
    ScenarioReport report;
    // A configuration that is not an object or lacks the key returns the default report: named
    // false and no findings.
    if (!configuration.is_object() || !configuration.contains(kKey)) {
        return report;
    }
    report.named = true;
    const nlohmann::json& simulation = configuration.at(kKey);
    // Numbers, booleans, arrays and null are rejected here, while the report stays named but
    // unchecked.
    if (!simulation.is_string() && !simulation.is_object()) {
        findings.Add(Severity::Error, "scenario-invalid", origin, kKey,
                     "\"simulation\" must be a scenario file name or a scenario object; the simulated runtime's "
                     "OLVA_CreateRuntime fails");
        return report;
    }
#if OLVA_CHECK_WITH_SCENARIOS
    std::string text;
    if (simulation.is_string()) {
        report.source = simulation.get<std::string>();
        if (!ReadScenarioFile(report.source, origin, text, findings)) {
            return report;
        }
    } else {
        // An inline object is serialized so that both forms go through the same text parser.
        text = simulation.dump();
    }
    // Set once text is in hand. valid is set only on acceptance, so checked without valid means
    // the runtime rejects the scenario.
    report.checked = true;
    // Only a file can be a capture, because an inline object has an empty source. The replay
    // loader reads the file again by its path instead of using `text`.
    if (!report.source.empty() && olva::capture::LooksLikeCapture(text)) {
        // A capture to replay: judged by the reader the replay uses.
        olva::capture::Capture capture;
        std::string error;
        std::string note;
        if (!olva::sim::LoadReplay(report.source, capture, error, note)) {
            findings.Add(Severity::Error, "scenario-invalid", origin, kKey,
                         "the simulated runtime rejects the capture " + error + "; its OLVA_CreateRuntime fails");
            return report;
        }
        report.valid = true;
        // For example, a 120-frame capture is named "replay of a capture, 120 frames".
        report.name = "replay of a capture, " + std::to_string(capture.frames.size()) + " frames";
        return report;
    }
    olva::sim::Scenario scenario;
    std::string error;
    if (!olva::sim::ParseScenario(text, scenario, error)) {
        const std::string what =
            report.source.empty() ? "the scenario in \"simulation\"" : "the scenario file " + Quoted(ShownPath(report.source));
        findings.Add(Severity::Error, "scenario-invalid", origin, kKey,
                     "the simulated runtime rejects " + what + ": " + error + "; its OLVA_CreateRuntime fails");
        return report;
    }
    report.valid = true;
    report.name = scenario.name;
    // Walks the slots in kSlots order and records one (slot name, kind name) pair for each slot
    // the scenario gives a controller. Slots without one are left out.
    for (olva::sim::Slot slot : olva::sim::kSlots) {
        const auto& kind = scenario.controllers[static_cast<std::size_t>(slot)];
        if (kind) {
            report.controllers.emplace_back(olva::sim::SlotName(slot), olva::sim::KindName(*kind));
        }
    }
#endif
    return report;
}

}  // namespace olva::check
