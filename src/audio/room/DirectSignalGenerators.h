#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/AudioProcessingContainers.h"
#include "audio/dsp/DelayLine.h"
#include "audio/dsp/RampedValue.h"
#include "stage/render/RoomRenderComponent.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tmv
{
class MicrophoneMixer;
class RoomSimulatorInputRouter;
class SourceCapsulePath;

/** The direct sound of the room simulator, one of three kinds. prepare, reset and the frame
    operations run on the message or preparing thread; render on the audio thread. */
class DirectSignalGeneratorBase : public AudioProcessingComponent,
                                  public RoomRenderComponent
{
public:
    /** Audio thread: renders the direct sound of n samples. The input may be the output buffer;
        it is read completely before the output is written. */
    virtual void render (const juce::AudioBuffer<float>& input, const RoomSimulatorInputRouter& router,
                         MicrophoneMixer& mixer, juce::AudioBuffer<float>& output, int n) noexcept = 0;

    /** The direct level (linear gain); message thread. */
    virtual void setLevel (float level) noexcept = 0;
};

/** No direct sound: the output before mixing is cleared. */
class InactiveDirectSignalGenerator final : public DirectSignalGeneratorBase
{
public:
    void render (const juce::AudioBuffer<float>& input, const RoomSimulatorInputRouter& router,
                 MicrophoneMixer& mixer, juce::AudioBuffer<float>& output, int n) noexcept override;
    void setLevel (float) noexcept override {}
};

/** Unpositioned: both input channels pass, scaled by the ramped level (0.2 s). */
class NoPositioningDirectSignalGenerator final : public DirectSignalGeneratorBase
{
public:
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void reset() noexcept override;
    void rebuildFromFrame (const RenderFrame&) override { reset(); }
    void updateFromFrame (const RenderFrame&) override {}

    void render (const juce::AudioBuffer<float>& input, const RoomSimulatorInputRouter& router,
                 MicrophoneMixer& mixer, juce::AudioBuffer<float>& output, int n) noexcept override;
    void setLevel (float level) noexcept override { levelRamp.setTarget (level); }

    RampedValue& getLevelRamp() noexcept { return levelRamp; }

private:
    RampedValue levelRamp;
};

/** One path's direct sound: a delay line of up to 100 ms with a delay ramp of 5 ms per sample of
    change and a gain ramp of 0.2 s.

    The path's geometry is kept, so a re-preparation at another rate re-times the delay at once.
    The message and preparing threads write the path and level under the spin lock; the audio
    thread never takes it and sees new targets only through the ramps' atomic targets. */
class SingleChannelDirectSignalGenerator final : public AudioProcessingComponent
{
public:
    SingleChannelDirectSignalGenerator();

    /** Sizes the line for the rate and block; the delay target is re-timed and both ramps stand at
        their targets (the ring starts empty). */
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void reset() noexcept override { delayLine.reset(); }

    /** Distance gain and delay behind the nearest path, given as its direct delay in ms
        (single-precision, as the frame forms it); the targets glide there. */
    void setPath (const SourceCapsulePath& path, float nearestDelayMs);
    /** New level (linear); the gain target becomes level x distance gain. */
    void setLevel (float newLevel);

    /** Delay in samples behind the nearest path at the given rate, within 0 .. largest delay. */
    std::int32_t delayTargetFor (std::int32_t sampleRate) const noexcept;

    DelayLine& getDelayLine() noexcept { return delayLine; }
    float getDistanceGain() const noexcept { return distanceGain; }
    float getLevel() const noexcept { return level; }

private:
    void publishTargets() noexcept;

    DelayLine delayLine;
    juce::SpinLock lock;
    float distanceGain = 0.0f; // linear
    float level = 0.0f;        // linear
    float distance = 0.0f;     // m
    float nearestMs = 0.0f;    // ms
    std::int32_t largestDelay = 0; // samples, the ring's reach
};

/** Positioned: every path through its own delay line into the mixer channel of its capsule.
    Paths whose inputs are one path's input times a power of two read that path's ring, each at
    its own ramped delay and gain times the factor; their own rings stay idle. Rings are equal in
    length and cleared together by every rebuild and reset, so the shared ring holds what each
    would hold, up to the exact factor. */
class BasicDirectSignalGenerator final : public DirectSignalGeneratorBase
{
public:
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void reset() noexcept override { channels.reset(); }
    /** One channel per path, then the update. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    /** New paths for every channel; only targets change. */
    void updateFromFrame (const RenderFrame& frame) override;

    void render (const juce::AudioBuffer<float>& input, const RoomSimulatorInputRouter& router,
                 MicrophoneMixer& mixer, juce::AudioBuffer<float>& output, int n) noexcept override;
    void setLevel (float level) noexcept override;

    int getNumChannels() const noexcept { return channels.getNumChannels(); }
    SingleChannelDirectSignalGenerator& getChannel (int index) noexcept { return channels.getChannel (index); }

private:
    MultiChannelAudioProcessingComponent<SingleChannelDirectSignalGenerator> channels;
    std::vector<std::int32_t> ringOwners; // per path: whose ring it reads this block, -1 none; audio thread
};

/** The nearest path's direct delay in ms over the frame's paths (10 s without paths). */
float nearestDirectDelayMs (const RenderFrame& frame) noexcept;

/** Type 0 inactive, 2 unpositioned, anything else positioned. */
std::unique_ptr<DirectSignalGeneratorBase> createDirectSignalGenerator (int type);
} // namespace tmv
