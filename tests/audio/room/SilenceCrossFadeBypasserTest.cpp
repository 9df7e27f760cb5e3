/*
 * Feeds both bypassers a constant signal, so each output sample shows the gain directly and can be
 * checked against a fraction of the fade length. For the silence fade, setSilent picks the target,
 * applyFade moves the gain along block by block, and reset jumps to the target; state and
 * remaining samples are read in between. For the single-channel one, beginBlock and endBlock
 * bracket the processing that overwrites the samples. One test toggles from a second thread, the
 * rest are single-threaded.
 */
#include "audio/room/SilenceCrossFadeBypasser.h"
#include "audio/room/SingleChannelBypasser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;

namespace
{
constexpr int sampleRate = 5120; // fade length 1024 samples
// A power of two, so every gain i / 1024 is exact in single precision and the tests may compare
// with EQ. It must stay 0.2 * sampleRate.
constexpr int fadeLength = 1024;

juce::AudioBuffer<float> ones (int n)
{
    // The buffer's constructor leaves the samples uninitialised, so both channels are filled
    // below.
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, n);
    return b;
}

// The caller must keep the returned owner alive for as long as it uses the reference taken from
// it. The state is still silent here.
std::unique_ptr<SilenceCrossFadeBypasser> prepared (int blockSize)
{
    auto s = std::make_unique<SilenceCrossFadeBypasser>();
    s->prepare (PlaybackConfiguration (sampleRate, 2, 2, blockSize));
    return s;
}
} // namespace

TEST (SilenceCrossFadeBypasser, StartsSilentFadesInThenOut)
{
    SilenceCrossFadeBypasser s;
    s.prepare (PlaybackConfiguration (sampleRate, 2, 2, fadeLength));
    EXPECT_TRUE (s.isSilent());
    EXPECT_EQ (s.getLength(), fadeLength);

    auto block = ones (fadeLength);
    s.applyFade (block, fadeLength);
    EXPECT_EQ (block.getSample (0, 5), 0.0f) << "silent";

    s.setSilent (false);
    EXPECT_EQ (s.getState(), SilenceCrossFadeBypasser::fadingIn);
    block = ones (fadeLength);
    s.applyFade (block, fadeLength);
    // Sample i gets i / 1024: the first is 0, sample 512 is 0.5 and the last 1023 / 1024. Full
    // gain comes with the next sample, yet the state is already passing.
    for (int i = 0; i < fadeLength; ++i)
        ASSERT_EQ (block.getSample (1, i), (float) i / (float) fadeLength) << i;
    EXPECT_EQ (s.getState(), SilenceCrossFadeBypasser::passing);

    s.setSilent (true);
    // Ten samples more than the fade, to check that the rest of the block in which it ends is
    // zeroed too.
    block = ones (fadeLength + 10);
    s.applyFade (block, fadeLength + 10);
    EXPECT_EQ (block.getSample (0, 0), 1.0f) << "the fade-out's first sample keeps gain 1";
    EXPECT_EQ (block.getSample (0, fadeLength - 1), 1.0f / (float) fadeLength);
    for (int i = fadeLength; i < fadeLength + 10; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0f);
    EXPECT_TRUE (s.isSilent());
}

TEST (SilenceCrossFadeBypasser, TurningRoundContinuesFromTheGainReached)
{
    // A fade turned round after `done` samples: the gain carries on from where it was, one step
    // of 1 / length per sample, and the reverse fade ends after as many samples as were done.
    // clang-format off
    struct Row { bool outFirst; int done; };
    // clang-format on
    for (const auto& row : { Row { true, 1 }, Row { true, 300 }, Row { true, fadeLength / 2 }, Row { true, fadeLength - 1 },
                             Row { false, 1 }, Row { false, 300 }, Row { false, fadeLength / 2 }, Row { false, fadeLength - 1 } })
    {
        SCOPED_TRACE (testing::Message() << (row.outFirst ? "out then in" : "in then out") << ", turned after " << row.done);
        auto owner = prepared (fadeLength);
        auto& s = *owner;

        // Preparation leaves it silent, so a fade-out needs the passing state first; reset gets
        // there without playing the fade-in.
        if (row.outFirst)
        {
            s.setSilent (false);
            s.reset();
            ASSERT_EQ (s.getState(), SilenceCrossFadeBypasser::passing);
        }

        s.setSilent (row.outFirst);
        auto first = ones (row.done);
        s.applyFade (first, row.done);
        // Fading out with 300 done, this is 725 / 1024. The reversed fade then starts at 724 /
        // 1024 and reaches 1 at its sample 300.
        const auto lastGain = first.getSample (0, row.done - 1);

        s.setSilent (! row.outFirst);
        EXPECT_EQ (s.getState(), row.outFirst ? SilenceCrossFadeBypasser::fadingIn : SilenceCrossFadeBypasser::fadingOut);
        EXPECT_EQ (s.getRemaining(), row.done);

        auto second = ones (row.done + 5);
        s.applyFade (second, row.done + 5);
        const auto step = 1.0f / (float) fadeLength;
        // The reversed fade's first sample repeats the gain the turned fade would have used next.
        const auto expectedFirst = row.outFirst ? lastGain - step : lastGain + step;
        EXPECT_NEAR (second.getSample (0, 0), expectedFirst, 1.0e-6f);
        EXPECT_NEAR (second.getSample (1, 1) - second.getSample (1, 0), row.outFirst ? step : -step, 1.0e-6f);
        EXPECT_EQ (second.getSample (0, row.done + 2), row.outFirst ? 1.0f : 0.0f) << "ended after the samples done";
        EXPECT_EQ (s.getState(), row.outFirst ? SilenceCrossFadeBypasser::passing : SilenceCrossFadeBypasser::silent);
    }
}

TEST (SilenceCrossFadeBypasser, RepeatedRequestsChangeNothing)
{
    auto owner = prepared (512);
    auto& s = *owner;
    s.setSilent (false);
    auto block = ones (100);
    s.applyFade (block, 100);
    // A repeated request in the same direction must not restart the fade: 924 samples remain, not
    // 1024.
    s.setSilent (false);
    EXPECT_EQ (s.getState(), SilenceCrossFadeBypasser::fadingIn);
    EXPECT_EQ (s.getRemaining(), fadeLength - 100);
    s.reset();
    s.setSilent (false);
    EXPECT_EQ (s.getState(), SilenceCrossFadeBypasser::passing);
}

TEST (SilenceCrossFadeBypasser, ResetEndsARunningFadeAtOnce)
{
    // clang-format off
    struct Row { bool toSilent; SilenceCrossFadeBypasser::State after; };
    // clang-format on
    for (const auto& row : { Row { true, SilenceCrossFadeBypasser::silent }, Row { false, SilenceCrossFadeBypasser::passing } })
    {
        auto owner = prepared (64);
        auto& s = *owner;
        if (row.toSilent)
        {
            s.setSilent (false);
            s.reset();
        }
        s.setSilent (row.toSilent);
        s.reset();
        EXPECT_EQ (s.getState(), row.after);
        EXPECT_EQ (s.getRemaining(), 0);
    }
}

TEST (SilenceCrossFadeBypasser, RequestsFromAnotherThreadAreNeverLost)
{
    // The message thread toggles while the audio thread fades; afterwards the state must follow
    // the last request once a full fade has run.
    auto owner = prepared (64);
    auto& s = *owner;
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        auto block = ones (64);
        while (! stop.load())
            s.applyFade (block, 64);
    });

    juce::Random random (17);
    bool last = true;
    for (int i = 0; i < 20000; ++i)
    {
        last = random.nextBool();
        s.setSilent (last);
    }
    stop.store (true);
    // After the join this thread alone calls applyFade, so the block below has no competitor.
    audio.join();

    auto block = ones (64);
    // 18 blocks of 64 make 1152 samples, enough for a whole fade even if the last request had only
    // just started one.
    for (int i = 0; i <= fadeLength / 64 + 1; ++i)
        s.applyFade (block, 64);
    EXPECT_EQ (s.getState(), last ? SilenceCrossFadeBypasser::silent : SilenceCrossFadeBypasser::passing);
    EXPECT_EQ (s.getRemaining(), 0);
}

TEST (SingleChannelBypasser, CrossFadesOneChannel)
{
    SingleChannelBypasser b;
    b.prepare (PlaybackConfiguration (sampleRate, 1, 1, 512));
    EXPECT_TRUE (b.isProcessing());
    b.setBypassed (true);

    std::vector<float> samples (512);
    int k = 0;
    // The fade of 1024 covers the first two blocks; the third must be the unprocessed input alone.
    for (int block = 0; block < 3; ++block)
    {
        std::fill (samples.begin(), samples.end(), 1.0f);
        b.beginBlock (samples.data(), 512);
        // Stands in for the processing: 2 is the wet signal, while the 1 handed to beginBlock is
        // the dry one.
        std::fill (samples.begin(), samples.end(), 2.0f);
        b.endBlock (samples.data(), 512);
        for (int i = 0; i < 512; ++i, ++k)
        {
            // Unlike the silence fade, the first sample already carries one step. At k = 511 the
            // mix is 1.5, and from k = 1023 on it is 1.
            const auto step = (float) juce::jmin (k + 1, fadeLength) / (float) fadeLength;
            ASSERT_EQ (samples[(size_t) i], 2.0f * (1.0f - step) + step) << k;
        }
    }
    EXPECT_TRUE (b.isBypassed());
    EXPECT_EQ (b.getState(), 0);
}
