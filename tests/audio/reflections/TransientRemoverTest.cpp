/*
 * Tests a processor that takes the attack off a signal and then lets it rise to a level 8 dB
 * higher. It derives its output from a peak and a slow envelope, whose coefficients depend on the
 * sample rate given to prepare. The tests check those coefficients, the answer to silence and to
 * steps, and that the result does not depend on how the signal is cut into blocks. Envelopes carry
 * over from one process call to the next and also through another prepare.
 */
#include "audio/reflections/TransientRemover.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <vector>

using tmv::TransientRemover;

namespace
{
const float sampleRates[] = { 44100.0f, 48000.0f, 96000.0f };
} // namespace

TEST (TransientRemover, MakeUpGainIsEightDecibels)
{
    // A gain of 8 dB is 10^(8/20) = 10^0.4, about 2.512.
    EXPECT_NEAR (TransientRemover::getMakeUpGain(), std::pow (10.0, 0.4), 1.0e-6);
    EXPECT_NEAR (20.0 * std::log10 (TransientRemover::getMakeUpGain()), 8.0, 1.0e-5);
}

TEST (TransientRemover, FollowersReachOnePercentAfterOneHundredMilliseconds)
{
    for (const float fs : sampleRates)
    {
        SCOPED_TRACE (fs);
        TransientRemover remover;
        remover.prepare (fs);
        const double samples = fs * 0.1;
        // A follower multiplies its remaining distance by the coefficient once per sample. At
        // 48000 Hz, 100 ms are 4800 samples, so a coefficient near 0.99904 leaves 1 %.
        EXPECT_NEAR (std::pow ((double) remover.getPeakRelease(), samples), 0.01, 1.0e-4);
        EXPECT_NEAR (std::pow ((double) remover.getSlowAttack(), samples), 0.01, 1.0e-4);
        EXPECT_NEAR (std::pow ((double) remover.getSlowRelease(), samples), 0.01, 1.0e-4);
    }
}

TEST (TransientRemover, SilenceStaysSilent)
{
    TransientRemover remover;
    remover.prepare (48000.0f);
    std::vector<float> samples (4800, 0.0f);
    remover.process (samples.data(), samples.data(), (int) samples.size());

    for (const float x : samples)
        ASSERT_EQ (x, 0.0f);
}

TEST (TransientRemover, StepAttackIsRemovedAndRisesToTheMadeUpLevel)
{
    // The negative level shows that the envelopes follow the magnitude while the output keeps the
    // sign of the input.
    const float levels[] = { 0.1f, 0.5f, 1.0f, -0.7f };

    for (const float fs : sampleRates)
    {
        for (const float c : levels)
        {
            SCOPED_TRACE (::testing::Message() << fs << " Hz, level " << c);
            TransientRemover remover;
            remover.prepare (fs);
            const int n = (int) (fs * 0.2f);
            std::vector<float> in ((size_t) n, c), out ((size_t) n);
            remover.process (in.data(), out.data(), n);

            const double full = TransientRemover::getMakeUpGain() * (double) c;
            EXPECT_LT (std::abs (out[0]), 0.01 * std::abs (full));

            // Equal neighbours are allowed, because near the end the rise per sample can be
            // smaller than a float can show.
            for (int i = 1; i < n; ++i)
                ASSERT_GE (std::abs (out[(size_t) i]), std::abs (out[(size_t) i - 1])) << "rises at " << i;

            const int at100ms = (int) std::ceil (fs * 0.1);
            // After 100 ms up to 1 % of the way is still missing; the extra 0.01 % leaves room for
            // rounding.
            EXPECT_NEAR (out[(size_t) at100ms], full, 0.0101 * std::abs (full));
            // Since the output was shown never to fall in magnitude, its last sample is its
            // largest, and checking that one excludes an overshoot anywhere.
            EXPECT_LE (std::abs (out[(size_t) n - 1]), std::abs (full) * (1.0 + 1.0e-5));
            EXPECT_GT (out[(size_t) n - 1] * c, 0.0f);
        }
    }
}

TEST (TransientRemover, InPlaceWholePerSampleAndSplitAgree)
{
    juce::Random random (21);
    const int n = 5000;
    std::vector<float> input ((size_t) n);

    // Each 1000 samples begin with a burst of 20 loud ones, followed by noise at a twentieth of
    // that level. This keeps both envelopes moving, so state lost at a block edge would show.
    for (int i = 0; i < n; ++i)
        input[(size_t) i] = (i % 1000 < 20 ? 1.0f : 0.05f) * (random.nextFloat() * 2.0f - 1.0f);

    auto run = [&] (int blockLength, bool inPlace) {
        TransientRemover remover;
        remover.prepare (48000.0f);
        std::vector<float> out = inPlace ? input : std::vector<float> ((size_t) n);

        for (int start = 0; start < n; start += blockLength)
        {
            // The last block may be shorter: with 128, 39 full blocks cover 4992 samples and 8
            // remain.
            const int length = std::min (blockLength, n - start);
            remover.process ((inPlace ? out.data() : input.data()) + start, out.data() + start, length);
        }

        return out;
    };

    const auto whole = run (n, false);

    for (const int blockLength : { 1, 7, 128, n })
        for (const bool inPlace : { false, true })
        {
            const auto other = run (blockLength, inPlace);
            // Comparing the bytes demands bit-identical output, stricter than a float comparison,
            // which treats 0 and -0 as equal.
            EXPECT_EQ (std::memcmp (whole.data(), other.data(), sizeof (float) * (size_t) n), 0) << blockLength << " " << inPlace;
        }
}

TEST (TransientRemover, EnvelopesSurviveAPrepare)
{
    TransientRemover remover;
    remover.prepare (48000.0f);
    std::vector<float> in (480, 0.5f), out (480);
    remover.process (in.data(), out.data(), 480);
    const float peak = remover.getPeakEnvelope(), slow = remover.getSlowEnvelope();

    // Only the rate changes here. Clearing the envelopes in prepare would make a running signal
    // sound like a new attack.
    remover.prepare (96000.0f);
    EXPECT_EQ (remover.getPeakEnvelope(), peak);
    EXPECT_EQ (remover.getSlowEnvelope(), slow);
}
