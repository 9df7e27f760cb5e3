#include "audio/room/SilenceCrossFadeBypasser.h"

namespace tmv
{
SilenceCrossFadeBypasser::State SilenceCrossFadeBypasser::getState() const noexcept
{
    return (State) stateOf (word.load());
}

std::int32_t SilenceCrossFadeBypasser::getRemaining() const noexcept
{
    return remainingOf (word.load());
}

std::uint64_t SilenceCrossFadeBypasser::requested (std::uint64_t w, bool shouldBeSilent) const noexcept
{
    const auto s = stateOf (w);
    const auto r = remainingOf (w);

    // A fade that turns round continues from the gain it has reached: r samples left of one
    // direction are length - r of the other (the next sample's gain stays r / length resp.
    // (length - r) / length).
    const auto fadeLength = length.load();
    const auto mirrored = juce::jlimit (0, fadeLength, fadeLength - r);

    if (shouldBeSilent)
    {
        if (s == passing)   return pack (fadingOut, fadeLength);
        if (s == fadingIn)  return pack (fadingOut, mirrored);
    }
    else
    {
        if (s == silent)    return pack (fadingIn, fadeLength);
        if (s == fadingOut) return pack (fadingIn, mirrored);
    }

    return w;
}

void SilenceCrossFadeBypasser::setSilent (bool shouldBeSilent) noexcept
{
    auto w = word.load();

    for (;;)
    {
        const auto next = requested (w, shouldBeSilent);

        if (next == w || word.compare_exchange_strong (w, next))
            return;
    }
}

void SilenceCrossFadeBypasser::applyFade (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    auto w = word.load();
    const auto s = stateOf (w);

    if (s == passing)
        return;

    const auto numChannels = juce::jmin (configuration.getNumOutputs(), buffer.getNumChannels());

    if (s == silent)
    {
        if (! buffer.hasBeenCleared())
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);

        return;
    }

    const auto fadeLength = length.load();
    const auto r0 = remainingOf (w);
    auto r = r0;
    const auto lengthF = (float) fadeLength;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        r = r0;

        for (int i = 0; i < n; ++i)
        {
            if (r > 0)
            {
                const auto progress = (float) (fadeLength - r) / lengthF;
                samples[i] *= (s == fadingOut ? 1.0f - progress : progress);
                --r;
            }
            else if (s == fadingOut)
            {
                samples[i] = 0.0f;
            }
        }
    }

    if (numChannels == 0)
        r = juce::jmax (0, r0 - n);

    const auto after = r > 0 ? pack (s, r) : pack (s == fadingOut ? silent : passing, 0);

    // A request that came in meanwhile is applied on top of this block's progress; its kind
    // shows in the word it left (only requests write fading states).
    auto expected = w;
    auto desired = after;

    while (! word.compare_exchange_strong (expected, desired))
    {
        const auto requestedState = stateOf (expected);

        if (requestedState != fadingOut && requestedState != fadingIn)
            return;

        desired = requested (after, requestedState == fadingOut);
    }
}

void SilenceCrossFadeBypasser::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    length.store (juce::roundToInt (0.2 * configuration.getSampleRate()));

    auto w = word.load();

    while (! word.compare_exchange_strong (w, pack (stateOf (w), 0)))
    {
    }
}

void SilenceCrossFadeBypasser::reset() noexcept
{
    auto w = word.load();

    for (;;)
    {
        const auto s = stateOf (w);
        const auto next = s == fadingOut ? pack (silent, 0) : s == fadingIn ? pack (passing, 0) : w;

        if (next == w || word.compare_exchange_strong (w, next))
            return;
    }
}
} // namespace tmv
