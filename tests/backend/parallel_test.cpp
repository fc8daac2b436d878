/*
 * Checks how the two band runners split a count of items and which threads they use. A shared
 * helper records the range and thread of each call and sorts the records, so the tests can compare
 * them with expected ranges or walk them for gaps and overlaps.
 */
#include "core/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct band {
    std::size_t First, Last;
    std::thread::id Thread;
};

// The runner must finish all its calls before it returns, because the callback refers to locals of
// this function. The lock is needed as calls may arrive from several threads at once.
template <class Run>
std::vector<band> bandsOf(Run run) {
    std::mutex lock;
    std::vector<band> bands;
    run([&](std::size_t first, std::size_t last) {
        std::lock_guard guard(lock);
        bands.push_back({first, last, std::this_thread::get_id()});
    });
    // Calls arrive in no fixed order. Comparing the ends too puts {8, 9} before the empty {9, 9}.
    std::sort(bands.begin(), bands.end(), [](const band& a, const band& b) {
        return std::pair(a.First, a.Last) < std::pair(b.First, b.Last);
    });
    return bands;
}

// A fixed number of workers, whatever the machine: each on a thread of its own while the caller
// waits, with bands of ceil(count / workers) and nothing for those past the end.
TEST(Parallel, FixedWorkersTakeBandsOfRowsOnThreadsOfTheirOwn) {
    using ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::size_t Count, Workers;
        ranges Bands;
    };
    // For 9 items over 8 workers the band size is 2, so the fifth band is cut to {8, 9} and the
    // last three are empty at 9.
    const Case cases[] = {
        {9, 8, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 9}, {9, 9}, {9, 9}, {9, 9}}},
        {5, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {5, 5}, {5, 5}}},
        {16, 8, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 16}}},
        {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
        {7, 1, {{0, 7}}},
    };
    for (const auto& c : cases) {
        const auto bands =
            bandsOf([&](auto work) { backend::inFixedBands(c.Count, c.Workers, work); });
        ranges got;
        std::set<std::thread::id> threads;
        for (const band& b : bands) {
            got.emplace_back(b.First, b.Last);
            threads.insert(b.Thread);
        }
        EXPECT_EQ(got, c.Bands) << c.Count << " over " << c.Workers;
        EXPECT_EQ(threads.size(), c.Workers) << c.Count << " over " << c.Workers;
        EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    }
}

// Work that follows the cores covers every item once, the caller taking the first band.
TEST(Parallel, BandsThatFollowTheCoresCoverEveryItemOnce) {
    for (const std::size_t count : {0u, 1u, 7u, 1000u}) {
        const auto bands = bandsOf([&](auto work) { backend::inBands(count, work); });
        ASSERT_FALSE(bands.empty());
        EXPECT_LE(bands.size(), backend::workerCount());
        EXPECT_EQ(bands.front().Thread, std::this_thread::get_id());
        std::size_t next = 0;
        for (const band& b : bands) {
            // Each band must start where the furthest one so far ended, so a gap or an overlap
            // fails here.
            EXPECT_EQ(b.First, std::min(next, count)) << count;
            next = std::max(next, b.Last);
        }
        EXPECT_EQ(next, count);
    }
}

}  // namespace
