// olva-check explain as a user runs it: every broken setup of the shared
// table named by its cause, the text a developer reads, and bad usage.
#include "explain/explain_cases.h"
#include "tool_process.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace olva::test {
namespace {

const std::string kCases = OLVA_EXPLAIN_CASES_DIR;
const std::string kSource = OLVA_SOURCE_DIR;

std::string LastSegment(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::vector<std::string> ExplainArgs(const ExplainCase& row)
{
    std::vector<std::string> args = {"explain", kCases + "/" + row.folder + "/actions.json", row.action,
                                     "--capture", kCases + "/" + row.scenario, "--json"};
    if (row.hand != nullptr) {
        args.insert(args.end(), {"--hand", row.hand});
    }
    if (row.as != nullptr) {
        args.insert(args.end(), {"--as", row.as});
    }
    return args;
}

TEST(Explain, EachBrokenSetupIsNamedByItsCauseWithWhatToChange)
{
    for (const ExplainCase& row : kExplainCases) {
        if (row.liveOnly) {
            continue;  // only a running application shows it
        }
        SCOPED_TRACE(std::string(row.folder) + " " + row.action);
        const ToolRun run = RunTool(ExplainArgs(row));
        ASSERT_EQ(run.status, row.cause != nullptr ? 1 : 0) << run.err << run.out;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["action"], row.action);
        if (row.cause == nullptr) {
            EXPECT_TRUE(report["cause"].is_null());
            for (const nlohmann::json& step : report["steps"]) {
                EXPECT_TRUE(step["holds"].get<bool>()) << step.dump();
            }
            continue;
        }
        EXPECT_EQ(report["cause"], row.cause);
        // The cause is the last step taken, and the only one that fails.
        const nlohmann::json& last = report["steps"].back();
        EXPECT_FALSE(last["holds"].get<bool>());
        EXPECT_EQ(last["code"], row.cause);
        const std::string file = last["file"];
        EXPECT_EQ(LastSegment(file), row.file);
        const std::string message = last["message"];
        EXPECT_NE(message.find(LastSegment(row.file)), std::string::npos) << message;
        EXPECT_NE(message.find(row.change), std::string::npos) << message;
        for (std::size_t i = 0; i + 1 < report["steps"].size(); ++i) {
            EXPECT_TRUE(report["steps"][i]["holds"].get<bool>()) << report["steps"][i].dump();
        }
    }
}

// The whole chain for an action that fires in the session: every step a
// replay can take, in the library's order, the input with its frames.
TEST(Explain, AFiringActionWalksTheWholeChainWithItsFrames)
{
    const ToolRun run = RunTool({"explain", kCases + "/fires/actions.json", "FIRE", "--capture",
                                 kCases + "/scenario.json", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    std::vector<std::string> steps;
    for (const nlohmann::json& step : report["steps"]) {
        steps.push_back(step["step"]);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"manifest", "declared", "query", "selection", "binding-file",
                                               "action-set", "sources", "recognised", "input"}));
    // The right trigger is pressed in frame 1 and released in frame 2.
    const std::string input = report["steps"].back()["message"];
    EXPECT_NE(input.find("in frames 0-5 the bound inputs were on in frame 1;"), std::string::npos) << input;
    EXPECT_NE(input.find("pressed in frame 1, released in frame 2"), std::string::npos) << input;
}

// One frame of the session: the press frame fires; the frame of the left
// trigger does not, since "fire" is bound on the right only.
TEST(Explain, OneFrameIsJudgedOnItsOwnInputAfterTheFramesBeforeIt)
{
    struct Row {
        const char* frame;
        int status;
    } rows[] = {{"1", 0}, {"3", 1}, {"0", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        const ToolRun run = RunTool({"explain", kCases + "/fires/actions.json", "fire", "--capture",
                                     kCases + "/scenario.json", "--frame", row.frame, "--json"});
        ASSERT_EQ(run.status, row.status) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["cause"], row.status == 0 ? nlohmann::json() : nlohmann::json("input-never-on"));
        const std::string input = report["steps"].back()["message"];
        EXPECT_NE(input.find(std::string("frame ") + row.frame), std::string::npos) << input;
    }
}

// Sources the rule table knows, in a hand without a joystick or touch
// controller: the fix is the controller, not the binding.
TEST(Explain, ARecognisableSourceWithoutItsControllerAsksForTheController)
{
    const ToolRun run = RunTool({"explain", kCases + "/fires/actions.json", "fire", "--controllers",
                                 "left=joystick,gamepad=gamepad", "--json"});
    ASSERT_EQ(run.status, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["cause"], "source-not-recognised");
    const std::string message = report["steps"].back()["message"];
    EXPECT_NE(message.find("use a joystick or touch controller in the hand it is bound to"), std::string::npos)
        << message;
    EXPECT_NE(message.find("no controller in the right hand"), std::string::npos) << message;
}

// Keys under "bindings" that the manifest does not register are never
// checked by the library, so anything may stand there; looking through them
// for the action must not trip on it.
TEST(Explain, KeysTheLibraryNeverReadsAreReadWithoutTrippingOnTheirContent)
{
    const ToolRun run =
        RunTool({"explain", kCheckData + "/explain_odd_unread_keys/actions.json", "fire", "--json"});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["cause"], "not-bound");
}

TEST(Explain, TheTextShowsEveryStepThenMarksTheCauseAndGivesTheVerdict)
{
    const ToolRun run = RunTool({"explain", kCases + "/source-not-recognised/actions.json", "fire"});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("  1  ok    manifest"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  7  ok    sources"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  8  CAUSE source-not-recognised\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bindings[\"/actions/main\"].sources[0].inputs.click.output"), std::string::npos);
    EXPECT_NE(run.out.find("Verdict: source-not-recognised"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\x1b["), std::string::npos) << "colour only on a terminal";
}

// A session file that is missing, or neither a capture nor a scenario, is
// named with what is wrong with it.
TEST(Explain, ASessionThatCannotBeReadIsNamedWithWhy)
{
    const std::string manifest = kCases + "/fires/actions.json";
    struct Row {
        std::string session;
        const char* says;
    } rows[] = {
        {kCases + "/no-such.capture", "cannot open the session file"},
        {manifest, "neither a capture (no \"olva-capture\" first line) nor a scenario"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.session);
        const ToolRun run = RunTool({"explain", manifest, "fire", "--capture", row.session});
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find(row.session + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
}

TEST(Explain, BadUsageExitsWithTwoAndSaysWhy)
{
    const std::string manifest = kCases + "/fires/actions.json";
    const std::string session = kCases + "/scenario.json";
    struct Row {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"explain", manifest}, "explain needs a MANIFEST and an ACTION"},
        {{"explain", manifest, ""}, "explain needs a MANIFEST and an ACTION"},
        {{"explain", manifest, "fire", "extra"}, "too many arguments"},
        {{"explain", manifest, "fire", "--hand", "up"}, "--hand takes left or right"},
        {{"explain", manifest, "fire", "--as", "boolean"}, "--as takes digital or analog"},
        {{"explain", manifest, "fire", "--frame", "2"}, "--frame needs --capture"},
        {{"explain", manifest, "fire", "--capture", session, "--frame", "two"}, "--frame takes a frame number"},
        {{"explain", manifest, "fire", "--capture", session, "--frame", "99"}, "outside the session's frames 0 to 5"},
        {{"explain", manifest, "fire", "--controllers", "left=wand"}, "bad --controllers"},
        {{"explain", manifest, "fire", "--strict"}, "unknown option \"--strict\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        const ToolRun run = RunTool(row.args);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
}

// The simulated runtime that replays a session lives in the build folder,
// which differs from build to build.
std::string WithoutReplayingRuntime(std::string text)
{
    const std::string replayed = ", replayed on ";
    for (std::size_t at = text.find(replayed); at != std::string::npos; at = text.find(replayed, at + 1)) {
        text.erase(at + replayed.size(), text.find('\n', at) - at - replayed.size());
    }
    return text;
}

// The page "Why doesn't my action fire?" shows the tool's own output: each
// console block is a command, run from the top of the source tree, and what
// it prints. Every cause the tool can find is shown there.
TEST(Explain, TheDocumentationPageShowsWhatTheToolPrints)
{
    std::ifstream file(kSource + "/docs/why-doesnt-my-action-fire.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    ASSERT_FALSE(page.empty());
    std::string shownCauses;
    const std::string open = "```console\n$ olva-check ";
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const std::size_t commandStart = at + open.size();
        const std::size_t commandEnd = page.find('\n', commandStart);
        const std::size_t blockEnd = page.find("```\n", commandEnd);
        ASSERT_NE(blockEnd, std::string::npos);
        std::vector<std::string> args;
        std::istringstream words(page.substr(commandStart, commandEnd - commandStart));
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        SCOPED_TRACE(page.substr(commandStart, commandEnd - commandStart));
        const ToolRun run = RunTool(args, {}, kSource);
        EXPECT_EQ(WithoutReplayingRuntime(run.out), WithoutReplayingRuntime(page.substr(commandEnd + 1, blockEnd - commandEnd - 1)))
            << run.err;
        shownCauses += run.out;
    }
    for (const ExplainCase& row : kExplainCases) {
        if (row.cause != nullptr && !row.liveOnly) {
            EXPECT_NE(shownCauses.find(std::string("CAUSE ") + row.cause), std::string::npos) << row.cause;
        }
    }
}

}  // namespace
}  // namespace olva::test
