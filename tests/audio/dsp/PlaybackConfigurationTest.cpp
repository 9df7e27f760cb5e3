/*
 * Tests the sample rate, channel counts and block size that describe playback: when they are
 * complete, when one configuration can serve another, and which changes notify listeners. Rate and
 * channel setters post a change message, while block size changes and copying stay silent.
 * Messages arrive asynchronously, so the queue is drained before the listener's count is read.
 */
#include "audio/dsp/PlaybackConfiguration.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using tmv::PlaybackConfiguration;

namespace
{
// Counts callbacks only, as the tests care how often a message arrives and not who sent it.
struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};
} // namespace

TEST (PlaybackConfiguration, StartsEmptyAndIncomplete)
{
    PlaybackConfiguration c;
    EXPECT_EQ (c.getSampleRate(), 0);
    EXPECT_EQ (c.getNumInputs(), 0);
    EXPECT_EQ (c.getNumOutputs(), 0);
    EXPECT_EQ (c.getBlockSize(), 0);
    EXPECT_FALSE (c.isComplete());
}

TEST (PlaybackConfiguration, CompleteNeedsRateOutputsAndBlockButNotInputs)
{
    struct Row
    {
        int rate, ins, outs, block;
        bool complete;
    };

    // clang-format off
    const Row rows[] = {
        { 48000, 2, 2, 512, true }, { 48000, 0, 2, 512, true }, { 0, 2, 2, 512, false },
        { 48000, 2, 0, 512, false }, { 48000, 2, 2, 0, false }, { 1, 0, 1, 1, true },
    };
    // clang-format on

    for (const auto& row : rows)
        EXPECT_EQ (PlaybackConfiguration (row.rate, row.ins, row.outs, row.block).isComplete(), row.complete)
            << row.rate << " " << row.ins << " " << row.outs << " " << row.block;
}

// The block size is an upper limit while the rest must match exactly: 512 serves 1 but not 513,
// and fewer channels are refused although they would fit.
TEST (PlaybackConfiguration, SufficientForSmallerBlocksOnlyWithEqualRateAndChannels)
{
    const PlaybackConfiguration built (48000, 2, 2, 512);

    struct Row
    {
        int rate, ins, outs, block;
        bool sufficient;
    };

    // clang-format off
    const Row rows[] = {
        { 48000, 2, 2, 512, true }, { 48000, 2, 2, 1, true }, { 48000, 2, 2, 513, false },
        { 44100, 2, 2, 256, false }, { 48000, 1, 2, 256, false }, { 48000, 2, 1, 256, false },
        { 48000, 0, 2, 256, false },
    };
    // clang-format on

    for (const auto& row : rows)
        EXPECT_EQ (built.isSufficientFor (PlaybackConfiguration (row.rate, row.ins, row.outs, row.block)), row.sufficient)
            << row.rate << " " << row.ins << " " << row.outs << " " << row.block;
}

TEST (PlaybackConfiguration, ChangedRateOrChannelsPostOneMessageBlockSizeAndCopiesNone)
{
    PlaybackConfiguration c;
    CountingListener listener;
    c.addChangeListener (&listener);

    c.setSampleRate (48000);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (listener.messages, 1);

    // Setting the same rate again changes nothing and must stay silent, and so must the block size
    // calls and the copy, although the copy alters rate and channels.
    c.setSampleRate (48000);
    c.setBlockSize (1024);
    c.raiseBlockSize (2048);
    c.copyFrom (PlaybackConfiguration (96000, 1, 1, 64));
    tmvtest::drainMessageQueue();
    EXPECT_EQ (listener.messages, 1);
    EXPECT_EQ (c.getSampleRate(), 96000);
    EXPECT_EQ (c.getBlockSize(), 64);

    // The copy left one input and one output, so both calls are real changes.
    c.setNumInputs (2);
    c.setNumOutputs (2);
    tmvtest::drainMessageQueue();
    // A broadcaster may merge messages that are still pending, so the two changes can arrive as
    // one callback and only a lower bound holds.
    EXPECT_GE (listener.messages, 2);
    // The listener is destroyed before the configuration, being declared after it, so it must be
    // removed first.
    c.removeChangeListener (&listener);
}

TEST (PlaybackConfiguration, RaiseBlockSizeNeverLowers)
{
    PlaybackConfiguration c;
    // Each pair is the size asked for and the size expected afterwards. The steps share one
    // object, so 128 after 256 leaves 256, and 0 after 257 leaves 257.
    const int steps[][2] = { { 256, 256 }, { 128, 256 }, { 257, 257 }, { 0, 257 }, { 4096, 4096 } };

    for (const auto& step : steps)
    {
        c.raiseBlockSize (step[0]);
        EXPECT_EQ (c.getBlockSize(), step[1]);
    }
}
