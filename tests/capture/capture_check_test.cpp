// olva-check capture run as a user runs it, on a capture of the demo's
// joystick scenario and damaged copies of it.
#include "support/run_command.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Tool, emulator, data folder and work folder are fixed at build time through preprocessor
// definitions; every file a test writes goes under kWork.
const std::string kTool = OLVA_CHECK;
const std::string kEmulator = OLVA_CHECK_EMULATOR;  // empty unless cross-built
const std::string kData = OLVA_CAPTURE_TEST_DATA_DIR;
const std::string kWork = OLVA_TEST_WORK_DIR;

using ToolRun = olva::test::CommandRun;

// The arguments are raw shell text, so callers wrap paths in single quotes themselves. The
// trailing 2>&1 merges standard error into run.out, so findings and usage messages can be searched
// in one string.
ToolRun RunTool(const std::string& arguments)
{
    return olva::test::RunCommandLine(olva::test::ProgramCommand(kEmulator, kTool) + " " + arguments + " 2>&1");
}

// Reads the whole file as bytes; a file that does not open gives an empty string instead of an
// error.
std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CaptureCheck : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, so every file made by Damaged is removed;
    // a failed remove is ignored.
    void TearDown() override
    {
        for (const std::string& path : m_made) {
            std::remove(path.c_str());
        }
    }
    // A file of its own holding text.
    std::string Damaged(const std::string& name, const std::string& text)
    {
        // The process id keeps concurrent runs sharing kWork from overwriting each other's files;
        // within one test each name must differ.
        m_made.push_back(kWork + "/capture_check_" + std::to_string(::getpid()) + "_" + name + ".capture");
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(m_made.back(), std::ios::binary) << text;
        return m_made.back();
    }
    // The expected numbers in these tests (17 frames, the presses, the frames of each action)
    // belong to this capture and change with it.
    const std::string capture = kData + "/joystick.capture";

private:
    std::vector<std::string> m_made;
};

TEST_F(CaptureCheck, SummarisesTheSession)
{
    const ToolRun run = RunTool("capture '" + capture + "' --json");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["version"], 1);
    EXPECT_EQ(report["header"]["producer"], "libolva_capture 2.0.0");
    EXPECT_EQ(report["frames"], 17);
    EXPECT_EQ(report["ended"], true);
    ASSERT_EQ(report["devices"].size(), 2u);
    EXPECT_EQ(report["devices"][0]["name"], "right hand");
    EXPECT_EQ(report["devices"][0]["kind"], "joystick controller");
    const json& right = report["hands"]["right"];
    // The scenario presses the trigger (bit 8) twice and the grip (bit 7) once.
    EXPECT_EQ(right["presses"], json::parse(R"([{"bit": 7, "inputs": "grip", "count": 1},
                                                {"bit": 8, "inputs": "trigger", "count": 2}])"));
    EXPECT_EQ(right["analog"]["trigger"]["x"], json({0.0, 1.0}));
    // Compared against the float -0.9 widened to double: the capture holds float values, and the
    // double literal -0.9 differs from that in its low bits.
    EXPECT_EQ(right["analog"]["position"]["y"][0].get<double>(), static_cast<double>(-0.9f));
    EXPECT_EQ(report["hands"]["left"]["presses"], json::parse(R"([{"bit": 6, "inputs": "menu", "count": 1}])"));
    EXPECT_EQ(report["errors"], 0);

    // The same capture without --json gives the human report, checked by substrings of its lines.
    const ToolRun human = RunTool("capture '" + capture + "'");
    EXPECT_EQ(human.exitCode, 0);
    EXPECT_NE(human.out.find("Frames   17"), std::string::npos) << human.out;
    EXPECT_NE(human.out.find("  presses   grip (bit 7) 1, trigger (bit 8) 2\n"), std::string::npos) << human.out;
}

// Connection is counted over the frames holding a written answer to the
// connection question for that hand: frame 0 asks nothing, an unchanged
// answer carries on, an unwritten one (a failed call) is no answer.
TEST_F(CaptureCheck, CountsConnectionOverAnsweredFrames)
{
    // Each damaged file below is this header plus frame lines. As the format test shows, C<device>
    // holds the connection answer and _!-8 is a failed call that wrote nothing; device 3 declared
    // by I3=3 is read as the right hand.
    const std::string header = "olva-capture 1 {\"producer\":\"test\"}\n";
    struct Row {
        const char* what;
        std::string file;
        const char* hand;
        int connected;
        int answered;
        const char* text;
    };
    // Traced: the capture has 17 frames and frame 0 asks nothing, so 16 answered; the right hand
    // is disconnected from frame 14, leaving frames 1 to 13. In "a failed answer" frames 1, 3 and
    // 4 answer and only frame 1 says connected, giving 1 of 3.
    const Row rows[] = {
        {"never disconnected", capture, "left", 16, 16, "connected in 16 of 16 answered frames"},
        {"disconnected at frame 14", capture, "right", 13, 16, "connected in 13 of 16 answered frames"},
        {"asked from frame 2", Damaged("late", header + "S=8 I3=3\n.\nC3=1\n.\nend\n"), "right", 3, 3,
         "connected in 3 of 3 answered frames"},
        {"a failed answer", Damaged("failed", header + "S=8 I3=3\nC3=1\nC3=_!-8\nC3=0\nend\n"), "right", 1, 3,
         "connected in 1 of 3 answered frames"},
        {"never asked", Damaged("unasked", header + "S=8 I3=3\nB3.3=1\nend\n"), "right", 0, 0,
         "connection never answered"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun run = RunTool("capture '" + row.file + "' --json");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // Only the JSON of the row's hand is kept; the human line for the same hand is then
        // checked with the row's wording.
        const json hand = json::parse(run.out)["hands"][row.hand];
        EXPECT_EQ(hand["connectedFrames"], row.connected);
        EXPECT_EQ(hand["connectionAnsweredFrames"], row.answered);
        const ToolRun human = RunTool("capture '" + row.file + "'");
        EXPECT_NE(human.out.find(std::string(row.hand) + " hand  joystick controller, " + row.text + "\n"),
                  std::string::npos)
            << human.out;
    }
}

TEST_F(CaptureCheck, ReportsDamageWithExitStatuses)
{
    const std::string text = Slurp(capture);
    // Dropping the last two bytes leaves a final line without its newline, which is torn: exit 0
    // normally, 1 with --strict.
    const std::string torn = Damaged("torn", text.substr(0, text.size() - 2));
    // Cuts the text just before the first A3.3.8=0.5,0 entry and ends that line with the entry
    // missing its y value; an analog answer needs both coordinates, so the line is corrupt.
    const std::string corrupt =
        Damaged("corrupt", text.substr(0, text.find("A3.3.8=0.5,0")) + "A3.3.8=0.5\n");
    struct Row {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string finding;
    };
    // Damage exits 1 and a torn end exits 0 unless --strict; each run must print the named
    // finding.
    const Row rows[] = {
        {"torn", "'" + torn + "'", 0, "torn-line"},
        {"torn, strict", "'" + torn + "' --strict", 1, "torn-line"},
        {"corrupt", "'" + corrupt + "'", 1, "corrupt-line"},
        {"missing", "'" + kWork + "/no-such.capture'", 1, "capture-unreadable"},
        {"a scenario", "'" + Damaged("scenario", "{\"timeline\": []}\n") + "' --json", 1, "not a capture"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun run = RunTool("capture " + row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out;
        EXPECT_NE(run.out.find(row.finding), std::string::npos) << run.out;
    }
    const json report = json::parse(RunTool("capture '" + corrupt + "' --json").out);
    EXPECT_EQ(report["findings"][0]["location"], "line 5");
    EXPECT_EQ(report["frames"], 3);  // the frames before the corrupt line
    // Usage errors (no file, or two) exit 2, apart from the 1 for damage.
    EXPECT_EQ(RunTool("capture").exitCode, 2);
    EXPECT_EQ(RunTool("capture a b").exitCode, 2);
}

#ifdef OLVA_SIM_RUNTIME
// olva-check runtime judges a configuration that replays a capture with the
// replay's reader, not as a scenario.
TEST_F(CaptureCheck, RuntimeCheckAcceptsReplayConfigurations)
{
    const std::string text = Slurp(capture);
    const std::string corrupt = Damaged("corrupt", text.substr(0, text.find("A3.3.8=0.5,0")) + "A3.3.8=0.5\n");
    // Writes a runtime configuration as JSON text: olvaruntimepath is the key the loader's Init
    // reads for the runtime library. The paths are pasted in unescaped, so they must hold no quote
    // or backslash.
    auto config = [&](const std::string& name, const std::string& file) {
        return Damaged(name, "{\"olvaruntimepath\": \"" + std::string(OLVA_SIM_RUNTIME) + "\", \"simulation\": \"" +
                                 file + "\"}");
    };
    const ToolRun good = RunTool("runtime '" + config("good_config", capture) + "'");
    EXPECT_EQ(good.exitCode, 0) << good.out;
    EXPECT_NE(good.out.find("\"replay of a capture, 17 frames\""), std::string::npos) << good.out;
    // The replay's reader rejects the corrupt capture with the same line-5 message the capture
    // check gives.
    const ToolRun bad = RunTool("runtime '" + config("bad_config", corrupt) + "' --json");
    EXPECT_EQ(bad.exitCode, 1) << bad.out;
    EXPECT_NE(bad.out.find("rejects the capture " + corrupt + ": line 5: bad answer"), std::string::npos) << bad.out;
}

// With a manifest the capture is replayed through the library's input
// system, as the session page does, and every declared action is reported:
// the frames of its presses and releases, or its range and changes.
TEST_F(CaptureCheck, ManifestReportsEveryActionAsTheLibraryAnswered)
{
    // With --manifest the output gains an Actions section naming the runtime used after " on ".
    const std::string manifest = OLVA_EXAMPLE_MANIFEST;
    const ToolRun human = RunTool("capture '" + capture + "' --manifest '" + manifest + "'");
    ASSERT_EQ(human.exitCode, 0) << human.out;
    const char* const lines[] = {
        "Actions  replayed through the library with " OLVA_EXAMPLE_MANIFEST " on ",
        "  fire            boolean  2 presses (frames 2, 13), 2 releases (frames 4, 14)\n",
        "  jump            boolean  never pressed\n",
        "  menu            boolean  1 press (frame 11), 1 release (frame 12)\n",
        "  teleport_south  boolean  1 press (frame 6), 1 release (frame 7)\n",
        "  move            vector2  x -0.5 .. 0   y 0 .. 0.25, 2 changes\n",
        "  trigger_value   single   x 0 .. 1, 5 changes\n",
    };
    for (const char* line : lines) {
        EXPECT_NE(human.out.find(line), std::string::npos) << line << "\n" << human.out;
    }

    const ToolRun run = RunTool("capture '" + capture + "' --manifest '" + manifest + "' --json");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Output before the first brace is skipped, since standard error is merged into the same text.
    const json report = json::parse(run.out.substr(run.out.find('{')));
    const json declared = json::parse(Slurp(manifest))["actions"];
    const json& actions = report["replay"]["actions"];
    // Every action the manifest declares is reported, in the manifest's order.
    ASSERT_EQ(actions.size(), declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
        EXPECT_EQ(actions[i]["name"], declared[i]["name"]);
    }
    EXPECT_EQ(actions[0]["presses"], json({2, 13}));
    EXPECT_EQ(actions[0]["releases"], json({4, 14}));
    // The replay adds a section; the capture's own report stays beside it.
    EXPECT_EQ(report["frames"], 17);  // the capture's own report stays

    // A manifest that does not load is an error, exit 1.
    const ToolRun missing = RunTool("capture '" + capture + "' --manifest '" + kWork + "/no-such.json'");
    EXPECT_EQ(missing.exitCode, 1) << missing.out;
    EXPECT_NE(missing.out.find("did not load the manifest"), std::string::npos) << missing.out;
}

// A copy of olva-check in a prefix of its own looks for the simulated
// runtime beside itself, then in the module folder found from its own folder,
// and only then in this build.
TEST_F(CaptureCheck, FindsTheSimulatedRuntimeFromItsOwnFolder)
{
    namespace fs = std::filesystem;
    // A fresh prefix per process; remove_all clears what an earlier run, or an assertion that
    // returned early, left behind.
    const fs::path prefix = fs::path(kWork) / ("lookup_" + std::to_string(::getpid()));
    const fs::path bin = prefix / "bin";
    const fs::path module = bin / OLVA_TEST_BIN_TO_MODULE_DIR;
    fs::remove_all(prefix);
    fs::create_directories(module);
    fs::copy_file(kTool, bin / "olva-check");
    // The copy must be executable for the shell to run it.
    fs::permissions(bin / "olva-check", fs::perms::owner_exec, fs::perm_options::add);
    const fs::path beside = bin / "libolva_sim_runtime.so";
    const fs::path installed = module / "libolva_sim_runtime.so";
    struct Row {
        const char* what;
        bool besideTool;
        bool inModuleFolder;
        fs::path chosen;
    };
    // The rows follow the lookup order: beside the tool wins over the module folder, and with
    // neither the build's own runtime is used.
    const Row rows[] = {
        {"both", true, true, beside},
        {"installed only", false, true, installed},
        {"neither", false, false, OLVA_SIM_RUNTIME},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both candidate files are removed and only the wanted ones copied back, so a file left by
        // the previous row cannot decide this one.
        for (const auto& [wanted, path] :
             {std::pair{row.besideTool, beside}, std::pair{row.inModuleFolder, installed}}) {
            fs::remove(path);
            if (wanted) {
                fs::copy_file(OLVA_SIM_RUNTIME, path);
            }
        }
        const ToolRun run =
            olva::test::RunCommandLine(olva::test::ProgramCommand(kEmulator, (bin / "olva-check").string()) +
                                       " capture '" + capture + "' --manifest '" OLVA_EXAMPLE_MANIFEST "' 2>&1");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // The runtime's path follows " on " in the Actions heading; searching from that heading
        // skips any earlier " on ".
        const std::size_t on = run.out.find(" on ", run.out.find("\nActions  replayed"));
        ASSERT_NE(on, std::string::npos) << run.out;
        // The 4 skips " on " itself; the path runs to the end of that line.
        const std::string named = run.out.substr(on + 4, run.out.find('\n', on) - on - 4);
        std::error_code error;
        // equivalent compares file identity, so relative and absolute spellings match; with an
        // error_code it gives false instead of throwing when a path does not exist.
        EXPECT_TRUE(fs::equivalent(named, row.chosen, error)) << named;
    }
    fs::remove_all(prefix);
}
#endif

}  // namespace
