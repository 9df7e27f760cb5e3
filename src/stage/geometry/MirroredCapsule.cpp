/*
 * Copies a capsule image field by field; surface entries past order are not carried over, and
 * assignment leaves the target's old ones there.
 */
#include "stage/geometry/MirroredCapsule.h"

namespace tmv
{
MirroredCapsule::MirroredCapsule (const MirroredCapsule& other) noexcept
    : position (other.position), direction (other.direction), order (other.order)
{
    for (int i = 0; i < order && i < maxOrder; ++i)
        surfaces[i] = other.surfaces[i];
}

MirroredCapsule& MirroredCapsule::operator= (const MirroredCapsule& other) noexcept
{
    position = other.position;
    direction = other.direction;
    order = other.order;
    // A negative order copies no entries.
    for (int i = 0; i < order && i < maxOrder; ++i)
        surfaces[i] = other.surfaces[i];
    return *this;
}
} // namespace tmv
