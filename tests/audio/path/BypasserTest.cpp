/*
 * Drives a Bypasser block by block and checks the mixed samples, the state and the listener calls.
 * The order in a block is fixed: beginBlock sees the input while it is still in the buffer, the
 * simulated section overwrites it, then endBlock mixes the processed signal with the dry one. Most
 * cases use constant input and output levels, so a sample value reveals the two gains, while the
 * delay cases use impulses or noise to show which input sample the dry copy came from. A dry delay
 * is set before prepare, and reset settles the state before the first block.
 */
#include "audio/path/Bypasser.h"
#include "SignalPathTestProcessor.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
// 0.2 s at 5120 Hz is 1024 samples: every ramp step is 1/1024, so the gains are exact in float.
constexpr int sampleRate = 5120;
// Has to change together with sampleRate: 5120 x 0.2 = 1024. Being a power of two, it lets the
// fade test compare floats with ASSERT_EQ.
constexpr int fadeLength = 1024;

// Reads the state from inside the callback, so the list shows what a listener sees at that moment
// and in which order. The bypasser pointer must be set before the first notification, as it is
// dereferenced without a check.
struct CountingListener : Bypasser::Listener
{
    void bypassStateChanged() override { states.push_back (bypasser->getState()); }
    Bypasser* bypasser = nullptr;
    std::vector<int> states;
};

/** One block through a section whose output is 2 on every channel; the input is 1. */
void runBlock (Bypasser& b, juce::AudioBuffer<float>& buffer, int n)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, n);
    // Has to come before the section's fill, because afterwards the input of 1 is gone from the
    // buffer.
    b.beginBlock (buffer, n);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 2.0f, n);
    // With wet gain w and dry gain d the result is 2w + d: 2 is fully processed, 1 fully dry, and
    // 1.5 the middle of a fade.
    b.endBlock (buffer, n);
}
} // namespace

TEST (Bypasser, FreshIsProcessingAndTellsNobody)
{
    Bypasser b;
    CountingListener listener;
    listener.bypasser = &b;
    // Attached before prepare and reset, so a notification from either of them would end up in the
    // list as well.
    b.setListener (&listener);
    b.prepare (PlaybackConfiguration (sampleRate, 2, 2, 64));
    b.reset();
    EXPECT_EQ (b.getState(), Bypasser::processing);

    juce::AudioBuffer<float> buffer (2, 64);
    runBlock (b, buffer, 64);
    EXPECT_EQ (b.getState(), Bypasser::processing);
    EXPECT_TRUE (listener.states.empty());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 2.0f) << "processed output passes untouched";
}

TEST (Bypasser, FadesWithExactGainsAndEndsOnTheDryCopy)
{
    // 1024 fits the fade into exactly one block, 100 ends it inside a block (10 x 100 + 24), and 1
    // splits it into single samples.
    for (const int blockSize : { 1024, 100, 1 })
    {
        SCOPED_TRACE (blockSize);
        Bypasser b;
        CountingListener listener;
        listener.bypasser = &b;
        b.setListener (&listener);
        b.prepare (PlaybackConfiguration (sampleRate, 2, 2, blockSize));
        b.reset();

        juce::AudioBuffer<float> buffer (2, blockSize);
        b.setBypassed (true);

        // Sample k of the fade: wet 1 - (k+1)/L, dry (k+1)/L: output 2 wet + dry.
        int k = 0;
        // Runs past the end of the fade to check that the dry level holds. With blocks of 100 the
        // loop makes 12 passes: the ramp ends in the eleventh and the twelfth is dry throughout.
        while (k < fadeLength + blockSize)
        {
            runBlock (b, buffer, blockSize);
            for (int i = 0; i < blockSize; ++i, ++k)
            {
                // The limit keeps the step at 1 after the fade: k = 0 gives 1/1024, k = 511 gives
                // 0.5 (expected output 1.5), and k = 1023 and later give 1 (output 1).
                const auto step = (float) juce::jmin (k + 1, fadeLength) / (float) fadeLength;
                const auto expected = 2.0f * (1.0f - step) + step;
                ASSERT_EQ (buffer.getSample (0, i), expected) << "sample " << k;
                ASSERT_EQ (buffer.getSample (1, i), expected) << "sample " << k;
            }
        }
        EXPECT_EQ (b.getState(), Bypasser::bypassed);
        EXPECT_TRUE (b.isBypassed());

        // Back to processing, then the ramp ends at the wet signal.
        b.setBypassed (false);
        // The two extra blocks make sure that the last one lies wholly behind the ramp. With
        // blocks of 100 this is 13 blocks, or 1300 samples for a fade of 1024.
        for (int t = 0; t < fadeLength + 2 * blockSize; t += blockSize)
            runBlock (b, buffer, blockSize);
        EXPECT_EQ (b.getState(), Bypasser::processing);
        EXPECT_EQ (buffer.getSample (0, blockSize - 1), 2.0f);

        // Comparing the whole list also catches a repeated or missing notification, for example
        // one sent per block during the fade.
        EXPECT_EQ (listener.states, (std::vector<int> { Bypasser::fadingToBypass, Bypasser::bypassed,
                                                        Bypasser::fadingToProcessing, Bypasser::processing }));
    }
}

TEST (Bypasser, ReversingMidFadeRampsBackFromWhereItIs)
{
    Bypasser b;
    b.prepare (PlaybackConfiguration (sampleRate, 2, 2, 256));
    b.reset();
    juce::AudioBuffer<float> buffer (2, 256);
    b.setBypassed (true);
    // 256 of 1024 samples take the wet gain to 0.75 and the dry gain to 0.25, with the fade still
    // under way when it is reversed.
    runBlock (b, buffer, 256);
    EXPECT_EQ (b.getState(), Bypasser::fadingToBypass);
    b.setBypassed (false);
    runBlock (b, buffer, 256);
    EXPECT_EQ (b.getState(), Bypasser::fadingToProcessing);
    // The wet gain went down to 0.75 and comes back by the full-length step: 0.75 + 1/1024 first.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 2.0f * (0.75f + (1.0f - 0.75f) / 1024.0f) + (0.25f - 0.25f / 1024.0f));
}

TEST (Bypasser, MoreChannelsGetTheWetGainButTheDryCopyOnlyOnTwo)
{
    Bypasser b;
    b.prepare (PlaybackConfiguration (sampleRate, 2, 2, 64));
    // Requested before reset, which moves straight to the target state. The first block is
    // therefore bypassed without a fade.
    b.setBypassed (true);
    b.reset();
    ASSERT_EQ (b.getState(), Bypasser::bypassed);

    // One channel more than was prepared. The third has no dry copy to replace its wet signal, so
    // a wet gain of 0 leaves it silent.
    juce::AudioBuffer<float> buffer (3, 64);
    runBlock (b, buffer, 64);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 1.0f);
        ASSERT_EQ (buffer.getSample (1, i), 1.0f);
        ASSERT_EQ (buffer.getSample (2, i), 0.0f);
    }
}

TEST (Bypasser, DelayedDryCopyKeepsTheSectionsLatencyAcrossStates)
{
    // The section delays by 192 samples; an impulse must leave at +192 processed, bypassed and
    // during the fade, as a single sample (no second, comb-filtering copy).
    constexpr int latency = 192;
    constexpr int blockSize = 64;
    Bypasser b;
    // Equal to the section's own delay, so the wet and dry copies of an impulse fall on the same
    // output sample.
    b.setDryDelay (latency);
    const PlaybackConfiguration config (sampleRate, 2, 2, blockSize);
    b.prepare (config);
    b.reset();
    LatencyDelay section[2];
    for (auto& s : section)
        s.setSize (config, latency);

    // The fade covers samples 512 to 1535 and the impulses leave at 202, 892, 1692 and 3192. The
    // one entering at 1500 therefore goes in during the fade and comes out after it.
    const int impulses[] = { 10, 700, 1500, 3000 };   // processing, fading, fading, bypassed
    const int total = 4000;
    std::vector<float> out[2];
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        // Hit exactly once, because 512 is a multiple of the block size. Another block size must
        // keep that true or the bypass is never requested.
        if (start == 512)
            b.setBypassed (true);
        buffer.clear();
        for (auto t : impulses)
            if (t >= start && t < start + blockSize)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, t - start, 1.0f);
        b.beginBlock (buffer, blockSize);
        for (int c = 0; c < 2; ++c)
            section[c].process (buffer.getReadPointer (c), buffer.getWritePointer (c), blockSize);
        b.endBlock (buffer, blockSize);
        // Collects 63 whole blocks, 4032 samples, so the checks below can read 4000 without
        // running off the end.
        for (int c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
        {
            const bool atImpulse = std::find (std::begin (impulses), std::end (impulses), i - latency) != std::end (impulses);
            // During the fade the impulse is the sum of both copies, for instance 643/1024 wet +
            // 381/1024 dry at sample 892, hence the small tolerance. Elsewhere the output must be
            // exactly 0, so a misplaced copy fails however quiet it is.
            if (atImpulse)
                EXPECT_NEAR (out[c][(size_t) i], 1.0f, 1.0e-6f) << "channel " << c << " sample " << i;
            else
                ASSERT_EQ (out[c][(size_t) i], 0.0f) << "channel " << c << " sample " << i;
        }
}

TEST (Bypasser, SwitchingAfterProcessedRunsPlaysTheDelayedInput)
{
    // At 5 Hz the fades last one sample, so each block is wholly the section's output or the dry
    // copy: after processed runs of any block length the dry copy is the input 192 samples late.
    constexpr int latency = 192;
    constexpr int blockSize = 512;
    const PlaybackConfiguration config (5, 2, 2, blockSize);
    // Lengths below, equal to and above the delay of 192, then a mix that changes from block to
    // block. None may exceed blockSize, for which the buffer and the Bypasser are prepared.
    const std::vector<int> rows[] = { { 50 }, { 192 }, { 300 }, { 512 }, { 1, 191, 193, 512, 7 } };
    const int total = 8000;
    juce::AudioBuffer<float> input (2, total);
    tmvtest::fillNoise (input, 5);

    for (const auto& lengths : rows)
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << lengths.front() << " (" << lengths.size() << " lengths)");
        Bypasser b;
        b.setDryDelay (latency);
        b.prepare (config);
        b.reset();
        juce::AudioBuffer<float> buffer (2, blockSize);
        int block = 0;

        for (int start = 0; start < total; ++block)
        {
            // Cycles through the lengths and shortens the last block to what is left: blocks of
            // 300 end with one of 200.
            const int n = juce::jmin (total - start, lengths[(size_t) block % lengths.size()]);
            // Three processed blocks, then two bypassed.
            const bool bypassed = block % 5 >= 3;
            // Called for each block, so repeating the current request must neither restart a fade
            // nor disturb the delayed input.
            b.setBypassed (bypassed);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, start, n);
            b.beginBlock (buffer, n);
            // Overwrites the input, so a bypassed block can match it only through what beginBlock
            // has kept, including during the processed blocks before.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), -3.0f, n);
            b.endBlock (buffer, n);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const int t = start + i;
                    // Nothing has entered the delay before sample 0. With blocks of 50 the first
                    // bypass starts at sample 150, so samples 150 to 191 must be silent.
                    const float delayed = t < latency ? 0.0f : input.getSample (c, t - latency);
                    ASSERT_EQ (buffer.getSample (c, i), bypassed ? delayed : -3.0f) << "channel " << c << " sample " << t;
                }

            start += n;
        }
    }
}

TEST (Bypasser, BlocksAllocateAndLockNothing)
{
    Bypasser b;
    b.setDryDelay (192);
    b.prepare (PlaybackConfiguration (48000, 2, 2, 512));
    b.reset();
    juce::AudioBuffer<float> buffer (2, 512);
    tmvtest::fillNoise (buffer, 3);
    // Requested before the guard exists, so the guarded blocks cover both the fade and the
    // bypassed state: 0.2 s is 9600 samples, and 40 blocks give 20480.
    b.setBypassed (true);

    tmvtest::AudioThreadGuard guard;
    for (int i = 0; i < 40; ++i)
    {
        b.beginBlock (buffer, 512);
        b.endBlock (buffer, 512);
    }
    // Ends the watch before the report is built, since composing the message and the test
    // framework may allocate.
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
    // Confirms that the guard does count, as a guard that counts nothing would also report no
    // violation.
    EXPECT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
}
