/*
 * Feeds analyseInputOffset with stereo captures whose delay and level difference are known,
 * because both channels are cut from the same noise. A positive delay means that the right channel
 * lags, and a positive gain that the left is louder. The two limits act differently: a delay
 * beyond the range gives 0, while a gain beyond it stays at 20 or -20 dB. Expected delays are
 * computed from the whole-sample lag actually built and rounded to 0.1 ms, not taken from the
 * nominal milliseconds.
 */
#include "audio/path/InputOffsetAnalysis.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
/** Two seconds of a two-channel capture built from one seeded noise source. */
struct Capture
{
    // The 4096 extra source samples leave 2048 on either side, so build stays inside the source
    // for delays from -2048 to 2048. The largest here is 12 ms at 96 kHz, 1152 samples.
    Capture (int fs) : n (juce::roundToInt (2.0 * fs)), source ((size_t) n + 4096), left ((size_t) n), right ((size_t) n)
    {
        // A fixed seed per sample rate gives the same noise on each run, so a failure can be
        // repeated.
        juce::Random random (fs);
        for (auto& x : source)
            x = random.nextFloat() * 1.6f - 0.8f;
    }

    /** left[i] = gl x s[i + 2048 - dl], right[i] = gr x s[i + 2048 - dr]: a channel with the larger
        delay (samples) lags. */
    void build (float gl, int dl, float gr, int dr)
    {
        for (int i = 0; i < n; ++i)
        {
            // With dl = 0 and dr = 48, left[i] is s[i + 2048] and right[i] is s[i + 2000], which
            // equals left[i - 48]: the right lags by 48 samples.
            left[(size_t) i] = gl * source[(size_t) (i + 2048 - dl)];
            right[(size_t) i] = gr * source[(size_t) (i + 2048 - dr)];
        }
    }

    // Must stay declared before the vectors: members are initialised in declaration order and the
    // vector sizes are computed from n.
    int n;
    std::vector<float> source, left, right;
};

/** A delay in ms rounded to 0.1 ms, halves upwards. */
double toTenths (double ms) { return std::floor (ms * 10.0 + 0.5) / 10.0; }
} // namespace

TEST (InputOffsetAnalysis, DelayOfTheRightChannelIsPositiveAndLimitedToSixMilliseconds)
{
    // clang-format off
    struct Row { const char* name; double rightLagMs; bool inRange; };
    const Row rows[] = {
        { "right 1 ms late", 1.0, true },
        { "right 2 ms early", -2.0, true },
        { "right 5.5 ms late", 5.5, true },
        { "right 10 ms late is beyond the limit", 10.0, false },
        { "right 12 ms early is beyond the limit", -12.0, false },
        { "no delay", 0.0, true },
    };
    // clang-format on
    for (const int fs : { 44100, 48000, 96000 })
    {
        Capture capture (fs);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (fs) + " Hz, " + row.name);
            // The lag is a whole number of samples: 1 ms at 44.1 kHz is 44.1, so 44, which is
            // 0.998 ms and still rounds to 1.0.
            const int lag = juce::roundToInt (row.rightLagMs * 0.001 * fs);
            // build gets no negative delay: when the right is early, the left is delayed instead.
            capture.build (1.0f, lag < 0 ? -lag : 0, 1.0f, lag > 0 ? lag : 0);

            const auto result = analyseInputOffset (capture.left.data(), capture.right.data(), capture.n, fs);
            const double expected = row.inRange ? toTenths (lag * 1000.0 / fs) : 0.0;
            EXPECT_NEAR (result.delayOffsetMs, expected, 1.0e-4);
            // The channels hold slightly different stretches of the noise when one is delayed, so
            // their levels agree closely but not exactly.
            EXPECT_NEAR (result.gainOffsetDb, 0.0f, 0.05f);
        }
    }
}

TEST (InputOffsetAnalysis, ExampleFromFortyEightKilohertz)
{
    Capture capture (48000);
    capture.build (1.0f, 0, 1.0f, 48);
    auto result = analyseInputOffset (capture.left.data(), capture.right.data(), capture.n, 48000);
    EXPECT_NEAR (result.delayOffsetMs, 1.0f, 1.0e-5f);

    // 480 samples are 10 ms, beyond the limit, and the answer must be exactly 0 rather than the
    // nearest allowed delay. build overwrites both channels completely, so nothing remains of the
    // first case.
    capture.build (1.0f, 0, 1.0f, 480);
    result = analyseInputOffset (capture.left.data(), capture.right.data(), capture.n, 48000);
    EXPECT_EQ (result.delayOffsetMs, 0.0f);
}

TEST (InputOffsetAnalysis, GainIsPositiveWhenTheLeftIsLouderAndLimitedToTwentyDecibels)
{
    // clang-format off
    struct Row { const char* name; float leftGain, rightGain; double expectedDb; };
    // A gain of 0.0316 is about -30 dB, so those rows must stop at the limit. The silent right
    // channel has no finite ratio and must give the limit too.
    const Row rows[] = {
        { "left 6 dB quieter", 0.5f, 1.0f, 20.0 * std::log10 (0.5) },
        { "left 6 dB louder", 1.0f, 0.5f, 20.0 * std::log10 (2.0) },
        { "left 12 dB quieter, right delayed too", 0.25f, 1.0f, 20.0 * std::log10 (0.25) },
        { "left 30 dB louder is limited", 1.0f, 0.0316f, 20.0 },
        { "left 30 dB quieter is limited", 0.0316f, 1.0f, -20.0 },
        { "silent right", 1.0f, 0.0f, 20.0 },
    };
    // clang-format on
    for (const int fs : { 44100, 48000, 96000 })
    {
        Capture capture (fs);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (fs) + " Hz, " + row.name);
            // Picks the one row that also has a delay, to show that the two results do not disturb
            // each other. At 44.1 kHz, 3 ms become 132 samples, or 2.993 ms, reported as 3.0.
            const int lag = row.leftGain == 0.25f ? juce::roundToInt (0.003 * fs) : 0;
            capture.build (row.leftGain, 0, row.rightGain, lag);

            const auto result = analyseInputOffset (capture.left.data(), capture.right.data(), capture.n, fs);
            EXPECT_NEAR (result.gainOffsetDb, row.expectedDb, 0.05);
            // A silent right channel correlates to nothing: the delay falls back to 0.
            const double expectedMs = row.rightGain == 0.0f ? 0.0 : toTenths (lag * 1000.0 / fs);
            EXPECT_NEAR (result.delayOffsetMs, expectedMs, 1.0e-4);
        }
    }
}

TEST (InputOffsetAnalysis, EmptyOrUnpreparedCaptureGivesZero)
{
    // Both channels carry a signal, so a result of 0 comes from the length or the rate and not
    // from silence.
    std::vector<float> l (16, 0.5f), r (16, 0.5f);
    for (const auto& [n, fs] : { std::pair { 0, 48000 }, std::pair { 16, 0 }, std::pair { -5, 48000 } })
    {
        const auto result = analyseInputOffset (l.data(), r.data(), n, fs);
        EXPECT_EQ (result.gainOffsetDb, 0.0f);
        EXPECT_EQ (result.delayOffsetMs, 0.0f);
    }
}
