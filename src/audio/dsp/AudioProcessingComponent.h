#pragma once

#include "audio/dsp/PlaybackConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tmv
{
/** Base of every processing stage.

    prepare runs on the message thread or the initialisation thread while processing is suspended;
    it stores the configuration and sizes every buffer for its block size, and may allocate and
    lock. process runs on the audio thread for any block up to the prepared size: no allocation,
    no waiting lock, no I/O. reset jumps ramps to their targets and clears running state, keeping
    memory. Stages driven twice per block by their owner keep the empty process. */
class AudioProcessingComponent
{
public:
    AudioProcessingComponent() = default;
    virtual ~AudioProcessingComponent();

    /** Stores the configuration; overrides call this first, then size their buffers. */
    virtual void prepare (const PlaybackConfiguration& newConfiguration);

    /** Processes n samples (never more than the prepared block size) from input into output; the
        two may be the same buffer. Empty in the base. */
    virtual void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                          int numSamples) noexcept;

    /** Empty in the base. */
    virtual void reset() noexcept;

    /** Message thread, prepared, processing suspended and no block processed since the last
        reset: takes the current parameters (and, where the stage has one, its first render frame)
        at once, without ramps from earlier values, so the next block already plays them. Empty in
        the base. */
    virtual void applyCurrentState();

    /** Seconds the stage's output goes on after its input has ended, beyond its latency; 0 in
        the base. Any thread. */
    virtual double getTailSeconds() const noexcept { return 0.0; }

    /** Copies a parent's configuration without preparing (no notification). */
    void setConfiguration (const PlaybackConfiguration& newConfiguration) noexcept;

    const PlaybackConfiguration& getConfiguration() const noexcept { return configuration; }

protected:
    PlaybackConfiguration configuration;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessingComponent)
};

/** Ordered, non-owning list of a composite stage's children, used only to prepare and reset them
    in processing order; the composite's process drives its children itself. Appending happens
    while the composite is built (message thread). */
class AudioProcessingComponentList
{
public:
    /** Appends once; a pointer already present is not appended again. */
    void add (AudioProcessingComponent& child);

    /** First copies the configuration into every child, then prepares them in order. */
    void prepareAll (const PlaybackConfiguration& configuration);

    /** Resets every child in order. */
    void resetAll() noexcept;

    int size() const noexcept { return children.size(); }
    AudioProcessingComponent* operator[] (int index) const noexcept { return children[index]; }

private:
    juce::Array<AudioProcessingComponent*> children;
};
} // namespace tmv
