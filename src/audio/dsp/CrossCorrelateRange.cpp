/*
 * Runs one cross-correlation with a temporary work buffer: it asks for the buffer size, allocates,
 * correlates and frees again. Nothing is kept between calls.
 */
#include "audio/dsp/CrossCorrelateRange.h"

#include "vector/kernels/dispatch/VectorLibrary.h"
#include "vector/xcorr/CrossCorrelation.h"

namespace tmv
{
vector::VectorStatus crossCorrelateRange (float* destination, std::int32_t numLags, std::int32_t lowestLag,
                                          const float* source1, std::int32_t length1,
                                          const float* source2, std::int32_t length2) noexcept
{
    using namespace tmv::vector;
    // The size query and the correlation must get the same selector, lengths and lags, or the
    // buffer would not fit the computation chosen.
    constexpr std::int32_t selector = crossCorrelateAutomatic;

    // A failed query leaves 0 bytes; crossCorrelate then reports the same argument error itself.
    std::int32_t bytes = 0;
    (void) crossCorrelateGetBufferSize (length1, length2, numLags, lowestLag, crossCorrelateFloat32, selector, &bytes);

    auto* work = bytes > 0 ? static_cast<std::uint8_t*> (vectorAlloc (bytes)) : nullptr;
    // The status is held in a local so that the work buffer is freed on success and on error
    // alike.
    const auto status = crossCorrelate (source1, length1, source2, length2, destination, numLags, lowestLag,
                                        selector, work);
    vectorFree (work);
    return status;
}
} // namespace tmv
