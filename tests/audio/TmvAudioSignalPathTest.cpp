/*
 * Runs TmvAudioSignalPath both inside a test processor's holder and on its own. The audio tests
 * prepare the processor, send noise through it in place and compare the result bit for bit with a
 * copy of the input or with another run. The parameter test changes values and calls timerCallback
 * by hand, standing in for the message thread's timer.
 */
#include "audio/TmvAudioSignalPath.h"
#include "SignalPathTestProcessor.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tmv;

namespace
{
constexpr auto bypassId = fourCharCode ("PiBy");
constexpr auto prelistenId = fourCharCode ("IOPr");

// Couples a processor with the path it hosts. The holder owns the path; the raw pointer is for
// inspection and is valid only while the processor lives.
struct PathRig
{
    explicit PathRig (int numInputs)
        : processor (std::make_unique<tmvtest::SignalPathTestProcessor> (numInputs, 2))
    {
        auto newPath = std::make_unique<TmvAudioSignalPath> (parameters);
        // Taken before the move, which leaves newPath empty.
        path = newPath.get();
        processor->holder.setSignalPath (std::move (newPath));
    }

    // Destroys the processor, and the path with it, while parameters still exists; the path reads
    // later changes from that set.
    ~PathRig() { processor.reset(); }

    ParameterSet parameters;
    std::unique_ptr<tmvtest::SignalPathTestProcessor> processor;
    TmvAudioSignalPath* path = nullptr;
};

juce::AudioBuffer<float> noiseBlock (int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    tmvtest::fillNoise (buffer, seed);
    return buffer;
}
} // namespace

TEST (TmvAudioSignalPath, ChainHoldsTheConverter)
{
    PathRig rig (2);
    EXPECT_EQ (rig.path->getChildren().size(), 1);
}

TEST (TmvAudioSignalPath, MonoInputIsDuplicatedStereoPassesUnchanged)
{
    for (const int numInputs : { 1, 2 })
    {
        SCOPED_TRACE (numInputs);
        PathRig rig (numInputs);
        rig.processor->prepareToPlay (48000.0, 256);
        ASSERT_EQ (rig.processor->holder.getConfiguration().getNumInputs(), numInputs);

        auto buffer = noiseBlock (256, 4);
        // Processing overwrites buffer, so the expected samples need their own copy.
        const juce::AudioBuffer<float> input (buffer);
        bool processed = false;
        {
            // The callback lock is taken before the guard is armed, so this acquisition is not
            // held against the signal path.
            const juce::ScopedLock sl (rig.processor->getCallbackLock());
            tmvtest::AudioThreadGuard guard;
            processed = rig.processor->holder.processBlock (buffer);
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();
        }
        ASSERT_TRUE (processed);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
            // With one input the right output must equal input channel 0, although the buffer's
            // own channel 1 held different noise beforehand.
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (numInputs == 1 ? 0 : 1, i));
        }
    }
}

TEST (TmvAudioSignalPath, WholeAndSplitHostBlocksAgree)
{
    for (const int numInputs : { 1, 2 })
    {
        const int n = 1024;
        const auto input = noiseBlock (n, 8);

        // Each run starts from a new rig, so no state carries over between block lengths. The
        // length must divide n = 1024, or the last copy would read past the input's end.
        auto run = [&] (int blockLength) {
            PathRig rig (numInputs);
            // Prepared for n samples even when the blocks are shorter, as a host may deliver less
            // than the announced maximum.
            rig.processor->prepareToPlay (44100.0, n);
            juce::AudioBuffer<float> out (2, n);

            for (int start = 0; start < n; start += blockLength)
            {
                juce::AudioBuffer<float> block (2, blockLength);

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, input, c, start, blockLength);

                EXPECT_TRUE (rig.processor->hostBlock (block));

                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, start, block, c, 0, blockLength);
            }

            return out;
        };

        const auto whole = run (n);

        for (const int blockLength : { 1, 64, 256 })
            EXPECT_TRUE (tmvtest::bitIdentical (whole, run (blockLength))) << numInputs << " inputs, blocks of " << blockLength;
    }
}

TEST (TmvAudioSignalPath, FollowsBypassAndPrelistenOnTheMessageThread)
{
    ParameterSet parameters;
    parameters.setValue (bypassId, true, false);

    TmvAudioSignalPath path (parameters);
    EXPECT_TRUE (path.isBypassOn()) << "current values are applied at construction";
    EXPECT_FALSE (path.isPrelistenOn());

    parameters.setValue (prelistenId, true);
    parameters.setValue (bypassId, false);
    // Changed values wait until timerCallback, which takes over both at once and clears the dirty
    // state.
    EXPECT_TRUE (path.isDirty());
    path.timerCallback();
    EXPECT_FALSE (path.isDirty());
    EXPECT_FALSE (path.isBypassOn());
    EXPECT_TRUE (path.isPrelistenOn());
}

TEST (TmvAudioSignalPath, BufferWithOneChannelIsLeftAlone)
{
    ParameterSet parameters;
    TmvAudioSignalPath path (parameters);
    // One input and two outputs ask for duplication, but this buffer has no second channel to
    // write to, so the samples must stay as they are.
    path.prepare (PlaybackConfiguration (48000, 1, 2, 32));
    juce::AudioBuffer<float> mono (1, 32);
    tmvtest::fillNoise (mono, 2);
    const juce::AudioBuffer<float> input (mono);
    path.process (mono, mono, 32);
    EXPECT_TRUE (tmvtest::bitIdentical (mono, input));
}
