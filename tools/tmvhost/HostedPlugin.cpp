/*
 * Wraps one plug-in instance and measures what its audio callback does, counting allocations,
 * frees and lock operations around each processed block. The layout is negotiated first, then
 * preparation sets the rate and block size, and processing adds to running totals. A block counter
 * shared across calls separates warm-up from the later blocks, which have their own totals.
 */
#include "HostedPlugin.h"

#include "AllocationCounter.h"

#include <algorithm>

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance)
    : plugin (std::move (instance))
{
    lockObjects.reserve (maxCountedLockObjects);
}

HostedPlugin::~HostedPlugin()
{
    // Resources are released only if prepare() ran, so an instance rejected at the layout stage is
    // simply destroyed.
    if (prepared)
        plugin->releaseResources();
}

bool HostedPlugin::setLayout (juce::String& error)
{
    // Buses are enabled before the layout is read, so the copy edited below includes them.
    plugin->enableAllBuses();
    auto layout = plugin->getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();

    // A plug-in that refuses stereo keeps its own layout; the channel counts report what it has.
    if (plugin->checkBusesLayoutSupported (layout))
        plugin->setBusesLayout (layout);

    // Refusing stereo is not a failure; only having no output at all is, and error is written only
    // then.
    if (plugin->getTotalNumOutputChannels() == 0)
    {
        error = "the plug-in has no output channels";
        return false;
    }

    return true;
}

void HostedPlugin::prepare (double sampleRate, int blockSize)
{
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    midi.ensureSize (256);
    prepared = true;
}

void HostedPlugin::setWarmUp (int numBlocks, bool traceAllocationsAfterIt, bool traceLocksAfterIt)
{
    warmUpBlocks = numBlocks;
    traceAllocations = traceAllocationsAfterIt;
    traceLocks = traceLocksAfterIt;
}

// numSamples must not exceed the length of io, since the view does no copying.
void HostedPlugin::process (juce::AudioBuffer<float>& io, int numSamples)
{
    // The view's channels alias io's, so the plug-in sees exactly numSamples samples in place.
    juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), io.getNumChannels(), numSamples);
    midi.clear();

    // The host's own lock, outside the counted stretch: the LV2 format restores state under it.
    const juce::ScopedLock hostLock (plugin->getCallbackLock());
    // The counter still holds this block's zero-based index: with warmUpBlocks at 2, blocks 0 and
    // 1 are warm-up and block 2 is the first counted after it.
    const auto afterWarmUp = blocksProcessed >= warmUpBlocks;

    // The allocation counter is armed last and disarmed first, so its stretch encloses
    // processBlock alone.
    armLockCounter (traceLocks && afterWarmUp);
    armAllocationCounter (traceAllocations && afterWarmUp);
    plugin->processBlock (block, midi);
    const auto allocations = disarmAllocationCounter();
    const auto locks = disarmLockCounter();

    counts.allocations += allocations;
    counts.locks.locks += locks.locks;
    counts.locks.tryLocks += locks.tryLocks;
    counts.locks.waits += locks.waits;

    if (allocations > 0)
        counts.lastAllocatingBlock = blocksProcessed;

    if (afterWarmUp)
    {
        counts.allocationsAfterWarmUp += allocations;
        counts.freesAfterWarmUp += lastArmedFrees();
        counts.allocatingBlocksAfterWarmUp += allocations > 0 ? 1 : 0;
        counts.locksAfterWarmUp.locks += locks.locks;
        counts.locksAfterWarmUp.tryLocks += locks.tryLocks;
        counts.locksAfterWarmUp.waits += locks.waits;
        counts.maxLocksInABlock = juce::jmax (counts.maxLocksInABlock, (int) locks.locks);
        const void* const* seen = nullptr;

        // Gathers distinct lock addresses across blocks. Once the reserved capacity is full, new
        // ones are dropped rather than growing the vector, so the reported number stops there.
        for (int i = lockObjectsSeen (seen); --i >= 0;)
            if (std::find (lockObjects.begin(), lockObjects.end(), seen[i]) == lockObjects.end()
                && lockObjects.size() < lockObjects.capacity())
                lockObjects.push_back (seen[i]);

        counts.lockObjects = (int) lockObjects.size();
    }

    ++blocksProcessed;
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}
