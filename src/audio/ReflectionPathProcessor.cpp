/*
 * Renders a path's taps into a scratch buffer, then has the convolver add the filtered result to
 * the output. Call prepare and setSharedTables before setReflectionIR, which uses the sample rate
 * and the tables as they stand at that moment.
 */
#include "audio/ReflectionPathProcessor.h"

#include "audio/ReflectionIR.h"
#include "vector/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
void ReflectionPathProcessor::prepare (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
    // At least 1, so a configured block size of 0 still gives a usable tapBuffer.
    const auto blockSize = std::max (configuration.getBlockSize(), 1);
    convolver.prepare (reflectionBlockSize (configuration.getSampleRate()), blockSize);
    tapRenderer.setConfiguration (configuration);
    tapBuffer.setSize (blockSize);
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

void ReflectionPathProcessor::process (const float* input, float* output, int n) noexcept
{
    const auto chunk = tapBuffer.size();
    // With a chunk of 0 the loop below would never advance.
    if (chunk == 0)
        return;

    for (int done = 0; done < n;)
    {
        // Blocks longer than tapBuffer are split: n = 1200 with a chunk of 512 runs as 512, 512
        // and 176.
        const auto m = std::min (n - done, chunk);
        vector::vectorZero (tapBuffer.data(), m); // m above 0: status not read
        tapRenderer.process (input + done, tapBuffer.data(), m);
        convolver.process (tapBuffer.data(), output + done, m);
        done += m;
    }
}
} // namespace tmv
