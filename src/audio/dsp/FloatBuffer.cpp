/*
 * Owns one float array through a pointer and a count that change together, so an empty buffer is a
 * null pointer with size 0. Moves are swaps with an empty buffer, which leaves the source empty
 * and valid.
 */
#include "audio/dsp/FloatBuffer.h"

#include "vector/kernels/dispatch/VectorLibrary.h"

#include <utility>

namespace tmv
{
FloatBuffer::FloatBuffer (std::int32_t n) noexcept
{
    setSize (n);
}

FloatBuffer::~FloatBuffer()
{
    release();
}

FloatBuffer::FloatBuffer (FloatBuffer&& other) noexcept
{
    swap (other);
}

FloatBuffer& FloatBuffer::operator= (FloatBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        swap (other);
    }

    return *this;
}

void FloatBuffer::setSize (std::int32_t n) noexcept
{
    if (n != count || (n > 0 && values == nullptr))
    {
        // Freed before the new request, so a failed or refused one leaves the buffer empty rather
        // than at its old size.
        release();

        // Byte counts are 32-bit in the vector library: larger requests count as failed.
        if (n > 0 && n <= INT32_MAX / (std::int32_t) sizeof (float))
        {
            values = static_cast<float*> (vector::vectorAlloc (n * (std::int32_t) sizeof (float)));
            count = values != nullptr ? n : 0;
        }
    }

    clear();
}

void FloatBuffer::clear() noexcept
{
    if (values != nullptr)
        vector::vectorZero (values, count);
}

void FloatBuffer::release() noexcept
{
    vector::vectorFree (values);
    // Keeps a second release, such as the destructor's, from freeing the same block again.
    values = nullptr;
    count = 0;
}

void FloatBuffer::swap (FloatBuffer& other) noexcept
{
    std::swap (values, other.values);
    std::swap (count, other.count);
}
} // namespace tmv
