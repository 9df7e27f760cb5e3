/*
 * Pins down how a RampedValue travels to its target: how many steps a ramp takes, which values
 * they give, and what happens to a running ramp when another target arrives. setTarget() only
 * publishes a value, possibly from another thread; update() on the advancing thread takes it and
 * sets up the steps, and next() or nextValues() then walks them. The step count is the ramp length
 * itself or, for a proportional ramp, the ramp length times the distance, rounded.
 */
#include "audio/dsp/RampedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using tmv::RampedValue;

namespace
{
// Leaves the ramp settled at start with the ramp length in place, so the next setTarget() and
// update() begin a ramp there.
RampedValue makeRamp (float start, float rampLength, bool proportional)
{
    RampedValue ramp;
    ramp.setTarget (start);
    ramp.jumpToTarget();
    ramp.setRampLength (rampLength);

    if (proportional)
        ramp.setProportional();

    return ramp;
}
} // namespace

TEST (RampedValue, FreshRampIsZeroAndIdle)
{
    RampedValue ramp;
    EXPECT_EQ (ramp.getTarget(), 0.0f);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 0.0f);
    EXPECT_EQ (ramp.getRampLength(), 0.0f);
    EXPECT_FALSE (ramp.isProportional());
}

TEST (RampedValue, LinearRampReachesTargetAfterItsLength)
{
    struct Row
    {
        float start, target, rampLength;
        bool proportional;
        int expectedSteps;
    };

    const Row rows[] = {
        { 0.0f, 1.0f, 9600.0f, false, 9600 },     // 0.2 s at 48 kHz
        { 1.0f, 0.0f, 8820.0f, false, 8820 },     // 0.2 s at 44.1 kHz
        { -2.0f, 3.0f, 10.0f, false, 10 },
        { 0.0f, 48.0f, 144.0f, true, 6912 },      // 48 samples of delay at 3 ms per sample, 48 kHz
        { 10.0f, 7.0f, 240.0f, true, 720 },       // 3 samples at 5 ms per sample, 48 kHz
        { 0.0f, 0.5f, 3.0f, true, 2 },            // 1.5 rounds to the even 2
        { 0.0f, 2.5f, 1.0f, true, 2 },            // 2.5 rounds to the even 2
        { 0.0f, 1.0f, 0.0f, false, 0 },           // no ramp: the target at once
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << row.start << " -> " << row.target << " over " << row.rampLength);
        auto ramp = makeRamp (row.start, row.rampLength, row.proportional);
        ramp.setTarget (row.target);
        EXPECT_FALSE (ramp.isRamping()) << "published only";
        ramp.update();
        EXPECT_EQ (ramp.getRemainingSamples(), row.expectedSteps);

        const double span = (double) row.target - (double) row.start;
        // The allowance grows with the number of steps because rounding can add up on the way: 0
        // to 1 in 9600 steps allows about 0.0096, a span of 5 in 10 steps about 0.000055.
        const double tolerance = 1.0e-6 * std::abs (span) * (row.expectedSteps + 1) + 1.0e-7;

        for (int k = 1; k <= row.expectedSteps; ++k)
        {
            const double expected = row.start + span * k / row.expectedSteps;
            ASSERT_NEAR (ramp.next(), expected, tolerance) << "sample " << k;
        }

        EXPECT_FALSE (ramp.isRamping());
        // After the last step the value is the target itself, without the rounding gathered on the
        // way.
        EXPECT_EQ (ramp.next(), row.target);
        EXPECT_EQ (ramp.next(), row.target);
    }
}

TEST (RampedValue, SameTargetLeavesARunningRampAlone)
{
    auto ramp = makeRamp (0.0f, 100.0f, false);
    ramp.setTarget (1.0f);
    ramp.update();

    for (int k = 0; k < 40; ++k)
        ramp.next();

    const float reached = ramp.getCurrentValue();
    ramp.setTarget (1.0f);
    ramp.update();
    // 40 of the 100 steps are done; a restart would show 100 here instead of 60.
    EXPECT_EQ (ramp.getRemainingSamples(), 60);
    EXPECT_EQ (ramp.getCurrentValue(), reached);
}

TEST (RampedValue, NewTargetDuringARampRestartsFromTheValueReached)
{
    for (const bool proportional : { false, true })
    {
        SCOPED_TRACE (proportional);
        auto ramp = makeRamp (0.0f, 100.0f, proportional);
        ramp.setTarget (1.0f);
        ramp.update();
        // This is 100 in both modes, as the distance is 1, so a quarter of the steps brings the
        // value to about 0.25.
        const int firstSteps = ramp.getRemainingSamples();

        for (int k = 0; k < firstSteps / 4; ++k)
            ramp.next();

        const float reached = ramp.getCurrentValue();
        ramp.setTarget (-1.0f);
        ramp.update();

        // From about 0.25 to -1 the distance is 1.25: 125 steps when proportional, still 100 when
        // not. The first step then leads to about 0.24 or 0.2375.
        const int expectedSteps = proportional ? (int) std::lround (std::abs (-1.0f - reached) * 100.0f) : 100;
        EXPECT_EQ (ramp.getRemainingSamples(), expectedSteps);
        const float first = ramp.next();
        EXPECT_NEAR (first, reached + (-1.0f - reached) / (float) expectedSteps, 1.0e-6);
        EXPECT_LT (first, reached);
    }
}

TEST (RampedValue, TargetAfterAFinishedRampStartsFromTheOldTarget)
{
    auto ramp = makeRamp (0.0f, 3.0f, false);
    ramp.setTarget (0.3f);
    ramp.update();

    for (int k = 0; k < 3; ++k)
        ramp.next();

    ramp.setTarget (0.6f);
    ramp.update();
    // The new ramp starts at 0.3, so the first of its three steps gives 0.4.
    EXPECT_NEAR (ramp.next(), 0.4f, 1.0e-6);
}

TEST (RampedValue, TargetPublishedBeforeTheFirstRampLengthIsTakenAtOnce)
{
    RampedValue ramp;
    // Published while the ramp length is still 0, the target counts as the starting value, so no
    // fade from 0 follows.
    ramp.setTarget (0.75f);
    ramp.setRampLength (9600.0f);
    ramp.update();
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 0.75f);
}

TEST (RampedValue, JumpToTargetEndsTheRampAtThePublishedTarget)
{
    auto ramp = makeRamp (0.0f, 1000.0f, false);
    ramp.setTarget (0.5f);
    ramp.update();
    ramp.next();
    // This target is published but not taken by update(); the jump must go there and not to 0.5,
    // where the running ramp was heading.
    ramp.setTarget (0.25f);
    ramp.jumpToTarget();
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.getCurrentValue(), 0.25f);
    EXPECT_EQ (ramp.next(), 0.25f);
}

TEST (RampedValue, CopyKeepsStateAndPublishedTarget)
{
    auto ramp = makeRamp (0.0f, 10.0f, true);
    ramp.setTarget (2.0f);
    ramp.update();
    ramp.next();
    // Left pending, so the copy must carry both the running ramp (19 of 20 steps left) and the
    // untaken target. Both objects then turn at 0.1 towards 3 in 29 steps, and the 40 rounds go
    // past the end.
    ramp.setTarget (3.0f);

    RampedValue copy (ramp);
    EXPECT_EQ (copy.getTarget(), 3.0f);
    EXPECT_EQ (copy.getRemainingSamples(), ramp.getRemainingSamples());
    EXPECT_TRUE (copy.isProportional());

    for (int k = 0; k < 40; ++k)
    {
        copy.update();
        ramp.update();
        ASSERT_EQ (copy.next(), ramp.next());
    }
}

TEST (RampedValue, TargetsFromAnotherThreadNeverMixTwoRamps)
{
    // The writer flips between two targets as fast as it can while this thread advances the
    // ramp; a mixed hand-over (new count with an old step) would overshoot by up to the whole
    // interval, far beyond the rounding that redirected ramps accumulate.
    constexpr float low = 0.25f, high = 0.75f;
    auto ramp = makeRamp (low, 64.0f, false);
    std::atomic<bool> stop { false };
    std::atomic<int> written { 0 };

    std::thread writer ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            ramp.setTarget ((i & 1) != 0 ? high : low);
            written = i + 1;
        }
    });

    // Once 1000 writes are seen the writer is surely running, so the loop below competes with it.
    while (written.load() < 1000)
    {
    }

    bool inside = true;
    float worst = low;

    for (int block = 0; block < 20000; ++block)
    {
        // A full ramp needs 64 samples but update() comes every 16, so a ramp can be redirected
        // halfway.
        ramp.update();

        for (int k = 0; k < 16; ++k)
        {
            const float v = ramp.next();
            const bool ok = v >= low - 1.0e-3f && v <= high + 1.0e-3f;
            worst = ok ? worst : v;
            inside = inside && ok;
        }
    }

    stop = true;
    writer.join();
    EXPECT_TRUE (inside) << "left the interval at " << worst;

    // After join() the target is final; one update() takes it, and 64 steps are enough for the
    // whole ramp.
    ramp.update();
    const float last = ramp.getTarget();

    for (int k = 0; k < 64; ++k)
        ramp.next();

    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), last);
}

TEST (RampedValue, ValuesInRunsAreThoseOfSuccessiveNextCalls)
{
    // Runs shorter than, across and after the ramp's end, including empty ones, against a twin
    // advanced by next().
    // clang-format off
    struct Row { float start, target, rampLength; std::vector<int> runs; };
    // In the first row the second run crosses the end of the ramp at 100; in the third the first
    // run ends exactly on it; the last row has no ramp at all.
    const Row rows[] = { { 0.0f, 1.0f, 100.0f, { 64, 64, 64 } },
                         { 3.0f, -1.0f, 7.0f, { 0, 3, 1, 10, 5 } },
                         { 0.25f, 0.75f, 64.0f, { 64, 1 } },
                         { 2.0f, 2.5f, 0.0f, { 4 } } };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << row.start << " -> " << row.target << " over " << row.rampLength);
        auto ramp = makeRamp (row.start, row.rampLength, false);
        ramp.setTarget (row.target);
        ramp.update();
        auto twin = ramp;
        int sample = 0;

        for (const int n : row.runs)
        {
            // One spare element with a value outside all the ramps shows whether the run writes
            // too far.
            std::vector<float> values ((size_t) n + 1, -7.0f);
            ramp.nextValues (values.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (values[(size_t) i], twin.next()) << "sample " << sample + i;
            EXPECT_EQ (values[(size_t) n], -7.0f) << "nothing written past the run";
            EXPECT_EQ (ramp.getRemainingSamples(), twin.getRemainingSamples());
            EXPECT_EQ (ramp.getCurrentValue(), twin.getCurrentValue());
            sample += n;
        }
    }
}
