#include "audio/dsp/CachePrefetch.h"

namespace tmv
{
namespace
{
constexpr std::int32_t lineFloats = 16; // 64-byte lines
} // namespace

void prefetchFloats (const float* data, std::int32_t length) noexcept
{
    if (data == nullptr)
        return;

    for (std::int32_t k = 0; k < length; k += lineFloats)
        __builtin_prefetch (data + k);

    // The last line, which the step above may pass over when data is not line-aligned.
    if (length > 0)
        __builtin_prefetch (data + length - 1);
}

void prefetchRing (const float* ring, std::int32_t ringLength, std::int32_t start, std::int32_t length) noexcept
{
    if (ring == nullptr || ringLength <= 0 || start < 0 || start >= ringLength)
        return;

    const auto first = length < ringLength - start ? length : ringLength - start;
    prefetchFloats (ring + start, first);
    prefetchFloats (ring, length - first);
}
} // namespace tmv
