#pragma once

#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/MorphingKernel.h"
#include "audio/dsp/TransformScratch.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** Uniform overlap-add convolution with a 128-tap kernel on a 256-point FFT (hop 128 samples),
    whose kernel glides to a new one over 50 hops.

    The output lags the input by exactly 128 samples (the kernel's own delay comes on top) for any
    block length and any starting position within the hop. The starting position is staggered at
    each reset, in multiples of the stagger step, so convolvers of different channels and
    instances transform in different host blocks.
    Threads: prepare and setKernel on the message thread, process on the audio thread, reset while
    processing is suspended. */
class FftConvolver
{
public:
    FftConvolver() = default;
    ~FftConvolver() = default;

    /** Sizes everything for the 256-point FFT and resets; the stagger step is in samples (the
        host block size). Must come before the first setKernel. */
    void prepare (std::int32_t staggerStep) noexcept;

    /** Finishes a running morph at once, clears the state and draws a new starting position. */
    void reset() noexcept;

    /** Clears what the running state holds of past input (the hop collected so far and the
        output still to come), as after a reset, while the kernel, its morph and the position in
        the hop stay. No allocation, no lock: audio thread. */
    void clearHistory() noexcept;

    /** Morphs to the first 128 samples of the kernel over 50 hops. Message thread. */
    void setKernel (const float* kernelSamples) noexcept;

    /** Transforms with the given scratch from now on instead of a plan and buffers of its own
        (null: its own again). Message thread while the owner is silent; the scratch outlives this
        use and is sized for the 256-point FFT when processing (else the output is silent). */
    void useScratch (TransformScratch* scratch) noexcept;

    /** n samples in, n samples out (replacing); input and output may be the same array. Audio thread. */
    void process (const float* input, float* output, int n) noexcept;

    /** Test seam: later resets draw their starting position from juce::Random (seed) instead of
        a time-seeded generator. */
    void setStaggerSeed (juce::int64 seed) noexcept;

    std::int32_t getFftSize() const noexcept { return fftSize; }
    /** Samples of the current hop collected so far (0 .. 127). */
    std::int32_t getHopPosition() const noexcept { return hopPosition; }
    /** Latency in samples: the hop. */
    std::int32_t getLatency() const noexcept { return fftSize / 2; }

    MorphingKernel& getKernel() noexcept { return kernel; }

private:
    void computeHop() noexcept;

    std::int32_t fftSize = 0;
    TransformScratch own; // empty while a shared scratch is used
    TransformScratch* scratch = nullptr;
    MorphingKernel kernel;
    FloatBuffer input; // the current hop: the transform's upper half is always zero
    std::int32_t hopPosition = 0;
    std::int32_t outputHalf = 0;
    std::int32_t staggerStep = 0;
    FloatBuffer output;
    bool seeded = false;
    juce::int64 staggerSeed = 0;

    JUCE_DECLARE_NON_COPYABLE (FftConvolver)
};
} // namespace tmv
