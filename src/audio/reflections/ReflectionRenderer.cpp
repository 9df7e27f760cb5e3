/*
 * Adds one path's early reflections to a destination chunk by chunk: transients are removed if
 * wanted, the first processor renders into a zeroed sum, and the sum is added under the gain ramp.
 * Further processors are set up and given taps, but only the first is played, and only while
 * active is 1. rebuildFromFrame keeps the taps, modes and room address, from which reprepare
 * repeats the set-up. Where tap history is shared, its owner must run process or keepHistory on
 * the same samples before a reader.
 */
#include "audio/reflections/ReflectionRenderer.h"

#include "audio/dsp/RampedBlocks.h"
#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/SampleTap.h"
#include "stage/render/ReflectionTapBuilder.h"
#include "stage/render/RenderFrame.h"
#include "stage/rooms/TmvRoom.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
void ReflectionRenderer::prepare (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
    const auto rate = configuration.getSampleRate();
    const auto blockSize = std::max (configuration.getBlockSize(), 1);

    transientRemover.prepare ((float) rate);
    gain.setRampLength ((float) juce::roundToInt (0.2 * (double) rate));
    if (blockScratch == nullptr)
    {
        transientFree.setSize (blockSize);
        sum.setSize (blockSize);
    }

    for (auto* processor : processors)
        processor->prepare (configuration);
}

// The steps after prepare depend on it: setUpTail sizes rings and loads responses by the new rate,
// and postTaps converts the kept taps with the new rate and latency. Only the room's address was
// kept, so that room must still exist.
void ReflectionRenderer::reprepare (const PlaybackConfiguration& newConfiguration)
{
    prepare (newConfiguration);

    if (room != nullptr)
        setUpTail (*room);

    for (auto* processor : processors)
        processor->getTapRenderer().setCrossFadeMode (morph);

    postTaps();
    reset();
}

void ReflectionRenderer::setPathCount (int count, int newActive, const juce::Array<float>& tailLengthsMs)
{
    count = std::max (count, 0);

    if (count != processors.size() || newActive != active)
    {
        active = newActive;
        // When count grows, this length is negative and JUCE removes nothing.
        processors.removeRange (count, processors.size() - count);

        while (processors.size() < count)
        {
            auto* processor = processors.add (new ReflectionPathProcessor());
            // Set before prepare, so that with a block scratch the new processor sizes no tap
            // buffer of its own.
            processor->setSharedTables (sharedTables);
            processor->getConvolver().useScratch (transformScratch);
            processor->useBlockScratch (blockScratch);
            processor->prepare (configuration);
        }
    }

    const auto rate = (double) configuration.getSampleRate();
    for (int i = 0; i < processors.size(); ++i)
    {
        const auto tail = (double) tailLengthsMs[i]; // 0 beyond the list
        // Runs even for an unchanged count, as rate or tails may differ; 80 ms at 48 kHz gives
        // 3840 samples.
        processors.getUnchecked (i)->getTapRenderer().setMaxDelay (juce::roundToInt (tail * 0.001 * rate));
    }
}

void ReflectionRenderer::setSharedTables (SharedReflectionTables* tables) noexcept
{
    sharedTables = tables;
    for (auto* processor : processors)
        processor->setSharedTables (tables);
}

void ReflectionRenderer::useTransformScratch (TransformScratch* scratch) noexcept
{
    transformScratch = scratch;
    for (auto* processor : processors)
        processor->getConvolver().useScratch (scratch);
}

void ReflectionRenderer::useBlockScratch (ReflectionBlockScratch* scratch)
{
    blockScratch = scratch;
    for (auto* processor : processors)
        processor->useBlockScratch (scratch);

    if (scratch != nullptr)
    {
        transientFree.release();
        sum.release();
    }
    else
    {
        transientFree.setSize (std::max (configuration.getBlockSize(), 1));
        sum.setSize (std::max (configuration.getBlockSize(), 1));
    }
}

void ReflectionRenderer::setUpTail (const TmvRoom& newRoom)
{
    const auto tail = newRoom.getReflectionTail();
    setPathCount (tail.pathCount, tail.active, tail.maxTapDelaysMs);

    // The responses go to the first processor alone, the one process plays. Without a response A
    // nothing is loaded, and the convolver keeps what it holds.
    if (! processors.isEmpty() && tail.responseA != nullptr)
    {
        const ReflectionIR ir (tail.responseA, tail.sizeA, tail.responseB, tail.sizeB, tail.interpolationSteps);
        processors.getFirst()->setReflectionIR (ir);
    }
}

void ReflectionRenderer::rebuildFromFrame (const RenderFrame& frame, int pathIndex)
{
    room = frame.getRoom() != nullptr ? frame.getRoom() : &getDefaultRoom();
    setUpTail (*room);
    updateTaps (frame, pathIndex);

    morph = frame.getErMorphing();
    // A tap renderer plays nothing until its curves are built, so processors that setUpTail has
    // just added depend on this.
    for (auto* processor : processors)
        processor->getTapRenderer().setCrossFadeMode (morph);

    removeTransients = frame.getRemoveTransients();
    reset();
}

// Ring lengths stay as they are, so a tap too long for its ring is skipped in playback. An index
// without a path leaves the lists empty, and the renderers cross-fade to silence.
void ReflectionRenderer::updateTaps (const RenderFrame& frame, int pathIndex)
{
    lastTaps.clearQuick();
    const auto* path = frame.getPath (pathIndex);
    const auto* frameRoom = frame.getRoom() != nullptr ? frame.getRoom() : &getDefaultRoom();

    if (path != nullptr)
        buildReflectionTaps (lastTaps, *frameRoom, *path);

    postTaps();
}

void ReflectionRenderer::postTaps()
{
    const ReflectionTapList none;
    for (int k = 0; k < processors.size(); ++k)
    {
        auto* processor = processors.getUnchecked (k);
        // A reflection due after 960 samples, with a latency of 512, gets a tap delay of 448. A
        // processor without a list is sent an empty set, which replaces its old taps.
        const auto& taps = k < lastTaps.size() ? lastTaps.getReference (k) : none;
        // Moved earlier by the convolver's latency, so each reflection leaves it at its own delay.
        processor->getTapRenderer().postTaps (
            tapsToSampleTaps (taps, configuration.getSampleRate(), -processor->getLatency()));
    }
}

// Tap write positions restart at 0. A reader of a shared history skips chunks while its position
// disagrees with its owner's, so both must be reset together.
void ReflectionRenderer::reset()
{
    gain.jumpToTarget();

    for (auto* processor : processors)
    {
        processor->getConvolver().reset();
        processor->getTapRenderer().reset();
    }
}

void ReflectionRenderer::prefetch (int n) const noexcept
{
    if (active == 1 && ! processors.isEmpty())
        processors.getUnchecked (0)->prefetch (n);
}

template <typename Use>
void ReflectionRenderer::forEachChunk (const float* source, int n, FloatBuffer& transientFree, int chunk, Use&& use) noexcept
{
    if (chunk == 0)
        return;

    for (int done = 0; done < n;)
    {
        const auto m = std::min (n - done, chunk);
        const float* input = source + done;

        // The remover carries its envelopes from chunk to chunk, so chunks must be taken in order.
        if (removeTransients)
        {
            transientRemover.process (input, transientFree.data(), m);
            input = transientFree.data();
        }

        use (input, done, m);
        done += m;
    }
}

void ReflectionRenderer::process (const float* source, float* destination, int n) noexcept
{
    if (active != 1 || processors.isEmpty())
        return;

    auto* first = processors.getUnchecked (0);
    auto& sum = blockScratch != nullptr ? blockScratch->sum : this->sum;
    auto& transientFree = blockScratch != nullptr ? blockScratch->transientFree : this->transientFree;

    // The smaller buffer limits the chunk: 1000 samples through buffers of 480 go as 480, 480 and
    // 40.
    forEachChunk (source, n, transientFree, juce::jmin (sum.size(), transientFree.size()),
                  [&] (const float* input, int done, int m) noexcept {
                      vector::vectorZero (sum.data(), m); // m above 0: status not read
                      first->process (input, sum.data(), m);
                      addScaledRamped (destination + done, sum.data(), gain, m);
                  });
}
} // namespace tmv

namespace tmv
{
// Tap gains are multiplied by scale: with 0.5, an owner's sample of 0.8 counts as 0.4 here. The
// tap renderers hold plain pointers to the owner's, so sharing must end before the owner removes
// processors or is destroyed.
void ReflectionRenderer::shareHistoryOf (const ReflectionRenderer* owner, float scale)
{
    if (owner == this)
        owner = nullptr;

    for (int k = 0; k < processors.size(); ++k)
    {
        // JUCE's index operator gives null past the end, so processors the owner lacks keep their
        // own history.
        auto* other = owner != nullptr ? owner->processors[k] : nullptr;
        processors.getUnchecked (k)->getTapRenderer().shareHistoryOf (other != nullptr ? &other->getTapRenderer() : nullptr, scale);
    }
}

bool ReflectionRenderer::writesSameHistoryAs (const ReflectionRenderer& other) const noexcept
{
    if (active != other.active || processors.size() != other.processors.size() || removeTransients != other.removeTransients)
        return false;

    // Rings are whole blocks long, so tails of 3840 and 3900 samples at block size 480 both give
    // 4800 and match.
    for (int k = 0; k < processors.size(); ++k)
        if (processors.getUnchecked (k)->getTapRenderer().getRingLength() != other.processors.getUnchecked (k)->getTapRenderer().getRingLength())
            return false;

    // Two removers fed the same input from the same state stay alike sample by sample.
    return ! removeTransients
           || (transientRemover.getPeakEnvelope() == other.transientRemover.getPeakEnvelope()
               && transientRemover.getSlowEnvelope() == other.transientRemover.getSlowEnvelope()
               && transientRemover.getPeakRelease() == other.transientRemover.getPeakRelease()
               && transientRemover.getSlowAttack() == other.transientRemover.getSlowAttack()
               && transientRemover.getSlowRelease() == other.transientRemover.getSlowRelease());
}

// Moves the tap write position and the remover's state on as process would, so readers stay in
// step and later rendering finds an unbroken history. The convolver and gain ramp stand still.
void ReflectionRenderer::keepHistory (const float* source, int n) noexcept
{
    if (active != 1 || processors.isEmpty())
        return;

    auto& taps = processors.getUnchecked (0)->getTapRenderer();
    auto& transientFree = blockScratch != nullptr ? blockScratch->transientFree : this->transientFree;

    forEachChunk (source, n, transientFree, transientFree.size(),
                  [&taps] (const float* input, int, int m) noexcept { taps.record (input, m); });
}
} // namespace tmv
