#include "support/BenchSignals.h"
#include "vector/fft/real/RealFftClassEntries.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// Forward and inverse real FFT of classes 1, 5 and 6 beside FFTW's single-precision r2c / c2r at
// orders 7-24, in one process, on identical fftwf_malloc buffers, out of place, plan flag 2 (the
// signal path's flag). FFTW runs the fastest of five FFTW_MEASURE plans (wisdom forgotten between
// them; of two above order 18, where one measured plan takes seconds); its inverse is timed with
// FFTW_PRESERVE_INPUT and, with its default flags, on a fresh copy of the spectrum per call (the
// copy is part of the time, since ours leave their input).

namespace
{
using namespace tmv::vector;

template <int cls, bool inverse>
void ourTransform (benchmark::State& state)
{
    if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (cls)))
    {
        state.SkipWithError ("class not supported by this processor");
        return;
    }
    const int order = static_cast<int> (state.range (0));
    const auto& entries = tmvbench::realFftClassEntries[cls];
    std::int32_t specBytes, initBytes, workBytes;
    entries.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    std::vector<std::uint8_t> specMemory (static_cast<std::size_t> (specBytes));
    std::vector<std::uint8_t> initMemory (static_cast<std::size_t> (initBytes + 1));
    std::vector<std::uint8_t> work (static_cast<std::size_t> (workBytes + 1));
    RealFftSpec* spec = nullptr;
    entries.init (&spec, order, 2, 0, specMemory.data(), initMemory.data());
    const std::size_t n = std::size_t { 1 } << order;
    auto* src = static_cast<float*> (fftwf_malloc (4 * (n + 2)));
    auto* dst = static_cast<float*> (fftwf_malloc (4 * (n + 2)));
    const auto input = tmvbench::seededNoise (n);
    std::copy (input.begin(), input.end(), src);
    const auto transform = inverse ? entries.inverse : entries.forward;
    if (transform (src, dst, spec, work.data()) != ok)
        state.SkipWithError ("transform refused the plan");
    else
        for (auto _ : state)
        {
            transform (src, dst, spec, work.data());
            benchmark::DoNotOptimize (dst);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (n));
    fftwf_free (src);
    fftwf_free (dst);
}

/** The fastest of `attempts` FFTW_MEASURE plans, wisdom forgotten before each. */
template <typename MakePlan>
fftwf_plan fastestOf (int attempts, MakePlan make, int rounds)
{
    fftwf_plan best = nullptr;
    double bestTime = 0.0;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        fftwf_forget_wisdom();
        fftwf_plan plan = make();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            fftwf_execute (plan);
        const double time = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (best == nullptr || time < bestTime)
        {
            if (best != nullptr)
                fftwf_destroy_plan (best);
            best = plan;
            bestTime = time;
        }
        else
        {
            fftwf_destroy_plan (plan);
        }
    }
    return best;
}

/** mode 0: r2c; 1: c2r with FFTW_PRESERVE_INPUT; 2: c2r with default flags on a copy per call. */
template <int mode>
void fftwTransform (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    const int n = 1 << order;
    const std::size_t floats = static_cast<std::size_t> (n + 2);
    auto* real = static_cast<float*> (fftwf_malloc (4 * floats));
    auto* spectrum = static_cast<fftwf_complex*> (fftwf_malloc (4 * floats));
    auto* pristine = static_cast<float*> (fftwf_malloc (4 * floats));
    const int rounds = std::max (4, (1 << 20) >> order);
    const unsigned flags = FFTW_MEASURE | (mode == 1 ? FFTW_PRESERVE_INPUT : 0u);
    fftwf_plan plan = fastestOf (
        order <= 18 ? 5 : 2,
        [&] {
            return mode == 0 ? fftwf_plan_dft_r2c_1d (n, real, spectrum, flags) : fftwf_plan_dft_c2r_1d (n, spectrum, real, flags);
        },
        rounds);
    const auto input = tmvbench::seededNoise (floats);
    std::copy (input.begin(), input.end(), pristine);
    if (mode == 0)
        std::copy (input.begin(), input.begin() + n, real);
    else
        std::memcpy (spectrum, pristine, 4 * floats);
    for (auto _ : state)
    {
        if (mode == 2)
            std::memcpy (spectrum, pristine, 4 * floats);
        fftwf_execute (plan);
        benchmark::DoNotOptimize (real);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
    fftwf_destroy_plan (plan);
    fftwf_free (real);
    fftwf_free (spectrum);
    fftwf_free (pristine);
}

/** Orders 0-19: the small real kernels, the half-length complex kernels and the in-cache transform. */
void orders (benchmark::internal::Benchmark* b)
{
    for (int order = 0; order <= 19; ++order)
        b->Arg (order);
}
} // namespace

BENCHMARK (ourTransform<1, false>)->Name ("RealFftAvxForward/class1")->Apply (orders);
BENCHMARK (ourTransform<5, false>)->Name ("RealFftAvxForward/class5")->Apply (orders);
BENCHMARK (ourTransform<6, false>)->Name ("RealFftAvxForward/class6")->Apply (orders);
BENCHMARK (fftwTransform<0>)->Name ("RealFftAvxForward/fftwf")->Apply (orders);
BENCHMARK (ourTransform<1, true>)->Name ("RealFftAvxInverse/class1")->Apply (orders);
BENCHMARK (ourTransform<5, true>)->Name ("RealFftAvxInverse/class5")->Apply (orders);
BENCHMARK (ourTransform<6, true>)->Name ("RealFftAvxInverse/class6")->Apply (orders);
BENCHMARK (fftwTransform<1>)->Name ("RealFftAvxInverse/fftwfPreserveInput")->Apply (orders);
BENCHMARK (fftwTransform<2>)->Name ("RealFftAvxInverse/fftwfOnCopy")->Apply (orders);

// The blocked orders, 20-24.
BENCHMARK (ourTransform<1, false>)->Name ("RealFftAvxForward/class1")->DenseRange (20, 24);
BENCHMARK (ourTransform<5, false>)->Name ("RealFftAvxForward/class5")->DenseRange (20, 24);
BENCHMARK (ourTransform<6, false>)->Name ("RealFftAvxForward/class6")->DenseRange (20, 24);
BENCHMARK (fftwTransform<0>)->Name ("RealFftAvxForward/fftwf")->DenseRange (20, 24);
BENCHMARK (ourTransform<1, true>)->Name ("RealFftAvxInverse/class1")->DenseRange (20, 24);
BENCHMARK (ourTransform<5, true>)->Name ("RealFftAvxInverse/class5")->DenseRange (20, 24);
BENCHMARK (ourTransform<6, true>)->Name ("RealFftAvxInverse/class6")->DenseRange (20, 24);
BENCHMARK (fftwTransform<1>)->Name ("RealFftAvxInverse/fftwfPreserveInput")->DenseRange (20, 24);
BENCHMARK (fftwTransform<2>)->Name ("RealFftAvxInverse/fftwfOnCopy")->DenseRange (20, 24);
