/*
 * Times correlation kernels picked from a table of function pointers, and a hand-written scalar
 * loop on the same inputs. The registrations at the end give each benchmark its argument lists,
 * whose first value selects a table row, or the scalar branch when it is 7. Processor support is
 * checked before any buffer is built, because the table points at code for instruction sets the
 * machine may lack. Inputs are filled outside the timed loop, so only the kernel or loop is
 * measured.
 */
#include "support/BenchSignals.h"

#include "vector/base/ProcessorClass.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

// The kernels of the cross-correlation, per class and size, each beside a plain scalar loop of
// the same computation: the direct lag kernels in two shapes (full overlap, second longer, with
// n products for each of 512 outputs; a trailing range whose overlap shrinks from n to 1), the
// conjugate product of Nyquist-last spectra of n floats, and the reversal by copy and in place.

namespace
{
using namespace tmv::vector;

using LagKernel = void (*) (const float*, const float*, std::int32_t, float*, std::int32_t) noexcept;
using ProductFn = VectorStatus (*) (const float*, const float*, float*, std::int32_t) noexcept;
using ReverseFn = VectorStatus (*) (const float*, float*, std::int32_t) noexcept;

// Row i holds class i, and the benchmark argument indexes the table directly, so moving or
// inserting a row changes what the reported class numbers mean.
struct ClassKernels
{
    ProcessorClass cls;
    // Both are null in row 0, so the lag benchmarks must not be registered with class 0.
    LagKernel trailing, fullSecond;
    ProductFn product;
    ReverseFn reverse;
};

// Class 0 has no lag kernels of this shape (one direct kernel over the whole range).
const ClassKernels classKernels[7] = {
    { sse2, nullptr, nullptr, class0::spectrumConjugateMultiply, class0::crossCorrelateReverse },
    { sse3, class1::crossCorrelateTrailingLags, class1::crossCorrelateFullLagsSecondLonger,
      class1::spectrumConjugateMultiply, class1::crossCorrelateReverse },
    { ssse3, class2::crossCorrelateTrailingLags, class2::crossCorrelateFullLagsSecondLonger,
      class2::spectrumConjugateMultiply, class2::crossCorrelateReverse },
    { ssse3Movbe, class3::crossCorrelateTrailingLags, class3::crossCorrelateFullLagsSecondLonger,
      class3::spectrumConjugateMultiply, class3::crossCorrelateReverse },
    { sse41, class4::crossCorrelateTrailingLags, class4::crossCorrelateFullLagsSecondLonger,
      class4::spectrumConjugateMultiply, class4::crossCorrelateReverse },
    { avx, class5::crossCorrelateTrailingLags, class5::crossCorrelateFullLagsSecondLonger,
      class5::spectrumConjugateMultiply, class5::crossCorrelateReverse },
    { avx2, class6::crossCorrelateTrailingLags, class6::crossCorrelateFullLagsSecondLonger,
      class6::spectrumConjugateMultiply, class6::crossCorrelateReverse },
};

constexpr std::int32_t fullCount = 512;

// On false the run is already marked as an error, and the caller has to return before its timed
// loop. Callers test index < 7 first, which keeps the value 7 from reading past the last row.
bool supported (benchmark::State& state, ProcessorClass cls)
{
    if (testing::processorSupports (cls))
        return true;
    state.SkipWithError ("processor class not supported here");
    return false;
}

/** range(0): class (7 = the scalar loop); range(1): n. */
void fullLags (benchmark::State& state)
{
    const auto index = static_cast<int> (state.range (0));
    const auto n = static_cast<std::int32_t> (state.range (1));
    if (index < 7 && ! supported (state, classKernels[index].cls))
        return;
    // The last lag reads x up to (512 - 1) + (n - 1) = n + 510, so n + 512 samples give each lag
    // its full n products.
    const auto x = tmvbench::seededNoise (static_cast<std::size_t> (n + fullCount), 1), y = tmvbench::seededNoise (static_cast<std::size_t> (n), 2);
    std::vector<float> out (fullCount);
    for (auto _ : state)
    {
        if (index < 7)
            classKernels[index].fullSecond (x.data(), y.data(), n, out.data(), fullCount);
        else
            for (int k = 0; k < fullCount; ++k)
            {
                float s = 0.0f;
                for (int i = 0; i < n; ++i)
                    s += y[static_cast<std::size_t> (i)] * x[static_cast<std::size_t> (k + i)];
                out[static_cast<std::size_t> (k)] = s;
            }
        // Exposing the output pointer and then clobbering memory makes the stores observable;
        // without the pair the compiler could drop the scalar loop's work.
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    // One item is one product: n = 64 gives 64 * 512 = 32768 per iteration.
    state.SetItemsProcessed (state.iterations() * n * fullCount);
}

// Lag k pairs y[i] with x[k + i] only while k + i stays below n. With n = 64, lag 0 sums 64
// products and lag 63 just one, so n is both the first overlap and the output count.
void trailingLags (benchmark::State& state)
{
    const auto index = static_cast<int> (state.range (0));
    const auto n = static_cast<std::int32_t> (state.range (1));
    if (index < 7 && ! supported (state, classKernels[index].cls))
        return;
    const auto x = tmvbench::seededNoise (static_cast<std::size_t> (n), 3), y = tmvbench::seededNoise (static_cast<std::size_t> (n), 4);
    std::vector<float> out (static_cast<std::size_t> (n));
    for (auto _ : state)
    {
        if (index < 7)
            classKernels[index].trailing (x.data(), y.data(), n, out.data(), n);
        else
            for (int k = 0; k < n; ++k)
            {
                float s = 0.0f;
                for (int i = 0; i < n - k; ++i)
                    s += y[static_cast<std::size_t> (i)] * x[static_cast<std::size_t> (k + i)];
                out[static_cast<std::size_t> (k)] = s;
            }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    // The products over all lags sum to n(n + 1) / 2, 2080 for n = 64. Multiplying before halving
    // keeps the division exact, since n(n + 1) is even.
    state.SetItemsProcessed (state.iterations() * n * (n + 1) / 2);
}

// Element 0 and element n - 1 are purely real bins; between them lie (re, im) pairs starting at
// odd indices. This needs an even n.
void conjugateProduct (benchmark::State& state)
{
    const auto index = static_cast<int> (state.range (0));
    const auto n = static_cast<std::int32_t> (state.range (1));
    if (index < 7 && ! supported (state, classKernels[index].cls))
        return;
    const auto a = tmvbench::seededNoise (static_cast<std::size_t> (n), 5), b = tmvbench::seededNoise (static_cast<std::size_t> (n), 6);
    std::vector<float> out (static_cast<std::size_t> (n));
    for (auto _ : state)
    {
        if (index < 7)
            classKernels[index].product (a.data(), b.data(), out.data(), n);
        else
        {
            out[0] = a[0] * b[0];
            out[static_cast<std::size_t> (n - 1)] = a[static_cast<std::size_t> (n - 1)] * b[static_cast<std::size_t> (n - 1)];
            // For n = 1024 the last pair is 1021 and 1022, which leaves the real bin at 1023
            // untouched.
            for (int i = 1; i + 1 < n; i += 2)
            {
                const auto u = static_cast<std::size_t> (i);
                // Computes a times the conjugate of b: for a = 1 + 2i and b = 3 + 4i the pair
                // becomes 3 + 8 = 11 and 6 - 4 = 2.
                out[u] = a[u] * b[u] + a[u + 1] * b[u + 1];
                out[u + 1] = a[u + 1] * b[u] - a[u] * b[u + 1];
            }
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    // 12 bytes per element: two floats read and one written.
    state.SetBytesProcessed (state.iterations() * 12 * static_cast<std::int64_t> (n));
}

/** range(2): 1 reverses in place, 0 into a second array. */
void reversal (benchmark::State& state)
{
    const auto index = static_cast<int> (state.range (0));
    const auto n = static_cast<std::int32_t> (state.range (1));
    const bool inPlace = state.range (2) != 0;
    if (index < 7 && ! supported (state, classKernels[index].cls))
        return;
    // Not const, because the in-place variant writes here. Each iteration then reverses the
    // previous result, which changes the order of the data but not the amount of work.
    auto src = tmvbench::seededNoise (static_cast<std::size_t> (n), 7);
    std::vector<float> dst (static_cast<std::size_t> (n));
    float* target = inPlace ? src.data() : dst.data();
    for (auto _ : state)
    {
        if (index < 7)
            classKernels[index].reverse (src.data(), target, n);
        else if (inPlace)
            for (int i = 0, j = n - 1; i < j; ++i, --j)
            {
                const float t = src[static_cast<std::size_t> (i)];
                src[static_cast<std::size_t> (i)] = src[static_cast<std::size_t> (j)];
                src[static_cast<std::size_t> (j)] = t;
            }
        else
            for (int i = 0; i < n; ++i)
                dst[static_cast<std::size_t> (i)] = src[static_cast<std::size_t> (n - 1 - i)];
        benchmark::DoNotOptimize (target);
        benchmark::ClobberMemory();
    }
    // 8 bytes per element, one float read and one written, counted alike for both variants.
    state.SetBytesProcessed (state.iterations() * 8 * static_cast<std::int64_t> (n));
}

// Starts at 1 because row 0 has no lag kernels. The order inside Args must match the range()
// indices the benchmarks read.
void lagClasses (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "class", "n" });
    for (const int n : { 64, 1024 })
        for (int index = 1; index <= 7; ++index)
            b->Args ({ index, n });
}

void elementClasses (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "class", "n" });
    for (const int n : { 1024, 65536 })
        for (int index = 0; index <= 7; ++index)
            b->Args ({ index, n });
}

// Two modes, two sizes and eight class values make 32 runs.
void reversalClasses (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "class", "n", "inPlace" });
    for (const int inPlace : { 0, 1 })
        for (const int n : { 1024, 65536 })
            for (int index = 0; index <= 7; ++index)
                b->Args ({ index, n, inPlace });
}
} // namespace

// class 7 in the names is the plain scalar loop.
BENCHMARK (fullLags)->Name ("crossCorrelateFullLagsSecondLonger")->Apply (lagClasses);
BENCHMARK (trailingLags)->Name ("crossCorrelateTrailingLags")->Apply (lagClasses);
BENCHMARK (conjugateProduct)->Name ("spectrumConjugateMultiply")->Apply (elementClasses);
BENCHMARK (reversal)->Name ("crossCorrelateReverse")->Apply (reversalClasses);
