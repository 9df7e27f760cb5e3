/*
 * Times split-array complex FFTs, forward and inverse, one processor class at a time and against
 * FFTW. A table row supplies the routines of a class; the benchmark builds that class's twiddle
 * and index tables once, outside the timed loop, and then runs only the transform. The FFTW side
 * likewise picks its plan before timing starts. Both sides take their input from the same seeds
 * and report points per second, so their rates compare directly at equal size.
 */
#include "support/BenchSignals.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftQuarterSine.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

// Whole split-array complex FFT of classes 2-4, and the planar one of classes 5-6, beside FFTW's
// split-array guru plan, out of place on the same data in fftwf_malloc buffers, n = 2^6 .. 2^12.
// FFTW gets the fastest of five fresh FFTW_MEASURE plans; its inverse is the forward plan on
// exchanged real and imaginary arrays, and it keeps its input by default, as ours does.

namespace
{
using namespace tmv::vector;

using SplitWholeFn = void (*) (const float*, const float*, float*, float*, std::int32_t, const float*,
                               const std::int32_t*, float*) noexcept;

// One row per class. The tables and the transforms of a row belong together: the transform reads
// what the builders of its own class wrote.
struct SplitClass
{
    // Checked against the running processor before any routine of the row is called, so it must
    // match the namespace of the pointers beside it.
    int cls;
    SplitWholeFn forward;
    SplitWholeFn inverse;
    std::uint8_t* (*buildTwiddles) (int, const float*, int, std::uint8_t*) noexcept;
    std::uint8_t* (*buildIndex) (int, std::uint8_t*) noexcept;
};

// Indexed by the template argument row, which is the class number less 2: row 0 is class 2, row 4
// is class 6.
const SplitClass splitClasses[] = {
    { 2, class2::splitComplexFftForward, class2::splitComplexFftInverse, class2::realFftBuildTwiddleTable,
      class2::realFftBuildBitReverseIndex },
    { 3, class3::splitComplexFftForward, class3::splitComplexFftInverse, class3::realFftBuildTwiddleTable,
      class3::realFftBuildBitReverseIndex },
    { 4, class4::splitComplexFftForward, class4::splitComplexFftInverse, class4::realFftBuildTwiddleTable,
      class4::realFftBuildBitReverseIndex },
    { 5, class5::complexFftPlanarForward, class5::complexFftPlanarInverse, class5::realFftBuildTwiddleTable,
      class5::realFftBuildBitReverseIndex },
    { 6, class6::complexFftPlanarForward, class6::complexFftPlanarInverse, class6::realFftBuildTwiddleTable,
      class6::realFftBuildBitReverseIndex },
};

/** Four 64-byte aligned arrays of n floats (source and destination pairs) holding the same noise in every case. */
struct SplitBuffers
{
    float* srcRe;
    float* srcIm;
    float* dstRe;
    float* dstIm;

    explicit SplitBuffers (std::size_t n)
        : srcRe (alloc (n)), srcIm (alloc (n)), dstRe (alloc (n)), dstIm (alloc (n))
    {
        // Different seeds keep the real and imaginary parts from being equal. The destinations
        // stay uninitialised, as the transforms only write their results there.
        const auto re = tmvbench::seededNoise (n, 31);
        const auto im = tmvbench::seededNoise (n, 32);
        std::copy (re.begin(), re.end(), srcRe);
        std::copy (im.begin(), im.end(), srcIm);
    }
    ~SplitBuffers()
    {
        for (float* p : { srcRe, srcIm, dstRe, dstIm })
            fftwf_free (p);
    }
    // The destructor frees the raw pointers, so a copy would free them twice.
    SplitBuffers (const SplitBuffers&) = delete;
    SplitBuffers& operator= (const SplitBuffers&) = delete;

    // The size is in bytes, 4 per float: n = 64 asks for 256.
    static float* alloc (std::size_t n) { return static_cast<float*> (fftwf_malloc (4 * n)); }
};

template <int row, bool inverse>
void ourSplitFft (benchmark::State& state)
{
    const SplitClass& c = splitClasses[row];
    // Without this check an unsupported class could stop the whole run with an illegal
    // instruction. It returns before the first fftwf_malloc, so nothing is left to free.
    if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
    {
        state.SkipWithError ("class not supported by this processor");
        return;
    }
    const int m = static_cast<int> (state.range (0));
    const std::size_t n = std::size_t { 1 } << m;
    // The sine table is at least one order above the transform: m = 6 to 9 use order 10, m = 10
    // needs 11 and m = 12 needs 13.
    const int sineOrder = std::max (10, m + 1);
    // Room for a quarter of the period plus one end value, and 64 spare bytes: order 13 gives 4 *
    // (2048 + 1) + 64 = 8260 bytes.
    std::vector<std::uint8_t> sine (4 * ((std::size_t { 1 } << sineOrder) / 4 + 1) + 64);
    const float* values = fft::quarterSineTable;
    // The ready-made table serves order 10; larger orders are built here, by the class0 builder
    // for every row. The vector must outlive buildTwiddles, which reads through values.
    if (sineOrder > 10)
    {
        class0::realFftBuildSineTable (sineOrder, sine.data());
        values = reinterpret_cast<const float*> (sine.data());
    }
    // Byte sizes, for n = 64: 576 for the twiddles, 4 * 17 + 64 = 132 for the index and 512 for
    // the work array, which is 2n floats.
    auto* twiddles = static_cast<std::uint8_t*> (fftwf_malloc (8 * n + 64));
    auto* indexTable = static_cast<std::uint8_t*> (fftwf_malloc (4 * (n / 4 + 1) + 64));
    auto* work = static_cast<float*> (fftwf_malloc (8 * n));
    // Both tables must be filled before the first transform, which receives them as read-only
    // input.
    c.buildTwiddles (m, values, sineOrder, twiddles);
    c.buildIndex (m, indexTable);
    SplitBuffers buffers (n);
    const auto transform = inverse ? c.inverse : c.forward;
    const auto* table = reinterpret_cast<const float*> (twiddles);
    const auto* index = reinterpret_cast<const std::int32_t*> (indexTable);
    for (auto _ : state)
    {
        transform (buffers.srcRe, buffers.srcIm, buffers.dstRe, buffers.dstIm, static_cast<std::int32_t> (n), table,
                   index, work);
        // Together these two make the stored results count as used, so the compiler cannot drop
        // the transform or move its writes out of the loop.
        benchmark::DoNotOptimize (buffers.dstRe);
        benchmark::ClobberMemory();
    }
    // One item is one complex point, so rates can be compared across sizes.
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (n));
    fftwf_free (twiddles);
    fftwf_free (indexTable);
    fftwf_free (work);
}

template <bool inverse>
void fftwSplitFft (benchmark::State& state)
{
    const int m = static_cast<int> (state.range (0));
    const std::size_t n = std::size_t { 1 } << m;
    SplitBuffers buffers (n);
    // The same seeds as in SplitBuffers, kept as a master copy to restore the sources from.
    const auto re = tmvbench::seededNoise (n, 31);
    const auto im = tmvbench::seededNoise (n, 32);
    // One dimension of n points with stride 1 in and out; the rank of 0 in the plan call below
    // means a single transform, not a batch.
    fftwf_iodim dim { static_cast<int> (n), 1, 1 };
    fftwf_plan best = nullptr;
    double bestSeconds = 0.0;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Planning would otherwise reuse what the previous attempt learned, and the five plans
        // would not be independent.
        fftwf_forget_wisdom();
        fftwf_plan plan = fftwf_plan_guru_split_dft (1, &dim, 0, nullptr, buffers.srcRe, buffers.srcIm, buffers.dstRe,
                                                     buffers.dstIm, FFTW_MEASURE);
        // Planning overwrites the arrays: the same data again before timing.
        std::copy (re.begin(), re.end(), buffers.srcRe);
        std::copy (im.begin(), im.end(), buffers.srcIm);
        // Ranks the plan in the direction that is timed later. Exchanging the real and imaginary
        // parts on both sides of a forward transform gives the unscaled inverse.
        const double seconds = tmvbench::secondsPerCall ([&] {
            if (inverse)
                fftwf_execute_split_dft (plan, buffers.srcIm, buffers.srcRe, buffers.dstIm, buffers.dstRe);
            else
                fftwf_execute (plan);
        });
        // Keeps exactly one plan alive: with times of 3, 2 and 4 the second replaces and destroys
        // the first, and the third is destroyed at once. The null test lets the first plan win
        // whatever its time.
        if (best == nullptr || seconds < bestSeconds)
        {
            if (best != nullptr)
                fftwf_destroy_plan (best);
            best = plan;
            bestSeconds = seconds;
        }
        else
            fftwf_destroy_plan (plan);
    }
    for (auto _ : state)
    {
        if (inverse)
            fftwf_execute_split_dft (best, buffers.srcIm, buffers.srcRe, buffers.dstIm, buffers.dstRe);
        else
            fftwf_execute (best);
        benchmark::DoNotOptimize (buffers.dstRe);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (n));
    // The winner is the only plan left after the selection, so this one call completes the
    // cleanup; the arrays go with buffers.
    fftwf_destroy_plan (best);
}

void splitOrders (benchmark::internal::Benchmark* b)
{
    // Passes the exponent, not the size: seven runs, from 64 to 4096 points.
    for (int m = 6; m <= 12; ++m)
        b->Arg (m);
}
} // namespace

// The first template argument is the table row, not the class, so it must be kept in step with the
// class in the name: row 0 is reported as class2.
BENCHMARK (ourSplitFft<0, false>)->Name ("SplitComplexFftForward/class2")->Apply (splitOrders);
BENCHMARK (ourSplitFft<1, false>)->Name ("SplitComplexFftForward/class3")->Apply (splitOrders);
BENCHMARK (ourSplitFft<2, false>)->Name ("SplitComplexFftForward/class4")->Apply (splitOrders);
BENCHMARK (ourSplitFft<3, false>)->Name ("SplitComplexFftForward/class5")->Apply (splitOrders);
BENCHMARK (ourSplitFft<4, false>)->Name ("SplitComplexFftForward/class6")->Apply (splitOrders);
BENCHMARK (fftwSplitFft<false>)->Name ("SplitComplexFftForward/fftwf")->Apply (splitOrders);
BENCHMARK (ourSplitFft<0, true>)->Name ("SplitComplexFftInverse/class2")->Apply (splitOrders);
BENCHMARK (ourSplitFft<1, true>)->Name ("SplitComplexFftInverse/class3")->Apply (splitOrders);
BENCHMARK (ourSplitFft<2, true>)->Name ("SplitComplexFftInverse/class4")->Apply (splitOrders);
BENCHMARK (ourSplitFft<3, true>)->Name ("SplitComplexFftInverse/class5")->Apply (splitOrders);
BENCHMARK (ourSplitFft<4, true>)->Name ("SplitComplexFftInverse/class6")->Apply (splitOrders);
BENCHMARK (fftwSplitFft<true>)->Name ("SplitComplexFftInverse/fftwf")->Apply (splitOrders);
