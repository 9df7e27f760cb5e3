#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
/** One early reflection of one speaker-to-capsule path, as a room's tap builder gives it. */
struct ReflectionTap
{
    /** Linear gain; its sign is the polarity. */
    float gain = 0.0f;
    /** Delay in ms, relative to the room's offset. */
    float delay = 0.0f;
};

/** The taps of one reflection path processor, in the builder's order. */
using ReflectionTapList = juce::Array<ReflectionTap>;

/** One tap list per reflection path processor of a renderer; empty for a room without a tail. */
using ReflectionTapLists = juce::Array<ReflectionTapList>;
} // namespace tmv
