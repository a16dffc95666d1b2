// The runtime loader: configuration parsing, the failure table with the state
// after each row, re-initialisation and the banner line.
#include "support/fresh_process.h"
#include "support/runtime_fixture.h"

#include "common/entry_point_index.h"
#include "loader/olva_framework.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olva::test::ConfigFor;
using olva::test::kFullRuntime;
using olva::test::kPartialRuntime;

// One loader per process: the tests share it and cannot reset it.
olva_framework& Loader() { return *olva_framework::GetInstance(); }

// Loads the given test runtime through its generated configuration text; a throw fails the test.
void InitOk(const std::string& runtime)
{
    ASSERT_NO_THROW(Loader().Init(ConfigFor(runtime)));
}

// What each failing Init is expected to throw: a JSON parse_error, a type_error with id 305 from
// indexing a non-object, or one of two fixed C-string texts. One text is for a path that cannot be
// read, the other for a failed dlopen.
enum class Thrown { ParseError, TypeError305, PathText, DlopenText };

struct FailureRow {
    const char* name;
    std::string config;
    Thrown thrown;
    // The configuration stored afterwards, as JSON text; empty: unchanged.
    std::string storedConfig;
    bool handleNull;  // m_libHandle null afterwards (else unchanged)
};

// The loader cannot be put back: every test that needs a library loaded
// loads one first, and leaves the loader as its last Init did.

TEST(Loader, GetFunctionBeforeAnyInitIsNullAndInsertsNothing)
{
    // Runs in a fresh process, because other tests in this binary call Init on the singleton
    // first. Before any Init, looking up a known or unknown name returns null and must not add an
    // entry to the map.
    olva::test::ExpectInFreshProcess([] {
        EXPECT_EQ(Loader().GetFunction("OLVA_WaitFrame"), nullptr);
        EXPECT_EQ(Loader().GetFunction("not a table name"), nullptr);
        EXPECT_TRUE(Loader().funMap().empty());
        EXPECT_TRUE(Loader().config().is_null());
        EXPECT_EQ(Loader().libHandle(), nullptr);
    });
}

// Starts from a good load, so each failure row can check that the handle and a full function map
// survive.
TEST(Loader, EachFailureThrowsItsValueAndLeavesTheSpecifiedState)
{
    InitOk(kFullRuntime);
    void* const waitFrame = Loader().GetFunction("OLVA_WaitFrame");
    ASSERT_NE(waitFrame, nullptr);

    // The rows trace the order inside Init. Text that does not parse leaves the stored config
    // unchanged. Text that parses to a non-object is stored, and then indexing it by key throws
    // 305. An object, or null (which nlohmann turns into one), gets the path key inserted as null
    // before the missing-path throw. Only a path dlopen rejects clears the handle.
    const FailureRow rows[] = {
        {"empty text", "", Thrown::ParseError, "", false},
        {"unterminated object", R"({"olvaruntimepath": "x")", Thrown::ParseError, "", false},
        {"comment after object", R"({"olvaruntimepath": "x"} // note)", Thrown::ParseError, "", false},
        {"top-level array", R"([1, 2])", Thrown::TypeError305, R"([1,2])", false},
        {"top-level string", R"("text")", Thrown::TypeError305, R"("text")", false},
        {"top-level number", "7", Thrown::TypeError305, "7", false},
        {"top-level boolean", "true", Thrown::TypeError305, "true", false},
        {"empty object", "{}", Thrown::PathText, R"({"olvaruntimepath":null})", false},
        {"null text", "null", Thrown::PathText, R"({"olvaruntimepath":null})", false},
        {"path is a number", R"({"olvaruntimepath": 5, "other": 1})", Thrown::PathText,
         R"({"olvaruntimepath":5,"other":1})", false},
        {"path is null", R"({"olvaruntimepath": null})", Thrown::PathText, R"({"olvaruntimepath":null})", false},
        {"path opens nothing", R"({"olvaruntimepath": "/nonexistent/libnothing.so"})", Thrown::DlopenText,
         R"({"olvaruntimepath":"/nonexistent/libnothing.so"})", true},
    };

    // Unchanged means as the previous row left it, so the expected text is carried from row to row
    // rather than taken from the first Init.
    std::string previousConfig = Loader().config().dump();
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        void* const handleBefore = Loader().libHandle();
        bool caught = false;
        // Any other exception type escapes the loop and fails the test.
        try {
            Loader().Init(row.config);
        } catch (const nlohmann::json::parse_error&) {
            caught = row.thrown == Thrown::ParseError;
        } catch (const nlohmann::json::type_error& e) {
            // Both the id and the start of the message are checked, so a different type_error does
            // not pass.
            caught = row.thrown == Thrown::TypeError305 && e.id == 305 &&
                     std::string(e.what()).find("cannot use operator[] with a string argument with ") !=
                         std::string::npos;
        } catch (const char* text) {
            // Whole-string comparison against the loader's two fixed texts; which one is expected
            // depends on the row.
            caught = (row.thrown == Thrown::PathText && std::string(text) == "读取runtimePath路径失败") ||
                     (row.thrown == Thrown::DlopenText && std::string(text) == "dlopen调用失败");
        }
        EXPECT_TRUE(caught);

        const std::string expectedConfig = row.storedConfig.empty() ? previousConfig : row.storedConfig;
        EXPECT_EQ(Loader().config().dump(), expectedConfig);
        EXPECT_EQ(Loader().libHandle(), row.handleNull ? nullptr : handleBefore);
        // The map keeps the earlier library's addresses in every row.
        EXPECT_EQ(Loader().funMap().size(), olva::kEntryPointCount);
        EXPECT_EQ(Loader().GetFunction("OLVA_WaitFrame"), waitFrame);
        EXPECT_EQ(Loader().Dispatch(olva::EntryPoint::OLVA_WaitFrame), waitFrame);
        previousConfig = Loader().config().dump();
    }
}

// The log lines on stderr as priority letter, tag and text. Two forms: the
// stand-in's "I/OLVA: text", and Debian's liblog's
// "OLVA I 12-13 04:41:07  4621  4621 text" (tag, priority, time, pid, tid).
std::vector<std::string> LogLines(const std::string& log)
{
    static const std::regex stub(R"(([VDIWEF])/([^:]+): (.*))");
    // liblog's form: tag, priority, month-day, time, then process and thread ids padded with
    // spaces.
    static const std::regex liblog(R"((\S+) ([VDIWEF]) \d\d-\d\d \d\d:\d\d:\d\d +\d+ +\d+ (.*))");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, stub)) {
            lines.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        } else if (std::regex_match(line, m, liblog)) {
            lines.push_back(m[2].str() + " " + m[1].str() + " " + m[3].str());
        } else {
            // Lines in neither form are kept with a marker, so any unexpected line fails the
            // comparison.
            lines.push_back("unreadable: " + line);
        }
    }
    // getline returns a final line without its newline just the same, so a truncated log is caught
    // here.
    EXPECT_TRUE(log.empty() || log.back() == '\n') << "unterminated line: " << log;
    return lines;
}

// Two Inits with the same path log one banner each, and dlopen of a path that is already loaded
// returns the same handle.
TEST(Loader, ReinitialisingRefreshesEveryEntryAndLogsEachTime)
{
    testing::internal::CaptureStderr();
    InitOk(kFullRuntime);
    void* const first = Loader().libHandle();
    InitOk(kFullRuntime);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Loader().libHandle(), first) << "the same path gives the same module";
    const std::string banner = "I OLVA olva_framework Init version 2.0 2023-11-20";
    EXPECT_EQ(LogLines(log), std::vector<std::string>({banner, banner})) << log;

    // A failing call logs its banner too.
    testing::internal::CaptureStderr();
    // Unparsable text still logs the banner, so the banner is written before the configuration is
    // parsed.
    EXPECT_ANY_THROW(Loader().Init("{"));
    EXPECT_EQ(LogLines(testing::internal::GetCapturedStderr()), std::vector<std::string>{banner});
}

// A runtime missing some symbols still gets one map entry per table name, with null stored for
// each missing one. The input entry points are not in the table, so their names have no entry at
// all.
TEST(Loader, APartialRuntimeResolvesWhatItHasAndStoresNullForTheRest)
{
    InitOk(kFullRuntime);
    void* const fullSubmit = Loader().GetFunction("OLVA_SubmitFrame");
    ASSERT_NE(fullSubmit, nullptr);

    InitOk(kPartialRuntime);
    EXPECT_EQ(Loader().funMap().size(), olva::kEntryPointCount);
    EXPECT_NE(Loader().GetFunction("OLVA_WaitFrame"), nullptr);
    EXPECT_EQ(Loader().GetFunction("OLVA_SubmitFrame"), nullptr);
    EXPECT_EQ(Loader().Dispatch(olva::EntryPoint::OLVA_SubmitFrame), nullptr);
    EXPECT_EQ(Loader().GetFunction("OLVA_XrActionManifestPath"), nullptr) << "input entry points are not resolved";
    EXPECT_EQ(Loader().funMap().count("OLVA_XrActionManifestPath"), 0u);

    // Dispatch slots always agree with the map.
    for (std::size_t i = 0; i < g_funVec.size(); ++i) {
        // Slot i of the dispatch table must equal the map entry for the i-th name, for every slot.
        EXPECT_EQ(Loader().Dispatch(static_cast<olva::EntryPoint>(i)), Loader().GetFunction(g_funVec[i])) << g_funVec[i];
    }
}

// The expected names come from the same entry list expanded once more, each entry giving its
// stringised name, so the table must hold every entry in list order.
TEST(Loader, NameTableHoldsEveryEntryPointNameInTableOrder)
{
    const std::vector<std::string> names = {
#define OLVA_ENTRY(ret, name, params, args, absent) #name,
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY
    };
    ASSERT_EQ(names.size(), olva::kEntryPointCount);
    EXPECT_EQ(g_funVec, names);
    // Positions that the runtime interface fixes: a reordered table shows.
    EXPECT_EQ(g_funVec.front(), "OLVA_CreateRenderer");
    EXPECT_EQ(g_funVec[42], "OLVA_CreateRuntime");
    EXPECT_EQ(g_funVec[49], "OLVA_StartXrFeature");
}

}  // namespace
