#pragma once

#include "LockCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** What the counters saw inside the plug-in's process calls of one instance. */
struct ProcessCounts
{
    std::uint64_t allocations = 0;
    std::uint64_t allocationsAfterWarmUp = 0;
    int allocatingBlocksAfterWarmUp = 0;   // blocks after the warm-up with at least one allocation
    int lastAllocatingBlock = -1;          // index of the last block that allocated; -1: none
    std::uint64_t freesAfterWarmUp = 0;
    LockCounts locks;
    LockCounts locksAfterWarmUp;
    int maxLocksInABlock = 0;              // blocking lock calls of the busiest block after the warm-up
    int lockObjects = 0;                   // distinct locks taken, over all blocks after the warm-up
};

/** One loaded plug-in instance and the host's side of its life: layout, preparation, processing
    and state. Everything runs on the message thread except process(), which is the host's audio
    side and the single place where a block reaches the plug-in. */
class HostedPlugin
{
public:
    explicit HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance);
    ~HostedPlugin();

    /** Asks for stereo in and out where the plug-in has those buses; false when it has no outputs. */
    bool setLayout (juce::String& error);

    /** Prepares it for the sample rate in Hz and the largest block in samples; after setLayout.
        A second call prepares again without a release in between, as some hosts do. */
    void prepare (double sampleRate, int blockSize);

    /** The first blocks left out of the *AfterWarmUp counts, and whether the call stacks of
        allocations and of lock calls after them are traced; before the first block. */
    void setWarmUp (int numBlocks, bool traceAllocations, bool traceLocks);

    /** Processes the first numSamples samples of io in place; io has at least
        max (inputs, outputs) channels. Audio thread; holds the instance's callback lock, as a
        JUCE host's player does, and arms the allocation and lock counters around the plug-in's
        call only. */
    void process (juce::AudioBuffer<float>& io, int numSamples);

    /** What the counters saw in the process calls so far; read when the audio thread has stopped. */
    const ProcessCounts& processCounts() const { return counts; }

    /** Heap allocations made on the audio thread inside the plug-in's process calls so far. */
    std::uint64_t processAllocations() const { return counts.allocations; }

    /** The host-level state blob (getStateInformation of the hosting format). */
    juce::MemoryBlock getState();

    /** Restores a host-level state blob (setStateInformation of the hosting format). */
    void setState (const juce::MemoryBlock& state);

    juce::AudioPluginInstance& instance() { return *plugin; }
    int numInputs() const { return plugin->getTotalNumInputChannels(); }
    int numOutputs() const { return plugin->getTotalNumOutputChannels(); }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MidiBuffer midi;
    ProcessCounts counts;
    std::vector<const void*> lockObjects; // reserved before the first block, never grown on the audio thread
    int blocksProcessed = 0;
    int warmUpBlocks = 0;
    bool traceAllocations = false;
    bool traceLocks = false;
    bool prepared = false;
};
