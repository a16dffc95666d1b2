#include "html_capture.h"

#include "findings.h"
#include "html_bindings_report.h"
#include "html_session_replay.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include <sys/stat.h>

namespace olva::check {

namespace {

constexpr const char* kSimRuntimeName = "libolva_sim_runtime.so";

bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ExecutableDirectory()
{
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
    const std::string prefix = std::string(cwd) + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

void AddProblems(const capture::Capture& capture, html::SessionPage& page)
{
    for (const capture::Problem& problem : capture.problems) {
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
    const std::string moduleDir =
        !installed.empty() && installed.front() == '/' ? installed : directory + "/" + installed;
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
    page.firstFrame = 0;
    page.frameCount = timeline.size();
    // The left hand first, as on the bindings page.
    for (const capture::Hand hand : {capture::kLeft, capture::kRight}) {
        HandSeries series;
        series.right = hand == capture::kRight;
        for (const capture::HandFrame& frame : timeline) {
            const capture::HandState& state = frame.hands[hand];
            series.present = series.present || state.present;
            if (state.present) {
                series.inputType = static_cast<uint64_t>(state.inputType);
            }
            HandSample sample;
            sample.connected = state.connected;
            sample.click = state.click;
            sample.touch = state.touch;
            for (std::size_t slot = 0; slot < 3; ++slot) {
                sample.analog[slot] = state.analogRead[slot] ? state.analog[slot] : OLVA_Vector2f{0.0f, 0.0f};
            }
            series.frames.push_back(sample);
        }
        page.hands.push_back(SessionHandOf(series));
    }
    return page;
}

bool ReplayCapture(const CapturePageOptions& options, const capture::Capture& capture, html::SessionPage& page,
                   std::string& runtime, std::ostream& err)
{
    // Frame 0 of a capture holds what was asked before the first
    // OLVA_WaitFrame; every later frame is one update.
    ReplayOptions replay;
    replay.runtime = options.runtime.empty() ? SimulatedRuntimePath() : options.runtime;
    replay.simulation = options.file;
    replay.manifest = options.manifest;
    replay.frames = capture.frames.empty() ? 0 : capture.frames.size() - 1;
    replay.firstFrame = 1;
    if (replay.runtime.find('/') != std::string::npos && !IsFile(replay.runtime)) {
        err << "olva-check: the simulated runtime " << replay.runtime
            << " that replays captures is not there (it is built and installed with olva-check)\n";
        return false;
    }
    std::string error;
    if (!ReplaySession(replay, page, error)) {
        err << "olva-check: " << options.file << ": " << error << '\n';
        return false;
    }
    runtime = Shown(replay.runtime);
    page.title = "Session captured in " + options.file;
    page.facts = {{"capture", options.file},
                  {"manifest", options.manifest},
                  {"replayed by", "the library's input system on " + runtime}};
    AddProblems(capture, page);
    return true;
}

CaptureReplayReport ReplayReportOf(const html::SessionPage& page, const std::string& manifest,
                                   const std::string& runtime)
{
    CaptureReplayReport report{manifest, runtime, {}};
    for (const html::SessionAction& action : page.actions) {
        ActionSummary summary;
        summary.name = action.name;
        summary.type = action.type;
        summary.boolean = action.boolean;
        summary.note = action.note;
        // Marked as on the page: a change to on is a press, to off a release.
        const std::size_t count = std::min(action.state.size(), action.changed.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (action.changed[i] != 0) {
                (action.state[i] != 0 ? summary.presses : summary.releases)
                    .push_back(page.firstFrame + static_cast<int64_t>(i));
            }
        }
        if (!action.boolean) {
            std::vector<float> before(action.values.traces.size(), 0.0f);  // before the first update
            for (const html::SessionTrace& trace : action.values.traces) {
                const auto [low, high] = std::minmax_element(trace.values.begin(), trace.values.end());
                summary.ranges.emplace_back(low == trace.values.end() ? 0.0f : *low,
                                            high == trace.values.end() ? 0.0f : *high);
            }
            for (std::size_t frame = 0; frame < page.frameCount; ++frame) {
                bool changed = false;
                for (std::size_t t = 0; t < action.values.traces.size(); ++t) {
                    const std::vector<float>& values = action.values.traces[t].values;
                    if (frame < values.size() && values[frame] != before[t]) {
                        changed = true;
                        before[t] = values[frame];
                    }
                }
                summary.changes += changed ? 1 : 0;
            }
        }
        report.actions.push_back(std::move(summary));
    }
    return report;
}

bool WriteCapturePage(const CapturePageOptions& options, std::ostream& err)
{
    capture::Capture capture;
    std::string error;
    if (!capture::ReadCaptureFile(options.file, capture, error)) {
        err << "olva-check: " << error << '\n';
        return false;
    }
    html::SessionPage page;
    std::string runtime;
    if (options.manifest.empty()) {
        page = SessionPageFromCapture(capture, options.file);
    } else if (!ReplayCapture(options, capture, page, runtime, err)) {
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
    html::SessionPage page;
    std::string runtime;
    if (!ReplayCapture(pageOptions, capture, page, runtime, err)) {
        return kExitFindings;
    }
    if (!html.empty() && !WriteTextFile(html, html::RenderSessionPage(page), error)) {
        err << "olva-check: cannot write " << html << ": " << error << '\n';
        return kExitFindings;
    }
    options.replay = ReplayReportOf(page, manifest, runtime);
    return RunCaptureCheck(options, out);
}

}  // namespace olva::check
