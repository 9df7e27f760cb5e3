#include "audio/room/SingleChannelBypasser.h"

#include "audio/dsp/LocalVectorOps.h"
#include "audio/dsp/RampedBlocks.h"

#include <cstring>

namespace tmv
{
SingleChannelBypasser::SingleChannelBypasser()
{
    dry.setTarget (0.0f);
    wet.setTarget (1.0f);
    reset();
}

void SingleChannelBypasser::setBypassed (bool shouldBeBypassed) noexcept
{
    wet.setTarget (shouldBeBypassed ? 0.0f : 1.0f);
    dry.setTarget (shouldBeBypassed ? 1.0f : 0.0f);
}

void SingleChannelBypasser::prepare (const PlaybackConfiguration& configuration)
{
    const auto length = juce::jmax (1, configuration.getBlockSize());

    if (length != dryCopyLength)
    {
        dryCopy.free();
        dryCopy.allocate ((size_t) length, true);
        dryCopyLength = length;
    }

    localvec::vectorZero (dryCopy.get(), dryCopyLength);
    const auto rampLength = (float) juce::roundToInt (0.2 * configuration.getSampleRate());
    dry.setRampLength (rampLength);
    wet.setRampLength (rampLength);
}

void SingleChannelBypasser::reset() noexcept
{
    dry.jumpToTarget();
    wet.jumpToTarget();

    if (dryCopyLength > 0)
        localvec::vectorZero (dryCopy.get(), dryCopyLength);

    state.store (computeState());
}

std::int32_t SingleChannelBypasser::computeState() const noexcept
{
    if (! wet.isRamping())
        return dry.getAppliedTarget() == 1.0f ? 0 : 1;

    return wet.getAppliedTarget() == 1.0f ? 3 : 2;
}

bool SingleChannelBypasser::isBypassed() noexcept
{
    dry.update();
    wet.update();
    return ! wet.isRamping() && dry.getAppliedTarget() == 1.0f;
}

bool SingleChannelBypasser::isProcessing() noexcept
{
    dry.update();
    wet.update();
    return ! wet.isRamping() && dry.getAppliedTarget() != 1.0f;
}

void SingleChannelBypasser::beginBlock (const float* samples, int n) noexcept
{
    dry.update();
    wet.update();
    const auto newState = computeState();

    if (state.exchange (newState) != newState)
        if (auto* l = listener.load())
            l->bypassStateChanged();

    if (newState != 1)
        std::memcpy (dryCopy.get(), samples, sizeof (float) * (size_t) n);
}

void SingleChannelBypasser::endBlock (float* samples, int n) noexcept
{
    if (state.load() == 1)
        return;

    applyRampedGain (dryCopy.get(), dry, n);
    applyRampedGain (samples, wet, n);
    localvec::vectorAdd (dryCopy.get(), samples, samples, n);
}
} // namespace tmv
