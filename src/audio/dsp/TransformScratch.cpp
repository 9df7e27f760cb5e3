/*
 * Keeps an FFT plan and two buffers at one transform length, resizing, checking and exchanging
 * them together.
 */
#include "audio/dsp/TransformScratch.h"

namespace tmv
{
void TransformScratch::setSize (std::int32_t n) noexcept
{
    transform.setSize (n);
    if (spectrum.size() != n)
        spectrum.setSize (n);
    if (time.size() != n)
        time.setSize (n);
}

bool TransformScratch::fits (std::int32_t n) const noexcept
{
    // Zero is refused, so an empty scratch never counts as fitting.
    return n > 0 && transform.getTransformLength() == n && spectrum.size() == n && time.size() == n;
}

void TransformScratch::swap (TransformScratch& other) noexcept
{
    transform.swap (other.transform);
    spectrum.swap (other.spectrum);
    time.swap (other.time);
}
} // namespace tmv
