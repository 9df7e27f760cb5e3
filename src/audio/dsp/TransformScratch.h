#pragma once

#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"

#include <cstdint>

namespace tmv
{
/** The FFT plan and the two transform-length buffers that the convolvers of one instance take
    turns with. Each transform step uses them from start to end, so convolvers processed one after
    the other on one thread never hold data in them at the same time. Sized on the message thread
    while the owner is silent; used on the audio thread. */
struct TransformScratch
{
    /** Plan and buffers for transforms of n points; reallocates only when n changes. */
    void setSize (std::int32_t n) noexcept;

    /** True when plan and both buffers are for transforms of n points. */
    bool fits (std::int32_t n) const noexcept;

    /** Exchanges plan and buffers with the other's (no copy, no allocation). */
    void swap (TransformScratch& other) noexcept;

    ConvolutionFft transform;
    FloatBuffer spectrum, time;
};
} // namespace tmv
