#pragma once

#include "stage/geometry/Geometry.h"

#include <cstdint>

namespace tmv
{
/** A capsule's image in stage coordinates (m): the capsule itself at order 0, or its mirror image
    through the surfaces listed, first reflection first. */
struct MirroredCapsule
{
    static constexpr int maxOrder = 10;

    MirroredCapsule() noexcept = default;
    /** Copies only the first order surface indices; the rest stay 0. */
    MirroredCapsule (const MirroredCapsule& other) noexcept;
    MirroredCapsule& operator= (const MirroredCapsule& other) noexcept;

    Vector3 position;
    Vector3 direction;
    std::int32_t order = 0;
    std::int32_t surfaces[maxOrder] = {};
};
} // namespace tmv
