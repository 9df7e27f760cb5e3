/*
 * Turns two in-memory WAV responses into sample blocks at the playback rate. For each response,
 * load reads the first channel into a shared work buffer, then copies or resamples it and fills
 * the rest of the block with zeros.
 */
#include "audio/reflections/ReflectionIR.h"

#include "vector/kernels/dispatch/VectorLibrary.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tmv
{
namespace
{
constexpr std::int32_t responseRate = 48000;
constexpr std::int32_t responseLength = 512;

// Reads the first b samples of the first channel into the buffer; beyond the data it reads 0.
bool readResponse (const void* data, std::int32_t bytes, juce::AudioBuffer<float>& buffer, std::int32_t b)
{
    // The work buffer serves both responses, so clearing it keeps the first one's samples out of
    // the second.
    buffer.clear();
    if (data == nullptr || bytes <= 0)
        return false;

    juce::WavAudioFormat wav;
    // The stream refers to the caller's bytes without copying them, so they must outlive the
    // reader, which is local to this call.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) bytes, false), true));

    if (reader == nullptr)
        return false;

    return reader->read (&buffer, 0, b, 0, true, false);
}

void resample (const juce::AudioBuffer<float>& buffer, float* output, std::int32_t b, std::int32_t sampleRate)
{
    const auto* samples = buffer.getReadPointer (0);

    if (sampleRate == responseRate)
    {
        vector::vectorCopy (samples, output, b);
        return;
    }

    // Input samples consumed per output sample: 0.5 at 96000 Hz, where 1024 outputs use up 512
    // inputs.
    const auto ratio = (double) responseRate / (double) sampleRate;
    const auto c = ReflectionIR::resampledLength (sampleRate);

    // The bounded overload feeds zeros past the b samples read instead of reading beyond them.
    juce::LagrangeInterpolator interpolator;
    interpolator.reset();
    interpolator.process (ratio, samples, output, c, b, 0);

    if (c < b)
        vector::vectorZero (output + c, b - c);
}
} // namespace

std::int32_t reflectionBlockSize (std::int32_t sampleRate) noexcept
{
    if (sampleRate <= 48000)
        return 512;
    if (sampleRate <= 96000)
        return 1024;
    return 2048;
}

ReflectionIR::ReflectionIR (const void* a, std::int32_t aBytes, const void* b, std::int32_t bBytes,
                            std::int32_t steps) noexcept
    : responseA (a), sizeA (aBytes), responseB (b), sizeB (bBytes), interpolationSteps (steps)
{
}

std::int32_t ReflectionIR::resampledLength (std::int32_t sampleRate) noexcept
{
    if (sampleRate <= 0)
        return 0;

    const auto ratio = (double) responseRate / (double) sampleRate;
    // At 44100 Hz the ratio is about 1.088 and 512 samples shrink to 470, leaving 42 zeros in a
    // block of 512. At 384000 Hz the 4096 samples are cut to 2048.
    const auto c = (std::int32_t) (responseLength / ratio);
    return juce::jmin (c, reflectionBlockSize (sampleRate));
}

float ReflectionIR::levelAtRate (std::int32_t sampleRate) noexcept
{
    return sampleRate > 0 ? (float) ((double) responseRate / (double) sampleRate) : 1.0f;
}

bool ReflectionIR::load (float* outputA, float* outputB, std::int32_t sampleRate) const
{
    // On this early return the outputs are left untouched, unlike a failed read, which zeroes its
    // own.
    if (outputA == nullptr || outputB == nullptr || sampleRate <= 0)
        return false;

    const auto b = reflectionBlockSize (sampleRate);
    juce::AudioBuffer<float> buffer (1, b);
    bool complete = true;

    const void* responses[] = { responseA, responseB };
    const std::int32_t sizes[] = { sizeA, sizeB };
    float* outputs[] = { outputA, outputB };

    for (int i = 0; i < 2; ++i)
    {
        if (readResponse (responses[i], sizes[i], buffer, b))
        {
            resample (buffer, outputs[i], b, sampleRate);
        }
        else
        {
            // One unreadable response does not stop the other from loading; only the return value
            // reports it.
            vector::vectorZero (outputs[i], b);
            complete = false;
        }
    }

    return complete;
}
} // namespace tmv
