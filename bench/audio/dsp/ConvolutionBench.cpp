/*
 * Times two convolvers on repeated noise: the reflection convolver loaded with the default room's
 * tail, and the FFT convolver with a 128-value noise kernel. Each benchmark builds its convolver
 * and buffers before the timed loop, so setup cost stays out of the result. The convolver is not
 * reset between iterations, so its state carries over from one to the next.
 */
#include "audio/dsp/FftConvolver.h"
#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/ReflectionIRConvolver.h"
#include "stage/rooms/TmvRoom.h"
#include "vector/base/ProcessorClass.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;
// Rounds up to whole blocks: (48000 + 511) / 512 = 94, which is 48128 samples, slightly more than
// a second.
constexpr int blocksPerSecond = (sampleRate + blockSize - 1) / blockSize;

std::vector<float> noise (int n)
{
    // The fixed seed gives the same samples on every call, which keeps runs comparable.
    juce::Random random (1234);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;
    return v;
}

/** Per iteration: one second of audio at 48 kHz in host blocks of 512 samples; the counter
    "per_block" gives the time of one block. */
void reflectionConvolverOneSecond (benchmark::State& state)
{
    tmv::vector::selectProcessorClass();
    const auto tail = tmv::getDefaultRoom().getReflectionTail();
    const tmv::ReflectionIR ir (tail.responseA, tail.sizeA, tail.responseB, tail.sizeB, tail.interpolationSteps);

    tmv::ReflectionIRConvolver convolver;
    convolver.prepare (tmv::reflectionBlockSize (sampleRate), blockSize);
    convolver.loadResponses (ir, sampleRate);

    const auto input = noise (blockSize);
    std::vector<float> output ((size_t) blockSize, 0.0f);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            convolver.process (input.data(), output.data(), blockSize);
        // Keeps the compiler from dropping process calls whose output is never read.
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    // The inverted rate is elapsed time / (94 * iterations): an iteration of 9.4 ms reads as 100
    // microseconds per block.
    state.counters["per_block"] = benchmark::Counter (blocksPerSecond, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    state.SetLabel ("class " + std::to_string ((int) tmv::vector::currentProcessorClass()));
}

void airAbsorptionConvolverOneSecond (benchmark::State& state)
{
    tmv::vector::selectProcessorClass();
    tmv::FftConvolver convolver;
    convolver.prepare (blockSize);
    // Only a pointer is passed on, so these 128 values must cover all that setKernel reads.
    const auto kernel = noise (128);
    convolver.setKernel (kernel.data());
    convolver.reset();

    const auto input = noise (blockSize);
    std::vector<float> output ((size_t) blockSize, 0.0f);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            convolver.process (input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.counters["per_block"] = benchmark::Counter (blocksPerSecond, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    state.SetLabel ("class " + std::to_string ((int) tmv::vector::currentProcessorClass()));
}
} // namespace

BENCHMARK (reflectionConvolverOneSecond)->Unit (benchmark::kMicrosecond);
BENCHMARK (airAbsorptionConvolverOneSecond)->Unit (benchmark::kMicrosecond);
