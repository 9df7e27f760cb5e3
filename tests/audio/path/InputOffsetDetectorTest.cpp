/*
 * Takes InputOffsetDetector through its phases: start begins capturing, capture collects blocks
 * from the first loud one, a full buffer makes it captured, and the analysis writes gain and delay
 * to the parameters and returns to idle. The tests play the audio callback and the poll
 * themselves, so they decide when each step happens. Some call analyse directly on the test
 * thread; those about threading call timerCallback, which hands a complete capture to the
 * detection thread. They then wait for the parameter write and for the end of the analysis before
 * reading the phase.
 */
#include "audio/path/InputOffsetDetector.h"
#include "state/ParameterSet.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tmv;

namespace
{
constexpr auto gainOffsetId = fourCharCode ("GoLR");
constexpr auto delayOffsetId = fourCharCode ("DoLR");

/** A stereo source: seeded noise, the right channel lagging by rightLag samples and scaled by
    rightGain; silence for the first silentSamples samples. */
struct Source
{
    Source (int rightLagSamples, float rightGainToUse, long silentSamplesToUse = 0)
        : rightLag (rightLagSamples), rightGain (rightGainToUse), silentSamples (silentSamplesToUse) {}

    // Keeps no state, so the right channel can ask for an earlier or later index and get exactly
    // the sample the left has there. The 24-bit value divided by 0x800000 lies from 0 to just
    // below 2, which gives noise from -0.8 to just below 0.8.
    float noiseAt (long i) const
    {
        // A hash of the index: the same value whenever sample i is asked for.
        auto x = (std::uint32_t) (i * 2654435761u) ^ 0x9e3779b9u;
        // clang-format off
        x ^= x >> 15; x *= 0x2c1b3c6du; x ^= x >> 12; x *= 0x297a2d39u; x ^= x >> 15;
        // clang-format on
        return (float) (x & 0xffffff) / (float) 0x800000 * 0.8f - 0.8f;
    }

    void fill (juce::AudioBuffer<float>& block, long start) const
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const long t = start + i;
            block.setSample (0, i, t < silentSamples ? 0.0f : noiseAt (t));
            // The silence is delayed along with the noise. With a lag of 48 and no silent samples,
            // the right is 0 up to sample 47 and plays noiseAt (0) at 48; a negative lag makes it
            // run ahead of the left.
            block.setSample (1, i, t - rightLag < silentSamples ? 0.0f : rightGain * noiseAt (t - rightLag));
        }
    }

    int rightLag;
    float rightGain;
    long silentSamples;
};

struct DetectorRig
{
    explicit DetectorRig (int fs, int blockSizeToUse = 512) : blockSize (blockSizeToUse), block (2, blockSizeToUse)
    {
        detector = std::make_unique<InputOffsetDetector> (parameters);
        detector->prepare (PlaybackConfiguration (fs, 2, 2, blockSize));
    }

    /** Captures blocks of the source until the capture is complete or maxBlocks have run. */
    int captureUntilComplete (const Source& source, int maxBlocks)
    {
        int blocks = 0;
        // The block limit is what ends the loop for a silent source, which would otherwise leave
        // the detector capturing for ever.
        while (detector->getPhase() == InputOffsetDetector::capturing && blocks < maxBlocks)
        {
            source.fill (block, now);
            detector->capture (block, blockSize);
            now += blockSize;
            ++blocks;
        }
        return blocks;
    }

    // Declared before the detector and so destroyed after it, because the detector is built on
    // this set and writes its results there.
    ParameterSet parameters;
    std::unique_ptr<InputOffsetDetector> detector;
    int blockSize;
    juce::AudioBuffer<float> block;
    // Source index of the next block. It carries on across calls and restarts, so captures after
    // the first begin further along in the noise.
    long now = 0;
};

/** Signals once 'DoLR', the last value the analysis writes, has been written; records the thread. */
struct ResultLatch : ParameterListener
{
    explicit ResultLatch (ParameterSet& set)
    {
        // Subscribes to the delay alone: the gain is written earlier, and waking on it would let a
        // test read an old delay.
        addParameterId (delayOffsetId);
        set.getListeners().addListener (this);
    }
    // Leaves the lists on destruction, so that no parameter change can reach a listener that is
    // gone.
    ~ResultLatch() override { leaveAllLists(); }

    void parametersChanged() override
    {
        // Runs on whichever thread writes the parameter. JUCE returns null for a thread it did not
        // create, and the name then stays empty.
        if (auto* t = juce::Thread::getCurrentThread())
            threadName = t->getThreadName();
        // Signalled last, so the waiting test finds the name already stored.
        written.signal();
    }

    juce::WaitableEvent written;
    juce::String threadName;
};
} // namespace

TEST (InputOffsetDetector, CapturesTwoSecondsFromTheFirstLoudBlock)
{
    for (const int fs : { 44100, 48000, 96000 })
    {
        SCOPED_TRACE (fs);
        DetectorRig rig (fs, 500);
        EXPECT_EQ (rig.detector->getCaptureLength(), juce::roundToInt (2.0 * fs));
        EXPECT_FALSE (rig.detector->isRunning());

        // Silence for 1.7 blocks: the first loud block starts at sample 500, kept whole.
        const Source source (0, 1.0f, 850);
        // Starts the detection through the metering registry instead of calling start, which shows
        // that the detector listens there.
        rig.parameters.getMeteringRegistry().startSignalListeners();
        ASSERT_TRUE (rig.detector->isCapturing());
        EXPECT_TRUE (rig.detector->isPolling());

        rig.captureUntilComplete (source, 10000);
        ASSERT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
        // With blocks of 500 the 88200 samples at 44.1 kHz end inside a block, so the position
        // must stop at the capture length and not at the block's end.
        EXPECT_EQ (rig.detector->getPosition(), rig.detector->getCaptureLength());

        juce::AudioBuffer<float> expected (2, 1);
        // Capture index 350 is source sample 850, the first noise. The indices around it show that
        // the silence at the head of the loud block was kept, and the last one that the end is
        // filled.
        for (const int i : { 0, 349, 350, 351, 12345, rig.detector->getCaptureLength() - 1 })
        {
            // Generates the single source sample that belongs at index i, as the capture starts at
            // source sample 500.
            source.fill (expected, 500 + i);
            ASSERT_EQ (rig.detector->getCapture().getSample (0, i), expected.getSample (0, 0)) << i;
            ASSERT_EQ (rig.detector->getCapture().getSample (1, i), expected.getSample (1, 0)) << i;
        }
    }
}

TEST (InputOffsetDetector, APositiveSampleOnEitherChannelStartsTheCapture)
{
    // clang-format off
    struct Row { const char* name; float left, right; bool starts; };
    // The threshold includes 0.001 itself and is compared with the signed sample, so a large
    // negative value alone does not start the capture.
    const Row rows[] = {
        { "0.001 on the left starts it", 0.001f, 0.0f, true },
        { "0.001 on the right alone starts it", 0.0f, 0.001f, true },
        { "a loud right alone starts it", 0.0f, 1.0f, true },
        { "just below on both does not", 0.00099f, 0.00099f, false },
        { "-0.5 on the left does not", -0.5f, 0.0f, false },
        { "-0.5 on the right does not", 0.0f, -0.5f, false },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        DetectorRig rig (48000, 64);
        rig.detector->start();
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // The samples sit in the middle of the block, at 40 and 10, so the position check can tell
        // a whole block from one cut at the trigger.
        block.setSample (0, 40, row.left);
        block.setSample (1, 10, row.right);
        rig.detector->capture (block, 64);
        EXPECT_EQ (rig.detector->getPosition(), row.starts ? 64 : 0);
        // Holds for all rows: waiting for a signal and recording are the same phase, and the
        // position tells them apart.
        EXPECT_TRUE (rig.detector->isCapturing());
    }
}

TEST (InputOffsetDetector, AnalysisWritesTheOffsetsAndReturnsToIdle)
{
    // clang-format off
    struct Row { const char* name; double rightLagMs; float rightGain; double gainDb, delayMs; };
    const Row rows[] = {
        { "right 1 ms late", 1.0, 1.0f, 0.0, 1.0 },
        { "right 10 ms late: beyond the limit", 10.0, 1.0f, 0.0, 0.0 },
        { "left 6 dB quieter, right 1 ms early", -1.0, 2.0f, 20.0 * std::log10 (0.5), -1.0 },
    };
    // clang-format on
    for (const int fs : { 44100, 48000, 96000 })
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (fs) + " Hz, " + row.name);
            DetectorRig rig (fs);
            const int lag = juce::roundToInt (row.rightLagMs * 0.001 * fs);
            rig.detector->start();
            // A right gain of 2 is how the row with the quieter left is made: 20 log10 (1/2) is
            // about -6 dB.
            rig.captureUntilComplete (Source (lag, row.rightGain), 10000);
            ASSERT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);

            // Called directly, so the results are there on return and no thread or poll is
            // involved.
            rig.detector->analyse();
            EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::idle);
            EXPECT_NEAR (rig.parameters.getDouble (gainOffsetId), row.gainDb, 0.05);
            // Rounds the real lag to 0.1 ms, halves upwards. For -1 ms at 44.1 kHz the lag is -44:
            // -9.98 + 0.5 is -9.48, floor gives -10, and the result is -1.0.
            const double expectedMs = row.delayMs == 0.0 ? 0.0 : std::floor (lag * 10000.0 / fs + 0.5) / 10.0;
            EXPECT_NEAR (rig.parameters.getDouble (delayOffsetId), expectedMs, 1.0e-4);
        }
}

TEST (InputOffsetDetector, ThePollStartsTheDetectionThreadWhichWritesTheResult)
{
    DetectorRig rig (48000);
    ResultLatch latch (rig.parameters);
    rig.detector->start();

    // The poll is called by hand, so the test does not depend on a running message loop.
    rig.detector->timerCallback();
    EXPECT_TRUE (rig.detector->isPolling()) << "still capturing: the poll goes on";

    rig.captureUntilComplete (Source (48, 1.0f), 10000);
    // This poll finds the capture complete, stops the polling and passes the data to the detection
    // thread.
    rig.detector->timerCallback();
    EXPECT_FALSE (rig.detector->isPolling());

    ASSERT_TRUE (latch.written.wait (20000));
    // The latch fires from within the parameter write, while the analysis is still running. The
    // phase may be read only after the analysis has ended too.
    ASSERT_TRUE (rig.detector->waitForAnalysis (-1));
    EXPECT_EQ (latch.threadName, juce::String (InputOffsetDetector::threadName));
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::idle);
    EXPECT_NEAR (rig.parameters.getDouble (delayOffsetId), 1.0, 1.0e-5);
}

TEST (InputOffsetDetector, StartWhileCompleteChangesNothingStartWhileCapturingBeginsAgain)
{
    DetectorRig rig (48000, 480);
    const Source source (0, 1.0f);
    rig.detector->start();
    // Ten calls of one block each: 10 x 480 = 4800 samples, far from the full 96000.
    for (int i = 0; i < 10; ++i)
        rig.captureUntilComplete (source, 1);
    EXPECT_EQ (rig.detector->getPosition(), 4800);

    rig.detector->start();
    rig.captureUntilComplete (source, 1);
    EXPECT_EQ (rig.detector->getPosition(), 480) << "a new start captures from the start again";

    rig.captureUntilComplete (source, 10000);
    ASSERT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
    // A complete capture is waiting for its analysis, so a new start must leave it alone instead
    // of overwriting it.
    rig.detector->start();
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
    rig.detector->analyse();
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::idle);
}

TEST (InputOffsetDetector, SilentInputWaitsUntilTheUserStopsOrRestarts)
{
    DetectorRig rig (48000, 480);
    const Source silence (0, 1.0f, 1L << 40);
    // A marker value: if it is still 3 at the end, no analysis has written a result.
    rig.parameters.setValue (delayOffsetId, 3.0);

    rig.detector->start();
    EXPECT_EQ (rig.captureUntilComplete (silence, 2000), 2000) << "ten times the capture: still waiting";
    // Silent blocks are not stored, so the position stays at 0 however long the wait lasts.
    EXPECT_EQ (rig.detector->getPosition(), 0);
    rig.detector->timerCallback();
    EXPECT_TRUE (rig.detector->isCapturing());

    rig.detector->start();
    EXPECT_TRUE (rig.detector->isCapturing());

    rig.detector->stop();
    EXPECT_FALSE (rig.detector->isRunning());
    EXPECT_FALSE (rig.detector->isPolling());
    rig.captureUntilComplete (Source (0, 1.0f), 1);
    EXPECT_EQ (rig.detector->getPosition(), 0) << "a stopped detection captures nothing";
    EXPECT_EQ (rig.parameters.getDouble (delayOffsetId), 3.0);

    // A detection still waiting is simply dropped with the detector.
    rig.detector->start();
    // Destroys the detector while it is still capturing and polling, with its parameters still
    // alive.
    rig.detector.reset();
}

TEST (InputOffsetDetector, StopBeforeTheAnalysisStartsDropsTheCapture)
{
    DetectorRig rig (48000);
    rig.parameters.setValue (delayOffsetId, 3.0);
    rig.detector->start();
    rig.captureUntilComplete (Source (48, 1.0f), 10000);
    ASSERT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);

    // Comes between the completed capture and the poll that would have started the thread.
    rig.detector->stop();
    // A late poll after the stop must find nothing to analyse. The zero wait below succeeds only
    // if no analysis is running.
    rig.detector->timerCallback();
    EXPECT_TRUE (rig.detector->waitForAnalysis (0));
    EXPECT_FALSE (rig.detector->isRunning());
    EXPECT_EQ (rig.parameters.getDouble (delayOffsetId), 3.0);
}

TEST (InputOffsetDetector, PreparingDuringACaptureEndsItAndResizes)
{
    DetectorRig rig (96000, 512);
    rig.detector->start();
    // 300 x 512 = 153600 samples: more than a 48 kHz capture of 96000 holds and less than the
    // 192000 needed here, so the capture is still open.
    rig.captureUntilComplete (Source (0, 1.0f), 300);
    ASSERT_GT (rig.detector->getPosition(), 96000) << "past the length of a 48 kHz capture";

    rig.detector->prepare (PlaybackConfiguration (48000, 2, 2, 512));
    EXPECT_FALSE (rig.detector->isRunning());
    EXPECT_EQ (rig.detector->getCaptureLength(), 96000);
    EXPECT_EQ (rig.detector->getPosition(), 0);

    // The second capture shows that nothing of the longer one is left: a lag of 48 samples at the
    // new rate must read as 1 ms.
    rig.detector->start();
    rig.captureUntilComplete (Source (48, 1.0f), 10000);
    ASSERT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
    rig.detector->analyse();
    EXPECT_NEAR (rig.parameters.getDouble (delayOffsetId), 1.0, 1.0e-5);
}

TEST (InputOffsetDetector, CaptureMemoryComesWithTheFirstStartAndGoesWithANewLength)
{
    DetectorRig rig (48000);
    // The length is known from prepare on, while the buffer is allocated later, in start.
    EXPECT_EQ (rig.detector->getCaptureLength(), 96000);
    EXPECT_EQ (rig.detector->getCapture().getNumSamples(), 0) << "prepared, never started";

    rig.detector->start();
    EXPECT_EQ (rig.detector->getCapture().getNumChannels(), 2);
    EXPECT_EQ (rig.detector->getCapture().getNumSamples(), 96000);
    // Kept to compare addresses: the same pointer after the restart means that the buffer was not
    // allocated again.
    const auto* memory = rig.detector->getCapture().getReadPointer (0);

    // Restarting and re-preparing at the same length keep the memory.
    rig.detector->stop();
    rig.detector->prepare (PlaybackConfiguration (48000, 2, 2, 512));
    rig.detector->start();
    EXPECT_EQ (rig.detector->getCapture().getReadPointer (0), memory);

    // Another length frees it until the next start.
    rig.detector->prepare (PlaybackConfiguration (44100, 2, 2, 512));
    // The old buffer would have the wrong length, so it is released here and the next start
    // allocates 2 x 44100 = 88200 samples.
    EXPECT_EQ (rig.detector->getCapture().getNumSamples(), 0);
    rig.detector->start();
    rig.captureUntilComplete (Source (0, 1.0f), 10000);
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
    EXPECT_EQ (rig.detector->getCapture().getNumSamples(), 88200);
}

TEST (InputOffsetDetector, PreparingDuringAnAnalysisWaitsForIt)
{
    // The highest rate used here gives the longest capture, which makes it likelier that the
    // analysis is still running when prepare is called.
    DetectorRig rig (96000);
    ResultLatch latch (rig.parameters);
    rig.detector->start();
    rig.captureUntilComplete (Source (96, 1.0f), 10000);
    rig.detector->timerCallback();

    // Has to wait for the detection thread, which reads the capture that this call is about to
    // release.
    rig.detector->prepare (PlaybackConfiguration (44100, 2, 2, 512));
    // The analysis has ended before the capture was resized, with its result.
    EXPECT_TRUE (rig.detector->waitForAnalysis (0));
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::idle);
    // A wait of 0 merely tests the event: the result must have been written before prepare
    // returned.
    EXPECT_TRUE (latch.written.wait (0));
    EXPECT_NEAR (rig.parameters.getDouble (delayOffsetId), 1.0, 1.0e-5);
    EXPECT_EQ (rig.detector->getCaptureLength(), 88200);
}

TEST (InputOffsetDetector, CaptureAllocatesNothingAndNeverWaits)
{
    // Checked first, since a guard that does not count would let the test pass without proving
    // anything.
    ASSERT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
    DetectorRig rig (48000, 512);
    const Source source (0, 1.0f, 1000);
    // Has to run before the guard is armed, because the first start allocates the capture memory.
    rig.detector->start();

    tmvtest::AudioThreadGuard guard;
    const int blocks = rig.captureUntilComplete (source, 10000);
    // Blocks keep arriving after the capture is full. They must be just as free of allocations and
    // leave the phase at captured.
    for (int i = 0; i < 5; ++i)
        rig.detector->capture (rig.block, 512);
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
    EXPECT_EQ (rig.detector->getPhase(), InputOffsetDetector::captured);
    // The first block is silent; the noise starts at sample 1000, inside the second, which is kept
    // whole. From there 96000 samples need 187.5 blocks, rounded up to 188, so 189 in all.
    EXPECT_EQ (blocks, 1 + (96000 + 511) / 512);
}

TEST (InputOffsetDetector, ConsecutiveDetectionsEachRunOnTheThread)
{
    DetectorRig rig (48000);
    // At 48 kHz these are 1.0, -2.0 and 0.5 ms, whole tenths, so the expected values need no
    // rounding.
    const int lags[] = { 48, -96, 24 };
    for (const int lag : lags)
    {
        SCOPED_TRACE (lag);
        // A new latch per round, so that a signal from the previous detection cannot end the wait
        // early. The wait for the analysis below also ends its callbacks before the latch is
        // destroyed.
        ResultLatch latch (rig.parameters);
        rig.detector->start();
        ASSERT_TRUE (rig.detector->isCapturing());
        rig.captureUntilComplete (Source (lag, 1.0f), 10000);
        rig.detector->timerCallback();
        ASSERT_TRUE (latch.written.wait (20000));
        ASSERT_TRUE (rig.detector->waitForAnalysis (-1));
        EXPECT_NEAR (rig.parameters.getDouble (delayOffsetId), lag * 1000.0 / 48000.0, 1.0e-5);
    }
}

TEST (InputOffsetDetector, WaitsForASignalOnlyUntilTheFirstLoudBlock)
{
    DetectorRig rig (48000, 480);
    EXPECT_FALSE (rig.detector->isWaitingForSignal()) << "idle";

    rig.detector->start();
    EXPECT_TRUE (rig.detector->isWaitingForSignal());
    rig.captureUntilComplete (Source (0, 1.0f, 1L << 40), 5);
    EXPECT_TRUE (rig.detector->isWaitingForSignal()) << "silence";

    // One loud block is enough to end the waiting, although the capture has only just begun.
    rig.captureUntilComplete (Source (0, 1.0f), 1);
    EXPECT_FALSE (rig.detector->isWaitingForSignal()) << "capturing";

    // A restart waits again at once, before any block has run.
    rig.detector->start();
    EXPECT_TRUE (rig.detector->isWaitingForSignal());
    rig.detector->stop();
    EXPECT_FALSE (rig.detector->isWaitingForSignal());
}
