/*
 * Works out each image's gain, and the direct sound's delay, for one speaker and one capsule.
 */
#include "stage/sources/SourceCapsulePath.h"

namespace tmv
{
SourceCapsulePath::SourceCapsulePath()
{
    speaker.directivity = 0.5f;
    capsule.setDirectionUnchecked ({ 0.0f, 1.0f, 0.0f });
    capsule.setPolarPattern (0.0f);
    capsule.setChannel (0);
}

DistanceAndGain SourceCapsulePath::reflectionDistanceAndGain (int index) const noexcept
{
    const auto& r = reflections.getReference (index);
    const float ps = speaker.directivity;
    const float pm = capsule.getPolarPattern();
    // A directivity of 0.5 gives 1 straight ahead (cosine 1) and 0 behind (cosine -1).
    const float sourceFactor = ps * r.cosSrc + (1.0f - ps);
    const float distanceFactor = 4.0f / r.distance;
    const float capsuleFactor = pm * r.cosMic + (1.0f - pm);
    // Order 0 keeps a factor of 1; order 1 gives 1 / 1.2, about 0.83.
    const double orderFactor = 1.0 / ((double) r.order * 0.2 + 1.0);
    return { r.distance, (float) ((double) (sourceFactor * distanceFactor * capsuleFactor) * orderFactor) };
}

float SourceCapsulePath::directDelayMs() const noexcept
{
    if (reflections.isEmpty())
        return 0.0f;
    return reflections.getReference (0).distance * secondsPerMetre * 1000.0f;
}
} // namespace tmv
