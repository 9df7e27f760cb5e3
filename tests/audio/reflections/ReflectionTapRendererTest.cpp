/*
 * Compares the renderer's output sample by sample with a plain sum of delayed inputs, with the
 * formulas of the fades, or with another renderer set up differently. A rig posts its first set
 * and resets, so it starts with that set in force; later posts begin cross-fades, while the ring
 * of past input carries over from one run to the next. Inputs are cut into blocks in several ways,
 * since the split must not change the sound. Renderers may also share one ring, and then the owner
 * has to take in a block before its reader plays it. The last tests set far taps rendered ahead in
 * bursts against taps played per block.
 */
#include "audio/reflections/ReflectionTapRenderer.h"
#include "support/AudioThreadGuard.h"
#include "support/SeededNoise.h"
#include "vector/VectorTestSupport.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
/** A tap renderer prepared for the rate (Hz) and block size (samples) with a set in force. */
struct TapRig
{
    TapRig (std::int32_t rate, std::int32_t block, bool morph, std::int32_t maxDelay, SampleTapList taps)
        : configuration (rate, 2, 2, block)
    {
        renderer.setConfiguration (configuration);
        renderer.setMaxDelay (maxDelay);
        renderer.setCrossFadeMode (morph);
        // Posting only queues the set; the reset after it puts the set in force at once. Without
        // the reset the first blocks would fade from the empty set.
        renderer.postTaps (std::move (taps));
        renderer.reset();
    }

    /** Processes the input in blocks of the given lengths (cycled), each under the guard. */
    std::vector<float> run (const std::vector<float>& input, const std::vector<int>& blocks)
    {
        std::vector<float> output (input.size(), 0.0f);
        size_t done = 0;
        // The list must not be empty and must hold a positive length, or the loop would divide by
        // zero or never end. The last block is cut to what is left of the input.
        for (size_t b = 0; done < input.size(); ++b)
        {
            const auto n = (int) std::min ((size_t) blocks[b % blocks.size()], input.size() - done);
            tmvtest::AudioThreadGuard guard;
            renderer.process (input.data() + done, output.data() + done, n);
            // Disarmed before the expectation, whose message may allocate and would otherwise
            // count against the renderer.
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << "block " << b << ": " << guard.describe();
            done += (size_t) n;
        }
        return output;
    }

    PlaybackConfiguration configuration;
    ReflectionTapRenderer renderer;
};

std::vector<float> noise (size_t n, int seed) { return tmvtest::noise ((int) n, seed); }

/** The plain multi-tap delay in double: sum of g x input[t - d]. */
double tapSum (const std::vector<float>& input, const SampleTapList& taps, size_t t)
{
    double y = 0.0;
    // A tap contributes nothing until t reaches its delay, which matches a ring that starts
    // zeroed.
    for (const auto& tap : taps)
        if (t >= (size_t) tap.delay)
            y += (double) tap.gain * (double) input[t - (size_t) tap.delay];
    return y;
}

/** Slack of sqrt (u) when the ramp under it drifts by up to 1e-4 (the accumulating classes). */
double rootSlack (double u)
{
    // The same drift matters far more near zero: at u = 1 the slack is about 5e-5, at u = 0 it is
    // 0.01.
    return std::sqrt (u + 1e-4) - std::sqrt (u);
}

const std::int32_t rates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };
} // namespace

TEST (ReflectionTapRenderer, PlaysEveryTapThroughTheRingInWholeAndSplitBlocks)
{
    // Ring of (2200 / 512 + 2) x 512 = 3072 samples: reads wrap at its end.
    const SampleTapList taps = { { 0, 0.5f }, { 4, -1.0f }, { 100, 0.75f }, { 2048, 0.25f }, { 2200, -0.125f } };
    const auto input = noise (512 * 24, 7);
    // 12288 input samples go round the ring of 3072 four times. The first three splits add up to
    // 512, while the last adds up to 768 and so also shifts against the grid of 512.
    const std::vector<std::vector<int>> splits = { { 512 }, { 1, 511 }, { 3, 7, 128, 374 }, { 500, 12, 256 } };

    for (const auto& split : splits)
    {
        TapRig rig (48000, 512, true, 2200, taps);
        EXPECT_EQ (rig.renderer.getRingLength(), 3072);
        const auto output = rig.run (input, split);
        for (size_t t = 0; t < input.size(); ++t)
            ASSERT_NEAR (output[t], tapSum (input, taps, t), 1e-5) << "split " << split[0] << ", sample " << t;
    }
}

TEST (ReflectionTapRenderer, ATapBeyondTheRingIsSkipped)
{
    // Ring of 1536 samples for blocks of 512: 1024 is the longest delay it holds.
    TapRig rig (48000, 512, true, 600, { { 1024, 1.0f }, { 1536, 1.0f }, { 4000, 1.0f } });
    const auto input = noise (512 * 6, 3);
    const auto output = rig.run (input, { 512 });
    // The ring is (600 / 512 + 2) x 512 = 1536, less one block of 512. The reference therefore
    // holds only the first tap; the other two must add nothing, not even wrapped samples.
    const SampleTapList held = { { 1024, 1.0f } };
    for (size_t t = 0; t < input.size(); ++t)
        ASSERT_NEAR (output[t], tapSum (input, held, t), 1e-6) << t;
}

TEST (ReflectionTapRenderer, MorphingCrossFadeIsEqualPowerOver19200SamplesAt48k)
{
    for (auto cls : tmvtest::vector::supportedClasses())
    {
        // Opened before the rig, so the rig is built and run under the same class.
        tmvtest::vector::ClassScope scope (cls);
        const int fade = 19200;
        // The fade's end falls inside a block in both splits. In the second, 33 rounds of 576
        // samples plus 128 make 19136, so the following block of 384 passes 19200 at its sample
        // 64.
        for (const auto& split : std::vector<std::vector<int>> { { 512 }, { 128, 384, 64 } })
        {
            TapRig rig (48000, 512, true, 512, { { 0, 1.0f } });
            EXPECT_EQ (rig.renderer.getFadeLength(), fade);
            // One block more than the fade: a block of 512 that starts at the last fade sample,
            // 19199, reads up to 19710, still inside the 19712 entries.
            EXPECT_EQ (rig.renderer.getFadeInCurve().size(), 512 + fade);

            // A constant input makes the old set give 1 and the new one 2 at every sample.
            rig.run (std::vector<float> (1024, 1.0f), { 512 });
            // The ones already played fill the ring, so the tap at 8 gives 2 from the first
            // sample; on an empty ring its first 8 samples would be silent.
            rig.renderer.postTaps ({ { 8, 2.0f } });
            const auto output = rig.run (std::vector<float> ((size_t) fade + 2048, 1.0f), split);

            for (int t = fade; t < (int) output.size(); ++t)
                ASSERT_EQ (output[(size_t) t], 2.0f) << "class " << cls << ", after the fade, sample " << t;
            for (int t = 0; t < fade; ++t)
            {
                // At t = 4800 x is 0.25, and the output is sqrt (0.75) x 1 + sqrt (0.25) x 2 =
                // 1.866.
                const double x = (double) t / fade;
                const double expected = std::sqrt (1.0 - x) * 1.0 + std::sqrt (x) * 2.0;
                // Each root gets slack in proportion to the gain it carries; at t = 0 the new
                // set's share of 0.02 dominates.
                const double slack = 1e-5 + rootSlack (1.0 - x) + 2.0 * rootSlack (x);
                ASSERT_NEAR (output[(size_t) t], expected, slack) << "class " << cls << ", split " << split[0] << ", sample " << t;
            }
            // The old set still sounds at the fade's last sample and is gone at the next.
            EXPECT_GT (std::abs (output[fade - 1] - 2.0f), 1e-3f);
            EXPECT_EQ (output[fade], 2.0f);
            // -1 means that no fade is running. A counter that has only run down to 0 is cleared
            // by a later block, which the 2048 samples after the fade provide.
            EXPECT_EQ (rig.renderer.getExchange().getFadeCounter(), -1);
        }
    }
}

TEST (ReflectionTapRenderer, SequentialCrossFadeFallsInOneBlockAndRisesInTheNext)
{
    for (auto cls : tmvtest::vector::supportedClasses())
    {
        tmvtest::vector::ClassScope scope (cls);
        // The lengths in each split add up to 512, so the middle of the fade always falls on a
        // block boundary. The fade is measured in samples of the configured block size, not in
        // calls.
        for (const auto& split : std::vector<std::vector<int>> { { 512 }, { 128 }, { 100, 300, 112 } })
        {
            TapRig rig (48000, 512, false, 512, { { 0, 1.0f } });
            EXPECT_EQ (rig.renderer.getFadeLength(), 1024);

            rig.run (std::vector<float> (1024, 1.0f), { 512 });
            rig.renderer.postTaps ({ { 8, 2.0f } });
            const auto output = rig.run (std::vector<float> (2048, 1.0f), split);

            for (int t = 0; t < (int) output.size(); ++t)
            {
                double expected = 2.0, slack = 1e-5;
                if (t < 512)
                {
                    // Only the old set sounds here: at t = 384 it is down to sqrt (0.25) = 0.5.
                    expected = std::sqrt (1.0 - t / 512.0);
                    slack += rootSlack (1.0 - t / 512.0);
                }
                else if (t < 1024)
                {
                    // Only the new set sounds here: at t = 640 it has reached 2 x sqrt (128 / 512)
                    // = 1.
                    expected = 2.0 * std::sqrt ((t - 512) / 512.0);
                    slack += 2.0 * rootSlack ((t - 512) / 512.0);
                }
                ASSERT_NEAR (output[(size_t) t], expected, slack) << "class " << cls << ", split " << split[0] << ", sample " << t;
            }
            EXPECT_EQ (output[512], 0.0f); // silence exactly at the middle
        }
    }
}

TEST (ReflectionTapRenderer, CurvesAndCrossFadesStayFiniteAtEveryRateInEveryClass)
{
    for (auto cls : tmvtest::vector::supportedClasses())
    {
        tmvtest::vector::ClassScope scope (cls);
        for (auto rate : rates)
        {
            for (bool morph : { true, false })
            {
                TapRig rig (rate, 512, morph, 1024, { { 0, 1.0f } });
                const auto fade = rig.renderer.getFadeLength();
                // The morphing fade lasts 0.4 s, with one sample added when the count is odd;
                // 44100 gives 17640, already even. The sequential fade is two blocks of 512 at
                // every rate.
                EXPECT_EQ (fade, morph ? (int) std::lround (0.4 * rate) + ((int) std::lround (0.4 * rate) & 1) : 1024);

                for (const auto* curve : { &rig.renderer.getFadeInCurve(), &rig.renderer.getFadeOutCurve() })
                {
                    ASSERT_EQ (curve->size(), 512 + fade);
                    for (int k = 0; k < curve->size(); ++k)
                    {
                        const float v = curve->data()[k];
                        // Written as comparisons that must hold, so a NaN, such as the root of a
                        // negative ramp value, fails as well.
                        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "class " << cls << ", " << rate << " Hz, k " << k << ": " << v;
                    }
                }
                // Samples that one curve takes: the whole fade when both sets overlap, half of it
                // when one falls before the other rises.
                const int c = morph ? fade : fade / 2;
                // The ramp's end may drift by its rounding, at some rates just below 0 (clamped).
                const float end = rig.renderer.getFadeOutCurve().data()[c - 1];
                // Squaring undoes the root, so the last step of the ramp should be 1 / c, which is
                // 0.00195 for c = 512. For the long fades 1 / c is below the tolerance, so an end
                // clamped to 0 passes too.
                EXPECT_NEAR (end * end, 1.0 / c, 1e-4) << rate;
                EXPECT_EQ (rig.renderer.getFadeOutCurve().data()[c], 0.0f) << rate;
                EXPECT_EQ (rig.renderer.getFadeInCurve().data()[c], 1.0f) << rate;

                rig.renderer.postTaps ({ { 4, -1.0f } });
                // Runs 1024 samples beyond the fade, so its end and the new set alone are checked
                // too.
                const auto output = rig.run (noise ((size_t) fade + 1024, rate), { 512 });
                for (size_t t = 0; t < output.size(); ++t)
                    ASSERT_TRUE (std::isfinite (output[t])) << "class " << cls << ", " << rate << " Hz, sample " << t;
            }
        }
    }
}

TEST (ReflectionTapRenderer, ModeAndMaximumDelayChangesPutTheNewestSetInForce)
{
    TapRig rig (48000, 512, true, 512, { { 0, 1.0f } });
    rig.run (std::vector<float> (1024, 1.0f), { 512 });

    rig.renderer.postTaps ({ { 0, 3.0f } });
    // The set just posted is still waiting. Changing the mode puts it in force instead of fading
    // to it, so the very first sample below is already 3.
    rig.renderer.setCrossFadeMode (false);
    EXPECT_EQ (rig.renderer.getFadeLength(), 1024);
    auto output = rig.run (std::vector<float> (512, 1.0f), { 512 });
    for (size_t t = 0; t < output.size(); ++t)
        ASSERT_EQ (output[t], 3.0f) << "after the mode change, sample " << t;

    // A new maximum delay rewinds a zeroed ring: a long tap is silent until its delay has passed.
    rig.renderer.postTaps ({ { 1000, 5.0f } });
    // The ring grows from (512 / 512 + 2) x 512 = 1536 to (2048 / 512 + 2) x 512 = 3072 samples,
    // and the waiting set comes into force with it.
    rig.renderer.setMaxDelay (2048);
    EXPECT_EQ (rig.renderer.getRingLength(), 3072);
    EXPECT_EQ (rig.renderer.getWritePosition(), 0);
    output = rig.run (std::vector<float> (2048, 1.0f), { 512 });
    // Any of the old ones left in the ring would be heard as 5 before sample 1000.
    for (size_t t = 0; t < output.size(); ++t)
        ASSERT_EQ (output[t], t < 1000 ? 0.0f : 5.0f) << "after the delay change, sample " << t;
}

TEST (ReflectionTapRenderer, ASharedHistoryPlaysAsAnOwnRingWould)
{
    // Two sets of taps over one input: the second renderer reads the first one's ring and must
    // give what a third, with a ring of its own, gives; blocks of every length up to the block
    // size, across a cross-fade to a new set and a ring of another length.
    struct Row
    {
        bool morph;
        std::vector<int> blocks;
    };
    const Row rows[] = { { true, { 512 } }, { false, { 512, 100, 1, 411 } }, { true, { 37, 512, 300 } } };
    // The ring for a maximum delay of 14880 is (14880 / 512 + 2) x 512 = 15872 samples. The input
    // of 24576 wraps round it, and the taps near 14000 read across the seam.
    const SampleTapList mine { { 0, 0.5f }, { 700, -0.25f }, { 14000, 0.125f } };
    const SampleTapList theirs { { 3, 1.0f }, { 9000, 0.3f }, { 14380, -0.7f } };
    const SampleTapList later { { 11, 0.2f }, { 5000, 0.6f } };

    juce::Random random (8);
    std::vector<float> input (512 * 48);
    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    for (size_t r = 0; r < std::size (rows); ++r)
    {
        const auto& row = rows[r];
        TapRig owner (48000, 512, row.morph, 14880, mine), reader (48000, 512, row.morph, 14880, theirs),
            alone (48000, 512, row.morph, 14880, theirs);
        // The reader gives up its own ring but keeps the ring length of the separate renderer, as
        // the next two checks show.
        reader.renderer.shareHistoryOf (&owner.renderer);
        EXPECT_EQ (reader.renderer.getOwnRingSize(), 0) << "row " << r;
        EXPECT_EQ (reader.renderer.getRingLength(), alone.renderer.getRingLength()) << "row " << r;

        std::vector<float> a (input.size(), 0.0f), b (a), c (a);
        size_t done = 0;
        for (size_t k = 0; done < input.size(); ++k)
        {
            const auto n = (int) std::min ((size_t) row.blocks[k % row.blocks.size()], input.size() - done);
            // Both renderers get the new set before the same block, so their fades line up;
            // posting allocates, so it stays outside the guard.
            if (k == 20)
                for (auto* rig : { &reader, &alone })
                    rig->renderer.postTaps (later);
            tmvtest::AudioThreadGuard guard;
            // The owner goes first because it writes the block into the shared ring. The reader
            // then takes no input of its own and is passed null.
            owner.renderer.process (input.data() + done, a.data() + done, n);
            reader.renderer.process (nullptr, b.data() + done, n);
            alone.renderer.process (input.data() + done, c.data() + done, n);
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();
            done += (size_t) n;
        }
        double energy = 0.0;
        for (size_t i = 0; i < b.size(); ++i)
        {
            // Exact equality is expected: both renderers do the same arithmetic on the same
            // history, whichever ring holds it.
            ASSERT_EQ (b[i], c[i]) << "row " << r << ", sample " << i;
            energy += std::abs (c[i]);
        }
        // Two silent outputs would also be equal, so the reference has to contain sound.
        EXPECT_GT (energy, 0.0) << "row " << r;

        // Read before its owner has written the block, the history is not there: silence.
        std::vector<float> early (512, 0.0f), scrap (512, 0.0f);
        reader.renderer.process (nullptr, early.data(), 512);
        // Lets the owner catch up, so that the reader's silence below comes from the ring length
        // and not from being a block ahead.
        owner.renderer.process (input.data(), scrap.data(), 512);
        for (float y : early)
            ASSERT_EQ (y, 0.0f) << "row " << r;

        // An owner of another ring length is not the same history: the reader stays silent.
        owner.renderer.setMaxDelay (4000);
        std::vector<float> silent (512, 0.0f);
        reader.renderer.process (nullptr, silent.data(), 512);
        for (float y : silent)
            ASSERT_EQ (y, 0.0f) << "row " << r;

        // Its own ring again: zeroed, so the taps of the recent input play alone.
        reader.renderer.shareHistoryOf (nullptr);
        EXPECT_EQ (reader.renderer.getOwnRingSize(), reader.renderer.getRingLength()) << "row " << r;
    }
}

namespace
{
/** An owner and a reader of its history (scaled), rendering ahead, beside the same pair playing
    every tap per block: what either pair gives must agree up to rounding. */
struct AheadRig
{
    AheadRig (std::int32_t rate, std::int32_t block, bool morph, std::int32_t maxDelay, float scale)
        : owner (rate, block, morph, maxDelay, {}), reader (rate, block, morph, maxDelay, {}),
          ownerPlain (rate, block, morph, maxDelay, {}), readerPlain (rate, block, morph, maxDelay, {})
    {
        // Switched off in the second pair only, which makes it the reference for the first.
        for (auto* rig : { &ownerPlain, &readerPlain })
            rig->renderer.setLookaheadEnabled (false);
        reader.renderer.shareHistoryOf (&owner.renderer, scale);
        readerPlain.renderer.shareHistoryOf (&ownerPlain.renderer, scale);
        // The reset comes last, once lookahead and sharing are set, so all four start from the
        // same state.
        for (auto* rig : all())
            rig->renderer.reset();
    }

    std::vector<TapRig*> all() { return { &owner, &reader, &ownerPlain, &readerPlain }; }

    // Both pairs get the same sets between the same two blocks; otherwise their fades would start
    // at different samples and could not be compared.
    void post (const SampleTapList& ownerTaps, const SampleTapList& readerTaps)
    {
        owner.renderer.postTaps (ownerTaps);
        ownerPlain.renderer.postTaps (ownerTaps);
        reader.renderer.postTaps (readerTaps);
        readerPlain.renderer.postTaps (readerTaps);
    }

    // Members are destroyed in reverse order, so each reader goes before the owner whose ring it
    // reads.
    TapRig owner, reader, ownerPlain, readerPlain;
};

double gainSum (const SampleTapList& taps)
{
    // The largest output the set can give for an input whose peak is 1, used to scale the rounding
    // tolerance.
    double sum = 0.0;
    for (const auto& tap : taps)
        sum += std::abs ((double) tap.gain);
    return sum;
}
} // namespace

TEST (ReflectionTapRenderer, FarTapsRenderedAheadPlayAsEveryTapPerBlock)
{
    // Blocks of random lengths up to the block size; posts mid-run, one while a fade runs; a
    // reset after a post; the owner recording while its reader plays; the reader once ahead of
    // its owner. Taps at 0, around the lookahead A, around the longest delay a burst may read and
    // just beyond it.
    struct Row
    {
        std::int32_t rate, block;
        bool morph;
        float scale;
        // In each row this is a whole number of blocks: 4 x 512, 4 x 480, 20 x 100, or a single
        // block of 2048.
        std::int32_t lookahead; // what the renderer must choose
    };
    // clang-format off
    const Row rows[] = {
        { 48000, 512, true, 1.0f, 2048 },  { 48000, 512, false, 0.5f, 2048 }, { 96000, 512, true, 2.0f, 4096 },
        { 96000, 1024, false, 1.0f, 4096 }, { 44100, 480, true, 0.25f, 1920 }, { 48000, 2048, false, 1.0f, 2048 },
        { 48000, 100, true, 1.0f, 2000 },
    };
    // clang-format on

    for (size_t r = 0; r < std::size (rows); ++r)
    {
        const auto& row = rows[r];
        const auto a = row.lookahead, b = row.block;
        // Leaves room for taps past three lookaheads: 3 x 2048 + 256 = 6400 in the first row.
        const auto maxDelay = 3 * a + b / 2;
        AheadRig rig (row.rate, b, row.morph, maxDelay, row.scale);
        ASSERT_EQ (rig.owner.renderer.getLookahead(), a) << "row " << r;
        ASSERT_EQ (rig.ownerPlain.renderer.getLookahead(), 0) << "row " << r;
        // A tap may reach back at most the ring less the block being written: 7168 - 512 = 6656 in
        // the first row.
        const auto limit = rig.owner.renderer.getRingLength() - b; // the longest far delay

        // Keeps computed delays at whole multiples of four: a + b / 2 = 2050 in the last row
        // becomes 2048.
        const auto round4 = [] (std::int32_t d) { return d / 4 * 4; };
        // clang-format off
        const SampleTapList sets[] = {
            { { 0, 0.5f }, { 4, -0.3f }, { round4 (a - 4), 0.7f }, { a, -0.6f }, { a + 4, 0.4f }, { round4 (a + b / 2), 0.2f },
              { 2 * a, -0.5f }, { round4 (limit - 4), 0.3f }, { limit, -0.2f }, { limit + 4, 0.45f } },
            { { 8, 0.9f }, { round4 (a - 8), -0.4f } },
            { { a, 0.8f }, { round4 (3 * a / 2), -0.7f }, { round4 (maxDelay), 0.6f } },
            { { 0, -0.25f }, { round4 (a / 2), 0.5f }, { a + 8, 0.75f }, { 3 * a, -0.35f } },
            {},
        };
        // clang-format on
        double peakGain = 0.0;
        for (const auto& set : sets)
            peakGain = std::max (peakGain, gainSum (set));
        // Sixteen float roundings of about 1.2e-7 at the loudest set: its gains add up to 4.15,
        // giving 8e-6. A scale above 1 widens this; one below 1 does not narrow it, because the
        // owner is not scaled.
        const double tolerance = 16.0 * 1.2e-7 * peakGain * std::max (1.0f, row.scale);

        rig.post (sets[0], sets[3]);
        for (auto* each : rig.all())
            each->renderer.reset();

        juce::Random random (31 + (int) r);
        // Room for 40 lookaheads of full blocks, and for two whole fades when morphing: 160 + 74 =
        // 234 blocks in the first row. Random lengths use up less input than that.
        const int blocks = 40 * a / b + (row.morph ? juce::roundToInt (0.4 * row.rate) / b * 2 : 0);
        const auto input = noise ((size_t) blocks * (size_t) b, 5 + (int) r);
        // Indexed as 0 owner, 1 reader, 2 plain owner, 3 plain reader, so an output and its
        // reference are two apart.
        std::vector<float> out[4];
        for (auto& o : out)
            o.assign (input.size(), 0.0f);

        size_t done = 0;
        for (int k = 0; k < blocks && done < input.size(); ++k)
        {
            const auto n = (int) std::min ((size_t) (1 + random.nextInt (b)), input.size() - done);
            if (k == blocks / 8)
                rig.post (sets[1], sets[2]);
            // One block is at most half of the shortest fade, so this set has to wait until the
            // fade begun a block earlier has ended.
            if (k == blocks / 8 + 1)
                rig.post (sets[2], sets[1]); // while the first fade runs
            if (k == blocks / 3)
            {
                // With the reset following, these sets cut in at once in the middle of the run
                // instead of being faded to.
                rig.post (sets[3], sets[0]);
                for (auto* each : rig.all())
                    each->renderer.reset();
            }
            // The owner gets the empty set here, yet its input must still reach the ring for the
            // reader.
            if (k == blocks / 2)
                rig.post (sets[4], sets[3]);
            if (k == 2 * blocks / 3)
                rig.post (sets[0], sets[2]);

            // For six blocks the owner only takes its input into the ring. Its output is not
            // written and keeps the zeros it was filled with, the same in both pairs.
            const bool recording = k >= blocks / 2 + 3 && k < blocks / 2 + 9;
            // For one block the reader runs before its owner has written the input; both pairs do
            // so alike, and the blocks after it must agree again.
            const bool readerFirst = k == 3 * blocks / 4;
            const auto* x = input.data() + done;

            tmvtest::AudioThreadGuard guard;
            for (int pair = 0; pair < 2; ++pair)
            {
                auto& own = pair == 0 ? rig.owner.renderer : rig.ownerPlain.renderer;
                auto& read = pair == 0 ? rig.reader.renderer : rig.readerPlain.renderer;
                auto* ownOut = out[2 * pair].data() + done;
                auto* readOut = out[2 * pair + 1].data() + done;
                if (readerFirst)
                    read.process (nullptr, readOut, n);
                if (recording)
                    own.record (x, n);
                else
                    own.process (x, ownOut, n);
                if (! readerFirst)
                    read.process (nullptr, readOut, n);
            }
            guard.disarm();
            ASSERT_TRUE (guard.isClean()) << "row " << r << ", block " << k << ": " << guard.describe();
            done += (size_t) n;
        }

        for (int who = 0; who < 2; ++who)
        {
            double energy = 0.0;
            // Only the samples processed are compared, as the random blocks may stop short of the
            // input's end.
            for (size_t t = 0; t < done; ++t)
            {
                ASSERT_NEAR (out[who][t], out[who + 2][t], tolerance) << "row " << r << (who == 0 ? ", owner" : ", reader") << ", sample " << t;
                energy += std::abs (out[who][t]);
            }
            EXPECT_GT (energy, 0.0) << "row " << r << ", " << who;
        }
    }
}

TEST (ReflectionTapRenderer, WhereTheBurstsFallDoesNotChangeTheOutput)
{
    // The tap at 0 lies below the lookahead of 2048 that this rate and block size give, one lies
    // exactly on it and two beyond, so the near and the far path both sound.
    const SampleTapList taps { { 0, 0.5f }, { 2048, -0.7f }, { 2500, 0.3f }, { 5000, 0.9f } };
    const SampleTapList later { { 2100, 0.6f }, { 4000, -0.2f } };
    const auto input = noise (512 * 40, 12);
    std::vector<float> reference;

    // Phase 0 comes first and serves as the reference. The others include one off the block grid,
    // 2047, and a negative one.
    for (std::int32_t phase : { 0, 512, 1536, 2047, -700 })
    {
        TapRig rig (48000, 512, true, 5120, taps);
        rig.renderer.setBurstPhase (phase);
        rig.renderer.reset();
        std::vector<float> output (input.size(), 0.0f);
        // The same seed for every phase repeats the block lengths, so the later set is posted at
        // the same sample each time and only the bursts move.
        juce::Random random (4);
        for (size_t done = 0, k = 0; done < input.size(); ++k)
        {
            const auto n = (int) std::min ((size_t) (1 + random.nextInt (512)), input.size() - done);
            if (k == 30)
                rig.renderer.postTaps (later);
            rig.renderer.process (input.data() + done, output.data() + done, n);
            done += (size_t) n;
        }
        if (reference.empty())
            reference = output;
        // Exact equality, not a tolerance: moving the bursts must not change even the rounding.
        // The first phase is compared with itself.
        for (size_t t = 0; t < output.size(); ++t)
            ASSERT_EQ (output[t], reference[t]) << "phase " << phase << ", sample " << t;
    }
}
