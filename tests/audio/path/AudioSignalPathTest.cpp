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
constexpr int idleTimeoutMs = 10000;

/** Shared record of what the probe saw; outlives the probe so a test can look after deletion. */
struct ProbeLog
{
    std::atomic<int> prepares { 0 };
    std::atomic<int> resets { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<int> oversizedBlocks { 0 };
    std::atomic<int> lastPreparedBlockSize { 0 };
    std::atomic<int> lastPreparedSampleRate { 0 };
    std::atomic<int> sequence { 0 };
    std::atomic<int> prepareEndedAt { -1 };
    std::atomic<int> destroyedAt { -1 };

    // Latches of a blocking preparation: the probe signals entered and waits for release.
    std::atomic<bool> blockPrepare { false };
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
        AudioProcessingComponent::prepare (newConfiguration);

        if (log.blockPrepare.load())
        {
            log.prepareEntered.signal();
            log.releasePrepare.wait (idleTimeoutMs);
        }

        scratch.setSize (2, configuration.getBlockSize());
        log.lastPreparedBlockSize = configuration.getBlockSize();
        log.lastPreparedSampleRate = configuration.getSampleRate();
        ++log.prepares;
        log.prepareEndedAt = log.sequence++;
    }

    void reset() noexcept override { ++log.resets; }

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
            scratch.copyFrom (c, 0, output, c, 0, numSamples);
            output.copyFrom (c, 0, scratch, c, 0, numSamples);
            output.applyGain (c, 0, numSamples, 2.0f);
        }
    }

private:
    ProbeLog& log;
    juce::AudioBuffer<float> scratch;
};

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
        juce::AudioBuffer<float> input (buffer);
        const bool processed = processor->hostBlock (buffer);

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

    ProbeLog log;
    std::unique_ptr<tmvtest::SignalPathTestProcessor> processor;
    bool untouched = true;
    bool doubled = true;
    bool silencedCorrectly = true; // blocks met while a re-preparation held processing suspended
};
} // namespace

TEST (AudioSignalPath, BuiltSizeIsProcessedOneLongerPassesThroughAndStartsOneRebuild)
{
    const int sizes[] = { 1, 64, 256, 441, 4096 };

    for (const int size : sizes)
    {
        SCOPED_TRACE (size);
        Rig rig;
        rig.processor->prepareToPlay (48000.0, size);
        ASSERT_EQ (rig.holder().getNumRebuilds(), 1);
        EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), size);

        EXPECT_TRUE (rig.block (size));
        EXPECT_TRUE (rig.doubled);

        {
            // Several long blocks arrive while the initialisation thread cannot finish (this
            // thread holds the callback lock that the re-preparation needs to suspend processing).
            const juce::ScopedLock hold (rig.processor->getCallbackLock());

            for (int i = 0; i < 5; ++i)
                EXPECT_FALSE (rig.block (size + 1, i));
        }

        EXPECT_TRUE (rig.untouched);
        ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
        EXPECT_EQ (rig.holder().getNumRebuilds(), 2);
        EXPECT_EQ (rig.log.prepares.load(), 2);
        EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), size + 1);
        EXPECT_EQ (rig.log.lastPreparedBlockSize.load(), size + 1);

        EXPECT_TRUE (rig.block (size + 1));
        EXPECT_TRUE (rig.block (size));
        EXPECT_TRUE (rig.doubled);
        EXPECT_EQ (rig.log.oversizedBlocks.load(), 0);
    }
}

TEST (AudioSignalPath, VaryingBlockSizesRebuildOncePerNewLargestBlock)
{
    struct Row
    {
        const char* name;
        int initial;
        std::vector<int> blocks;
    };

    const Row rows[] = {
        { "grow in steps", 128, { 128, 64, 200, 200, 100, 200, 512, 300, 512, 64, 600 } },
        { "shrinking only", 512, { 512, 256, 128, 1, 511 } },
        { "one jump", 32, { 33, 33, 33, 33 } },
        { "sawtooth", 100, { 101, 50, 102, 50, 103, 50, 101 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        for (const bool waitEachBlock : { true, false })
        {
            Rig rig;
            rig.processor->prepareToPlay (44100.0, row.initial);
            int largest = row.initial;
            int newLargest = 0;

            for (const int size : row.blocks)
            {
                if (size > largest)
                {
                    largest = size;
                    ++newLargest;
                }

                rig.block (size);

                if (waitEachBlock)
                {
                    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
                }
            }

            ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
            const int asynchronous = rig.holder().getNumRebuilds() - 1;

            if (waitEachBlock)
            {
                EXPECT_EQ (asynchronous, newLargest);
            }
            else
            {
                EXPECT_LE (asynchronous, newLargest);
            }

            EXPECT_TRUE (rig.untouched);
            EXPECT_TRUE (rig.doubled);
            EXPECT_TRUE (rig.silencedCorrectly);
            EXPECT_EQ (rig.log.oversizedBlocks.load(), 0);

            // Without waiting, a block that meets a running re-preparation is silenced by the host
            // side and never reaches the holder, so it cannot ask for its size.
            if (waitEachBlock && newLargest > 0)
            {
                EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), largest);
            }
            else
            {
                EXPECT_LE (rig.holder().getConfiguration().getBlockSize(), largest);
            }

            // A later prepareToPlay with a smaller estimate keeps the larger size, does not
            // re-prepare, and still resets the path.
            const int rebuildsBefore = rig.holder().getNumRebuilds();
            const int resetsBefore = rig.log.resets.load();
            const int wantedBefore = rig.holder().getWantedConfiguration().getBlockSize();
            rig.processor->prepareToPlay (44100.0, 16);
            EXPECT_EQ (rig.holder().getNumRebuilds(), rebuildsBefore);
            EXPECT_EQ (rig.holder().getWantedConfiguration().getBlockSize(), wantedBefore);
            EXPECT_EQ (rig.log.resets.load(), resetsBefore + 1);
        }
    }
}

TEST (AudioSignalPath, IncompleteConfigurationNeverStartsARebuild)
{
    Rig rig;

    // No prepareToPlay yet: the wanted sample rate is 0.
    EXPECT_FALSE (rig.block (512));
    rig.processor->numChannelsChanged();
    EXPECT_FALSE (rig.holder().startRebuild());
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

    // Once complete, the next block prepares as usual.
    rig.processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (rig.log.prepares.load(), 1);
    EXPECT_EQ (rig.log.lastPreparedSampleRate.load(), 48000);
    EXPECT_EQ (rig.holder().getConfiguration().getBlockSize(), 1024);
    EXPECT_TRUE (rig.block (1024));
    EXPECT_TRUE (rig.doubled);
}

TEST (AudioSignalPath, LongerBlockIsProcessedOnlyWithBuffersOfItsSize)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 64);
    const int growth[] = { 65, 128, 1000, 4096 };

    for (const int size : growth)
    {
        SCOPED_TRACE (size);
        EXPECT_FALSE (rig.block (size));
        ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));

        juce::AudioBuffer<float> buffer (2, size);
        tmvtest::fillNoise (buffer, size);
        bool processed = false;
        {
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
    rig.log.blockPrepare = true;
    EXPECT_FALSE (rig.block (256));
    ASSERT_TRUE (rig.log.prepareEntered.wait (idleTimeoutMs));

    const int blocksBefore = rig.log.blocks.load();
    juce::AudioBuffer<float> buffer (2, 128);
    tmvtest::fillNoise (buffer, 9);
    EXPECT_FALSE (rig.processor->hostBlock (buffer));
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (rig.log.blocks.load(), blocksBefore);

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
    EXPECT_FALSE (rig.block (512));
    ASSERT_TRUE (rig.log.prepareEntered.wait (idleTimeoutMs));

    std::atomic<bool> destroyed { false };
    std::thread destroyer ([&] {
        rig.processor.reset();
        destroyed = true;
    });

    // The path must not be deleted while its preparation runs.
    EXPECT_EQ (rig.log.destroyedAt.load(), -1);
    rig.log.releasePrepare.signal();
    destroyer.join();

    EXPECT_TRUE (destroyed.load());
    EXPECT_EQ (rig.log.prepares.load(), 2);
    EXPECT_EQ (rig.log.lastPreparedBlockSize.load(), 512);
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
    EXPECT_FALSE (rig.processor->hostBlock (mono));
    EXPECT_TRUE (tmvtest::bitIdentical (mono, input));
    EXPECT_EQ (rig.log.blocks.load(), 0);
}

TEST (AudioSignalPath, SetSignalPathPreparesOnlyForACompleteConfiguration)
{
    tmvtest::SignalPathTestProcessor processor;
    ProbeLog first, second;

    processor.holder.setSignalPath (std::make_unique<ProbeStage> (first));
    EXPECT_EQ (first.prepares.load(), 0);

    processor.prepareToPlay (96000.0, 32);
    EXPECT_EQ (first.prepares.load(), 1);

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

        for (int i = 0; i < 3000; ++i)
            rig.block (1 + random.nextInt (i < 1500 ? 700 : 2048), i);

        audioDone = true;
    });

    // A host thread changes the channel layout back and forth while the audio thread runs.
    for (int i = 0; ! audioDone.load(); ++i)
    {
        rig.holder().numChannelsChanged ((i & 1) != 0 ? 1 : 2, 2);
        rig.holder().waitUntilIdle (idleTimeoutMs);
    }

    audio.join();
    ASSERT_TRUE (rig.holder().waitUntilIdle (idleTimeoutMs));
    EXPECT_EQ (rig.log.oversizedBlocks.load(), 0);
    EXPECT_TRUE (rig.untouched);
    EXPECT_TRUE (rig.doubled);
    EXPECT_TRUE (rig.silencedCorrectly);
    EXPECT_LE (rig.holder().getConfiguration().getBlockSize(), 2048);
}
