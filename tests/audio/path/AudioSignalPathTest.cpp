/*
 * Drives a tmv::AudioSignalPath, reached as the holder of a small test processor, and watches what
 * it does to the stage it owns: when the stage is prepared, which blocks reach it and when it is
 * deleted. prepareToPlay() prepares the stage before it returns, while a channel change does so on
 * another thread, which waitUntilIdle() waits for. Host blocks longer than the prepared size reach
 * the stage in chunks; blocks that cannot be processed are left as they were or silenced.
 * ProbeStage notes its calls in a ProbeLog and Rig checks the samples, so many tests just compare
 * counters and flags.
 */
#include "SignalPathTestProcessor.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Bounds the waits, so a rebuild that hangs makes a test fail instead of blocking the run.
constexpr int idleTimeoutMs = 10000;

/** Shared record of what the probe saw; outlives the probe so a test can look after deletion. */
struct ProbeLog
{
    std::atomic<int> prepares { 0 };
    std::atomic<int> resets { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<int> oversizedBlocks { 0 };
    std::atomic<int> stateApplications { 0 };
    std::atomic<int> lastPreparedBlockSize { 0 };
    std::atomic<int> lastPreparedSampleRate { 0 };
    // Hands out increasing numbers to the end of a preparation and to the destructor, so their
    // order can be compared across threads; -1 in the two fields below means that it has not
    // happened.
    std::atomic<int> sequence { 0 };
    std::atomic<int> prepareEndedAt { -1 };
    std::atomic<int> destroyedAt { -1 };

    // Latches of a blocking preparation: the probe signals entered and waits for release.
    std::atomic<bool> blockPrepare { false };
    // A juce::WaitableEvent resets itself by default, so one signal lets one wait through.
    juce::WaitableEvent prepareEntered;
    juce::WaitableEvent releasePrepare;
};

/** A stage that doubles its input, sizes a scratch buffer to the prepared block size and records
    every call. */
class ProbeStage : public tmv::AudioProcessingComponent
{
public:
    explicit ProbeStage (ProbeLog& logToUse) : log (logToUse) {}

    ~ProbeStage() override { log.destroyedAt = log.sequence++; }

    void prepare (const tmv::PlaybackConfiguration& newConfiguration) override
    {
        // The base class goes first, because the configuration it takes over is read below.
        AudioProcessingComponent::prepare (newConfiguration);

        if (log.blockPrepare.load())
        {
            log.prepareEntered.signal();
            // Gives up after the timeout, so a test that fails before releasing does not hold the
            // preparing thread for good.
            log.releasePrepare.wait (idleTimeoutMs);
        }

        scratch.setSize (2, configuration.getBlockSize());
        log.lastPreparedBlockSize = configuration.getBlockSize();
        log.lastPreparedSampleRate = configuration.getSampleRate();
        ++log.prepares;
        log.prepareEndedAt = log.sequence++;
    }

    void reset() noexcept override { ++log.resets; }
    void applyCurrentState() override { ++log.stateApplications; }

    void process (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>& output, int numSamples) noexcept override
    {
        ++log.blocks;

        if (numSamples > scratch.getNumSamples())
        {
            ++log.oversizedBlocks;
            return;
        }

        for (int c = 0; c < juce::jmin (2, output.getNumChannels()); ++c)
        {
            // The detour through scratch makes the stage depend on the memory sized in prepare();
            // the result is the doubled input, in place.
            scratch.copyFrom (c, 0, output, c, 0, numSamples);
            output.copyFrom (c, 0, scratch, c, 0, numSamples);
            output.applyGain (c, 0, numSamples, 2.0f);
        }
    }

private:
    ProbeLog& log;
    juce::AudioBuffer<float> scratch;
};

/** A stage with memory: both channels delayed by a fixed number of samples through a ring. */
class DelayStage : public tmv::AudioProcessingComponent
{
public:
    // The delay must be at least 1: it is the ring's length and the divisor in process().
    explicit DelayStage (int samples) : delay (samples) {}

    void prepare (const tmv::PlaybackConfiguration& newConfiguration) override
    {
        AudioProcessingComponent::prepare (newConfiguration);
        ring.setSize (2, delay);
        ring.clear();
        position = 0;
    }

    void process (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>& output, int numSamples) noexcept override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                // The oldest sample is read out before the new one takes its slot. With a delay of
                // 13, slot 0 is written at sample 0 and read again at sample 13.
                const auto in = output.getSample (c, i);
                output.setSample (c, i, ring.getSample (c, position));
                ring.setSample (c, position, in);
            }
            // Moved on once both channels are done, as they share the slot, and kept between
            // calls, so the delay can span blocks.
            position = (position + 1) % delay;
        }
    }

private:
    int delay;
    int position = 0;
    juce::AudioBuffer<float> ring;
};

// Starts with the stage installed but not prepared; a test calls prepareToPlay() when it wants
// that.
struct Rig
{
    explicit Rig (int numInputs = 2)
        : processor (std::make_unique<tmvtest::SignalPathTestProcessor> (numInputs, 2))
    {
        processor->holder.setSignalPath (std::make_unique<ProbeStage> (log));
    }

    tmv::AudioSignalPath& holder() { return processor->holder; }

    /** One host block of seeded noise; returns whether it was processed, and checks the result
        against the input (doubled or untouched). */
    bool block (int numSamples, int seed = 1)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        tmvtest::fillNoise (buffer, seed);
        // Copied before the call, as the block is processed in place.
        juce::AudioBuffer<float> input (buffer);
        const bool processed = processor->hostBlock (buffer);

        // Silenced blocks are told apart first because hostBlock() reports them as not processed
        // too, but their samples must be 0, not unchanged. In a processed block the comparison can
        // be exact, as doubling these floats loses no bits.
        if (processor->lastBlockSilenced)
            silencedCorrectly = silencedCorrectly && buffer.getMagnitude (0, numSamples) == 0.0f;
        else if (! processed)
            untouched = untouched && tmvtest::bitIdentical (buffer, input);
        else
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numSamples; ++i)
                    doubled = doubled && buffer.getSample (c, i) == 2.0f * input.getSample (c, i);

        return processed;
    }

    // Declared before processor and so destroyed after it: the probe's destructor still writes
    // here.
    ProbeLog log;
    std::unique_ptr<tmvtest::SignalPathTestProcessor> processor;
    // The three flags start true and stay false after the first miss. They are also true if their
    // case never came up, so they say nothing about whether a block was processed.
    bool untouched = true;
    bool doubled = true;
    bool silencedCorrectly = true; // blocks met while a re-preparation held processing suspended
};
} // namespace

TEST (AudioSignalPath, ALongerBlockIsProcessedInChunksOfTheBuiltSizeWithoutARebuild)
{
    // clang-format off
    struct Row { int built; std::vector<int> blocks; };
    const Row rows[] = {
        { 1, { 1, 2, 7 } },
        { 64, { 64, 65, 128, 129, 1000 } },
        { 441, { 441, 442, 1323, 5000 } },
        { 4096, { 4096, 4097, 8192 } },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.built);
        Rig rig;
        rig.processor->prepareToPlay (48000.0, row.built);
        ASSERT_EQ (rig.holder().getNumRebuilds(), 1);
        // Taken as the baseline, so that resets made while preparing do not matter.
        const int resetsAfterPreparing = rig.log.resets.load();
        int chunks = 0;

        for (const int size : row.blocks)
        {
            EXPECT_TRUE (rig.block (size, size)) << size;
            // Rounds up: with 64 built, 65 samples need 2 chunks, 128 need 2 and 1000 need 16.
            chunks += (size + row.built - 1) / row.built;
        }

        EXPECT_TRUE (rig.doubled);
        EXPECT_EQ (rig.log.blocks.load(), chunks);
        EXPECT_EQ (rig.log.oversizedBlocks.load(), 0) << "no chunk exceeds the built size";
        ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
        EXPECT_EQ (rig.holder().getNumRebuilds(), 1) << "nothing is prepared again";
        EXPECT_EQ (rig.log.resets.load(), resetsAfterPreparing) << "no ring is cleared";
        EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), row.built);
    }
}

TEST (AudioSignalPath, AChunkedBlockGivesWhatTheSameSamplesInPreparedBlocksGive)
{
    // The in-place chunks see the host's samples in order: a stage with memory (here the
    // signal path's own latency stage) gives the same output for one long block as for the same
    // samples in blocks of the prepared size.
    constexpr int built = 100;
    juce::AudioBuffer<float> input (2, 5 * built + 37);
    tmvtest::fillNoise (input, 5);
    juce::AudioBuffer<float> outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        // A new processor for each run, so both start with an empty ring.
        tmvtest::SignalPathTestProcessor processor (2, 2);
        processor.holder.setSignalPath (std::make_unique<DelayStage> (13));
        processor.prepareToPlay (48000.0, built);
        outputs[run] = input;

        if (run == 0)
        {
            EXPECT_TRUE (processor.hostBlock (outputs[run]));
        }
        else
        {
            for (int start = 0; start < input.getNumSamples(); start += built)
            {
                const int length = juce::jmin (built, input.getNumSamples() - start);
                // Refers to the samples of outputs[run] from start on without copying, so the
                // result lands there.
                juce::AudioBuffer<float> view (outputs[run].getArrayOfWritePointers(), 2, start, length);
                EXPECT_TRUE (processor.hostBlock (view));
            }
        }
    }

    EXPECT_TRUE (tmvtest::bitIdentical (outputs[0], outputs[1]));
    // Equal outputs alone could also come from untouched buffers; this shows that the 13 samples
    // of delay took place.
    EXPECT_EQ (outputs[0].getSample (1, 13), input.getSample (1, 0));
}

TEST (AudioSignalPath, TheCurrentStateIsAppliedAtOnceOnlyBeforeThePathPlays)
{
    Rig rig;
    EXPECT_FALSE (rig.holder().applyCurrentState()) << "not prepared";
    EXPECT_EQ (rig.log.stateApplications.load(), 0);

    rig.processor->prepareToPlay (48000.0, 64);
    EXPECT_TRUE (rig.holder().applyCurrentState());
    EXPECT_TRUE (rig.holder().applyCurrentState()) << "still no block: a restore may follow the preparation";
    EXPECT_EQ (rig.log.stateApplications.load(), 2);

    // Playing, a restored state follows the timers and ramps instead.
    EXPECT_TRUE (rig.block (64));
    EXPECT_TRUE (rig.holder().hasProcessedSinceReset());
    // Refused once a block has played, and the refusal must not reach the stage: the count stays
    // at 2.
    EXPECT_FALSE (rig.holder().applyCurrentState());
    EXPECT_EQ (rig.log.stateApplications.load(), 2);

    // Stopped and reset (releaseResources), it is fresh again.
    rig.holder().reset();
    EXPECT_TRUE (rig.holder().applyCurrentState());
    EXPECT_EQ (rig.log.stateApplications.load(), 3);
}

TEST (AudioSignalPath, IncompleteConfigurationNeverStartsARebuild)
{
    Rig rig;

    // No prepareToPlay yet: the wanted sample rate is 0.
    EXPECT_FALSE (rig.block (512));
    rig.processor->numChannelsChanged();
    EXPECT_FALSE (rig.holder().startRebuild());
    // A sample rate or a block size of 0 makes a configuration incomplete, so rebuild() refuses
    // both without preparing the stage.
    EXPECT_FALSE (rig.holder().rebuild (tmv::PlaybackConfiguration (0, 2, 2, 512)));
    EXPECT_FALSE (rig.holder().rebuild (tmv::PlaybackConfiguration (48000, 2, 2, 0)));
    EXPECT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.holder().getNumRebuilds(), 0);
    EXPECT_EQ (rig.log.prepares.load(), 0);

    // A host that reports 0 Hz does not prepare either.
    rig.processor->prepareToPlay (0.0, 256);
    EXPECT_FALSE (rig.block (1024));
    EXPECT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.log.prepares.load(), 0);
    EXPECT_TRUE (rig.untouched);

    // Once complete, the path is prepared for the host's estimate; a longer block is chunked.
    rig.processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (rig.log.prepares.load(), 1);
    EXPECT_EQ (rig.log.lastPreparedSampleRate.load(), 48000);
    EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), 256);
    EXPECT_TRUE (rig.block (1024));
    EXPECT_TRUE (rig.doubled);
}

TEST (AudioSignalPath, ALongerBlockIsChunkedWithoutAllocatingOrLocking)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 64);

    for (const int size : { 65, 128, 1000, 4096 })
    {
        SCOPED_TRACE (size);
        juce::AudioBuffer<float> buffer (2, size);
        tmvtest::fillNoise (buffer, size);
        bool processed = false;
        {
            // The buffer and the lock are taken before the guard starts, so it sees only what
            // processBlock() does; it is disarmed before the expectation, whose message may
            // allocate.
            const juce::ScopedLock sl (rig.processor->getCallbackLock());
            tmvtest::AudioThreadGuard guard;
            processed = rig.holder().processBlock (buffer);
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();
        }
        EXPECT_TRUE (processed);
    }

    EXPECT_EQ (rig.log.oversizedBlocks.load(), 0);
}

TEST (AudioSignalPath, AudioThreadNeitherAllocatesNorLocks)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 256);
    // The built size, shorter ones, an empty block, and two longer ones that are cut into 256 + 1
    // and 256 + 44.
    const int sizes[] = { 256, 255, 1, 0, 257, 300 };

    for (const int size : sizes)
    {
        SCOPED_TRACE (size);
        juce::AudioBuffer<float> buffer (2, size);
        tmvtest::fillNoise (buffer, 3);
        const juce::ScopedLock sl (rig.processor->getCallbackLock());
        tmvtest::AudioThreadGuard guard;
        rig.holder().processBlock (buffer);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }

    EXPECT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
}

TEST (AudioSignalPath, BlocksDuringARebuildNeverReachThePath)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 128);
    // Set after prepareToPlay(), which would otherwise wait inside the probe itself.
    rig.log.blockPrepare = true;
    // A channel change re-prepares on the initialisation thread.
    rig.holder().numChannelsChanged (1, 2);
    // From here on the preparation is known to be halted in the probe, so the next block surely
    // falls into the rebuild.
    ASSERT_TRUE (rig.log.prepareEntered.wait (idleTimeoutMs));

    const int blocksBefore = rig.log.blocks.load();
    juce::AudioBuffer<float> buffer (2, 128);
    tmvtest::fillNoise (buffer, 9);
    EXPECT_FALSE (rig.processor->hostBlock (buffer));
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (rig.log.blocks.load(), blocksBefore);

    // Cleared before the release, so a later preparation does not stop again.
    rig.log.blockPrepare = false;
    rig.log.releasePrepare.signal();
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_TRUE (rig.block (256));
    EXPECT_TRUE (rig.doubled);
}

TEST (AudioSignalPath, DestructionWaitsForTheRunningRebuild)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 128);
    rig.log.blockPrepare = true;
    // A channel change re-prepares on the initialisation thread.
    rig.holder().numChannelsChanged (1, 2);
    ASSERT_TRUE (rig.log.prepareEntered.wait (idleTimeoutMs));

    std::atomic<bool> destroyed { false };
    // Needs its own thread: deleting the processor waits for the rebuild, which goes on only when
    // this test signals the release.
    std::thread destroyer ([&] {
        rig.processor.reset();
        destroyed = true;
    });

    // The path must not be deleted while its preparation runs.
    EXPECT_EQ (rig.log.destroyedAt.load(), -1);
    rig.log.releasePrepare.signal();
    destroyer.join();

    EXPECT_TRUE (destroyed.load());
    // One preparation comes from prepareToPlay() and one from the channel change. They end with
    // the numbers 0 and 1, so the destructor has 2.
    EXPECT_EQ (rig.log.prepares.load(), 2);
    EXPECT_EQ (rig.log.lastPreparedBlockSize.load(), 128);
    EXPECT_GE (rig.log.destroyedAt.load(), 0);
    EXPECT_LT (rig.log.prepareEndedAt.load(), rig.log.destroyedAt.load());
}

TEST (AudioSignalPath, DestructionWhenIdleOrNeverPrepared)
{
    for (const bool prepared : { false, true })
    {
        Rig rig;

        if (prepared)
            rig.processor->prepareToPlay (48000.0, 128);

        rig.processor.reset();
        EXPECT_GE (rig.log.destroyedAt.load(), 0);
    }
}

TEST (AudioSignalPath, ChannelChangeRebuildsAsynchronously)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 128);
    ASSERT_EQ (rig.holder().getNumRebuilds(), 1);

    rig.holder().numChannelsChanged (1, 2);
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.holder().getNumRebuilds(), 2);
    EXPECT_EQ (rig.holder().getConfiguration().getNumInputs(), 1);

    // Nothing changed: no request.
    rig.holder().numChannelsChanged (1, 2);
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.holder().getNumRebuilds(), 2);

    // No input at all still counts as complete.
    rig.holder().numChannelsChanged (0, 2);
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.holder().getNumRebuilds(), 3);
    EXPECT_EQ (rig.holder().getConfiguration().getNumInputs(), 0);
}

TEST (AudioSignalPath, BufferWithTooFewChannelsPassesThrough)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> mono (1, 64);
    tmvtest::fillNoise (mono, 5);
    const juce::AudioBuffer<float> input (mono);
    // One channel is too few for the prepared two, so the block stays as it was and the stage is
    // not called.
    EXPECT_FALSE (rig.processor->hostBlock (mono));
    EXPECT_TRUE (tmvtest::bitIdentical (mono, input));
    EXPECT_EQ (rig.log.blocks.load(), 0);
}

TEST (AudioSignalPath, SetSignalPathPreparesOnlyForACompleteConfiguration)
{
    tmvtest::SignalPathTestProcessor processor;
    // The logs are destroyed before processor, which is declared above them, so no probe may be
    // left in the holder when the test ends. Setting the path to nullptr below deletes the second
    // probe while its log still exists.
    ProbeLog first, second;

    processor.holder.setSignalPath (std::make_unique<ProbeStage> (first));
    EXPECT_EQ (first.prepares.load(), 0);

    processor.prepareToPlay (96000.0, 32);
    EXPECT_EQ (first.prepares.load(), 1);

    // Once the configuration is complete, a new stage is prepared within the call, and the old one
    // is gone when it returns.
    processor.holder.setSignalPath (std::make_unique<ProbeStage> (second));
    EXPECT_GE (first.destroyedAt.load(), 0);
    EXPECT_EQ (second.prepares.load(), 1);
    EXPECT_EQ (second.lastPreparedSampleRate.load(), 96000);
    EXPECT_EQ (second.lastPreparedBlockSize.load(), 32);

    // Without a path nothing is processed and reset does nothing.
    processor.holder.setSignalPath (nullptr);
    juce::AudioBuffer<float> buffer (2, 32);
    EXPECT_FALSE (processor.hostBlock (buffer));
    processor.releaseResources();
}

TEST (AudioSignalPath, AudioThreadRacingRebuildsNeverMeetsAnUnpreparedPath)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 32);
    std::atomic<bool> audioDone { false };

    std::thread audio ([&] {
        juce::Random random (99);

        // Blocks of 1 to 700 samples, then up to 2048, against a prepared size of 32, so up to 64
        // chunks per block.
        for (int i = 0; i < 3000; ++i)
            rig.block (1 + random.nextInt (i < 1500 ? 700 : 2048), i);

        audioDone = true;
    });

    // A host thread changes the channel layout back and forth while the audio thread runs.
    for (int i = 0; ! audioDone.load(); ++i)
    {
        // The first request asks for the 2 inputs already in place; after that the count
        // alternates and each request is a change. Waiting lets one rebuild finish before the next
        // is asked for.
        rig.holder().numChannelsChanged ((i & 1) != 0 ? 1 : 2, 2);
        rig.holder().waitUntilIdle (idleTimeoutMs);
    }

    // Joined before the flags of rig are read: they are plain bools written by the audio thread.
    audio.join();
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.log.oversizedBlocks.load(), 0);
    EXPECT_TRUE (rig.untouched);
    EXPECT_TRUE (rig.doubled);
    EXPECT_TRUE (rig.silencedCorrectly);
    EXPECT_LE (rig.holder().getConfiguration().getBlockSize(), 2048);
}
