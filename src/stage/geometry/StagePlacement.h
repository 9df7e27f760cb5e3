#pragma once

#include "stage/geometry/Geometry.h"

#include <cmath>

namespace tmv
{
/** A set-up-relative vector turned by the set-up's orientation (sin a, cos a, 0) about the vertical
    axis: x' = x c + y s, y' = -x s + y c, z' = z. */
inline Vector3 rotateAboutVertical (Vector3 v, Vector3 orientation) noexcept
{
    const float s = orientation.x, c = orientation.y;
    return { v.x * c + v.y * s, -v.x * s + v.y * c, v.z };
}

/** The centre moved so that the part farthest outside the stage on each axis comes inside: per
    axis the offset of largest magnitude wins, the earlier part on a tie. localPositionAt (i) gives
    part i relative to the centre. Parts outside on both sides of one axis get only the larger
    correction. A centre coordinate that is not finite is first clamped into the stage (NaN to the
    lower bound), and a part that is not finite moves nothing, so the result is always finite. */
template <typename LocalPositionAt>
Vector3 constrainedCentre (Vector3 centre, Vector3 orientation, const StageSize& stage, int partCount,
                           LocalPositionAt&& localPositionAt)
{
    const auto clamped = stage.clamp (centre);
    if (! std::isfinite (centre.x)) centre.x = clamped.x;
    if (! std::isfinite (centre.y)) centre.y = clamped.y;
    if (! std::isfinite (centre.z)) centre.z = clamped.z;

    Vector3 correction;
    for (int i = 0; i < partCount; ++i)
    {
        const auto onStage = Vector3::add (rotateAboutVertical (localPositionAt (i), orientation), centre);
        const auto offset = stage.offsetToInside (onStage);
        if (std::isfinite (offset.x) && std::abs (offset.x) > std::abs (correction.x)) correction.x = offset.x;
        if (std::isfinite (offset.y) && std::abs (offset.y) > std::abs (correction.y)) correction.y = offset.y;
        if (std::isfinite (offset.z) && std::abs (offset.z) > std::abs (correction.z)) correction.z = offset.z;
    }
    return Vector3::add (centre, correction);
}

/** (x, y, 0) normalised, or false for a request without a usable direction (zero length or not
    finite), which would store NaN. */
inline bool horizontalUnitVector (float x, float y, Vector3& out) noexcept
{
    const float lengthSquared = x * x + y * y;
    if (! (lengthSquared > 0.0f) || ! std::isfinite (lengthSquared))
        return false;
    out = Vector3::normalised ({ x, y, 0.0f });
    return true;
}
} // namespace tmv
