// olva-check runtime: the configuration read as OLVA_CreateRuntime reads it,
// the dynamic loader's own error text, and which entry points the test
// runtimes provide.
#include "tool_process.h"

#include "common/entry_point_index.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using olva::kEntryPointCount;
using olva::test::ParseReport;
using olva::test::RunTool;

// Counts 1 when calling `absent` yields OLVA_RESULT_UNSUPPORTED and 0 otherwise. It is constexpr,
// so the sum built from the entry point table is known at compile time. `absent` must therefore be
// callable in a constant expression.
template <typename Ret, typename Absent>
constexpr std::size_t AnswersUnsupported(Absent absent)
{
    // A void entry point returns nothing to compare, so it never counts.
    if constexpr (std::is_void_v<Ret>) {
        return 0;
    } else {
        // The cast to int64_t lets integer, enum and bool answers all be compared as numbers with
        // the result code. A false answer becomes 0 and is not counted.
        return static_cast<int64_t>(absent()) == OLVA_RESULT_UNSUPPORTED ? 1 : 0;
    }
}

// Entry points for which the library itself answers -2 when the runtime
// library lacks them.
constexpr std::size_t kAnswersUnsupported = 0
#define OLVA_ENTRY(ret, name, params, args, absent) +AnswersUnsupported<ret>([]() -> ret { return absent; })
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY
    ;

// Builds the configuration as JSON text, which the tool accepts in place of a file name. For
// example "/x/librt.so" gives {"olvaruntimepath": "/x/librt.so"}. The path is spliced in
// unescaped, so it must hold no quote or backslash.
std::string ConfigFor(const std::string& runtime) { return R"({"olvaruntimepath": ")" + runtime + "\"}"; }

// Searches the report's entry point array in order and returns the first entry whose name matches,
// or nullptr when none does. The pointer points into `report` and is valid only while `report`
// lives.
const nlohmann::json* EntryNamed(const nlohmann::json& report, const std::string& name)
{
    for (const nlohmann::json& entry : report.at("entry_points")) {
        if (entry.at("name") == name) {
            return &entry;
        }
    }
    return nullptr;
}

// With --strict, the exit status stays 0 only because the full runtime yields no findings at all.
TEST(RuntimeCheck, FullRuntimeProvidesEveryEntryPoint)
{
    const auto run = RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_FULL), "--json", "--strict"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const nlohmann::json report = ParseReport(run);
    EXPECT_EQ(report.at("opened"), true);
    EXPECT_EQ(report.at("olvaruntimepath"), OLVA_TEST_RUNTIME_FULL);
    // "provided" counts the entry points the runtime library exports, so here it equals the whole
    // table.
    EXPECT_EQ(report.at("provided"), kEntryPointCount);
    ASSERT_EQ(report.at("entry_points").size(), kEntryPointCount);
    // Entries keep the order of the entry point table, which begins with OLVA_CreateRenderer.
    EXPECT_EQ(report.at("entry_points")[0].at("name"), "OLVA_CreateRenderer");
    EXPECT_TRUE(report.at("findings").empty());

    // Without --json the same check prints a human summary instead.
    const auto human = RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_FULL)});
    EXPECT_NE(human.out.find("All " + std::to_string(kEntryPointCount) + " entry points are provided"),
              std::string::npos)
        << human.out;
}

TEST(RuntimeCheck, PartialRuntimeListsWhatTheLibraryAnswersItself)
{
    const auto run = RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_PARTIAL), "--json"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const nlohmann::json report = ParseReport(run);
    // Only the four names checked below are exported by the partial runtime.
    EXPECT_EQ(report.at("provided"), 4);
    for (const char* name : {"OLVA_CreateRuntime", "OLVA_DestroyRuntime", "OLVA_WaitFrame", "OLVA_GetSupportedDevices"}) {
        SCOPED_TRACE(name);
        const nlohmann::json* entry = EntryNamed(report, name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->at("provided"), true);
        // "library_answers" is null whenever the runtime provides the entry point itself.
        EXPECT_TRUE(entry->at("library_answers").is_null());
    }
    // What the application gets back instead, from the entry point table.
    const std::pair<const char*, nlohmann::json> missing[] = {
        {"OLVA_SubmitFrame", "-2"},
        {"OLVA_SetPerformanceLevels", "false"},
        {"OLVA_ReleaseControllerModelData", nullptr},
    };
    for (const auto& [name, answer] : missing) {
        SCOPED_TRACE(name);
        const nlohmann::json* entry = EntryNamed(report, name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->at("provided"), false);
        // The answer appears as the text of the table's fallback expression ("-2", "false"), or
        // null where the entry point returns nothing.
        EXPECT_EQ(entry->at("library_answers"), answer);
    }
    // The input system needs more than OLVA_GetSupportedDevices.
    ASSERT_EQ(report.at("findings").size(), 1u);
    const nlohmann::json& finding = report.at("findings")[0];
    EXPECT_EQ(finding.at("severity"), "warning");
    EXPECT_EQ(finding.at("code"), "input-functions-missing");
    EXPECT_EQ(finding.at("message"),
              "the input system calls OLVA_GetSupportedDeviceInputType, OLVA_IsDeviceConnected, "
              "OLVA_GetInputClickStates, OLVA_GetInputTouchStates, OLVA_GetInputIdConfiguration, "
              "OLVA_GetInputAnalogState, which the runtime library lacks: the controllers' input, or part of it, "
              "always reads as absent");

    // The warning leaves the status at 0 in the plain run above; --strict turns it into exit
    // status 1.
    EXPECT_EQ(RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_PARTIAL), "--strict"}).status, 1);

    const auto human = RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_PARTIAL)});
    // The four it provides are all of those the library answers with -2.
    EXPECT_NE(human.out.find("4 of " + std::to_string(kEntryPointCount) + " provided"), std::string::npos)
        << human.out;
    // All four provided entry points are ones that answer -2, so the missing ones that answer -2
    // number the compile-time total minus 4. With a total of 20, the text would read "(16)".
    EXPECT_NE(human.out.find("Missing: the library answers -2 (" + std::to_string(kAnswersUnsupported - 4) + ")"),
              std::string::npos)
        << human.out;
    // Exactly one missing entry point falls back to false.
    EXPECT_NE(human.out.find("Missing: the library answers false (1)"), std::string::npos) << human.out;
}

// A runtime lacking only OLVA_CreateRuntime fails even without --strict, because its finding is an
// error rather than a warning.
TEST(RuntimeCheck, RuntimeWithoutCreateRuntimeIsAnError)
{
    const auto run = RunTool({"runtime", ConfigFor(OLVA_TEST_RUNTIME_NO_CREATE), "--json"});
    EXPECT_EQ(run.status, 1);
    const nlohmann::json report = ParseReport(run);
    // Every other entry point is exported, hence the total minus one.
    EXPECT_EQ(report.at("provided"), kEntryPointCount - 1);
    ASSERT_EQ(report.at("findings").size(), 1u);
    EXPECT_EQ(report.at("findings")[0].at("code"), "create-runtime-missing");
}

// The library file itself opens, but each lookup resolves back into the library, so none is
// counted as provided.
TEST(RuntimeCheck, PathNamingTheLibraryItselfProvidesNothing)
{
    // The library never forwards into itself; the checker says so.
    const auto run = RunTool({"runtime", ConfigFor(OLVA_FRAMEWORK_SO), "--json"});
    EXPECT_EQ(run.status, 1);
    const nlohmann::json report = ParseReport(run);
    EXPECT_EQ(report.at("opened"), true);
    EXPECT_EQ(report.at("provided"), 0);
    // The first entry is inspected as a sample, and its symbol is reported as resolving into the
    // library itself.
    EXPECT_EQ(report.at("entry_points")[0].at("resolves_into_framework"), true);
    std::vector<std::string> codes;
    for (const nlohmann::json& finding : report.at("findings")) {
        codes.push_back(finding.at("code"));
    }
    // Findings keep their order. The self-reference comes first, then the two consequences it
    // implies.
    EXPECT_EQ(codes, (std::vector<std::string>{"runtime-is-framework", "create-runtime-missing",
                                               "input-functions-missing"}));
}

// Each row fails at dlopen, before any entry point is looked up.
TEST(RuntimeCheck, LibrariesThatDoNotOpenReportTheDynamicLoadersText)
{
    struct Row {
        std::string path;
        const char* loaderText;  // part of dlerror's text
    };
    // One path does not exist. The other is an existing JSON file, which the loader rejects for
    // not being an ELF object.
    const Row rows[] = {
        {"/nonexistent/libruntime.so", "cannot open shared object file"},
        {std::string(OLVA_CHECK_DATA_DIR) + "/clean/actions.json", "invalid ELF header"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const auto run = RunTool({"runtime", ConfigFor(row.path), "--json"});
        EXPECT_EQ(run.status, 1);
        const nlohmann::json report = ParseReport(run);
        EXPECT_EQ(report.at("opened"), false);
        // "dlopen_error" holds the dynamic loader's own text, checked here only for a fragment
        // because the full wording varies.
        EXPECT_NE(report.at("dlopen_error").get<std::string>().find(row.loaderText), std::string::npos);
        ASSERT_EQ(report.at("findings").size(), 1u);
        const nlohmann::json& finding = report.at("findings")[0];
        EXPECT_EQ(finding.at("code"), "runtime-not-opened");
        EXPECT_EQ(finding.at("location"), "olvaruntimepath");
        const std::string message = finding.at("message");
        EXPECT_NE(message.find(row.loaderText), std::string::npos) << message;
        // Besides the loader's text, the message must also carry this exact quoted string.
        EXPECT_NE(message.find("\"dlopen调用失败\""), std::string::npos) << message;
    }
}

TEST(RuntimeCheck, ConfigurationsTheLibraryRejects)
{
    struct Row {
        const char* text;
        const char* code;
        const char* messagePart;
    };
    // The first three messages carry nlohmann::json exception ids: 101 for a parse error, 406 for
    // a number too large for a double, and 305 for a string key used on an array.
    const Row rows[] = {
        {"{\"olvaruntimepath\": \"x.so\"} // comment", "config-not-json", "parse_error.101"},
        {"{\"olvaruntimepath\": ", "config-not-json", "parse_error.101"},
        {"{\"olvaruntimepath\": \"x.so\", \"n\": 1e400}", "config-not-json", "out_of_range.406"},
        {"[\"olvaruntimepath\"]", "config-not-object", "type_error.305"},
        {"{}", "runtime-path-missing", "\"olvaruntimepath\" is missing; OLVA_CreateRuntime throws \"读取runtimePath路径失败\""},
        {"{\"olvaruntimepath\": 5}", "runtime-path-missing", "\"olvaruntimepath\" is not a string"},
        // Keys are exact: a near miss is named.
        {"{\"olvaRuntimePath\": \"x.so\"}", "runtime-path-missing",
         "; the key \"olvaRuntimePath\" is not read (keys are exact): did you mean \"olvaruntimepath\"?"},
        {"not-a-file-and-not-json", "config-unreadable", "cannot read this configuration file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The row's text goes straight in as the configuration argument. Text that is neither a
        // readable file nor JSON gives config-unreadable.
        const auto run = RunTool({"runtime", row.text, "--json"});
        EXPECT_EQ(run.status, 1);
        const nlohmann::json report = ParseReport(run);
        // A rejected configuration stops the check before any library is opened.
        EXPECT_EQ(report.at("opened"), false);
        ASSERT_EQ(report.at("findings").size(), 1u);
        EXPECT_EQ(report.at("findings")[0].at("code"), row.code);
        EXPECT_NE(report.at("findings")[0].at("message").get<std::string>().find(row.messagePart), std::string::npos)
            << report.at("findings")[0].dump();
    }
}

TEST(RuntimeCheck, TheSimulatedRuntimesScenarioIsReadWithItsOwnReader)
{
    const std::string scenarios = std::string(OLVA_CHECK_DATA_DIR) + "/scenarios";
    struct Row {
        std::string simulation;  // JSON value of the "simulation" key
        const char* code;        // nullptr: no finding
        std::string messagePart;
    };
    // Rows cover a scenario file, an inline object, a missing file, a path with a doubled
    // separator, an invalid inline object, and a value of the wrong type.
    const Row rows[] = {
        {"\"" + scenarios + "/left_joystick.json\"", nullptr, ""},
        {R"({"name": "inline", "controllers": {"right": "touch"}, "timeline": []})", nullptr, ""},
        {"\"" + scenarios + "/missing.json\"", "scenario-unreadable",
         "cannot read the scenario file \"" + scenarios + "/missing.json\" (No such file or directory)"},
        {"\"" + scenarios + "//misspelt_control.json\"", "scenario-invalid",
         "rejects the scenario file \"" + scenarios + "/misspelt_control.json\": timeline[0].left.pressed[0]"},
        {R"({"name": "inline", "controllers": {"left": "stick"}})", "scenario-invalid",
         "rejects the scenario in \"simulation\": controllers.left"},
        {"5", "scenario-invalid", "must be a scenario file name or a scenario object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.simulation);
        // The "simulation" value is spliced in raw, so each row supplies its own quotes when it is
        // a string.
        const std::string config = std::string(R"({"olvaruntimepath": ")") + OLVA_TEST_RUNTIME_FULL +
                                   R"(", "simulation": )" + row.simulation + "}";
        const auto run = RunTool({"runtime", config, "--json"});
        // Any row that expects a finding also expects exit status 1.
        EXPECT_EQ(run.status, row.code == nullptr ? 0 : 1) << run.out;
        const nlohmann::json report = ParseReport(run);
        const nlohmann::json& findings = report.at("findings");
        if (row.code == nullptr) {
            EXPECT_TRUE(findings.empty()) << findings.dump(2);
            EXPECT_EQ(report.at("scenario").at("valid"), true);
            // Valid rows have no finding fields to check.
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << findings.dump(2);
        EXPECT_EQ(findings[0].at("code"), row.code);
        EXPECT_EQ(findings[0].at("location"), "simulation");
        EXPECT_NE(findings[0].at("message").get<std::string>().find(row.messagePart), std::string::npos)
            << findings[0].dump();
    }

    const auto human = RunTool({"runtime", std::string(R"({"olvaruntimepath": ")") + OLVA_TEST_RUNTIME_FULL +
                                               R"(", "simulation": ")" + scenarios + R"(/left_joystick.json"})"});
    // The human report names the scenario file, the scenario's name and its controllers on one
    // aligned line.
    EXPECT_NE(human.out.find("Scenario         " + scenarios + "/left_joystick.json: \"left joystick\", left=joystick\n"),
              std::string::npos)
        << human.out;
}

TEST(RuntimeCheck, ConfigurationFromAFile)
{
    // mkstemp replaces the six X characters in place, so `path` holds the created file's name
    // afterwards.
    char path[] = "/tmp/olva_check_config_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the name is needed. The descriptor is closed and the file is written afresh through
    // ofstream.
    close(fd);
    std::ofstream(path) << ConfigFor(OLVA_TEST_RUNTIME_FULL);
    const auto run = RunTool({"runtime", path, "--json"});
    // Named with a doubled separator, it is shown without.
    const auto doubled = RunTool({"runtime", std::string("/tmp//") + (path + 5), "--json"});
    // The file is removed before any ASSERT can return early, so a failing run leaves no temporary
    // file behind.
    unlink(path);
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json report = ParseReport(run);
    // "configuration" echoes the file name given, not its contents.
    EXPECT_EQ(report.at("configuration"), path);
    EXPECT_EQ(report.at("provided"), kEntryPointCount);
    EXPECT_EQ(ParseReport(doubled).at("configuration"), path);
}

}  // namespace
