// olva_explain_action in a running application on the simulated runtime: the
// cause each broken setup of the shared table shows, and that asking changes
// nothing the application sees. The library's input state lives for the
// process, so every run is an application of its own: a forked child that
// creates the runtime, plays the scenario and writes what it saw to a pipe.
// The test process itself never touches the library.
#include "explain/explain_cases.h"
#include "support/edge_flags.h"

#include <olva/olva_diagnostics.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace olva::test {

// Rows named by their folder and action in the test's output.
inline void PrintTo(const ExplainCase& row, std::ostream* out)
{
    *out << row.folder << " (" << row.action << ")";
}

}  // namespace olva::test

namespace {

const std::string kCases = OLVA_EXPLAIN_CASES_DIR;

// What a child application writes back, line by line.
class Report {
public:
    void Line(const std::string& text) { m_text += text + "\n"; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Runs app in a forked child and returns what it reported. The child ends
// with _exit: neither the test framework's nor the library's exit work runs
// there.
std::string RunApplication(const std::function<void(Report&)>& app)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Report report;
        try {
            app(report);
        } catch (const std::exception& error) {
            report.Line(std::string("error: ") + error.what());
        }
        const std::string& text = report.text();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                _exit(2);
            }
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the application ended with status " << status
                                                               << "; it reported:\n"
                                                               << text;
    return text;
}

// ---- One application's session

void* CreateRuntime(const std::string& scenario)
{
    const std::string config = std::string(R"({"olvaruntimepath": ")") + OLVA_SIM_RUNTIME +
                               R"(", "simulation": ")" + kCases + "/" + scenario + R"("})";
    const OLVA_RuntimeCreateInfo info = {config.c_str()};
    void* runtime = nullptr;
    char message[256];
    if (olva_create_runtime_checked(&info, &runtime, message, sizeof message) != 0 || runtime == nullptr) {
        throw std::runtime_error(std::string("the simulated runtime did not start: ") + message);
    }
    return runtime;
}

std::string ManifestOf(const char* folder) { return kCases + "/" + folder + "/actions.json"; }

struct Step {
    std::string code;
    int isCause = 0;
    std::string file;
    std::string location;
    std::string message;
};

void CollectStep(const olva_explain_step* step, void* userData)
{
    static_cast<std::vector<Step>*>(userData)->push_back(
        {step->code, step->is_cause, step->file, step->location, step->message});
}

// One explanation, as lines: "result N", then "step CODE IS_CAUSE" and the
// step's file and message on lines of their own.
void Explain(Report& report, void* runtime, const std::string& manifest, const char* action, const char* handPath)
{
    std::vector<Step> steps;
    const int32_t result = olva_explain_action(runtime, manifest.c_str(), action, handPath, CollectStep, &steps);
    report.Line("result " + std::to_string(result));
    for (const Step& step : steps) {
        report.Line("step " + step.code + " " + std::to_string(step.isCause));
        report.Line("file " + step.file);
        report.Line("message " + step.message);
    }
}

std::string EdgeFlagBits()
{
    std::string bits;
    for (bool* flag : olva::test::kEdgeFlags) {
        bits += *flag ? '1' : '0';
    }
    return bits;
}

// Where in a frame the application asks for an explanation.
enum class Ask { Never, BeforeQuery, AfterQuery };

struct Session {
    const char* folder = "fires";
    const char* scenario = "scenario.json";
    const char* action = "fire";
    const char* handPath = nullptr;
    bool updateBeforeLoad = false;
    bool lookupBeforeLoad = false;  // the action's handle made before its manifest
    int frames = 5;                 // frames 0 to 4 of the scenario
    std::vector<int> explainFrames;  // frames whose explanation is reported
    Ask ask = Ask::AfterQuery;
};

// An application: loads the manifest, looks the action and the hand up,
// then per frame waits, updates and queries, and reports its answer and the
// edge flags after the frame (lines "frame ..."), and explanations where
// the session asks for them.
void PlaySession(const Session& session, Report& report)
{
    void* runtime = CreateRuntime(session.scenario);
    const std::string manifest = ManifestOf(session.folder);
    if (session.updateBeforeLoad) {
        OLVA_UpdateXrActionState(runtime, nullptr, 0, 0);
    }
    unsigned long action = 0;
    if (session.lookupBeforeLoad) {
        OLVA_GetXrActionHandle(runtime, session.action, &action);
    }
    report.Line("load " + std::to_string(OLVA_XrActionManifestPath(runtime, manifest.c_str())));
    OLVA_GetXrActionHandle(runtime, session.action, &action);
    unsigned long hand = 0;
    if (session.handPath != nullptr) {
        OLVA_GetXrInputSourceHandle(runtime, session.handPath, &hand);
    }
    for (int frame = 0; frame < session.frames; ++frame) {
        OLVA_WaitFrame(runtime, nullptr);
        OLVA_UpdateXrActionState(runtime, nullptr, 0, 0);
        const bool explain = std::find(session.explainFrames.begin(), session.explainFrames.end(), frame) !=
                             session.explainFrames.end();
        if (explain && session.ask == Ask::BeforeQuery) {
            Explain(report, runtime, manifest, session.action, session.handPath);
        }
        OLVA_XrInputDigitalActionData data{};
        const int32_t result = OLVA_GetXrActionDigitalData(runtime, action, &data, 0, hand);
        if (explain && session.ask == Ask::AfterQuery) {
            Explain(report, runtime, manifest, session.action, session.handPath);
        }
        std::ostringstream line;
        line << "frame " << frame << " result " << result << " state " << int{data.currentState} << " changed "
             << int{data.changedSinceLastSync} << " flags " << EdgeFlagBits();
        report.Line(line.str());
    }
    OLVA_DestroyRuntime(runtime);
}

// ---- Reading a report

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The steps of the report's explanations, in order.
std::vector<Step> StepsIn(const std::string& text)
{
    std::vector<Step> steps;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("step ", 0) == 0) {
            Step step;
            const std::size_t space = line.rfind(' ');
            step.code = line.substr(5, space - 5);
            step.isCause = std::stoi(line.substr(space + 1));
            steps.push_back(step);
        } else if (line.rfind("file ", 0) == 0 && !steps.empty()) {
            steps.back().file = line.substr(5);
        } else if (line.rfind("message ", 0) == 0 && !steps.empty()) {
            steps.back().message = line.substr(8);
        }
    }
    return steps;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ---- The table's rows, live

std::string RowName(const testing::TestParamInfo<olva::test::ExplainCase>& info)
{
    std::string name = info.param.folder;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

std::vector<olva::test::ExplainCase> LiveRows()
{
    std::vector<olva::test::ExplainCase> rows;
    for (const olva::test::ExplainCase& row : olva::test::kExplainCases) {
        if (!row.toolOnly) {
            rows.push_back(row);
        }
    }
    return rows;
}

class ExplainLive : public testing::TestWithParam<olva::test::ExplainCase> {};

// Asked after the application's query in frame 1, where the right trigger
// is pressed (the input-never-on scenario presses A instead).
TEST_P(ExplainLive, NamesTheRowsCause)
{
    const olva::test::ExplainCase& row = GetParam();
    Session session;
    session.folder = row.folder;
    session.scenario = row.scenario;
    session.action = row.action;
    const std::string handPath = row.hand != nullptr ? std::string("/user/hand/") + row.hand : std::string();
    session.handPath = row.hand != nullptr ? handPath.c_str() : nullptr;
    session.updateBeforeLoad = std::strcmp(row.folder, "sets-built-before-load") == 0;
    session.frames = 2;
    session.explainFrames = {1};
    const std::string text = RunApplication([&](Report& report) { PlaySession(session, report); });
    EXPECT_EQ(LinesStartingWith(text, "error"), std::vector<std::string>()) << text;

    const std::vector<std::string> results = LinesStartingWith(text, "result ");
    ASSERT_EQ(results.size(), 1u) << text;
    EXPECT_EQ(results[0], row.cause == nullptr ? "result 0" : "result 1") << text;
    const std::vector<Step> steps = StepsIn(text);
    std::vector<Step> causes;
    for (const Step& step : steps) {
        if (step.isCause != 0) {
            causes.push_back(step);
        }
    }
    if (row.cause == nullptr) {
        EXPECT_TRUE(causes.empty()) << text;
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().code, "input") << text;
        return;
    }
    ASSERT_EQ(causes.size(), 1u) << text;
    EXPECT_EQ(causes[0].code, row.cause) << text;
    EXPECT_TRUE(EndsWith(causes[0].file, row.file)) << causes[0].file;
    EXPECT_EQ(steps.back().isCause, 1) << "no step after the cause\n" << text;
    EXPECT_NE(causes[0].message.find(row.change), std::string::npos) << causes[0].message;
}

INSTANTIATE_TEST_SUITE_P(Table, ExplainLive, testing::ValuesIn(LiveRows()), RowName);

// An action looked up before its manifest keeps type "<unset>", so the
// library refuses every query for it although the documents are right.
TEST(ExplainLiveOrder, AnActionLookedUpBeforeTheLoadIsRefusedByItsQuery)
{
    Session session;
    session.lookupBeforeLoad = true;
    session.frames = 2;
    session.explainFrames = {1};
    const std::string text = RunApplication([&](Report& report) { PlaySession(session, report); });
    EXPECT_EQ(LinesStartingWith(text, "result "), std::vector<std::string>{"result 1"}) << text;
    const std::vector<Step> steps = StepsIn(text);
    ASSERT_FALSE(steps.empty()) << text;
    EXPECT_EQ(steps.back().code, "wrong-query") << text;
    EXPECT_NE(steps.back().message.find("before looking actions up"), std::string::npos) << steps.back().message;
}

// ---- Asking changes nothing the application sees

// The application's own lines: its answers and the edge flags, per frame.
std::vector<std::string> FramesOf(const std::string& text) { return LinesStartingWith(text, "frame "); }

// The "input" step's sentence, which holds the library's answer.
std::vector<std::string> InputMessages(const std::string& text)
{
    std::vector<std::string> messages;
    for (const Step& step : StepsIn(text)) {
        if (step.code == "input" || step.code == "input-never-on") {
            messages.push_back(step.message);
        }
    }
    return messages;
}

TEST(ExplainLiveNoTrace, AskingAfterThePressAndTheReleaseChangesNothing)
{
    Session plain;
    plain.explainFrames = {};
    Session asking;
    asking.explainFrames = {1, 2};  // the right trigger's press and release
    const std::string without = RunApplication([&](Report& report) { PlaySession(plain, report); });
    const std::string with = RunApplication([&](Report& report) { PlaySession(asking, report); });

    ASSERT_EQ(FramesOf(without).size(), 5u) << without;
    EXPECT_EQ(FramesOf(with), FramesOf(without));
    // The press and the release reach the application: the fixture works.
    EXPECT_EQ(FramesOf(without)[1].substr(0, 35), "frame 1 result 0 state 1 changed 1 ");
    EXPECT_EQ(FramesOf(without)[2].substr(0, 35), "frame 2 result 0 state 0 changed 1 ");

    EXPECT_EQ(LinesStartingWith(with, "result "), (std::vector<std::string>{"result 0", "result 1"})) << with;
    const std::vector<std::string> inputs = InputMessages(with);
    ASSERT_EQ(inputs.size(), 2u) << with;
    // After the application's query the press was already reported to it.
    EXPECT_NE(inputs[0].find("the library answers on"), std::string::npos) << inputs[0];
    EXPECT_EQ(inputs[0].find("pressed"), std::string::npos) << inputs[0];
    EXPECT_NE(inputs[1].find("none of the sources of \"fire\""), std::string::npos) << inputs[1];
}

TEST(ExplainLiveNoTrace, AskingBeforeTheQueryLeavesThePressToTheApplication)
{
    Session plain;
    plain.explainFrames = {};
    Session asking;
    asking.explainFrames = {1};
    asking.ask = Ask::BeforeQuery;
    const std::string without = RunApplication([&](Report& report) { PlaySession(plain, report); });
    const std::string with = RunApplication([&](Report& report) { PlaySession(asking, report); });

    EXPECT_EQ(FramesOf(with), FramesOf(without));
    ASSERT_EQ(FramesOf(with).size(), 5u) << with;
    EXPECT_EQ(FramesOf(with)[1].substr(0, 35), "frame 1 result 0 state 1 changed 1 ");
    // The copy saw the same edge the application then saw.
    const std::vector<std::string> inputs = InputMessages(with);
    ASSERT_EQ(inputs.size(), 1u) << with;
    EXPECT_NE(inputs[0].find("the library answers on, pressed"), std::string::npos) << inputs[0];
}

// ---- The call itself

// An application on the working setup with the manifest loaded, updated in
// the scenario's frame `frame` (earlier frames only waited for).
void* UpdatedThrough(const std::string& manifest, int frame)
{
    void* runtime = CreateRuntime("scenario.json");
    OLVA_XrActionManifestPath(runtime, manifest.c_str());
    for (int i = 0; i <= frame; ++i) {
        OLVA_WaitFrame(runtime, nullptr);
    }
    OLVA_UpdateXrActionState(runtime, nullptr, 0, 0);
    return runtime;
}

// A hand path is matched without regard to ASCII case; no callback still
// gives the result.
TEST(ExplainLiveCall, HandPathInAnyCaseAndNoCallback)
{
    const std::string text = RunApplication([](Report& report) {
        const std::string manifest = ManifestOf("fires");
        void* runtime = UpdatedThrough(manifest, 1);  // frame 1: the right trigger
        report.Line("upper " + std::to_string(olva_explain_action(runtime, manifest.c_str(), "FIRE",
                                                                  "/USER/Hand/Right", nullptr, nullptr)));
        report.Line("left " + std::to_string(olva_explain_action(runtime, manifest.c_str(), "fire",
                                                                 "/user/hand/LEFT", nullptr, nullptr)));
        OLVA_DestroyRuntime(runtime);
    });
    EXPECT_EQ(LinesStartingWith(text, "upper"), std::vector<std::string>{"upper 0"}) << text;
    // fire is bound on the right hand only.
    EXPECT_EQ(LinesStartingWith(text, "left"), std::vector<std::string>{"left 1"}) << text;
}

void Throw(const olva_explain_step*, void*) { throw std::runtime_error("from the callback"); }

TEST(ExplainLiveCall, ACallbackThatThrowsIsARuntimeFailure)
{
    const std::string text = RunApplication([](Report& report) {
        const std::string manifest = ManifestOf("fires");
        void* runtime = UpdatedThrough(manifest, 0);
        report.Line("threw " + std::to_string(olva_explain_action(runtime, manifest.c_str(), "fire", nullptr, Throw,
                                                                  nullptr)));
        OLVA_DestroyRuntime(runtime);
    });
    EXPECT_EQ(LinesStartingWith(text, "threw"), std::vector<std::string>{"threw " +
                                                                          std::to_string(OLVA_RESULT_RUNTIME_FAILURE)})
        << text;
}

}  // namespace
