#pragma once

#include "support/ProcessorClassScope.h"
#include "support/SeededNoise.h"
#include "vector/base/ProcessorClass.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace convtest
{
using tmvtest::SelectedClassScope;

/** A seed whose first juce::Random draws are well spread (small seeds all draw 0 first). */
inline juce::int64 spreadSeed (juce::int64 s)
{
    return (juce::int64) (((std::uint64_t) s + 1u) * 0x9E3779B97F4Aull & 0xffffffffffffull);
}

using tmvtest::noise;

/** y[n] = sum_k h[k] x[n - k] in double, over the input's length. */
inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<double>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += h[k] * (double) x[n - k];
    return y;
}

inline std::vector<double> toDouble (const float* values, int n)
{
    return std::vector<double> (values, values + n);
}

inline double peak (const std::vector<double>& v)
{
    double m = 0.0;
    for (auto x : v)
        m = std::max (m, std::abs (x));
    return m;
}

/** Packed spectrum [DC, Nyquist, Re1, Im1, ...] of n real values by a direct DFT in double. */
inline std::vector<double> directPackedDft (const float* x, int n)
{
    std::vector<double> out ((size_t) n, 0.0);
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int t = 0; t < n; ++t)
        {
            const double phase = -2.0 * pi * (double) ((std::int64_t) k * t % n) / n;
            re += x[t] * std::cos (phase);
            im += x[t] * std::sin (phase);
        }
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else
        {
            out[(size_t) (2 * k)] = re;
            out[(size_t) (2 * k + 1)] = im;
        }
    }
    return out;
}

/** A mono IEEE-float WAV in memory; with extra chunks, one sits before and one after "data". */
inline juce::MemoryBlock makeFloatWav (const std::vector<float>& samples, int sampleRate, bool extraChunks)
{
    juce::MemoryOutputStream chunks;
    auto put = [&chunks] (const char* id, const void* data, size_t bytes) {
        chunks.write (id, 4);
        chunks.writeInt ((int) bytes);
        chunks.write (data, bytes);
        if ((bytes & 1) != 0)
            chunks.writeByte (0);
    };

    juce::MemoryOutputStream fmt;
    fmt.writeShort (3);
    fmt.writeShort (1);
    fmt.writeInt (sampleRate);
    fmt.writeInt (sampleRate * 4);
    fmt.writeShort (4);
    fmt.writeShort (32);

    const char before[] = "a chunk before the data";
    const char after[] = "INFOISFT\x0c\0\0\0after data\0\0";

    put ("fmt ", fmt.getData(), fmt.getDataSize());
    if (extraChunks)
        put ("junk", before, sizeof (before));
    put ("data", samples.data(), samples.size() * sizeof (float));
    if (extraChunks)
        put ("LIST", after, sizeof (after) - 1);

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    file.writeInt ((int) (4 + chunks.getDataSize()));
    file.write ("WAVE", 4);
    file.write (chunks.getData(), chunks.getDataSize());
    return file.getMemoryBlock();
}

/** The float samples of a WAV's "data" chunk, found by walking the RIFF chunks. */
inline std::vector<float> wavDataChunk (const void* file, int bytes)
{
    const auto* p = static_cast<const unsigned char*> (file);
    for (int at = 12; at + 8 <= bytes;)
    {
        std::uint32_t size = 0;
        std::memcpy (&size, p + at + 4, 4);
        if (std::memcmp (p + at, "data", 4) == 0)
        {
            std::vector<float> samples (size / 4);
            std::memcpy (samples.data(), p + at + 8, samples.size() * 4);
            return samples;
        }
        at += 8 + (int) size + (int) (size & 1);
    }
    return {};
}

} // namespace convtest
