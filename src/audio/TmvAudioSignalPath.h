#pragma once

#include "audio/AudioProcessingComponent.h"
#include "audio/StereoChannelConverter.h"
#include "core/AsyncParameterListener.h"
#include "core/ParameterSet.h"

#include <atomic>

namespace tmv
{
/** The instance's top-level chain. Block order, in place on the host's buffer: mono input copied
    to channel 1; input-offset detection capture; "Bypass" dry copy; input offset; prelisten dry
    copy; room simulator; prelisten cross-fade; output gain; "Bypass" cross-fade; output peaks.
    Only the stages that exist are wired; the others join at their place in process.

    Construct and destroy on the message thread (the parameter listener's 100 ms timer); prepare
    runs on the message or initialisation thread while processing is suspended; process on the
    audio thread. 'PiBy' and 'IOPr' are followed on the message thread and reach the audio thread
    only as ramp targets. */
class TmvAudioSignalPath : public AudioProcessingComponent,
                           public AsyncParameterListener
{
public:
    explicit TmvAudioSignalPath (ParameterSet& instanceParameters);
    ~TmvAudioSignalPath() override;

    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept override;
    void reset() noexcept override;

    /** Message thread: re-reads 'PiBy' and 'IOPr'. */
    void handleParameterChanges() override;

    /** The 'PiBy' and 'IOPr' states last read (any thread). */
    bool isBypassOn() const noexcept { return bypassOn.load(); }
    bool isPrelistenOn() const noexcept { return prelistenOn.load(); }

    const AudioProcessingComponentList& getChildren() const noexcept { return children; }

private:
    ParameterSet& parameters;
    AudioProcessingComponentList children;
    StereoChannelConverter converter;

    // Until the bypassers exist the states are only kept; the bypassers will take them as their
    // dry and wet ramp targets here.
    std::atomic<bool> bypassOn { false };
    std::atomic<bool> prelistenOn { false };
};
} // namespace tmv
