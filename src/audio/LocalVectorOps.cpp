/*
 * Plain forward loops over float arrays that keep no state and check no pointer, so a null array
 * is acceptable only with a length of 0 or less.
 */
#include "audio/LocalVectorOps.h"

namespace tmv::localvec
{
void vectorZero (float* destination, int length) noexcept
{
    for (int i = 0; i < length; ++i)
        destination[i] = 0.0f;
}

void vectorCopy (const float* source, float* destination, int length) noexcept
{
    // Copying an array onto itself would change nothing, so the loop is skipped.
    if (source == destination)
        return;

    for (int i = 0; i < length; ++i)
        destination[i] = source[i];
}

void vectorMultiplyConstant (const float* source, float constant, float* destination, int length) noexcept
{
    for (int i = 0; i < length; ++i)
        destination[i] = source[i] * constant;
}

void vectorAdd (const float* a, const float* b, float* destination, int length) noexcept
{
    // Element i is read before it is written, which is what lets the destination be a or b.
    for (int i = 0; i < length; ++i)
        destination[i] = a[i] + b[i];
}

void vectorAddProductConstant (const float* source, float constant, float* sourceDestination, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const float product = source[i] * constant;
        sourceDestination[i] = sourceDestination[i] + product;
    }
}
} // namespace tmv::localvec
