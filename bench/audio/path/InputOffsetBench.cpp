#include "audio/path/InputOffsetAnalysis.h"
#include "vector/base/ProcessorClass.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int captureLength = 2 * sampleRate;

/** Per iteration: one complete detection analysis of a two-second capture at 48 kHz (levels,
    peaks, scaling and the 1920-lag correlation), the right channel lagging by 48 samples. The
    right channel is restored from a copy outside the timing, since the analysis scales it. */
void inputOffsetAnalysisTwoSeconds (benchmark::State& state)
{
    tmv::vector::selectProcessorClass();
    juce::Random random (99);
    std::vector<float> source ((size_t) captureLength + 48);
    for (auto& x : source)
        x = random.nextFloat() - 0.5f;

    const std::vector<float> left (source.begin() + 48, source.end());
    const std::vector<float> rightOriginal (source.begin(), source.begin() + captureLength);
    std::vector<float> right (rightOriginal);
    float delayMs = 0.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        right = rightOriginal;
        state.ResumeTiming();

        const auto result = tmv::analyseInputOffset (left.data(), right.data(), captureLength, sampleRate);
        delayMs = result.delayOffsetMs;
        benchmark::DoNotOptimize (delayMs);
    }

    state.counters["delay_ms"] = delayMs;
}
} // namespace

BENCHMARK (inputOffsetAnalysisTwoSeconds)->Unit (benchmark::kMillisecond);
