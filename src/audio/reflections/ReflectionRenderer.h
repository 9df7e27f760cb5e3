#pragma once

#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/dsp/RampedValue.h"
#include "audio/reflections/ReflectionPathProcessor.h"
#include "audio/reflections/TransientRemover.h"
#include "stage/geometry/ReflectionTap.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
class RenderFrame;
class SharedReflectionTables;
class TmvRoom;

/** The early reflections of one speaker-to-capsule path: the path's input, optionally without its
    transients, through the room's reflection path processors, added with the ramped
    early-reflection gain into the capsule's channel.

    Threading: prepare, setPathCount and rebuildFromFrame on the message thread while the room
    simulator is silent (or the preparing thread while processing is suspended); updateTaps on the
    message thread also while audio runs (it only posts tap sets); setGainTarget on any thread;
    process on the audio thread. */
class ReflectionRenderer
{
public:
    ReflectionRenderer() = default;

    /** Keeps the configuration; prepares the transient remover, the gain ramp (0.2 s), the two
        work buffers (block size, zeroed) and every path processor. */
    void prepare (const PlaybackConfiguration& newConfiguration);

    /** Re-prepares for a new configuration and sets up again what depends on it (tails and their
        responses, cross-fade curves, tap delays in samples); then a reset. Needs a rebuild first. */
    void reprepare (const PlaybackConfiguration& newConfiguration);

    /** Brings the processors to count (new ones prepared) when count or the active flag changed,
        then sizes every processor's ring for its tail length in ms. */
    void setPathCount (int count, int newActive, const juce::Array<float>& tailLengthsMs);

    /** A structural change: the room's tail, the taps, the cross-fade mode and transient removal of
        the frame's path i, then a reset, so the new taps are in force at once. */
    void rebuildFromFrame (const RenderFrame& frame, int pathIndex);

    /** Builds the room's taps of the frame's path i and posts them to the tap renderers, which
        cross-fade to them. Allocates; message thread. */
    void updateTaps (const RenderFrame& frame, int pathIndex);

    /** The gain ramp jumps to its target; convolvers, rings and tap exchanges start afresh. */
    void reset();

    /** Where the processors take the room's response spectra and the cross-fade curves from at
        their next set-up (null: built for each alone). Message thread, before prepare; the tables
        outlive this renderer's use of them. */
    void setSharedTables (SharedReflectionTables* tables) noexcept;

    /** The transform scratch every path processor's convolver uses from now on (null: their own).
        Message thread while the room simulator is silent; it outlives this renderer's use of it. */
    void useTransformScratch (TransformScratch* scratch) noexcept;

    /** Takes its transient-free and sum buffers, and its processors their block buffers, from the
        scratch from now on (null: buffers of their own). Message thread while the room simulator
        is silent; the scratch outlives this use and is sized for the block size. */
    void useBlockScratch (ReflectionBlockScratch* scratch);

    /** Linear early-reflection gain the ramp moves to; any thread. */
    void setGainTarget (float newGain) noexcept { gain.setTarget (newGain); }

    /** Audio thread: ADDS n samples of the path's reflections of the source into the destination. */
    void process (const float* source, float* destination, int n) noexcept;

    /** Asks the caches for what the next process of n samples reads first (a hint only). Audio thread. */
    void prefetch (int n) const noexcept;

    /** Lets every path processor's tap renderer read the history of the owner's, which is fed the
        same input divided by the scale (linear; null owner: each keeps its own again). Message
        thread while the room simulator is silent, after both were rebuilt from the same frame. */
    void shareHistoryOf (const ReflectionRenderer* owner, float scale = 1.0f);

    /** Audio thread: feeds the tap history others share without rendering (its output is not
        wanted), with the transients removed first when the path removes them. */
    void keepHistory (const float* source, int n) noexcept;

    /** Whether the path would write the same history as the other path fed the same input: the
        same tails and, when transients are removed, the same state of the transient remover. */
    bool writesSameHistoryAs (const ReflectionRenderer& other) const noexcept;

    int getNumProcessors() const noexcept { return processors.size(); }
    ReflectionPathProcessor* getProcessor (int index) const noexcept { return processors[index]; }
    int getActive() const noexcept { return active; }
    bool getRemoveTransients() const noexcept { return removeTransients; }
    RampedValue& getGain() noexcept { return gain; }
    const ReflectionTapLists& getLastTaps() const noexcept { return lastTaps; }

private:
    void setUpTail (const TmvRoom& room);
    void postTaps();

    /** Hands use (input, done, m) the source in chunks of at most chunk samples (none for a chunk
        of 0), each with its transients removed into transientFree first when the path removes
        them; done is where the chunk starts. Audio thread. */
    template <typename Use>
    void forEachChunk (const float* source, int n, FloatBuffer& transientFree, int chunk, Use&& use) noexcept;

    PlaybackConfiguration configuration;
    RampedValue gain;
    int active = 0;
    juce::OwnedArray<ReflectionPathProcessor> processors;
    FloatBuffer transientFree;
    FloatBuffer sum;
    TransientRemover transientRemover;
    bool removeTransients = false;
    SharedReflectionTables* sharedTables = nullptr;
    TransformScratch* transformScratch = nullptr;
    ReflectionBlockScratch* blockScratch = nullptr; // in place of transientFree and sum while set

    // What the last rebuild and update gave, kept for a re-preparation; message thread.
    const TmvRoom* room = nullptr;
    bool morph = false;
    ReflectionTapLists lastTaps;

    JUCE_DECLARE_NON_COPYABLE (ReflectionRenderer)
};
} // namespace tmv
