#pragma once

#include "stage/geometry/MirroredCapsule.h"

#include <cstdint>

namespace tmv
{
/** One visible image of a capsule as heard from a speaker; plain value. */
struct ImageSourceReflection
{
    /** Shortest distance in m a reflection reports: a speaker on a capsule would otherwise give
        an infinite 4 / distance gain and an undefined direction. */
    static constexpr float minimumDistance = 0.1f;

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
} // namespace tmv
