#pragma once

#include "stage/geometry/ImageSourceReflection.h"
#include "stage/microphones/MicrophoneCapsule.h"
#include "stage/sources/SoundSourceSetup.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** Distance in m and linear gain of one image. */
struct DistanceAndGain
{
    float distance = 0.0f;
    float gain = 0.0f;
};

/** One speaker-to-capsule pair with the visible images of the capsule, ascending by order; index 0
    is the direct sound. Built on the message thread, owned by its render frame, read-only after. */
class SourceCapsulePath
{
public:
    /** Shortest distance in m a path reports (that of its images). */
    static constexpr float minimumDistance = ImageSourceReflection::minimumDistance;
    /** s per m at 343 m/s. */
    static constexpr float secondsPerMetre = 0.002915452f;

    SourceCapsulePath();

    /** Distance and gain of reflection i: source directivity x 4 / distance x capsule pickup x
        1 / (0.2 order + 1). i must index an existing reflection. */
    DistanceAndGain reflectionDistanceAndGain (int index) const noexcept;
    DistanceAndGain directDistanceAndGain() const noexcept { return reflectionDistanceAndGain (0); }
    /** Reflection 0's delay in ms at 343 m/s; 0 without reflections. */
    float directDelayMs() const noexcept;

    SoundSourceSpeaker speaker;
    MicrophoneCapsule capsule;
    juce::Array<ImageSourceReflection> reflections;
};
} // namespace tmv
