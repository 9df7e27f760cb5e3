#include "audio/room/RoomSimulatorInputRouter.h"
#include "RoomSimulatorFixtures.h"

#include <gtest/gtest.h>

using namespace tmv;

TEST (RoomSimulatorInputRouter, WeightsChooseAnInputChannelOrAMix)
{
    struct Row { float left, right; };
    const Row rows[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.5f, 0.5f }, { 0.25f, 2.0f }, { 1.0f, 1.0f }, { -1.0f, 0.0f } };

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

    const int n = 50;
    router.buildInputs (input, n);

    for (int p = 0; p < (int) std::size (rows); ++p)
    {
        SCOPED_TRACE (p);
        const float* samples = router.inputForPath (p);
        const auto& r = rows[p];

        if (r.left == 1.0f && r.right == 0.0f)
            EXPECT_EQ (samples, input.getReadPointer (0));
        else if (r.left == 0.0f && r.right == 1.0f)
            EXPECT_EQ (samples, input.getReadPointer (1));
        else
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR (samples[i], (double) r.left * input.getSample (0, i) + (double) r.right * input.getSample (1, i),
                             1e-6) << i;
    }
}

TEST (RoomSimulatorInputRouter, RePreparationResizesTheMixForTheLongerBlock)
{
    tmvtest::FrameLayout layout;
    layout.paths = { { 0.5f, 0.5f }, { 0.5f, 0.5f } };
    const auto frame = tmvtest::makeFrame (layout);

    RoomSimulatorInputRouter router;
    router.prepare (PlaybackConfiguration (44100, 2, 2, 128));
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 1);
    router.rebuildFromFrame (*frame);
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 2);
    router.prepare (PlaybackConfiguration (96000, 2, 2, 2048));
    EXPECT_EQ (router.getMixBuffer().getNumChannels(), 2);
    EXPECT_EQ (router.getMixBuffer().getNumSamples(), 2048);
}
