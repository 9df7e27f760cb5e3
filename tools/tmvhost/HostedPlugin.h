#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

    /** Prepares it for the sample rate in Hz and the largest block in samples; after setLayout. */
    void prepare (double sampleRate, int blockSize);

    /** Processes the first numSamples samples of io in place; io has at least
        max (inputs, outputs) channels and the block is no longer than the prepared size.
        Audio thread; the allocation counter is armed around the plug-in's call only. */
    void process (juce::AudioBuffer<float>& io, int numSamples);

    /** Heap allocations made on the audio thread inside the plug-in's process calls so far. */
    std::uint64_t processAllocations() const { return allocationsInProcess; }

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
    std::uint64_t allocationsInProcess = 0;
    bool prepared = false;
};
