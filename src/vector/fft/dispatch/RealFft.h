#pragma once

#include "vector/base/ProcessorClass.h"
#include "vector/base/VectorStatus.h"
#include "vector/fft/plan/RealFftSpec.h"

#include <cstdint>

namespace tmv::vector
{
/** Scaling flags of realFftGetSize and realFftInit. */
enum RealFftFlag : std::int32_t
{
    realFftScaleForwardByN = 1,     ///< forward times 1/N
    realFftScaleInverseByN = 2,     ///< both inverses times 1/N (what the signal path uses)
    realFftScaleBothBySqrtN = 4,    ///< every direction times 1/sqrt(N)
    realFftNoScaling = 8
};

/** Byte counts of the plan memory, init buffer and work buffer of a real FFT of 2^order points,
    64 bytes of alignment slack included; 0 means that buffer is not needed. Any thread. */
VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint,
                             std::int32_t* specBytes, std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept;

/** Builds a plan at the first 64-byte boundary of specMem and stores its address in *spec.
    initBuf may be null up to order 10 and may be freed once this returns. Message thread. */
VectorStatus realFftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                          std::uint8_t* specMem, std::uint8_t* initBuf) noexcept;

/** N real floats to the packed spectrum [X0, X(N/2), Re X1, Im X1, ...]; src may equal dst.
    workBuf may be null (a buffer is then allocated for the call). Any thread, one work buffer each.
    Every order a plan can be built for (up to 29) is transformed; the large orders run in blocks
    that fit the cache. A plan built under another processor class than the one in force gives
    specMismatch. */
VectorStatus realFftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept;

/** Packed spectrum to N real floats; src may equal dst. */
VectorStatus realFftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept;

/** Conjugate-symmetric spectrum (N + 2 floats, X0 .. X(N/2) as pairs) to N real floats; the
    imaginary parts of X0 and X(N/2) are never read. */
VectorStatus realFftInverseFromSymmetric (const float* src, float* dst, const RealFftSpec* spec,
                                          std::uint8_t* workBuf) noexcept;

namespace testing
{
/** The class whose real-FFT code the dispatch runs for cls (0-4), or -1 for none. */
int realFftDispatchTarget (ProcessorClass cls) noexcept;
} // namespace testing
} // namespace tmv::vector
