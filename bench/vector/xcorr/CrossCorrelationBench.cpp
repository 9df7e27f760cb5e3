#include "vector/AlignedAllocation.h"
#include "vector/ProcessorClass.h"
#include "vector/xcorr/CrossCorrelation.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

// A detection-sized correlation: two 2-second signals at 48 kHz (96000 samples each), lags
// -480 .. 480, data type 13, through each class's own entry; selector 0 (the program's automatic choice)
// and selector 1 (direct path), beside a plain scalar loop. The label carries the status.

namespace
{
using namespace tmv::vector;

constexpr int signalLength = 96000;
constexpr int lowLag = -480;
constexpr int lagCount = 961;

using CorrelateFn = VectorStatus (*) (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t,
                                      std::int32_t, std::int32_t, std::uint8_t*) noexcept;
using SizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t*) noexcept;

struct ClassEntries
{
    ProcessorClass cls;
    CorrelateFn correlate;
    SizeFn bufferSize;
};

const ClassEntries classEntries[7] = {
    { sse2, class0::crossCorrelate, class0::crossCorrelateGetBufferSize },
    { sse3, class1::crossCorrelate, class1::crossCorrelateGetBufferSize },
    { ssse3, class2::crossCorrelate, class2::crossCorrelateGetBufferSize },
    { ssse3Movbe, class3::crossCorrelate, class3::crossCorrelateGetBufferSize },
    { sse41, class4::crossCorrelate, class4::crossCorrelateGetBufferSize },
    { avx, class5::crossCorrelate, class5::crossCorrelateGetBufferSize },
    { avx2, class6::crossCorrelate, class6::crossCorrelateGetBufferSize },
};

std::vector<float> noise (std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values (signalLength);
    for (auto& v : values)
        v = distribution (generator);
    return values;
}

template <int index, int selector>
void crossCorrelateDetection (benchmark::State& state)
{
    const auto& entries = classEntries[index];
    if (! testing::processorSupports (entries.cls))
    {
        state.SkipWithError ("processor class not supported here");
        return;
    }
    const auto a = noise (1), b = noise (2);
    std::vector<float> out (lagCount);
    std::int32_t bytes = 0;
    entries.bufferSize (signalLength, signalLength, lagCount, lowLag, 13, selector, &bytes);
    auto* buffer = static_cast<std::uint8_t*> (bytes > 0 ? alignedAlloc (bytes) : nullptr);
    VectorStatus status = ok;
    for (auto _ : state)
    {
        status = entries.correlate (a.data(), signalLength, b.data(), signalLength, out.data(), lagCount, lowLag,
                                    selector, buffer);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    alignedFree (buffer);
    state.SetLabel ("status " + std::to_string (status) + ", buffer " + std::to_string (bytes) + " bytes");
}

void scalarBaseline (benchmark::State& state)
{
    const auto a = noise (1), b = noise (2);
    std::vector<float> out (lagCount);
    for (auto _ : state)
    {
        for (int k = 0; k < lagCount; ++k)
        {
            const int lag = lowLag + k;
            float sum = 0.0f;
            for (int n = lag < 0 ? -lag : 0; n < signalLength && n + lag < signalLength; ++n)
                sum += a[static_cast<std::size_t> (n)] * b[static_cast<std::size_t> (n + lag)];
            out[static_cast<std::size_t> (k)] = sum;
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (crossCorrelateDetection<0, 0>)->Name ("crossCorrelate/class0/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<1, 0>)->Name ("crossCorrelate/class1/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<2, 0>)->Name ("crossCorrelate/class2/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<3, 0>)->Name ("crossCorrelate/class3/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<4, 0>)->Name ("crossCorrelate/class4/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<5, 0>)->Name ("crossCorrelate/class5/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<6, 0>)->Name ("crossCorrelate/class6/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<0, 1>)->Name ("crossCorrelate/class0/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<1, 1>)->Name ("crossCorrelate/class1/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<2, 1>)->Name ("crossCorrelate/class2/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<3, 1>)->Name ("crossCorrelate/class3/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<4, 1>)->Name ("crossCorrelate/class4/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<5, 1>)->Name ("crossCorrelate/class5/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<6, 1>)->Name ("crossCorrelate/class6/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (scalarBaseline)->Name ("crossCorrelate/scalarBaseline")->Unit (benchmark::kMillisecond);
