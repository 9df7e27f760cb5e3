/*
 * Normalises a capsule's main axis before storing it.
 */
#include "stage/microphones/MicrophoneCapsule.h"

#include <cmath>

namespace tmv
{
void MicrophoneCapsule::setDirection (Vector3 newDirection) noexcept
{
    const float lengthSquared = newDirection.x * newDirection.x + newDirection.y * newDirection.y
                                + newDirection.z * newDirection.z;
    // Written as a negated comparison so that NaN is caught as well as zero.
    if (! (lengthSquared > 0.0f) || ! std::isfinite (lengthSquared))
        return;
    direction = Vector3::normalised (newDirection);
}
} // namespace tmv
