/*
 * Moves a stage between its processed signal and another one under one of two laws that share the
 * interface but not their state. Under the ramped law, setBypassed only sets ramp targets, and
 * beginBlock must run before each block to take them and store the state. Under the counted law
 * everything lives in one atomic word that switches and the audio thread both change by
 * compare-and-exchange; mix or fadeToSilence reads it once per block and advance writes the
 * progress back.
 */
#include "audio/dsp/CrossFade.h"

#include "audio/dsp/LocalVectorOps.h"
#include "audio/dsp/RampedBlocks.h"

namespace tmv
{
CrossFade::CrossFade (Law fadeLaw, State initial) noexcept
    : law (fadeLaw),
      word (pack (initial, 0)),
      state (initial)
{
    // The ramps start on their targets, so the first block does not fade in from some other gain.
    dry.setTarget (initial == bypassed ? 1.0f : 0.0f);
    wet.setTarget (initial == bypassed ? 0.0f : 1.0f);
    dry.jumpToTarget();
    wet.jumpToTarget();
}

std::uint64_t CrossFade::requested (std::uint64_t w, bool shouldBeBypassed) const noexcept
{
    const auto s = stateOf (w);
    const auto r = remainingOf (w);

    // A fade that turns round continues from the gain it has reached: r samples left of one
    // direction are length - r of the other.
    const auto fadeLength = length.load();
    // With a length of 100 and 30 samples left towards bypass, the other signal's gain is 0.7.
    // Turned round, 70 are left, so 30 are done and the gain is 1 - 0.3 = 0.7 again: no jump.
    const auto mirrored = juce::jlimit (0, fadeLength, fadeLength - r);

    if (shouldBeBypassed)
    {
        // clang-format off
        if (s == processing)         return pack (fadingToBypass, fadeLength);
        if (s == fadingToProcessing) return pack (fadingToBypass, mirrored);
        // clang-format on
    }
    else
    {
        // clang-format off
        if (s == bypassed)           return pack (fadingToProcessing, fadeLength);
        if (s == fadingToBypass)     return pack (fadingToProcessing, mirrored);
        // clang-format on
    }

    // A request for the direction already taken, or for the end already reached, gives the same
    // word back, which callers read as nothing to do.
    return w;
}

void CrossFade::setBypassed (bool shouldBeBypassed) noexcept
{
    if (law == Law::ramped)
    {
        wet.setTarget (shouldBeBypassed ? 0.0f : 1.0f);
        dry.setTarget (shouldBeBypassed ? 1.0f : 0.0f);
        return;
    }

    auto w = word.load();

    for (;;)
    {
        const auto next = requested (w, shouldBeBypassed);

        // A failed exchange loads the current word into w, so the next pass works out the switch
        // from what another thread has just written.
        if (next == w || word.compare_exchange_strong (w, next))
            return;
    }
}

void CrossFade::jumpTo (State stable) noexcept
{
    jassert (! isFading (stable));
    dry.setTarget (stable == bypassed ? 1.0f : 0.0f);
    wet.setTarget (stable == bypassed ? 0.0f : 1.0f);
    dry.jumpToTarget();
    wet.jumpToTarget();
    state.store (stable);
    word.store (pack (stable, 0));
}

void CrossFade::prepare (std::int32_t fadeLength) noexcept
{
    if (law == Law::ramped)
    {
        dry.setRampLength ((float) fadeLength);
        wet.setRampLength ((float) fadeLength);
        return;
    }

    length.store (fadeLength);
    auto w = word.load();

    // Only the samples left become 0. A fading state survives with its fade at the end: the next
    // mix gives progress 1 throughout, and advance then settles the state.
    while (! word.compare_exchange_strong (w, pack (stateOf (w), 0)))
    {
    }
}

void CrossFade::reset() noexcept
{
    if (law == Law::ramped)
    {
        dry.jumpToTarget();
        wet.jumpToTarget();
        state.store (computeState());
        return;
    }

    // Retried like a switch, so a request arriving at the same time is not overwritten by a stale
    // word.
    auto w = word.load();

    for (;;)
    {
        const auto s = stateOf (w);
        // clang-format off
        const auto next = s == fadingToBypass ? pack (bypassed, 0) : s == fadingToProcessing ? pack (processing, 0) : w;
        // clang-format on

        if (next == w || word.compare_exchange_strong (w, next))
            return;
    }
}

CrossFade::State CrossFade::beginBlock() noexcept
{
    if (law == Law::counted)
        return getState();

    dry.update();
    wet.update();
    const auto newState = computeState();

    // The new state is stored before the listener is called, so getState already returns it there.
    // The exchange reports each change once.
    if (state.exchange (newState) != newState)
        if (auto* l = listener.load())
            l->bypassStateChanged();

    return newState;
}

CrossFade::State CrossFade::getState() const noexcept
{
    return (State) (law == Law::ramped ? state.load() : stateOf (word.load()));
}

CrossFade::State CrossFade::computeState() const noexcept
{
    if (law == Law::counted)
        return getState();

    // The wet ramp alone tells whether a fade runs, which relies on both ramps getting the same
    // length and opposite targets. The targets are exactly 0 or 1, so comparing floats for
    // equality is sound.
    if (! wet.isRamping())
        return dry.getAppliedTarget() == 1.0f ? bypassed : processing;

    return wet.getAppliedTarget() == 1.0f ? fadingToProcessing : fadingToBypass;
}

bool CrossFade::isBypassed() noexcept
{
    if (law == Law::counted)
        return getState() == bypassed;

    dry.update();
    wet.update();
    return ! wet.isRamping() && dry.getAppliedTarget() == 1.0f;
}

bool CrossFade::isProcessing() noexcept
{
    if (law == Law::counted)
        return getState() == processing;

    dry.update();
    wet.update();
    return ! wet.isRamping() && dry.getAppliedTarget() != 1.0f;
}

void CrossFade::mix (juce::AudioBuffer<float>& processed, juce::AudioBuffer<float>& other, int n) noexcept
{
    const auto mixed = juce::jmin (processed.getNumChannels(), other.getNumChannels());

    if (law == Law::ramped)
    {
        // The other buffer is scaled in place, so its contents are changed after the call.
        // Processed channels without a counterpart are still faded by the wet gain.
        applyRampedGainToBuffer (other, dry, n);
        applyRampedGainToBuffer (processed, wet, n);

        for (int c = 0; c < mixed; ++c)
            localvec::vectorAdd (other.getReadPointer (c), processed.getReadPointer (c), processed.getWritePointer (c), n);

        return;
    }

    // One load gives a state and a count that belong together, and all channels fade from it even
    // if a switch comes during the block.
    const auto w = word.load();
    const auto s = stateOf (w);

    if (! isFading (s))
        return;

    const auto toBypass = s == fadingToBypass;
    const auto done = length.load() - remainingOf (w);

    for (int c = 0; c < processed.getNumChannels(); ++c)
    {
        auto* out = processed.getWritePointer (c);
        const auto* in = c < mixed ? other.getReadPointer (c) : nullptr;

        for (int i = 0; i < n; ++i)
        {
            // With a length of 4 and a fresh fade, the samples carry 0.25, 0.5, 0.75 and 1. Past
            // the end, progressAt holds the gain at 1, so a block may outlast the fade.
            const auto progress = progressAt (done + i + 1);
            const auto otherGain = toBypass ? progress : 1.0f - progress;
            out[i] = in != nullptr ? (1.0f - otherGain) * out[i] + otherGain * in[i] : (1.0f - otherGain) * out[i];
        }
    }

    advance (w, n);
}

void CrossFade::fadeToSilence (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    jassert (law == Law::counted);
    const auto w = word.load();
    const auto s = stateOf (w);

    if (s == processing)
        return;

    if (s == bypassed)
    {
        if (! buffer.hasBeenCleared())
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);

        return;
    }

    const auto fadeLength = length.load();
    const auto remaining = remainingOf (w);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        // Each channel counts down its own copy, so all get the same gains; the shared count moves
        // once, in advance.
        auto r = remaining;

        for (int i = 0; i < n; ++i)
        {
            if (r > 0)
            {
                // Progress is taken before the count drops: a fresh fade of 4 carries 0, 0.25, 0.5
                // and 0.75. Towards processing, samples after the end keep their full level.
                const auto progress = progressAt (fadeLength - r);
                samples[i] *= (s == fadingToBypass ? 1.0f - progress : progress);
                --r;
            }
            else if (s == fadingToBypass)
            {
                samples[i] = 0.0f;
            }
        }
    }

    advance (w, n);
}

void CrossFade::advance (std::uint64_t w, int n) noexcept
{
    const auto s = stateOf (w);
    const auto r = juce::jmax (0, remainingOf (w) - n);
    const auto after = r > 0 ? pack (s, r) : pack (s == fadingToBypass ? bypassed : processing, 0);

    // A switch that came in meanwhile is applied on top of this block's progress; its kind shows
    // in the word it left (only switches write fading states).
    auto expected = w;
    auto desired = after;

    while (! word.compare_exchange_strong (expected, desired))
    {
        const auto switchedState = stateOf (expected);

        // A stable state here means the fade was ended or jumped elsewhere during the block; that
        // word stands and this block's progress is dropped.
        if (! isFading (switchedState))
            return;

        // With a length of 100, 40 left towards bypass and a block of 10, after holds 30. A turn
        // made meanwhile had left 60; applied on top of 30 it becomes 70.
        desired = requested (after, switchedState == fadingToBypass);
    }
}
} // namespace tmv
