/*
 * Makes a reflection tail in two stages: the tap renderer sums delayed, scaled copies of the input
 * into a tap buffer, then the convolver filters that buffer and adds the result to the output. The
 * tap buffer is the block scratch's when one is set, otherwise this object's own. The sample rate
 * given to prepare also governs how the responses are resampled, so setReflectionIR must follow
 * prepare.
 */
#include "audio/reflections/ReflectionPathProcessor.h"

#include "audio/reflections/ReflectionIR.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
void ReflectionPathProcessor::prepare (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
    const auto blockSize = std::max (configuration.getBlockSize(), 1);
    convolver.prepare (reflectionBlockSize (configuration.getSampleRate()), blockSize);
    tapRenderer.setConfiguration (configuration);
    if (blockScratch == nullptr)
        tapBuffer.setSize (blockSize);
}

void ReflectionPathProcessor::useBlockScratch (ReflectionBlockScratch* scratch)
{
    blockScratch = scratch;
    tapRenderer.useBlockScratch (scratch);
    if (scratch != nullptr)
        tapBuffer.release();
    else
        tapBuffer.setSize (std::max (configuration.getBlockSize(), 1));
}

void ReflectionPathProcessor::setReflectionIR (const ReflectionIR& ir)
{
    convolver.loadResponses (ir, configuration.getSampleRate(), sharedTables);
}

void ReflectionPathProcessor::setSharedTables (SharedReflectionTables* tables) noexcept
{
    sharedTables = tables;
    tapRenderer.setSharedTables (tables);
}

void ReflectionPathProcessor::prefetch (int n) const noexcept
{
    const auto chunk = blockScratch != nullptr ? blockScratch->taps.size() : tapBuffer.size();
    n = std::min (n, chunk);
    tapRenderer.prefetch (n);
    convolver.prefetch (n);
}

void ReflectionPathProcessor::process (const float* input, float* output, int n) noexcept
{
    auto& taps = blockScratch != nullptr ? blockScratch->taps : tapBuffer;
    const auto chunk = taps.size();
    // With an empty buffer m would stay 0 and the loop would not end.
    if (chunk == 0)
        return;

    for (int done = 0; done < n;)
    {
        const auto m = std::min (n - done, chunk);
        // The tap renderer adds to this buffer, so without clearing, the previous chunk's taps
        // would be convolved again.
        vector::vectorZero (taps.data(), m); // m above 0: status not read
        tapRenderer.process (input + done, taps.data(), m);
        convolver.process (taps.data(), output + done, m);
        done += m;
    }
}
} // namespace tmv
