#pragma once

#include <cstdint>

namespace tmv
{
/** An owned array of floats from the vector library's 64-byte-aligned allocation.

    Sizing allocates (message or preparing thread); clear, data and size are audio-thread safe.
    A failed allocation leaves a null buffer of size 0. */
class FloatBuffer
{
public:
    FloatBuffer() noexcept = default;
    /** Allocates n floats when n is above 0, zeroed. */
    explicit FloatBuffer (std::int32_t n) noexcept;
    ~FloatBuffer();

    FloatBuffer (FloatBuffer&& other) noexcept;
    FloatBuffer& operator= (FloatBuffer&& other) noexcept;
    FloatBuffer (const FloatBuffer&) = delete;
    FloatBuffer& operator= (const FloatBuffer&) = delete;

    /** Reallocates only when n differs from the size; always zeroes. */
    void setSize (std::int32_t n) noexcept;
    /** Zeroes every float; keeps the memory. */
    void clear() noexcept;
    /** Frees the memory; size 0. */
    void release() noexcept;

    float* data() noexcept { return values; }
    const float* data() const noexcept { return values; }
    std::int32_t size() const noexcept { return count; }

    void swap (FloatBuffer& other) noexcept;

private:
    float* values = nullptr;
    std::int32_t count = 0;
};
} // namespace tmv
