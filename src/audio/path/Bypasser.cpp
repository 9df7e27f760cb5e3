#include "audio/path/Bypasser.h"

#include "audio/dsp/LocalVectorOps.h"
#include "audio/dsp/RampedBlocks.h"

namespace tmv
{
Bypasser::Bypasser()
{
    dry.setTarget (0.0f);
    wet.setTarget (1.0f);
    dry.jumpToTarget();
    wet.jumpToTarget();
}

void Bypasser::setBypassed (bool shouldBeBypassed) noexcept
{
    wet.setTarget (shouldBeBypassed ? 0.0f : 1.0f);
    dry.setTarget (shouldBeBypassed ? 1.0f : 0.0f);
}

Bypasser::State Bypasser::computeState() const noexcept
{
    if (! wet.isRamping())
        return dry.getAppliedTarget() == 1.0f ? bypassed : processing;

    return wet.getAppliedTarget() == 1.0f ? fadingToProcessing : fadingToBypass;
}

bool Bypasser::isBypassed() noexcept
{
    dry.update();
    wet.update();
    return ! wet.isRamping() && dry.getAppliedTarget() == 1.0f;
}

void Bypasser::beginBlock (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    dry.update();
    wet.update();
    const auto newState = computeState();

    if (state.exchange (newState) != newState)
        if (auto* l = listener.load())
            l->bypassStateChanged();

    for (int c = 0; c < 2; ++c)
    {
        const auto* source = buffer.getReadPointer (c);

        if (dryDelay > 0)
        {
            if (newState == processing)
                dryDelays[c].push (source, n);
            else
                dryDelays[c].process (source, dryCopy.getWritePointer (c), n);
        }
        else if (newState != processing)
        {
            localvec::vectorCopy (source, dryCopy.getWritePointer (c), n);
        }
    }
}

void Bypasser::endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (state.load() == processing)
        return;

    applyRampedGainToBuffer (dryCopy, dry, n);
    applyRampedGainToBuffer (buffer, wet, n);

    for (int c = 0; c < 2; ++c)
        localvec::vectorAdd (dryCopy.getReadPointer (c), buffer.getReadPointer (c), buffer.getWritePointer (c), n);
}

void Bypasser::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    dryCopy.setSize (2, juce::jmax (1, configuration.getBlockSize()), false, true, true);
    dryCopy.clear();

    const auto rampLength = (float) juce::roundToInt (0.2 * configuration.getSampleRate());
    dry.setRampLength (rampLength);
    wet.setRampLength (rampLength);

    for (auto& d : dryDelays)
        d.setSize (configuration, dryDelay);
}

void Bypasser::reset() noexcept
{
    dry.jumpToTarget();
    wet.jumpToTarget();
    state.store (dry.getAppliedTarget() != 1.0f ? processing : bypassed);
    dryCopy.clear();

    for (auto& d : dryDelays)
        d.clear();
}
} // namespace tmv
