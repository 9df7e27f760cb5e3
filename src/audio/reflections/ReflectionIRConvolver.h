#pragma once

#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/TransformScratch.h"
#include "audio/reflections/SpectrumTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tmv
{
class ReflectionIR;
class SharedReflectionTables;

/** Overlap-add convolution (hop B samples, 2B-point FFT) with a response that wanders between a
    room's two reflection responses: after every transform the response steps one entry of a
    spectrum table towards a randomly drawn target.

    The output lags the input by exactly B samples whatever the starting position; process ADDS
    to its output. Threads: prepare and loadResponses on the message thread while the owner is
    silent, process on the audio thread, reset while processing is suspended. */
class ReflectionIRConvolver
{
public:
    ReflectionIRConvolver() = default;
    ~ReflectionIRConvolver() = default;

    /** N := 2B. When N changes: the host block size (samples) is kept, the plan and the buffers
        are remade; then always reset. */
    void prepare (std::int32_t responseBlockSize, std::int32_t hostBlockSize) noexcept;

    /** Loads and resamples both responses for the sample rate in Hz and builds the table of the
        response's interpolation steps, or takes the one the shared tables hold for them (when
        given); the walk restarts at entry 0. Message thread. */
    void loadResponses (const ReflectionIR& ir, std::int32_t sampleRate, SharedReflectionTables* shared = nullptr);

    /** The table entries of both responses, resampled to the rate in Hz and brought to the level
        they have at their own rate (B = reflectionBlockSize samples each); null when out of memory. */
    static std::shared_ptr<const SpectrumTable::Entries> buildResponseSpectra (const ReflectionIR& ir, std::int32_t sampleRate);

    /** Transforms with the given scratch from now on instead of a plan and buffers of its own
        (null: its own again). Message thread while the owner is silent; the scratch outlives
        this use and is sized for the transform size when processing. */
    void useScratch (TransformScratch* scratch) noexcept;

    /** Clears the running state and draws a new starting position; the table and walk stay. */
    void reset() noexcept;

    /** Adds the convolution of n input samples to the output. Audio thread. */
    void process (const float* input, float* output, int n) noexcept;

    /** Asks the caches for what the next process of n samples reads and writes (a hint only).
        Audio thread. */
    void prefetch (int n) const noexcept;

    /** Latency in samples: B (0 until prepared). */
    std::int32_t getLatency() const noexcept { return transformSize / 2; }
    std::int32_t getTransformSize() const noexcept { return transformSize; }
    std::int32_t getPosition() const noexcept { return position; }

    SpectrumTable& getTable() noexcept { return table; }
    const SpectrumTable& getTable() const noexcept { return table; }

    /** Test seam: later resets draw their starting position from juce::Random (seed). */
    void setStaggerSeed (juce::int64 seed) noexcept;

private:
    /** The time buffer the transform works in, or null when table, plan or buffers do not fit
        the transform size (the response is then silent). */
    float* transformTime() noexcept;
    /** One transform of the hop: from the hop buffer, or already in the time buffer. */
    void transformStep (bool hopInTime) noexcept;

    std::int32_t transformSize = 0;
    ConvolutionFft transform;
    SpectrumTable table;
    FloatBuffer input; // the current hop (B samples) as far as collected before the block that completes it
    std::int32_t position = 0;
    std::int32_t half = 0;
    std::int32_t hostBlockSize = 0;
    FloatBuffer spectrum, time, output;
    TransformScratch* scratch = nullptr;
    bool seeded = false;
    juce::int64 staggerSeed = 0;

    JUCE_DECLARE_NON_COPYABLE (ReflectionIRConvolver)
};
} // namespace tmv
