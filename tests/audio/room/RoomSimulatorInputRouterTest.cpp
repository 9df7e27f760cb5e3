/*
 * Checks how a stereo input block becomes one mono input per speaker-to-capsule path. Most of it
 * builds a frame whose routing holds the weights, hands it to the router with rebuildFromFrame,
 * sizes the mix buffer with prepare, fills it with buildInputs and reads the result through
 * inputForPath. Frame and preparation may come in either order, and both orders are used here. The
 * last test needs no frame, since inputScale is a static function of two weight pairs.
 */
#include "audio/room/RoomSimulatorInputRouter.h"
#include "RoomSimulatorFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tmv;

// makeFrame gives its speaker the weights (1, 1), so the path weights under test are the capsule
// weights alone.
TEST (RoomSimulatorInputRouter, WeightsChooseAnInputChannelOrAMix)
{
    // clang-format off
    struct Row { float left, right; };
    // The last pair clamps to (0, 0) and must give silence; (0.25, 2) clamps to (0.25, 1) and
    // stays a mix.
    const Row rows[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.5f, 0.5f }, { 0.25f, 2.0f }, { 1.0f, 1.0f }, { -1.0f, 0.0f } };
    // clang-format on

    tmvtest::FrameLayout layout;
    for (const auto& r : rows)
        layout.paths.push_back ({ r.left, r.right });
    const auto frame = tmvtest::makeFrame (layout);

    RoomSimulatorInputRouter router;
    router.rebuildFromFrame (*frame);
    router.prepare (PlaybackConfiguration (48000, 2, 2, 64));
    ASSERT_EQ (router.getEntries().size(), (int) std::size (rows));
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), (int) std::size (rows));
    EXPECT_EQ (router.getMixBuffer().getNumSamples(), 64);

    juce::AudioBuffer<float> input (2, 64);
    juce::Random random (17);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    // Fewer samples than the prepared 64, as a block may be shorter than the maximum; the
    // comparison stops at n too.
    const int n = 50;
    router.buildInputs (input, n);

    for (int p = 0; p < (int) std::size (rows); ++p)
    {
        SCOPED_TRACE (p);
        const float* samples = router.inputForPath (p);
        // Weights outside 0..1 are clamped into it.
        const Row r { juce::jlimit (0.0f, 1.0f, rows[p].left), juce::jlimit (0.0f, 1.0f, rows[p].right) };

        // One channel at full weight is not copied: the path gets the input's own pointer, so the
        // input buffer must outlive the reads through it.
        if (r.left == 1.0f && r.right == 0.0f)
            EXPECT_EQ (samples, input.getReadPointer (0));
        else if (r.left == 0.0f && r.right == 1.0f)
            EXPECT_EQ (samples, input.getReadPointer (1));
        else
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR (samples[i], (double) r.left * input.getSample (0, i) + (double) r.right * input.getSample (1, i),
                             1e-6)
                    << i;
    }
}

// Both paths have equal weights and still get a mix channel each: the channel count follows the
// number of paths.
TEST (RoomSimulatorInputRouter, RePreparationResizesTheMixForTheLongerBlock)
{
    tmvtest::FrameLayout layout;
    layout.paths = { { 0.5f, 0.5f }, { 0.5f, 0.5f } };
    const auto frame = tmvtest::makeFrame (layout);

    RoomSimulatorInputRouter router;
    // Without a frame there are no paths yet, but the mix already has one channel.
    router.prepare (PlaybackConfiguration (44100, 2, 2, 128));
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 1);
    router.rebuildFromFrame (*frame);
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 2);
    // A new preparation must keep the channels of the frame applied earlier, as no rebuild follows
    // it here.
    router.prepare (PlaybackConfiguration (96000, 2, 2, 2048));
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 2);
    EXPECT_EQ (router.getMixBuffer().getNumSamples(), 2048);
}

TEST (RoomSimulatorInputRouter, StoredWeightsReachTheMixOnlyWithin0To1)
{
    // 'RSRo' as a state chunk's instance part carries it: one capsule, one speaker of weights (1, 1).
    const float infinity = std::numeric_limits<float>::infinity();
    // clang-format off
    struct Row { const char* what; float left, right; float expectedLeft, expectedRight; };
    // With a constant input of 1 on the left and -0.5 on the right, the 1e30 row must give 1 -
    // 0.125 = 0.875 and the NaN row 0 - 0.5 = -0.5.
    const Row rows[] = {
        { "as written", 0.5f, 0.5f, 0.5f, 0.5f },
        { "1e30", 1.0e30f, 0.25f, 1.0f, 0.25f },
        { "negative", -5.0f, 0.75f, 0.0f, 0.75f },
        { "+inf", 0.5f, infinity, 0.5f, 0.0f }, // read as the weight's default 0
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 1.0f },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        tmvtest::RoomParameterSets sets; // defines the parameters' ids
        juce::MemoryBlock blob;
        {
            // The inner scope ends the stream before the block is used: a MemoryOutputStream trims
            // its block to the written size when it is destroyed.
            juce::MemoryOutputStream out (blob, false);
            out.writeInt (2);
            out.writeInt (1);
            out.writeFloat (row.left);
            out.writeFloat (row.right);
            out.writeInt (1);
            out.writeFloat (1.0f);
            out.writeFloat (1.0f);
        }
        // The state holds the number of parameters, then an id and a value for each.
        juce::MemoryOutputStream stream;
        stream.writeInt (1);
        stream.writeInt (Parameters::roomSimulatorRouting.id);
        ParameterSetSerializer::writeValue (stream, blob);

        ASSERT_TRUE (sets.instance.readLocked (stream.getData(), stream.getDataSize(), ParameterReadMode::state));
        // The weights pass from the set through routing and frame to the router; the test looks at
        // the end of this chain, whichever stage does the limiting.
        RoomSimulatorRouting routing;
        routing.readFromParameters (sets.instance);
        RenderFrame frame;
        frame.copyRouting (routing);

        RoomSimulatorInputRouter router;
        router.rebuildFromFrame (frame);
        router.prepare (PlaybackConfiguration (48000, 2, 2, 64));
        juce::AudioBuffer<float> input (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            input.setSample (0, i, 1.0f);
            input.setSample (1, i, -0.5f);
        }
        router.buildInputs (input, 64);

        const double expected = row.expectedLeft * 1.0 + row.expectedRight * -0.5;
        ASSERT_EQ (router.getEntries().size(), 1);
        const float* samples = router.inputForPath (0);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (samples[i], expected, 1e-6) << i;
    }
}

// The scale is other divided by owner, provided both channels share that ratio and it is a power
// of two: 0.5 to 1 gives 2. The result is 0 where no such scale exists, as for 0.3, for (0.5,
// 0.25) to (0.25, 0.25) with its ratios 0.5 and 1, or when either pair is (0, 0). Multiplying a
// float by a power of two changes just its exponent, so it adds no rounding.
TEST (RoomSimulatorInputRouter, InputScaleIsAPowerOfTwoBetweenProportionalWeights)
{
    // clang-format off
    struct Row { RoutingEntry owner, other; float expected; };
    // clang-format on
    const auto entry = [] (float left, float right) { RoutingEntry e; e.left = left; e.right = right; return e; };
    const Row rows[] = { { entry (1.0f, 0.0f), entry (1.0f, 0.0f), 1.0f },
                         { entry (1.0f, 0.0f), entry (0.5f, 0.0f), 0.5f },
                         { entry (0.0f, 0.5f), entry (0.0f, 1.0f), 2.0f },
                         { entry (0.5f, 0.5f), entry (0.125f, 0.125f), 0.25f },
                         { entry (1.0f, 0.0f), entry (0.3f, 0.0f), 0.0f },
                         { entry (1.0f, 0.0f), entry (0.0f, 1.0f), 0.0f },
                         { entry (0.5f, 0.25f), entry (0.25f, 0.25f), 0.0f },
                         { entry (0.0f, 0.0f), entry (0.0f, 0.0f), 0.0f },
                         { entry (0.0f, 0.0f), entry (0.5f, 0.0f), 0.0f },
                         { entry (0.5f, 0.0f), entry (0.0f, 0.0f), 0.0f } };

    for (const auto& r : rows)
        EXPECT_EQ (RoomSimulatorInputRouter::inputScale (r.owner, r.other), r.expected)
            << "(" << r.owner.left << ", " << r.owner.right << ") to (" << r.other.left << ", " << r.other.right << ")";
}
