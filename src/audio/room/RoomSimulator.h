#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/room/RenderFrameManager.h"
#include "audio/room/RoomSimulatorSignalPath.h"
#include "audio/room/SilenceCrossFadeBypasser.h"
#include "stage/render/RoomRenderComponent.h"
#include "stage/render/SoundSourceManager.h"

#include <atomic>

namespace tmv
{
class ParameterSet;
class RoomRenderPipeline;

/** The stage of an instance's signal path that turns its stereo input into what the microphone
    set-up picks up from its source: direct sound and early reflections of every path, mixed to
    stereo. Frames come from the instance's source manager through the frame manager; a frame of
    another structure is applied only while the stage is silent.

    Threading: process on the audio thread, which makes one try of the frame lock per block; the
    message thread's muteNow makes one try too, so neither waits for the other. Frames are applied
    on the message thread; prepare and reset may run on the initialisation thread while processing
    is suspended, and share the signal path's apply lock with frame application. The stage starts
    silent and leaves silence only after a rebuild, so the signal path never runs without a
    generator. */
class RoomSimulator : public AudioProcessingComponent,
                      public RenderListener
{
public:
    /** The pipeline may be null (nothing is then rendered). Message thread. */
    RoomSimulator (ParameterSet& instanceParameters, ParameterSet& globalParameters, RoomRenderPipeline* pipeline);
    ~RoomSimulator() override;

    void prepare (const PlaybackConfiguration& newConfiguration) override;
    /** Input and output may be the same buffer. A block that cannot be processed (longer than
        prepared, or while the message thread forces silence) is silent. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept override;
    void reset() noexcept override;

    /** The levels and the mixer from the current parameters, the ensemble's room and microphones
        rendered when they changed, this source's frame built and applied, the stage passing and
        every ramp at its target. Message thread, processing suspended (see the base). */
    void applyCurrentState() override;

    bool frameNeedsRebuild (const RenderFrame& newFrame, const RenderFrame* currentFrame) override;
    void setMuted (bool muted) override { silence.setSilent (muted); }
    void muteNow() override;
    bool isMuted() override { return silence.isSilent(); }
    void rebuildFromFrame (const RenderFrame& frame) override;
    void updateFromFrame (const RenderFrame& frame) override;

    /** Seconds the stage's output goes on after its input has ended, beyond the signal path's
        latency, for the frame in force: the longest direct delay behind the nearest path plus the
        reach of the reflections (the room's latest tap and its response). Before the first frame,
        the longest the direct lines allow (0.1 s). Any thread. */
    double getTailSeconds() const noexcept override { return tailSeconds.load(); }

    /** The tail of a frame (see getTailSeconds). Pure. */
    static double tailSecondsOf (const RenderFrame& frame);

    SoundSourceManager& getSourceManager() noexcept { return sourceManager; }
    RenderFrameManager& getFrameManager() noexcept { return frameManager; }
    SilenceCrossFadeBypasser& getSilence() noexcept { return silence; }
    RoomSimulatorSignalPath& getSignalPath() noexcept { return signalPath; }
    const AudioProcessingComponentList& getChildren() const noexcept { return children; }
    juce::SpinLock& getFrameLock() noexcept { return frameLock; }

private:
    AudioProcessingComponentList children;
    SoundSourceManager sourceManager;
    RenderFrameManager frameManager;
    SilenceCrossFadeBypasser silence;
    RoomSimulatorSignalPath signalPath;
    juce::SpinLock frameLock;
    std::atomic<double> tailSeconds { 0.1 };
    static_assert (std::atomic<double>::is_always_lock_free);
};
} // namespace tmv
