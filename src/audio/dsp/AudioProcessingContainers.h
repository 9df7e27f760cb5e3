#pragma once

#include "audio/dsp/AudioProcessingComponent.h"

namespace tmv
{
/** Two stages of one type, left and right, held by value; the owner drives the two channels.
    prepare hands the configuration to the left, then the right; reset likewise. */
template <typename Stage>
class StereoAudioProcessingComponent : public AudioProcessingComponent
{
public:
    void prepare (const PlaybackConfiguration& newConfiguration) override
    {
        AudioProcessingComponent::prepare (newConfiguration);
        left.prepare (configuration);
        right.prepare (configuration);
    }

    void reset() noexcept override
    {
        left.reset();
        right.reset();
    }

    Stage& getChannel (int index) noexcept { return index == 0 ? left : right; }

    Stage left;
    Stage right;
};

/** A resizable set of stages of one type on the heap, one per channel or path; the owner drives
    them. Resizing runs on the message thread (it allocates); a new stage is given the component's
    configuration and prepared before it is appended. */
template <typename Stage>
class MultiChannelAudioProcessingComponent : public AudioProcessingComponent
{
public:
    void setNumChannels (int numChannels)
    {
        numChannels = juce::jmax (0, numChannels);

        while (stages.size() > numChannels)
            stages.removeLast();

        while (stages.size() < numChannels)
        {
            auto stage = std::make_unique<Stage>();
            stage->prepare (configuration);
            stages.add (stage.release());
        }
    }

    int getNumChannels() const noexcept { return stages.size(); }
    Stage& getChannel (int index) noexcept { return *stages.getUnchecked (index); }

    void prepare (const PlaybackConfiguration& newConfiguration) override
    {
        AudioProcessingComponent::prepare (newConfiguration);

        for (auto* stage : stages)
            stage->prepare (configuration);
    }

    void reset() noexcept override
    {
        for (auto* stage : stages)
            stage->reset();
    }

private:
    juce::OwnedArray<Stage> stages;
};
} // namespace tmv
