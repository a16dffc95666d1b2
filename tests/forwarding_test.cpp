// Every forwarding entry point, before and after a runtime is loaded, driven
// from the same entry point table the library is generated from.
#include "support/fresh_process.h"
#include "support/process_state.h"
#include "support/runtime_fixture.h"

#include "common/entry_point_index.h"
#include "loader/olva_framework.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using olva::EntryPoint;
using olva::test::RuntimeState;

// One table row: an entry point's enum value, its name for failure messages, and a check that
// calls it and verifies what came back.
struct Row {
    EntryPoint entry;
    const char* name;
    // Calls the entry point with values distinct per entry and argument and
    // checks the result, and (with a runtime loaded) what the runtime got.
    std::function<void(RuntimeState*, bool runtimeLoaded)> check;
};

template <typename T>
T DistinctArg(std::size_t entry, std::size_t position)
{
    // The tag is unique for each entry and argument position as long as the position stays below
    // 15. For example, entry 2 at position 1 gives tag (3 * 16) + 1 + 1 = 50.
    const uint64_t tag = (entry + 1) * 16 + position + 1;
    if constexpr (std::is_pointer_v<T>) {
        // Pointers carry the tag shifted left by four inside a fixed high pattern. They are never
        // dereferenced, which is why the loaded run sets recordOnly.
        return reinterpret_cast<T>(static_cast<uintptr_t>(0x5a5a000000000000ull | (tag << 4)));
    } else if constexpr (std::is_floating_point_v<T>) {
        // Tag 50 becomes 50.25, so a float that is rounded or passed as an integer no longer
        // matches.
        return static_cast<T>(0.25 + static_cast<double>(tag));
    } else {
        return static_cast<T>(-static_cast<int64_t>(tag) * 3);  // negative: a truncation or sign slip shows
    }
}

// The index sequence lets one call expand over every parameter type and its position. The lambda
// captures the function pointer and the absent-result callable by value, so each row owns them.
template <EntryPoint entry, typename Ret, typename... Args, std::size_t... I>
Row MakeRowImpl(const char* name, Ret (*fn)(Args...), std::function<Ret()> absent, std::index_sequence<I...>)
{
    return Row{entry, name, [=](RuntimeState* state, bool loaded) {
                   const auto index = static_cast<std::size_t>(entry);
                   // Arguments are built once and kept, so the values passed and the values
                   // compared later are the same.
                   const std::tuple<Args...> args{DistinctArg<Args>(index, I)...};
                   // The bit form of each argument, for comparison with what the test runtime
                   // stored in lastArgs.
                   const uint64_t passed[] = {olva::test::ArgBits(std::get<I>(args))...};
                   // A result the runtime hands back that differs for each entry: index 5 gives
                   // -1005.
                   const int64_t runtimeResult = -1000 - static_cast<int64_t>(index);
                   // In the fresh-process run there is no runtime state, so no result is planted.
                   if (state != nullptr) {
                       state->results[index] = runtimeResult;
                   }
                   // Read before the call so the check below can demand exactly one more call.
                   const uint32_t callsBefore = state != nullptr ? state->calls[index] : 0;

                   // Void entries have no result to compare; only their arguments are checked.
                   if constexpr (std::is_void_v<Ret>) {
                       std::apply(fn, args);
                   } else {
                       const Ret result = std::apply(fn, args);
                       // With a runtime loaded, the planted value must come back cast to the
                       // return type. Without one, the table's absent expression must come back.
                       EXPECT_EQ(result, loaded ? static_cast<Ret>(runtimeResult) : absent()) << name;
                   }
                   // Without a runtime nothing was recorded, so the check ends at the result.
                   if (!loaded) {
                       return;
                   }
                   // On failure ASSERT_NE returns from the lambda, which stops the reads of state
                   // below.
                   ASSERT_NE(state, nullptr);
                   EXPECT_EQ(state->calls[index], callsBefore + 1) << name;
                   for (std::size_t i = 0; i < sizeof...(Args); ++i) {
                       EXPECT_EQ(state->lastArgs[index][i], passed[i]) << name << " argument " << i;
                   }
               }};
}

// Deduces the parameter and return types from the function pointer and forwards to MakeRowImpl
// with one index per parameter.
template <EntryPoint entry, typename Ret, typename... Args>
Row MakeRow(const char* name, Ret (*fn)(Args...), std::function<Ret()> absent)
{
    return MakeRowImpl<entry>(name, fn, std::move(absent), std::index_sequence_for<Args...>{});
}

std::vector<Row> AllRows()
{
    // The two hand-written forwarders are covered by their own tests.
    std::vector<Row> rows;
// Each ordinary entry of the table becomes one row, with its absent expression wrapped in a lambda
// of the entry's return type.
#define OLVA_ENTRY(ret, name, params, args, absent) \
    rows.push_back(MakeRow<EntryPoint::name, ret>(#name, &name, []() -> ret { return absent; }));
// Special entries expand to nothing here, so they get no row.
#define OLVA_ENTRY_SPECIAL(ret, name, params, args, absent)
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY_SPECIAL
#undef OLVA_ENTRY
    return rows;
}

// The rows of the table that are forwarded by hand rather than generated.
constexpr std::size_t kSpecialRows = 0
#define OLVA_ENTRY(ret, name, params, args, absent)
#define OLVA_ENTRY_SPECIAL(ret, name, params, args, absent) +1
#include "common/olva_entry_points.inc"
#undef OLVA_ENTRY_SPECIAL
#undef OLVA_ENTRY
    ;

// Runs in a process of its own, where no runtime has been loaded yet.
TEST(ForwardingBeforeAnyRuntime, EveryEntryPointGivesItsAbsentResult)
{
    olva::test::ExpectInFreshProcess([] {
        const std::vector<Row> rows = AllRows();
        // The row count must equal the enum's count minus the special entries. This ties the
        // generated rows to the table that also defines kEntryPointCount.
        ASSERT_EQ(rows.size(), olva::kEntryPointCount - kSpecialRows);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // A null state with loaded set to false checks only the absent results.
            row.check(nullptr, false);
        }
        // These entries are called one by one with their own absent results: false or
        // OLVA_RESULT_UNSUPPORTED.
        EXPECT_EQ(OLVA_SetPerformanceLevels(nullptr, 1, 2), false);
        EXPECT_EQ(OLVA_SetSystemSetting(nullptr, 1), OLVA_RESULT_UNSUPPORTED);
        OLVA_XrFeatureStartInfo info = {1, OLVA_XR_FEATURE_ANY_SUPPORTED, nullptr};
        EXPECT_EQ(OLVA_StartXrFeature(nullptr, &info, nullptr), OLVA_RESULT_UNSUPPORTED);
        // No function was resolved, so the framework's map stays empty.
        EXPECT_TRUE(olva_framework::GetInstance()->funMap().empty());
    });
}

// The test runtimes' control blocks start zeroed in every test below; each
// test creates the runtime it needs.
using Forwarding = olva::test::ProcessStateTest;

TEST_F(Forwarding, EveryEntryPointPassesArgumentsAndResultUnchanged)
{
    // Loads the full runtime before any row runs, so every row takes the loaded path.
    olva::test::CreateRuntime();
    RuntimeState* state = olva::test::StateOf(olva::test::kFullRuntime);
    state->recordOnly = true;  // the distinct pointer values point nowhere
    // Every generated row is checked with the runtime's state and loaded set to true.
    for (const Row& row : AllRows()) {
        SCOPED_TRACE(row.name);
        row.check(state, true);
    }
}

// Calls OLVA_CreateRuntime directly rather than through the helper, so the caller's own record and
// handle pointer can be compared.
TEST_F(Forwarding, CreateRuntimePassesTheCallersRecordAndHandleOn)
{
    RuntimeState* state = olva::test::StateOf(olva::test::kFullRuntime);
    const std::string config = olva::test::ConfigFor(olva::test::kFullRuntime);
    const OLVA_RuntimeCreateInfo info = {config.c_str()};
    void* runtime = nullptr;
    // The runtime's create result is planted and must come back unchanged.
    state->results[static_cast<std::size_t>(EntryPoint::OLVA_CreateRuntime)] = 42;
    EXPECT_EQ(OLVA_CreateRuntime(&info, &runtime), 42);
    const auto index = static_cast<std::size_t>(EntryPoint::OLVA_CreateRuntime);
    EXPECT_EQ(state->lastArgs[index][0], reinterpret_cast<uintptr_t>(&info));
    EXPECT_EQ(state->lastArgs[index][1], reinterpret_cast<uintptr_t>(&runtime));
    // The handle written back is the address of the test runtime's state.
    EXPECT_EQ(runtime, state);
    // Puts the planted result back to zero.
    state->results[index] = 0;
}

// With a runtime that lacks its own create function, creation answers unsupported and leaves the
// handle null. Later calls must still reach the runtime's other functions.
TEST_F(Forwarding, CreateRuntimeWithoutTheRuntimesOwnFunctionStillForwardsTheRest)
{
    const std::string config = olva::test::ConfigFor(olva::test::kRuntimeWithoutCreate);
    const OLVA_RuntimeCreateInfo info = {config.c_str()};
    void* runtime = nullptr;
    EXPECT_EQ(OLVA_CreateRuntime(&info, &runtime), OLVA_RESULT_UNSUPPORTED);
    EXPECT_EQ(runtime, nullptr);

    RuntimeState* state = olva::test::StateOf(olva::test::kRuntimeWithoutCreate);
    state->results[static_cast<std::size_t>(EntryPoint::OLVA_WaitFrame)] = 7;
    EXPECT_EQ(OLVA_WaitFrame(nullptr, nullptr), 7);
}

// Present functions forward. Missing ones give the absent result: unsupported, false, or nothing
// for a void entry.
TEST_F(Forwarding, PartialRuntimeAnswersUnsupportedForWhatItLacks)
{
    olva::test::CreateRuntime(olva::test::kPartialRuntime);
    RuntimeState* state = olva::test::StateOf(olva::test::kPartialRuntime);
    state->results[static_cast<std::size_t>(EntryPoint::OLVA_WaitFrame)] = 5;
    EXPECT_EQ(OLVA_WaitFrame(nullptr, nullptr), 5);
    EXPECT_EQ(OLVA_SubmitFrame(nullptr, nullptr), OLVA_RESULT_UNSUPPORTED);
    EXPECT_EQ(OLVA_SetPerformanceLevels(nullptr, 1, 1), false);
    OLVA_ReleaseControllerModelData(nullptr, nullptr);  // absent: does nothing
    EXPECT_EQ(OLVA_SetSystemSetting(nullptr, 3), OLVA_RESULT_UNSUPPORTED);
}

// One case: which runtime to use, the feature bits that runtime reports from its query, the
// feature the caller asks for, and the feature the runtime should see. The last field says whether
// the query should be made at all.
struct FeatureCase {
    const char* name;
    const char* runtime;
    uint64_t supported;
    uint64_t requested;
    uint64_t expectedAtRuntime;
    bool asksForFeatures;
};

// Only a request of exactly 0xFFFFFFFF triggers the query. It becomes 256 only when the reported
// bits include 0x100. A request for 0xFF still queries but stays unchanged; all 64 bits or 3 never
// query.
TEST_F(Forwarding, StartXrFeatureSubstitutesFeature256OnlyForExactly32BitsSet)
{
    const FeatureCase cases[] = {
        {"bit 8 set", olva::test::kFullRuntime, 0x100, 0xFFFFFFFFull, 256, true},
        {"bit 8 set among others", olva::test::kFullRuntime, 0x1FF, 0xFFFFFFFFull, 256, true},
        {"bit 8 clear", olva::test::kFullRuntime, 0xFF, 0xFFFFFFFFull, 0xFFFFFFFFull, true},
        {"all 64 bits requested", olva::test::kFullRuntime, 0x100, ~0ull, ~0ull, false},
        {"ordinary feature", olva::test::kFullRuntime, 0x100, 3, 3, false},
        {"runtime without feature query", olva::test::kRuntimeWithoutFeatures, 0x100, 0xFFFFFFFFull,
         0xFFFFFFFFull, false},
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        void* runtime = olva::test::CreateRuntime(c.runtime);
        RuntimeState* state = olva::test::StateOf(c.runtime);
        state->xrFeatures = c.supported;
        state->results[static_cast<std::size_t>(EntryPoint::OLVA_StartXrFeature)] = 17;

        // Distinct structType and options values show that every field besides feature passes
        // through.
        const OLVA_XrFeatureStartInfo info = {0x1111, c.requested, reinterpret_cast<void*>(0x3333)};
        // A copy taken before the call, so any write to the caller's record is detected.
        const OLVA_XrFeatureStartInfo before = info;
        void* feature = nullptr;
        EXPECT_EQ(OLVA_StartXrFeature(runtime, &info, &feature), 17);

        const auto start = static_cast<std::size_t>(EntryPoint::OLVA_StartXrFeature);
        const auto query = static_cast<std::size_t>(EntryPoint::OLVA_GetSupportedXrFeatures);
        EXPECT_EQ(state->calls[start], 1u);
        EXPECT_EQ(state->calls[query], c.asksForFeatures ? 1u : 0u);
        EXPECT_EQ(state->lastStartInfo.structType, 0x1111u);
        EXPECT_EQ(state->lastStartInfo.feature, c.expectedAtRuntime);
        EXPECT_EQ(state->lastStartInfo.options, reinterpret_cast<void*>(0x3333));
        EXPECT_EQ(state->lastArgs[start][0], reinterpret_cast<uintptr_t>(runtime));
        EXPECT_EQ(state->lastArgs[start][2], reinterpret_cast<uintptr_t>(&feature));
        // A substitution must hand the runtime a different record, so the pointer it got differs
        // from &info. Otherwise the caller's own record is passed on.
        const bool substituted = c.expectedAtRuntime != c.requested;
        EXPECT_EQ(state->lastArgs[start][1] == reinterpret_cast<uintptr_t>(&info), !substituted);
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "the caller's record must not change";
    }
}

TEST_F(Forwarding, UnsupportedAlwaysAnswersUnsupported)
{
    EXPECT_EQ(OLVA_Unsupported(), OLVA_RESULT_UNSUPPORTED);
}

}  // namespace
