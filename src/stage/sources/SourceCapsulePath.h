#pragma once

#include "stage/microphones/MicrophoneCapsule.h"
#include "stage/microphones/MirroredCapsule.h"
#include "stage/sources/SoundSourceSetup.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** One visible image of a capsule as heard from a speaker; plain value. */
struct ImageSourceReflection
{
    ImageSourceReflection() noexcept = default;
    /** Copies only the first order surface indices; the rest stay 0. */
    ImageSourceReflection (const ImageSourceReflection& other) noexcept;
    ImageSourceReflection& operator= (const ImageSourceReflection& other) noexcept;

    /** m from the speaker's stage position to the capsule image, never below minimumDistance. */
    float distance = 0.0f;
    /** Cosine between the speaker's direction and the unit vector u from the speaker to the image. */
    float cosSrc = 0.0f;
    /** -(u . image direction): 1 when the image faces the speaker. */
    float cosMic = 0.0f;
    /** Number of reflections: 0 direct sound, 1 or 2. */
    std::int32_t order = 0;
    /** Reflecting surfaces in the room model's order, first reflection first. */
    std::int32_t surfaces[MirroredCapsule::maxOrder] = {};
};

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
    /** Shortest distance in m a path reports: a speaker on a capsule would otherwise give an
        infinite 4 / distance gain and an undefined direction. */
    static constexpr float minimumDistance = 0.1f;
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
