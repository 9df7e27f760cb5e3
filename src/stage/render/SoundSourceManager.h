#pragma once

#include "stage/render/RenderFrame.h"
#include "stage/render/RoomSetupRenderListener.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/AsyncParameterListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tmv
{
class ParameterSet;
class RoomRenderPipeline;
class RoomRenderState;

/** Fills the frame's room, reserved flag and one path per routing entry, from the state (under
    its read lock) and the source set-up; a negative maxOrder means the state's. Every path starts
    with its direct sound. Message thread. */
void computeSourceCapsulePaths (RenderFrame& frame, const RoomRenderState& state, const SoundSourceSetup& source,
                                int maxOrder);

/** One instance's source renderer: turns the instance's scene parameters and the pipeline's
    results into a RenderFrame on its 250 ms tick, after something it depends on changed, and
    keeps the newest frame in a one-slot hand-over.

    Threading: rendering, the listener tick and takeNewestFrame run on the message thread;
    setPlaybackConfiguration may run on the path's initialisation thread (plain stores, then one
    atomic exchange). Lock order: source lock, the instance set's locks, the pipeline's read
    lock; the hand-over lock is taken alone. */
class SoundSourceManager final : public RoomSetupRenderListener,
                                 public AsyncParameterListener
{
public:
    /** Follows 'RSRo', 'SSSe', 'AirA', 'RoSS' and 'ReTr' of the instance set and registers with
        the pipeline (which may be null: nothing is then rendered). Message thread. */
    SoundSourceManager (ParameterSet& instanceParameters, RoomRenderPipeline* pipeline);
    ~SoundSourceManager() override;

    void handleRoomSetupChange() override { rebuildRenderRequest(); }
    /** A followed parameter changed: a new frame is wanted. */
    void handleParameterChanges() override { requestRender(); }

    /** The room simulator was prepared: copies its sample rate (Hz), channel counts and block size
        (samples), wants two output channels and requests a frame. Any thread. */
    void setPlaybackConfiguration (int sampleRateHz, int numInputs, int numOutputs, int blockSize);

    /** The newest finished frame, leaving the slot empty; null when none is waiting. */
    std::unique_ptr<RenderFrame> takeNewestFrame();

    /** Builds a frame and puts it into the slot, deleting a frame never taken. Nothing without a
        complete playback configuration or without a pipeline. */
    void rebuildRenderRequest();

private:
    ParameterSet& parameters;
    SoundSourceSetup sourceSetup;
    std::atomic<std::int32_t> sampleRate { 0 };
    std::atomic<std::int32_t> numInputs { 0 };
    std::atomic<std::int32_t> numOutputs { 0 };
    std::atomic<std::int32_t> blockSize { 0 };
    RoutingCache routingCache;
    std::unique_ptr<RenderFrame> handOverSlot;
    juce::CriticalSection handOverLock;
    juce::CriticalSection sourceLock;

    JUCE_DECLARE_NON_COPYABLE (SoundSourceManager)
};
} // namespace tmv
