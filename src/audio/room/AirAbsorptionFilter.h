#pragma once

#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FftConvolver.h"
#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/PlaybackConfiguration.h"

#include <cstdint>

namespace tmv
{
/** The air absorption of one channel: a 128-tap linear-phase FIR, centred on sample 64, whose
    magnitude follows the absorption over a distance, run through the morphing FFT convolver.
    Its latency is 192 samples (the hop of 128 plus the centre).

    Threads: prepare on the message or preparing thread; buildAirAbsorptionKernel on the message
    thread (it owns the design buffers, the convolver morphs to the new kernel over 50 hops);
    process on the audio thread; reset while processing is suspended. */
class AirAbsorptionFilter
{
public:
    static constexpr std::int32_t fftSize = 256;
    static constexpr std::int32_t taps = fftSize / 2;
    /** Samples from input to output: the convolver's hop plus the kernel's centre. */
    static constexpr std::int32_t latencySamples = fftSize / 2 + fftSize / 4;

    AirAbsorptionFilter() = default;

    /** Copies the configuration, prepares the convolver (staggered by the block size) and the
        128-point design. A kernel designed before is designed again for the new sample rate, so
        the filter keeps sounding; otherwise the convolver is silent until the first design. */
    void prepare (const PlaybackConfiguration& configuration);

    /** Designs the kernel for the distance (m) and hands it to the convolver. Message thread; does
        nothing before prepare. */
    void buildAirAbsorptionKernel (double distance) noexcept;

    /** Restarts the convolver; a kernel still morphing is taken at once. */
    void reset() noexcept;

    /** Forgets the past input; the kernel and the position in the hop stay
        (FftConvolver::clearHistory). Audio thread. */
    void clearHistory() noexcept { convolver.clearHistory(); }

    /** n samples in place. Audio thread. */
    void process (float* samples, int n) noexcept { convolver.process (samples, samples, n); }

    /** The kernel designed last (128 taps). Message thread. */
    const float* getKernel() const noexcept { return kernel.data(); }
    /** The distance (m) designed last; meaningful when hasKernel. */
    double getDesignedDistance() const noexcept { return designedDistance; }
    bool hasKernel() const noexcept { return designed; }

    FftConvolver& getConvolver() noexcept { return convolver; }
    /** Transforms with the given scratch (null: its own); as FftConvolver::useScratch. */
    void useScratch (TransformScratch* scratch) noexcept { convolver.useScratch (scratch); }

private:
    FftConvolver convolver;
    PlaybackConfiguration configuration;
    ConvolutionFft designFft;
    FloatBuffer response; // 65 bins 0 .. fs/2 as (re, im) pairs
    FloatBuffer kernel;
    FloatBuffer rotated;
    double designedDistance = 0.0;
    bool designed = false;

    JUCE_DECLARE_NON_COPYABLE (AirAbsorptionFilter)
};
} // namespace tmv
