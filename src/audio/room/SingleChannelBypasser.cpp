/*
 * Cross-fades one channel processed in place against its own input: beginBlock saves the input and
 * refreshes the fade state, the owner processes the samples, then endBlock mixes the two.
 */
#include "audio/room/SingleChannelBypasser.h"

#include "audio/dsp/LocalVectorOps.h"

#include <cstring>

namespace tmv
{
void SingleChannelBypasser::prepare (const PlaybackConfiguration& configuration)
{
    const auto length = juce::jmax (1, configuration.getBlockSize());

    // An unchanged block size keeps its memory and is only cleared below.
    if (length != dryCopyLength)
    {
        dryCopy.free();
        dryCopy.allocate ((size_t) length, true);
        dryCopyLength = length;
    }

    localvec::vectorZero (dryCopy.get(), dryCopyLength);
    fade.prepare (CrossFade::lengthFor (configuration.getSampleRate()));
}

void SingleChannelBypasser::reset() noexcept
{
    fade.reset();

    // Before the first prepare there is no copy to clear.
    if (dryCopyLength > 0)
        localvec::vectorZero (dryCopy.get(), dryCopyLength);
}

void SingleChannelBypasser::beginBlock (const float* samples, int n) noexcept
{
    // Saved now because the owner overwrites samples before endBlock; n must not exceed
    // dryCopyLength.
    if (fade.beginBlock() != CrossFade::processing)
        std::memcpy (dryCopy.get(), samples, sizeof (float) * (size_t) n);
}

void SingleChannelBypasser::endBlock (float* samples, int n) noexcept
{
    if (fade.getState() == CrossFade::processing)
        return;

    // One-channel views of the block and the copy (no allocation).
    float* processedChannels[] = { samples };
    float* dryChannels[] = { dryCopy.get() };
    juce::AudioBuffer<float> processed (processedChannels, 1, n);
    juce::AudioBuffer<float> dry (dryChannels, 1, n);
    fade.mix (processed, dry, n);
}
} // namespace tmv
