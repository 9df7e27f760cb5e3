#pragma once

#include <cstdint>

namespace tmv
{
/** Transform half-length B in samples of the reflection convolution at a sample rate in Hz:
    512 up to 48000, 1024 up to 96000, 2048 above. */
std::int32_t reflectionBlockSize (std::int32_t sampleRate) noexcept;

/** A room's two reflection responses: complete WAV files in memory (not owned) and the number
    of spectra to interpolate between them. Built by the room for one call; message thread. */
class ReflectionIR
{
public:
    ReflectionIR() noexcept = default;
    ReflectionIR (const void* responseA, std::int32_t sizeA, const void* responseB, std::int32_t sizeB,
                  std::int32_t interpolationSteps) noexcept;
    virtual ~ReflectionIR() = default;

    /** Reads both responses (taken to be at 48000 Hz whatever their files say, cut or zero-padded
        to B samples) and resamples them to the sample rate in Hz into outputs of B floats each
        (B = reflectionBlockSize (sampleRate)); past the resampled length, at most B, the outputs
        are 0. Returns false when a response cannot be read; its output is then all zeros. */
    virtual bool load (float* outputA, float* outputB, std::int32_t sampleRate) const;

    /** Samples the 512-sample responses span at a sample rate in Hz, limited to B. */
    static std::int32_t resampledLength (std::int32_t sampleRate) noexcept;

    /** The factor (48000 / rate) that gives a response resampled to the rate the frequency
        response it has at its own 48000 Hz: resampling keeps the height of the samples, so at
        twice the rate the same sound would otherwise be convolved with twice as many of them and
        the reflections would come out up to 6 dB louder. 1 for a rate of 0 or less. */
    static float levelAtRate (std::int32_t sampleRate) noexcept;

    const void* responseA = nullptr;
    std::int32_t sizeA = 0;
    const void* responseB = nullptr;
    std::int32_t sizeB = 0;
    std::int32_t interpolationSteps = 0;
};
} // namespace tmv
