#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/LatencyDelay.h"
#include "audio/path/Bypasser.h"
#include "audio/path/InputOffset.h"
#include "audio/path/InputOffsetDetector.h"
#include "audio/path/LevelBroadcaster.h"
#include "audio/path/OutputGain.h"
#include "audio/path/StereoChannelConverter.h"
#include "audio/room/RoomSimulator.h"
#include "state/AsyncParameterListener.h"
#include "state/ParameterSet.h"

#include <atomic>
#include <memory>

namespace tmv
{
/** The instance's top-level chain. Block order, in place on the host's buffer: mono input copied
    to channel 1; input-offset detection capture; "Bypass" dry copy; input offset; prelisten dry
    copy; room simulator; prelisten cross-fade; output gain; "Bypass" cross-fade; output peaks.

    The processed signal leaves the room simulator latencySamples later (the latency reported to
    the host), so both dry copies are delayed by as much and bypass, prelisten and their fades
    stay sample-aligned with processing.

    The room simulator needs the ensemble's global set and render pipeline. A path built without
    an ensemble (the chain's own tests) has no room to simulate: its room stage then only delays
    the offset signal by latencySamples, so the chain still passes the input. A path built on an
    ensemble must be destroyed before it (the owning processor deletes its path before it leaves
    the ensemble).

    Construct and destroy on the message thread or the host's thread of instance creation;
    prepare runs while processing is suspended; process on the audio thread. 'PiBy' and 'IOPr'
    are followed on the message thread and reach the audio thread only as ramp targets. */
class TmvAudioSignalPath : public AudioProcessingComponent,
                           public AsyncParameterListener
{
public:
    /** Samples by which the processed signal lags the input. */
    static constexpr int latencySamples = 192;

    /** ensemble may be null: no room stage and no global gain or solo. */
    TmvAudioSignalPath (ParameterSet& instanceParameters, EnsembleServices* ensemble);
    ~TmvAudioSignalPath() override;

    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept override;
    void reset() noexcept override;

    /** Every stage's targets from the current parameters, the room stage's first frame, then a
        reset, so the next block plays the restored scene without a ramp (see the base). */
    void applyCurrentState() override;

    /** Seconds the output goes on after the input has ended, beyond the latency: the room
        stage's tail (0 without an ensemble). Any thread. */
    double getTailSeconds() const noexcept override { return roomSimulator != nullptr ? roomSimulator->getTailSeconds() : 0.0; }

    /** Message thread: re-reads 'PiBy' and 'IOPr' into the bypassers' targets. */
    void handleParameterChanges() override;

    /** The 'PiBy' and 'IOPr' states last read (any thread). */
    bool isBypassOn() const noexcept { return bypassOn.load(); }
    bool isPrelistenOn() const noexcept { return prelistenOn.load(); }

    const AudioProcessingComponentList& getChildren() const noexcept { return children; }
    Bypasser& getBypass() noexcept { return bypass; }
    Bypasser& getPrelisten() noexcept { return prelisten; }
    InputOffset& getInputOffset() noexcept { return inputOffset; }
    InputOffsetDetector& getDetector() noexcept { return detector; }
    OutputGain& getOutputGain() noexcept { return outputGain; }
    /** The room stage (a child of the chain); null when the path was built without an ensemble. */
    RoomSimulator* getRoomSimulator() noexcept { return roomSimulator; }
    LevelBroadcaster& getLevels() noexcept { return levels; }

private:
    ParameterSet& parameters;
    AudioProcessingComponentList children;
    StereoChannelConverter converter;
    Bypasser bypass;
    InputOffset inputOffset;
    // Not a child: prepared with the path, never reset with it.
    InputOffsetDetector detector;
    Bypasser prelisten;
    // The room simulator, or the plain latency stage of a path without an ensemble; the plain
    // pointer is set while roomStage is built, so it is declared first.
    RoomSimulator* roomSimulator = nullptr;
    std::unique_ptr<AudioProcessingComponent> roomStage;
    OutputGain outputGain;
    LevelBroadcaster levels;

    std::atomic<bool> bypassOn { false };
    std::atomic<bool> prelistenOn { false };
};
} // namespace tmv
