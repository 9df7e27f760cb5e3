/*
 * Tests a table of spectra that runs in equal steps from the transform of one kernel to that of
 * another, together with the random walk that picks the current entry. The content tests compare
 * entries with a directly computed transform. The walk tests call nextIndex many times and look at
 * the index, the target and the spectrum pointers around each call. The walk moves one entry at a
 * time towards a target and draws a new target only once it has arrived.
 */
#include "audio/reflections/SpectrumTable.h"

#include "audio/ConvolutionTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using tmv::SpectrumTable;

TEST (SpectrumTable, Entries0And99AreTheTransformsAnd50IsFiftyNinetyNinthsOfTheWay)
{
    convtest::SelectedClassScope scope;
    struct Row
    {
        int kernelLength;
    };
    const Row rows[] = { { 512 }, { 1024 } };

    for (const auto& row : rows)
    {
        const int l = row.kernelLength, n = 2 * l;
        SCOPED_TRACE (l);
        const auto a = convtest::noise (l, 1), b = convtest::noise (l, 2);
        SpectrumTable table;
        table.build (a.data(), b.data(), l, 100);
        ASSERT_EQ (table.getCount(), 100);
        ASSERT_EQ (table.getSpectrumLength(), n);
        EXPECT_EQ (table.getIndex(), 0);
        EXPECT_EQ (table.getTarget(), 0);

        // The kernels are padded with zeros to twice their length, because the table's spectra
        // have n = 2 * l values.
        std::vector<float> paddedA ((size_t) n, 0.0f), paddedB ((size_t) n, 0.0f);
        std::copy (a.begin(), a.end(), paddedA.begin());
        std::copy (b.begin(), b.end(), paddedB.begin());
        const auto sa = convtest::directPackedDft (paddedA.data(), n);
        const auto sb = convtest::directPackedDft (paddedB.data(), n);
        // The allowed error scales with the larger spectrum peak, since rounding errors grow with
        // the size of the values and not with each single bin.
        const double tolerance = 2e-5 * std::max (convtest::peak (sa), convtest::peak (sb));

        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (table.getEntry (0)[i], sa[(size_t) i], tolerance) << "entry 0, value " << i;
            ASSERT_NEAR (table.getEntry (99)[i], sb[(size_t) i], tolerance) << "entry 99, value " << i;
            // 100 entries span 99 intervals, so entry 50 lies at 50/99 and not at one half. A
            // value going from 0 to 99 would be 50 there.
            const double middle = sa[(size_t) i] + 50.0 / 99.0 * (sb[(size_t) i] - sa[(size_t) i]);
            ASSERT_NEAR (table.getEntry (50)[i], middle, tolerance) << "entry 50, value " << i;
        }
        EXPECT_EQ (table.getSpectrum(), table.getEntry (0));
    }
}

TEST (SpectrumTable, IdenticalKernelsGiveIdenticalEntries)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (512, 8);
    SpectrumTable table;
    table.build (a.data(), a.data(), 512, 100);
    // With equal ends the interpolation must return the end value exactly. Rounding that differed
    // from entry to entry would fail here, as no tolerance is given.
    for (int e = 1; e < 100; ++e)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (table.getEntry (e)[i], table.getEntry (0)[i]) << "entry " << e << ", value " << i;
}

TEST (SpectrumTable, TheWalkMovesAtMostOneEntryAndDrawsOnlyAtItsTarget)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (512, 3), b = convtest::noise (512, 4);

    for (const juce::int64 seed : { 1, 2, 77, 123456789 })
    {
        SpectrumTable table;
        table.build (a.data(), b.data(), 512, 100);
        table.setSeed (convtest::spreadSeed (seed));
        std::vector<bool> visited (100, false);
        visited[0] = true;

        // Within the guarded loop nothing is asserted or allocated by the test itself. Failures
        // are kept in ok and failedAt and reported after the guard is disarmed.
        tmvtest::AudioThreadGuard guard;
        int previousIndex = table.getIndex(), previousTarget = table.getTarget();
        bool ok = true;
        int failedAt = -1;
        for (int call = 0; call < 20000 && ok; ++call)
        {
            const int index = table.nextIndex();
            const bool drew = table.getTarget() != previousTarget;
            // The last condition says that the index stands still exactly when the target, read
            // after the call, is the entry it was already on. From index 5 with target 8 it must
            // move; if a draw at 5 yields 5 again, it must stay. A call that draws another target
            // therefore also takes the first step towards it.
            ok = std::abs (index - previousIndex) <= 1 && index >= 0 && index < 100 && index == table.getIndex()
                 && (! drew || previousIndex == previousTarget)
                 && (index == previousIndex) == (previousIndex == table.getTarget());
            if (call == 0)
                ok = ok && (previousIndex == previousTarget);
            if (! ok)
                failedAt = call;
            visited[(size_t) index] = true;
            previousIndex = index;
            previousTarget = table.getTarget();
        }
        guard.disarm();

        EXPECT_TRUE (ok) << "seed " << seed << ", call " << failedAt;
        EXPECT_TRUE (guard.isClean()) << guard.describe();
        // Entry 0 was marked before the loop, and 20000 steps must reach the other 99, so no part
        // of the table is left out of the walk.
        EXPECT_EQ (std::count (visited.begin(), visited.end(), true), 100) << "seed " << seed;
    }
}

TEST (SpectrumTable, TheSameSeedRepeatsTheWalk)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (512, 5), b = convtest::noise (512, 6);
    SpectrumTable first, second, third;
    for (auto* t : { &first, &second, &third })
        t->build (a.data(), b.data(), 512, 100);
    first.setSeed (42);
    second.setSeed (42);
    third.setSeed (43);

    int differ = 0;
    for (int call = 0; call < 500; ++call)
    {
        const int x = first.nextIndex();
        ASSERT_EQ (x, second.nextIndex()) << "call " << call;
        // The third table steps in each round too, so the comparison is always between equal step
        // numbers.
        differ += x != third.nextIndex() ? 1 : 0;
    }
    EXPECT_GT (differ, 0);
}

TEST (SpectrumTable, TheNextSpectrumIsTheEntryTheNextStepReachesWhenItNeedsNoDraw)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (512, 7), b = convtest::noise (512, 8);
    SpectrumTable table;
    EXPECT_EQ (table.getNextSpectrum(), nullptr);
    table.build (a.data(), b.data(), 512, 100);
    table.setSeed (9);

    int known = 0;
    for (int call = 0; call < 2000; ++call)
    {
        // Both the condition and the prediction are read before the step, because nextIndex
        // changes the index and possibly the target.
        const bool needsNoDraw = table.getIndex() != table.getTarget();
        const auto* predicted = table.getNextSpectrum();
        const auto* current = table.getSpectrum();
        table.nextIndex();
        if (needsNoDraw)
        {
            ++known;
            ASSERT_EQ (predicted, table.getSpectrum()) << "call " << call;
        }
        else
        {
            // At its target the walk can't know the next entry before drawing, so the prediction
            // is the current spectrum. It is compared with the pointer from before the step, since
            // the step may move on.
            ASSERT_EQ (predicted, current) << "call " << call;
        }
    }
    // More than half of the steps must have been predictable, or the test would say little about
    // the prediction.
    EXPECT_GT (known, 1000);
}
