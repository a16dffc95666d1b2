// RecordPool on its own: every record it issued is found at its address,
// across chunks, and every other address is refused: before a chunk, past
// the issued part of a chunk, off a record boundary, inside a record, and
// another pool's records. The expected answer of each probe comes from the
// addresses the test saw issued, so a heap that happens to place chunks
// side by side cannot make a probe wrong.
#include "input/record_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

using olva::input::RecordPool;

// 24 bytes: not a power of two, so a wrapped offset below a chunk is not
// a multiple of it by accident; a member at 8 stands for "inside a record".
struct Record {
    uint64_t first = 0;
    uint64_t second = 0;
    uint64_t third = 0;
};
static_assert(sizeof(Record) == 24);

// Pools are never freed: keeping them here keeps their chunks reachable for
// the leak checker of the sanitizer build. Never destroyed, since the
// checker looks after the static destructors have run.
RecordPool<Record>& FreshPool()
{
    static auto* const pools = new std::deque<RecordPool<Record>>;
    return pools->emplace_back();
}

// The issued records of one pool, grouped into runs of consecutive records
// (one run per chunk).
struct Issued {
    std::set<uintptr_t> addresses;
    std::vector<std::pair<uintptr_t, uintptr_t>> runs;  // first record, one past the last issued

    static Issued From(RecordPool<Record>& pool, std::size_t count)
    {
        Issued issued;
        for (std::size_t i = 0; i < count; ++i) {
            const auto address = reinterpret_cast<uintptr_t>(pool.New());
            EXPECT_TRUE(issued.addresses.insert(address).second) << "issued twice";
            if (issued.runs.empty() || issued.runs.back().second != address) {
                issued.runs.push_back({address, address});
            }
            issued.runs.back().second = address + sizeof(Record);
        }
        return issued;
    }

    uintptr_t Expected(uintptr_t address) const { return addresses.count(address) != 0 ? address : 0; }
};

// 32 + 64 records fill two chunks; 10 more leave the third partly issued.
constexpr std::size_t kRecordCount = 32 + 64 + 10;

uintptr_t Found(const RecordPool<Record>& pool, uintptr_t address)
{
    return reinterpret_cast<uintptr_t>(pool.Find(address));
}

TEST(RecordPool, FindsEveryIssuedRecordInEveryChunk)
{
    RecordPool<Record>& pool = FreshPool();
    const Issued issued = Issued::From(pool, kRecordCount);
    ASSERT_GE(issued.runs.size(), 3u) << "the records should span several chunks";
    for (const uintptr_t address : issued.addresses) {
        EXPECT_EQ(Found(pool, address), address);
    }
    // Records never move: later chunks leave the earlier records findable.
    for (int i = 0; i < 200; ++i) {
        pool.New();
    }
    for (const uintptr_t address : issued.addresses) {
        EXPECT_EQ(Found(pool, address), address);
    }
}

TEST(RecordPool, RefusesEveryAddressItDidNotIssue)
{
    RecordPool<Record>& pool = FreshPool();
    const Issued issued = Issued::From(pool, kRecordCount);
    ASSERT_GE(issued.runs.size(), 3u);

    struct Probe {
        std::string what;
        uintptr_t address;
    };
    std::vector<Probe> probes;
    constexpr uintptr_t kSize = sizeof(Record);
    for (std::size_t run = 0; run < issued.runs.size(); ++run) {
        const auto [begin, end] = issued.runs[run];
        const std::string chunk = "chunk " + std::to_string(run) + ": ";
        // Every byte offset of one record's width below the chunk, then far below.
        for (uintptr_t back = 1; back <= 2 * kSize; ++back) {
            probes.push_back({chunk + std::to_string(back) + " bytes before", begin - back});
        }
        probes.push_back({chunk + "a page before", begin - 4096});
        // The issued part ends at end; for the last chunk, capacity goes on.
        for (uintptr_t past = 0; past < 4; ++past) {
            probes.push_back({chunk + std::to_string(past) + " records past the issued part", end + past * kSize});
        }
        probes.push_back({chunk + "a page past the issued part", end + 4096 * kSize});
        for (uintptr_t record = begin; record < end; record += kSize) {
            probes.push_back({chunk + "one byte into a record", record + 1});
            probes.push_back({chunk + "a member inside a record", record + offsetof(Record, second)});
            probes.push_back({chunk + "last byte of a record", record + kSize - 1});
        }
    }
    probes.push_back({"null", 0});
    probes.push_back({"all bits set", ~uintptr_t{0}});
    probes.push_back({"the address of the pool", reinterpret_cast<uintptr_t>(&pool)});
    RecordPool<Record>& other = FreshPool();
    for (int i = 0; i < 40; ++i) {
        probes.push_back({"a record of another pool", reinterpret_cast<uintptr_t>(other.New())});
    }

    for (const Probe& probe : probes) {
        const uintptr_t expected = issued.Expected(probe.address);
        EXPECT_EQ(Found(pool, probe.address), expected) << probe.what;
    }
}

}  // namespace
