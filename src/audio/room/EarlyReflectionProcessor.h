#pragma once

#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/reflections/ReflectionRenderer.h"
#include "stage/render/RoomRenderComponent.h"
#include "stage/render/RoomSimulatorRouting.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tmv
{
class MicrophoneMixer;
class SharedReflectionTables;
class RoomSimulatorInputRouter;

/** The early reflections of every path of the frame in force, each added into the mixer channel
    of its capsule by the path's own renderer.

    Threading: prepare, reset and rebuildFromFrame on the message or preparing thread while the room
    simulator is silent or suspended (renderers are created and deleted only there);
    updateFromFrame on the message thread while audio runs (it only posts tap sets); setGain on any
    thread; process on the audio thread. */
class EarlyReflectionProcessor : public RoomRenderComponent
{
public:
    EarlyReflectionProcessor() = default;

    /** The configuration for the renderers it builds and the convolvers' shared transform scratch;
        existing renderers are re-prepared and set up again when it differs. */
    void prepare (const PlaybackConfiguration& newConfiguration);
    /** Resets every renderer. */
    void reset() noexcept;

    /** Follows the frame's reflection switch; builds one renderer per path when the count differs,
        then rebuilds each from its path. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    /** Posts every path's new taps; the renderers cross-fade to them. */
    void updateFromFrame (const RenderFrame& frame) override;

    /** Audio thread: adds n samples of reflections into the mixer's channels. */
    void process (const RoomSimulatorInputRouter& router, MicrophoneMixer& mixer, int n) noexcept;

    /** The ensemble's shared tables, which the renderers built from now on take their responses'
        spectra and cross-fade curves from (null: each builds its own). Message thread, before
        the first frame. */
    void setSharedTables (std::shared_ptr<SharedReflectionTables> tables);
    const std::shared_ptr<SharedReflectionTables>& getSharedTables() const noexcept { return sharedTables; }

    /** Reflection gain (linear), the target of every renderer's gain ramp. Message thread (the
        renderer list must not change meanwhile). */
    void setGain (float newGain) noexcept;
    float getGain() const noexcept { return gain.load(); }

    bool isEnabled() const noexcept { return enabled; }
    const PlaybackConfiguration& getConfiguration() const noexcept { return configuration; }
    int getNumRenderers() const noexcept { return renderers.size(); }
    /** The transform scratch and block buffers the renderers take turns with. */
    TransformScratch& getTransformScratch() noexcept { return transformScratch; }
    ReflectionBlockScratch& getBlockScratch() noexcept { return blockScratch; }
    ReflectionRenderer* getRenderer (int index) const noexcept { return renderers[index]; }
    /** The renderer whose tap history renderer i reads (null: its own). */
    const ReflectionRenderer* getSharedHistoryOwner (int index) const noexcept { return sharedHistoryOwners[index]; }

    /** Test seam: later rebuilds draw the tap renderers' burst phases from juce::Random (seed)
        instead of a time-seeded generator. */
    void setStaggerSeed (juce::int64 seed) noexcept
    {
        seeded = true;
        staggerSeed = seed;
    }

private:
    void shareHistories (const RenderFrame& frame);
    void staggerBursts();

    bool enabled = false;
    std::atomic<float> gain { 1.0f };
    static_assert (std::atomic<float>::is_always_lock_free);
    PlaybackConfiguration configuration;
    std::shared_ptr<SharedReflectionTables> sharedTables; // kept alive while renderers may ask it
    TransformScratch transformScratch;                    // the renderers' convolvers take turns with it
    ReflectionBlockScratch blockScratch;                  // the renderers' block buffers, in turns too
    juce::OwnedArray<ReflectionRenderer> renderers;
    juce::Array<bool> leadsOthers;                              // per renderer: others read its history
    juce::Array<const ReflectionRenderer*> sharedHistoryOwners; // per renderer: whose history it reads
    bool seeded = false;
    juce::int64 staggerSeed = 0;
};
} // namespace tmv
