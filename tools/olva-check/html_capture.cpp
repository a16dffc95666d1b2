/*
 * Turns a capture file into the session HTML page and, when a manifest is given, into a replay
 * report for the capture check. Without a manifest, the page is drawn from the recorded hand
 * states alone. With one, ReplayCapture runs the capture through the simulated runtime into a
 * ReplayRecord, and that single record feeds both the page, whose per-lane verdicts come from
 * ExplainReplayedAction, and ReplayReportOf's per-action summary. SimulatedRuntimePath finds the
 * runtime module for that replay, and RunCaptureCommand arranges the steps so the replay happens
 * once per run.
 */
#include "html_capture.h"

#include "findings.h"
#include "explain_check.h"
#include "html_bindings_report.h"
#include "html_session_replay.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include <sys/stat.h>

namespace olva::check {

namespace {

constexpr const char* kSimRuntimeName = "libolva_sim_runtime.so";

// True only for an existing regular file, so a directory with the runtime's name is passed over.
bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ExecutableDirectory()
{
    // The running executable is resolved through /proc/self/exe. readlink does not end the string
    // with a terminator, so the returned length bounds it, and a failed or empty read falls back
    // to ".".
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? "." : executable.substr(0, slash);
}

// A path under the working directory, as the user would write it.
std::string Shown(const std::string& path)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return path;
    }
    // Only paths inside the working directory are shortened. With the working directory
    // /work/proj, "/work/proj/lib/x.so" shows as "lib/x.so", and any other path is returned
    // unchanged.
    const std::string prefix = std::string(cwd) + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

void AddProblems(const capture::Capture& capture, html::SessionPage& page)
{
    for (const capture::Problem& problem : capture.problems) {
        // A torn line is noted and skipped, while a corrupt one ends the frames shown; each
        // problem becomes one fact naming its line.
        page.facts.push_back({problem.torn ? "torn" : "corrupt",
                              "line " + std::to_string(problem.line) + ": " + problem.what +
                                  (problem.torn ? " (ignored)" : " (frames from here on are not shown)")});
    }
}

}  // namespace

std::string SimulatedRuntimePath()
{
    const std::string directory = ExecutableDirectory();
    // The installed module folder: absolute, or relative to the tool's folder.
    const std::string installed = OLVA_CHECK_INSTALLED_SIM_DIR;
    // An absolute install folder is used as it is, and a relative one is joined to the
    // executable's folder.
    const std::string moduleDir =
        !installed.empty() && installed.front() == '/' ? installed : directory + "/" + installed;
    // The tool's own folder is tried before the installed module folder, and the first regular
    // file found is returned.
    for (const std::string& candidate : {directory + "/" + kSimRuntimeName, moduleDir + "/" + kSimRuntimeName}) {
        if (IsFile(candidate)) {
            // Named without "bin/../" in the report.
            char* resolved = ::realpath(candidate.c_str(), nullptr);
            const std::string path = resolved != nullptr ? resolved : candidate;
            std::free(resolved);
            return path;
        }
    }
#ifdef OLVA_CHECK_SIM_RUNTIME
    // When neither candidate exists, the path fixed at build time is used if one is defined.
    return OLVA_CHECK_SIM_RUNTIME;
#else
    return kSimRuntimeName;  // left to the dynamic loader's search
#endif
}

html::SessionPage SessionPageFromCapture(const capture::Capture& capture, const std::string& file)
{
    html::SessionPage page;
    page.title = "Session captured in " + file;
    page.facts = {{"capture", file}, {"format", "version " + std::to_string(capture.version)}, {"header", capture.header}};
    AddProblems(capture, page);
    const std::vector<capture::HandFrame> timeline = capture::HandTimeline(capture);
    // Unlike a replay, this page shows frame 0 of the capture too, so the timeline is numbered
    // from 0 with one frame per entry.
    page.firstFrame = 0;
    page.frameCount = timeline.size();
    // The left hand first, as on the bindings page.
    for (const capture::Hand hand : {capture::kLeft, capture::kRight}) {
        HandSeries series;
        series.right = hand == capture::kRight;
        for (const capture::HandFrame& frame : timeline) {
            const capture::HandState& state = frame.hands[hand];
            // A hand counts as present if it appears in any frame, and its input type is taken
            // from the last frame in which it appears.
            series.present = series.present || state.present;
            if (state.present) {
                series.inputType = static_cast<uint64_t>(state.inputType);
            }
            HandSample sample;
            sample.connected = state.connected;
            sample.click = state.click;
            sample.touch = state.touch;
            for (std::size_t slot = 0; slot < 3; ++slot) {
                // Analog slots the application did not read in a frame show as zero.
                sample.analog[slot] = state.analogRead[slot] ? state.analog[slot] : OLVA_Vector2f{0.0f, 0.0f};
            }
            series.frames.push_back(sample);
        }
        page.hands.push_back(SessionHandOf(series));
    }
    return page;
}

bool ReplayCapture(const CapturePageOptions& options, const capture::Capture& capture, ReplayRecord& record,
                   html::SessionPage& page, std::string& runtime, std::ostream& err)
{
    // Frame 0 of a capture holds what was asked before the first
    // OLVA_WaitFrame; every later frame is one update.
    ReplayOptions replay;
    replay.runtime = options.runtime.empty() ? SimulatedRuntimePath() : options.runtime;
    replay.simulation = options.file;
    replay.manifest = options.manifest;
    // A capture with five frames replays four updates, numbered 1 to 4.
    replay.frames = capture.frames.empty() ? 0 : capture.frames.size() - 1;
    replay.firstFrame = 1;
    std::string error;
    if (!ReplayToRecord(replay, record, error)) {
        err << "olva-check: " << options.file << ": " << error << '\n';
        return false;
    }
    // Each lane's verdict is the explainer's, on the same replay.
    page = SessionPageOf(record, [&](const ActionSeries& action, int hand, std::string& verdict, std::string& message) {
        const Explanation explanation = ExplainReplayedAction(
            record, options.manifest, action.name, hand == 0 ? olva::input::Hand::Left : olva::input::Hand::Right);
        verdict = explanation.cause;
        message = explanation.steps.empty() ? std::string() : explanation.steps.back().message;
    });
    // The runtime path is shortened against the working directory before it goes on the page and,
    // through the runtime argument, into the report.
    runtime = Shown(replay.runtime);
    page.title = "Session captured in " + options.file;
    // These facts replace whatever SessionPageOf set, and the capture's problems are appended
    // after them.
    page.facts = {{"capture", options.file},
                  {"manifest", options.manifest},
                  {"replayed by", "the library's input system on " + runtime},
                  {"actions", "queried per hand, right then left, with each hand's input source"}};
    AddProblems(capture, page);
    return true;
}

CaptureReplayReport ReplayReportOf(const ReplayRecord& record, const std::string& manifest,
                                   const std::string& runtime)
{
    CaptureReplayReport report{manifest, runtime, {}};
    for (const ActionSeries& action : record.actions) {
        ActionSummary summary;
        summary.name = action.name;
        summary.type = action.type;
        summary.boolean = action.actionClass != olva::input::ActionClass::Analog;
        // Hands are visited right first, then left; the first of them whose last query failed
        // supplies the note.
        const ActionHandSeries* const hands[] = {&action.hands[1], &action.hands[0]};
        for (const ActionHandSeries* hand : hands) {
            if (hand->lastResult != 0 && summary.note.empty()) {
                summary.note = "every query returns " + ResultText(hand->lastResult);
            }
        }
        // Turns an index into the record into the session's frame number, so a replay starting at
        // frame 1 reports index 0 as frame 1.
        const auto frameOf = [&](std::size_t i) { return record.firstFrame + static_cast<int64_t>(i); };
        if (summary.boolean) {
            // A change to on is a press, to off a release, in either hand.
            for (std::size_t i = 0; i < record.frameCount; ++i) {
                bool press = false;
                bool release = false;
                for (const ActionHandSeries* hand : hands) {
                    // A frame is listed at most once as a press and once as a release, however
                    // many hands changed. One hand pressing while the other releases lists the
                    // frame under both.
                    if (i < hand->changed.size() && i < hand->state.size() && hand->changed[i] != 0) {
                        (hand->state[i] != 0 ? press : release) = true;
                    }
                }
                if (press) {
                    summary.presses.push_back(frameOf(i));
                }
                if (release) {
                    summary.releases.push_back(frameOf(i));
                }
            }
            report.actions.push_back(std::move(summary));
            continue;
        }
        const std::size_t axes = AxisCount(action);
        const auto axis = [](const OLVA_Vector2f& v, std::size_t a) { return a == 0 ? v.x : v.y; };
        for (std::size_t a = 0; a < axes; ++a) {
            // Each axis range spans every value of both hands; an axis with no values at all stays
            // at 0 to 0.
            std::pair<float, float> range{0.0f, 0.0f};
            bool any = false;
            for (const ActionHandSeries* hand : hands) {
                for (const OLVA_Vector2f& value : hand->values) {
                    const float v = axis(value, a);
                    range = any ? std::make_pair(std::min(range.first, v), std::max(range.second, v)) :
                                  std::make_pair(v, v);
                    any = true;
                }
            }
            summary.ranges.push_back(range);
        }
        // Frames whose value differs from the frame before in either hand;
        // before the first update every value is 0.
        for (std::size_t i = 0; i < record.frameCount; ++i) {
            bool changed = false;
            for (const ActionHandSeries* hand : hands) {
                for (std::size_t a = 0; a < axes && i < hand->values.size(); ++a) {
                    // Frame 0 is compared against zero, so a value already off zero at the first
                    // frame counts as a change. A frame counts once even when both hands or both
                    // axes change.
                    const float before = i == 0 ? 0.0f : axis(hand->values[i - 1], a);
                    changed = changed || axis(hand->values[i], a) != before;
                }
            }
            summary.changes += changed ? 1 : 0;
        }
        report.actions.push_back(std::move(summary));
    }
    return report;
}

// Writes only the page. A read, replay or write failure is reported on err as one line and returns
// false.
bool WriteCapturePage(const CapturePageOptions& options, std::ostream& err)
{
    capture::Capture capture;
    std::string error;
    if (!capture::ReadCaptureFile(options.file, capture, error)) {
        err << "olva-check: " << error << '\n';
        return false;
    }
    html::SessionPage page;
    ReplayRecord record;
    std::string runtime;
    if (options.manifest.empty()) {
        page = SessionPageFromCapture(capture, options.file);
    } else if (!ReplayCapture(options, capture, record, page, runtime, err)) {
        return false;
    }
    if (!WriteTextFile(options.html, html::RenderSessionPage(page), error)) {
        err << "olva-check: cannot write " << options.html << ": " << error << '\n';
        return false;
    }
    return true;
}

int RunCaptureCommand(CaptureOptions options, const std::string& html, const std::string& manifest,
                      std::ostream& out, std::ostream& err)
{
    // Without a manifest nothing is replayed: the page, when asked for, comes from the capture
    // alone, and the check runs with no replay report.
    if (manifest.empty()) {
        if (!html.empty() && !WriteCapturePage({options.file, "", html, ""}, err)) {
            return kExitFindings;
        }
        return RunCaptureCheck(options, out);
    }
    // The library's state is process-wide: replay once, for the page and
    // the report.
    const CapturePageOptions pageOptions{options.file, manifest, html, ""};
    capture::Capture capture;
    std::string error;
    if (!capture::ReadCaptureFile(options.file, capture, error)) {
        err << "olva-check: " << error << '\n';
        return kExitFindings;
    }
    ReplayRecord record;
    html::SessionPage page;
    std::string runtime;
    if (!ReplayCapture(pageOptions, capture, record, page, runtime, err)) {
        return kExitFindings;
    }
    // The page is written before the check runs, so a write failure returns kExitFindings without
    // printing the check's report.
    if (!html.empty() && !WriteTextFile(html, html::RenderSessionPage(page), error)) {
        err << "olva-check: cannot write " << html << ": " << error << '\n';
        return kExitFindings;
    }
    // The summary of this same replay reaches the capture check through options.replay, which is
    // why options is taken by value.
    options.replay = ReplayReportOf(record, manifest, runtime);
    return RunCaptureCheck(options, out);
}

}  // namespace olva::check
