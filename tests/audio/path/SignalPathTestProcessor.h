/*
 * Lets tests drive an AudioSignalPath through a small JUCE processor and offers two helpers for
 * audio buffers. Tests call hostBlock, which takes the callback lock, answers a suspended
 * processor with silence and otherwise goes through processBlock into the holder. The result of
 * that call is kept in lastBlockProcessed, because processBlock itself returns nothing. The noise
 * and comparison helpers give repeatable input and an exact check of the output.
 */
#pragma once

#include "audio/path/AudioSignalPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmvtest
{
/** A test-only processor that drives an AudioSignalPath exactly as the plug-in processor does,
    and a host call that does what the framework's wrappers do around processBlock. */
class SignalPathTestProcessor : public juce::AudioProcessor
{
public:
    explicit SignalPathTestProcessor (int numInputs = 2, int numOutputs = 2)
        : juce::AudioProcessor (makeBuses (numInputs, numOutputs))
    {
    }

    ~SignalPathTestProcessor() override
    {
        // Shut down in the destructor's body, while the holder, the other members and the base
        // class it refers to are all still intact.
        holder.shutdown();
    }

    tmv::AudioSignalPath holder { *this };

    /** The wrapper's side: under the callback lock, a suspended processor outputs silence. */
    bool hostBlock (juce::AudioBuffer<float>& buffer)
    {
        const juce::ScopedLock sl (getCallbackLock());

        // Read under the lock, so the answer and the block that follows belong together for any
        // thread that changes the suspension while holding the same lock.
        lastBlockSilenced = isSuspended();

        if (lastBlockSilenced)
        {
            buffer.clear();
            // On this way out lastBlockProcessed keeps the value of an earlier block, so a test
            // should look at the return value or at lastBlockSilenced.
            return false;
        }

        juce::MidiBuffer midi;
        processBlock (buffer, midi);
        return lastBlockProcessed;
    }

    bool lastBlockProcessed = false;
    bool lastBlockSilenced = false;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        holder.prepareToPlay (sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    }

    void releaseResources() override { holder.reset(); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        lastBlockProcessed = holder.processBlock (buffer);
    }

    void numChannelsChanged() override
    {
        // Passes on the bus totals as they stand after the change, the same two counts that
        // prepareToPlay hands over.
        holder.numChannelsChanged (getTotalNumInputChannels(), getTotalNumOutputChannels());
    }

    const juce::String getName() const override { return "SignalPathTestProcessor"; }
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
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

private:
    static BusesProperties makeBuses (int numInputs, int numOutputs)
    {
        BusesProperties buses;

        // With no inputs the input bus is left out altogether instead of being added with zero
        // channels. The output bus is added in either case.
        if (numInputs > 0)
            buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (numInputs));

        return buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (numOutputs));
    }
};

/** Seeded noise in -1 .. 1 for every channel. */
inline void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    // The same seed and shape give the same samples on each call. A draw from 0 up to but not
    // including 1 is stretched to -1 up to 1, so 0.75 becomes 0.5.
    juce::Random random (seed);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

/** Bit-exact equality of two buffers of the same shape. */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shapes must match before any samples are compared, since the comparison below uses the
    // first buffer's channel and sample counts for both.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, while
    // NaNs with the same bits count as equal.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace tmvtest
