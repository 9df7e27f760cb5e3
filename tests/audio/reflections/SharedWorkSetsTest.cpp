/*
 * Tests a fixed pool of work buffers that threads borrow with tryClaim and give back with release.
 * A claim never waits: it returns a free set, or null when none is left. The first test follows
 * this on one thread with exact expectations, and the second lets four threads compete for two
 * sets and counts moments when two of them hold the same one.
 */
#include "audio/reflections/SharedWorkSets.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace tmv;

TEST (SharedWorkSets, EachClaimGetsAFreeSetUntilAllAreTakenAndAReleasedSetComesBack)
{
    const auto sets = SharedWorkSets::build (1024, 512, 2048, 3);
    ASSERT_NE (sets, nullptr);
    ASSERT_EQ (sets->getNumSets(), 3);

    auto* a = sets->tryClaim();
    auto* b = sets->tryClaim();
    auto* c = sets->tryClaim();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_NE (c, nullptr);
    EXPECT_NE (a, b);
    EXPECT_NE (b, c);
    EXPECT_NE (a, c);
    EXPECT_EQ (sets->tryClaim(), nullptr) << "every set is in use: the caller falls back on its own buffers";

    // The three sizes given to build come back here in another order: 1024 for reflection, 512 for
    // block and 2048 for air.
    EXPECT_TRUE (a->reflection.fits (1024));
    EXPECT_TRUE (a->air.fits (2048));
    EXPECT_TRUE (a->block.fits (512));

    sets->release (b);
    // b is the only free set, so the claim must return that very pointer.
    EXPECT_EQ (sets->tryClaim(), b);
    sets->release (nullptr); // giving back nothing is harmless
    EXPECT_EQ (sets->tryClaim(), nullptr);
}

TEST (SharedWorkSets, ThreadsClaimingAtOnceNeverHoldTheSameSet)
{
    // More threads than sets, so that claims also fail; a set held by two threads at once shows
    // as a holder count above one.
    constexpr int setCount = 2, threadCount = 4, rounds = 2000;
    const auto sets = SharedWorkSets::build (256, 64, 256, setCount);
    ASSERT_NE (sets, nullptr);

    std::vector<SharedWorkSets::Set*> known;
    // The sets are claimed together before the first is released, otherwise the same set could be
    // returned twice and known would not list both.
    for (int i = 0; i < setCount; ++i)
        known.push_back (sets->tryClaim());
    for (auto* set : known)
        sets->release (set);

    std::array<std::atomic<int>, setCount> holders {};
    std::atomic<int> overlaps { 0 }, claims { 0 };
    std::atomic<int> ready { 0 };

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&] {
            ready.fetch_add (1);
            // Threads spin here until the last one has started, so that their claims really
            // overlap.
            while (ready.load() < threadCount) {}

            for (int r = 0; r < rounds; ++r)
            {
                auto* set = sets->tryClaim();
                if (set == nullptr)
                    continue;
                // This mapping works only for two sets: whatever is not known[0] is counted as the
                // second.
                const auto index = set == known[0] ? 0 : 1;
                if (holders[(size_t) index].fetch_add (1) != 0)
                    overlaps.fetch_add (1);
                set->air.time.data()[0] = (float) r; // write while held: a shared holder races here
                // The holder count must drop before the release. In the other order, another
                // thread could claim the set and find the old count, which would be reported as an
                // overlap that never happened.
                holders[(size_t) index].fetch_sub (1);
                claims.fetch_add (1);
                sets->release (set);
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_GT (claims.load(), 0);
    for (int i = 0; i < setCount; ++i)
        EXPECT_NE (sets->tryClaim(), nullptr) << "every set is free again after the threads";
}
