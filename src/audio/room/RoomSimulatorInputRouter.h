#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "stage/render/RoomRenderComponent.h"
#include "stage/render/RoomSimulatorRouting.h"

namespace tmv
{
/** Gives every speaker-to-capsule path its input: one input channel unchanged when its weights
    are exactly (1, 0) or (0, 1), otherwise its own weighted mix of both channels.

    The routing and the mix buffer change only in prepare and in a rebuild (message or preparing
    thread, while the room simulator is silent or suspended); buildInputs and inputForPath run on
    the audio thread. */
class RoomSimulatorInputRouter : public AudioProcessingComponent,
                                 public RoomRenderComponent
{
public:
    RoomSimulatorInputRouter();

    /** One mix channel per routing entry (at least 1) of the block size; reallocated only when the
        shape differs. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Copies the frame's routing, weights clamped to 0..1 (NaN as 0); resizes the mix buffer
        when the number of paths changed. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    /** Routing changes always come with a rebuild. */
    void updateFromFrame (const RenderFrame&) override {}

    /** Audio thread: remembers the input and mixes the paths that need their own mix. */
    void buildInputs (const juce::AudioBuffer<float>& input, int n) noexcept;

    /** Audio thread, after buildInputs: the n input samples of path i. */
    const float* inputForPath (int pathIndex) const noexcept;

    /** The entry with its weights as the mix uses them: clamped to 0..1, NaN as 0 (stored weights
        come unchecked from state chunks and presets). */
    static RoutingEntry usableEntry (const RoutingEntry& entry) noexcept;

    /** Whether the path reads an input channel itself (weights exactly (1, 0) or (0, 1)). */
    static bool readsInputDirectly (const RoutingEntry& entry) noexcept;

    /** k > 0 when the other entry's input is, sample for sample, k times the owner's: its weights
        are k times the owner's and k is a power of two, so the scaling is exact; else 0. Of
        entries as getEntries gives them. */
    static float inputScale (const RoutingEntry& owner, const RoutingEntry& other) noexcept;

    const juce::Array<RoutingEntry>& getEntries() const noexcept { return entries; }
    const juce::Array<ChannelWeights>& getCapsuleWeights() const noexcept { return capsuleWeights; }
    std::int32_t getOutputChannelCount() const noexcept { return outputChannelCount; }
    /** Audio thread: the paths' mixes are made in the given storage of getScratchFloats() floats
        (path i's from i x the block size on) instead of the router's own buffer, until it is
        called again with null. A mix is only ever read within the block buildInputs made it for. */
    void useScratch (float* storage) noexcept { scratch = storage; }
    /** Floats the mixes take in a scratch: entries (at least 1) x block size. */
    int getScratchFloats() const noexcept { return mono.getNumChannels() * mono.getNumSamples(); }

    /** The router's own mix storage: the mixes' shape, and the last block's mixes when that block
        used no scratch. */
    const juce::AudioBuffer<float>& getMixBuffer() const noexcept { return mono; }

private:
    void sizeBuffer (int numChannels);
    /** Where path i's mix is made: in the scratch while one is used, else in the own buffer. */
    float* mixOf (int pathIndex) noexcept
    {
        return scratch != nullptr ? scratch + (size_t) pathIndex * (size_t) mono.getNumSamples() : mono.getWritePointer (pathIndex);
    }
    const float* mixOf (int pathIndex) const noexcept
    {
        return scratch != nullptr ? scratch + (size_t) pathIndex * (size_t) mono.getNumSamples() : mono.getReadPointer (pathIndex);
    }

    juce::Array<RoutingEntry> entries;
    juce::Array<ChannelWeights> capsuleWeights;
    juce::Array<ChannelWeights> sourceWeights;
    std::int32_t outputChannelCount = 2;
    juce::AudioBuffer<float> mono;
    const juce::AudioBuffer<float>* input = nullptr;
    float* scratch = nullptr; // audio thread: in place of mono's channels while set
};
} // namespace tmv
