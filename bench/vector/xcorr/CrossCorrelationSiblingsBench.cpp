/*
 * Registers benchmarks at run time for correlation kernels over four element types. The
 * initialiser of a namespace-scope constant calls one registration template per type, which binds
 * each kernel pointer into a lambda. When a benchmark runs, the lambda passes its pointer to a
 * shared runner that checks the processor, builds seeded input and times the call. The scalar
 * baseline builds the same input as the full-overlap runs, so their product rates compare
 * directly.
 */
#include "vector/base/ProcessorClass.h"
#include "vector/xcorr/CrossCorrelationSiblingRoutines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The unreferenced sibling lag kernels of classes 1 and 2 for each element type, in
// two shapes: full overlap (second longer) with 4096 products for each of 512 outputs, and a
// trailing range of 1024 outputs whose overlap shrinks from 1024 to 1; beside a plain scalar loop
// of the full-overlap form per type. Nothing in the product calls them: these numbers only say
// what the vector forms gain over the plain loop.

namespace
{
using namespace tmv::vector;
using xcorr::Complex32;
using xcorr::Complex64;

constexpr std::int64_t fullOverlap = 4096;
constexpr std::int32_t fullCount = 512;
// Used as both the first overlap and the number of outputs in the trailing shape.
constexpr std::int32_t slide = 1024;

// Declared without a general body, so an element type lacking a specialisation below fails to
// link.
template <class T>
T sample (std::mt19937& rng);
template <>
Complex32 sample<Complex32> (std::mt19937& rng)
{
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    const float re = d (rng);
    return { re, d (rng) };
}
template <>
double sample<double> (std::mt19937& rng)
{
    return std::uniform_real_distribution<double> (-1.0, 1.0) (rng);
}
template <>
Complex64 sample<Complex64> (std::mt19937& rng)
{
    std::uniform_real_distribution<double> d (-1.0, 1.0);
    const double re = d (rng);
    return { re, d (rng) };
}
template <>
std::int16_t sample<std::int16_t> (std::mt19937& rng)
{
    // Both bounds are inclusive, so the full 16-bit range occurs, -32768 included, and the cast
    // loses nothing.
    return static_cast<std::int16_t> (std::uniform_int_distribution<int> (-32768, 32767) (rng));
}

// The generator is seeded afresh on each call, so equal type, length and seed give equal data
// within a build.
template <class T>
std::vector<T> signal (std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::vector<T> v (n);
    for (auto& x : v)
        x = sample<T> (rng);
    return v;
}

template <class In, class Out>
using Kernel = void (*) (const In*, const In*, std::int64_t, Out*, std::int32_t) noexcept;

// The flag must agree with the kernel passed in: it sets the overlap, the output count and the
// product total, and both shapes share one pointer type.
template <class In, class Out>
void runKernel (benchmark::State& state, ProcessorClass cls, Kernel<In, Out> kernel, bool full)
{
    if (! testing::processorSupports (cls))
    {
        state.SkipWithError ("processor class not supported here");
        return;
    }
    const std::int64_t overlap = full ? fullOverlap : slide;
    const std::int32_t count = full ? fullCount : slide;
    // With full overlap the last lag reads index 511 + 4095 = 4606 of 4608 samples.
    const auto window = signal<In> (static_cast<std::size_t> (overlap + count), 1);
    const auto taps = signal<In> (static_cast<std::size_t> (overlap), 2);
    std::vector<Out> out (static_cast<std::size_t> (count));
    for (auto _ : state)
    {
        kernel (window.data(), taps.data(), overlap, out.data(), count);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    // Full overlap makes 4096 * 512 = 2097152 products per call; the trailing shape makes 1024 +
    // 1023 + ... + 1 = 524800.
    const double products = full ? static_cast<double> (overlap) * count : 0.5 * static_cast<double> (slide) * (slide + 1);
    // The flag multiplies this per-iteration figure by the iteration count and divides by time, so
    // the total must not be scaled here.
    state.counters["products/s"] = benchmark::Counter (products, benchmark::Counter::kIsIterationInvariantRate);
}

// Adds w times the conjugate of t: w = 1 + 2i and t = 3 + 4i add 11 to the real part and 2 to the
// imaginary part.
inline void accumulate (Complex32& acc, const Complex32& w, const Complex32& t)
{
    acc.re += w.re * t.re + w.im * t.im;
    acc.im += w.im * t.re - w.re * t.im;
}
inline void accumulate (Complex64& acc, const Complex64& w, const Complex64& t)
{
    acc.re += w.re * t.re + w.im * t.im;
    acc.im += w.im * t.re - w.re * t.im;
}
inline void accumulate (double& acc, double w, double t) { acc += w * t; }
// The product is formed in 32-bit integers, where even -32768 * -32768 = 1073741824 fits, and is
// rounded to float before the addition.
inline void accumulate (float& acc, std::int16_t w, std::int16_t t) { acc += static_cast<float> (static_cast<std::int32_t> (w) * t); }

template <class In, class Out>
void scalarFull (benchmark::State& state)
{
    // Same lengths and seeds as the full-overlap branch of the runner, hence the same samples.
    const auto window = signal<In> (static_cast<std::size_t> (fullOverlap + fullCount), 1);
    const auto taps = signal<In> (static_cast<std::size_t> (fullOverlap), 2);
    std::vector<Out> out (static_cast<std::size_t> (fullCount));
    for (auto _ : state)
    {
        for (std::int32_t k = 0; k < fullCount; ++k)
        {
            // The braces matter: a plain float or double declared without them would start with an
            // indeterminate value.
            Out acc {};
            for (std::int64_t i = 0; i < fullOverlap; ++i)
                accumulate (acc, window[static_cast<std::size_t> (k + i)], taps[static_cast<std::size_t> (i)]);
            out[static_cast<std::size_t> (k)] = acc;
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.counters["products/s"] = benchmark::Counter (static_cast<double> (fullOverlap) * fullCount,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

// The four pointers share one type, so the compiler cannot catch swapped arguments: full overlap
// for classes 1 and 2 comes first, then trailing for classes 1 and 2.
template <class In, class Out>
void registerType (const std::string& type, Kernel<In, Out> full1, Kernel<In, Out> full2, Kernel<In, Out> trailing1,
                   Kernel<In, Out> trailing2)
{
    const std::string prefix = "crossCorrelateSibling/";
    // Captures by value, since the lambda runs long after these parameters are gone.
    benchmark::RegisterBenchmark ((prefix + "class1/fullSecondLonger/" + type).c_str(),
                                  [=] (benchmark::State& s) { runKernel<In, Out> (s, sse3, full1, true); });
    benchmark::RegisterBenchmark ((prefix + "class2/fullSecondLonger/" + type).c_str(),
                                  [=] (benchmark::State& s) { runKernel<In, Out> (s, ssse3, full2, true); });
    benchmark::RegisterBenchmark ((prefix + "scalarBaseline/fullSecondLonger/" + type).c_str(), scalarFull<In, Out>);
    benchmark::RegisterBenchmark ((prefix + "class1/trailing/" + type).c_str(),
                                  [=] (benchmark::State& s) { runKernel<In, Out> (s, sse3, trailing1, false); });
    benchmark::RegisterBenchmark ((prefix + "class2/trailing/" + type).c_str(),
                                  [=] (benchmark::State& s) { runKernel<In, Out> (s, ssse3, trailing2, false); });
}

// The value itself carries no information; its initialiser has to run before the library starts
// the benchmarks. Four types with five registrations each give 20 entries.
const bool registered = [] {
    registerType<Complex32, Complex32> ("ComplexFloat", class1::crossCorrelateFullLagsSecondLongerComplexFloat,
                                        class2::crossCorrelateFullLagsSecondLongerComplexFloat,
                                        class1::crossCorrelateTrailingLagsComplexFloat,
                                        class2::crossCorrelateTrailingLagsComplexFloat);
    registerType<double, double> ("Double", class1::crossCorrelateFullLagsSecondLongerDouble,
                                  class2::crossCorrelateFullLagsSecondLongerDouble, class1::crossCorrelateTrailingLagsDouble,
                                  class2::crossCorrelateTrailingLagsDouble);
    registerType<Complex64, Complex64> ("ComplexDouble", class1::crossCorrelateFullLagsSecondLongerComplexDouble,
                                        class2::crossCorrelateFullLagsSecondLongerComplexDouble,
                                        class1::crossCorrelateTrailingLagsComplexDouble,
                                        class2::crossCorrelateTrailingLagsComplexDouble);
    // The only type whose sums differ from its samples: 16-bit integers go in and floats come out.
    registerType<std::int16_t, float> ("Int16", class1::crossCorrelateFullLagsSecondLongerInt16,
                                       class2::crossCorrelateFullLagsSecondLongerInt16, class1::crossCorrelateTrailingLagsInt16,
                                       class2::crossCorrelateTrailingLagsInt16);
    return true;
}();
} // namespace
