#include "audio/dsp/LocalVectorOps.h"

#include "vector/kernels/dispatch/VectorLibrary.h"

namespace tmv::localvec
{
// The entries test their pointers and lengths themselves and then write nothing; the stages
// never pass null pointers, so only a length below 1 is refused there.

void vectorZero (float* destination, int length) noexcept
{
    tmv::vector::vectorZero (destination, length);
}

void vectorCopy (const float* source, float* destination, int length) noexcept
{
    if (source != destination)
        tmv::vector::vectorCopy (source, destination, length);
}

void vectorMultiplyConstant (const float* source, float constant, float* destination, int length) noexcept
{
    tmv::vector::vectorMultiplyConstant (source, constant, destination, length);
}

void vectorAdd (const float* a, const float* b, float* destination, int length) noexcept
{
    tmv::vector::vectorAdd (a, b, destination, length);
}

void vectorAddProductConstant (const float* source, float constant, float* sourceDestination, int length) noexcept
{
    tmv::vector::vectorAddProductConstant (source, constant, sourceDestination, length);
}
} // namespace tmv::localvec
