#pragma once

#include "vector/fft/plan/RealFftSpec.h"

#include <cstdint>

namespace tmv
{
/** The real FFT as the audio stages' convolutions use it (fast convolution, morphing kernels,
    reflection spectra, filter design): one plan of a fixed size with its memory, the signal path's
    only way to the vector library's real FFT.

    The forward transform is unscaled, both inverses are scaled by 1/N. setSize allocates and
    builds the plan (message or preparing thread); the transforms use the plan's own work buffer,
    so one object serves one thread at a time. Statuses of the vector library are ignored. */
class ConvolutionFft
{
public:
    ConvolutionFft() noexcept = default;
    ~ConvolutionFft();
    ConvolutionFft (const ConvolutionFft&) = delete;
    ConvolutionFft& operator= (const ConvolutionFft&) = delete;

    /** Sets up a transform of 2^floor(log2 n) points (a size of 4112 transforms 4096); the same
        size again does nothing, another size replaces the plan. */
    void setSize (std::int32_t n) noexcept;

    /** Transform-length real samples to the packed spectrum [DC, Nyquist, Re1, Im1, ...]. */
    void forward (const float* source, float* destination) const noexcept;
    /** Packed spectrum to transform-length real samples, times 1/N. */
    void inverse (const float* source, float* destination) const noexcept;
    /** Bins 0 .. N/2 as (re, im) pairs (N + 2 floats) to N real samples, times 1/N. */
    void inverseFromSymmetric (const float* source, float* destination) const noexcept;
    /** Product of two packed spectra over the transform length; destination may be a or b. */
    void multiplySpectra (const float* a, const float* b, float* destination) const noexcept;

    /** Exchanges plans, memory and work buffers with the other (no copy, no allocation). */
    void swap (ConvolutionFft& other) noexcept;

    /** Frees the plan memory and the work buffer, then clears. */
    void release() noexcept;
    /** Every field 0, without freeing. */
    void clear() noexcept;

    /** The size given to setSize (0: no plan). */
    std::int32_t getSize() const noexcept { return size; }
    /** Points of the plan: the largest power of two not above the size (0: no plan). */
    std::int32_t getTransformLength() const noexcept { return transformLength; }
    bool isReady() const noexcept { return spec != nullptr; }

    const vector::RealFftSpec* getSpec() const noexcept { return spec; }
    std::uint8_t* getWorkBuffer() const noexcept { return work; }

private:
    std::int32_t size = 0;
    std::int32_t transformLength = 0;
    vector::RealFftSpec* spec = nullptr;
    std::uint8_t* specMemory = nullptr;
    std::uint8_t* work = nullptr;
};
} // namespace tmv
