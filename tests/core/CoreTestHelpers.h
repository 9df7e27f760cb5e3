/*
 * Shared helpers for the core tests: a listener that counts notifications, a processor with empty
 * callbacks that can stand behind an instance record, a factory shortcut, and copies of raw JUCE
 * memory into vectors. The vectors compare by content and own their bytes, so they outlive the
 * block or stream they came from.
 */
#pragma once

#include "core/TmvAudioProcessor.h"
#include "state/ParameterListener.h"
#include "state/ParameterSet.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tmvtest
{
/** Counts how often it is told of a change. */
class CountingListener : public tmv::ParameterListener
{
public:
    CountingListener() = default;
    explicit CountingListener (std::initializer_list<std::int32_t> ids)
    {
        for (auto id : ids)
            addParameterId (id);
    }

    // The lists are left here, in the derived destructor, while calls and the override still
    // exist. A base destructor would run after both are gone, so a notification in between could
    // not reach them.
    ~CountingListener() override { leaveAllLists(); }

    void parametersChanged() override { ++calls; }

    // Atomic, so a notification from another thread can be counted without a data race.
    std::atomic<int> calls { 0 };
};

/** A processor that only stands behind a PluginInstance record (no signal path, no ensemble). */
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A processor made by the plug-in factory, as the host gets it. */
inline std::unique_ptr<tmv::TmvAudioProcessor> makeProcessor()
{
    return tmv::createTmvAudioProcessor();
}

inline std::vector<juce::uint8> toBytes (const juce::MemoryBlock& block)
{
    // An empty block gives the range p to p + 0 and so an empty vector; no byte is read.
    auto* p = static_cast<const juce::uint8*> (block.getData());
    return std::vector<juce::uint8> (p, p + block.getSize());
}

inline std::vector<juce::uint8> toBytes (const juce::MemoryOutputStream& stream)
{
    auto* p = static_cast<const juce::uint8*> (stream.getData());
    return std::vector<juce::uint8> (p, p + stream.getDataSize());
}
} // namespace tmvtest
