/*
 * Copies a reflection with only the surface indices its order covers, so after an assignment the
 * entries past order keep the target's earlier values.
 */
#include "stage/geometry/ImageSourceReflection.h"

namespace tmv
{
ImageSourceReflection::ImageSourceReflection (const ImageSourceReflection& other) noexcept
    : distance (other.distance), cosSrc (other.cosSrc), cosMic (other.cosMic), order (other.order)
{
    // The maxOrder bound keeps a larger order from running past the array.
    for (int i = 0; i < order && i < MirroredCapsule::maxOrder; ++i)
        surfaces[i] = other.surfaces[i];
}

ImageSourceReflection& ImageSourceReflection::operator= (const ImageSourceReflection& other) noexcept
{
    distance = other.distance;
    cosSrc = other.cosSrc;
    cosMic = other.cosMic;
    order = other.order;
    for (int i = 0; i < order && i < MirroredCapsule::maxOrder; ++i)
        surfaces[i] = other.surfaces[i];
    return *this;
}
} // namespace tmv
