/*
 * Times forward and inverse real transforms, then plan construction, for classes 0-4 and for FFTW
 * at the same power-of-two lengths. A transform case sizes its memory, builds one plan, fills the
 * input with seeded noise and makes one untimed trial call, so that only the repeated transform is
 * measured. The FFTW cases first choose a plan by timing several candidates and then run the
 * winner. The initialisation cases move plan building inside the measured loop and run no
 * transform. Every case takes the order as its benchmark argument, and the cases share no buffers.
 */
#include "support/BenchSignals.h"
#include "vector/fft/real/RealFftClassEntries.h"

#include "vector/fft/plan/RealFftClassRoutines.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

// Forward and inverse real FFT of classes 0-4 beside FFTW's single-precision r2c / c2r, on the
// same data in fftwf_malloc buffers, out of place, plan flag 2 (the signal path's flag). FFTW gets
// the fastest of five fresh FFTW_MEASURE plans; its inverse runs with FFTW_PRESERVE_INPUT (ours
// keeps its source) and, as a second case, with its default on a copy of the input. Also the plan
// initialisation of classes 0-4 beside FFTW's r2c planning with FFTW_ESTIMATE.

namespace
{
using namespace tmv::vector;

// The calls must come in this order: getSize gives the three byte counts, init builds the plan in
// memory of those sizes, and the transform reads the plan through spec. specMemory therefore has
// to outlive the last transform. Both directions run this same body, and only the function pointer
// differs.
template <int cls, bool inverse>
void ourRealFft (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    const auto& entries = tmvbench::realFftClassEntries[cls];
    std::int32_t specBytes, initBytes, workBytes;
    entries.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    std::vector<std::uint8_t> specMemory (static_cast<std::size_t> (specBytes));
    // The extra byte keeps the vector non-empty when the reported size is 0, so data() is a real
    // address even then. The work buffer below gets the same extra byte.
    std::vector<std::uint8_t> initMemory (static_cast<std::size_t> (initBytes + 1));
    auto* work = static_cast<std::uint8_t*> (fftwf_malloc (static_cast<std::size_t> (workBytes + 1)));
    RealFftSpec* spec = nullptr;
    entries.init (&spec, order, 2, 0, specMemory.data(), initMemory.data());
    const std::size_t n = std::size_t { 1 } << order;
    // Both arrays hold exactly n floats, so a forward result has to fit in n floats as well. At
    // order 3 that is 8 floats (32 bytes), where FFTW's half spectrum takes 5 complex values (40
    // bytes).
    auto* src = static_cast<float*> (fftwf_malloc (4 * n));
    auto* dst = static_cast<float*> (fftwf_malloc (4 * n));
    const auto input = tmvbench::seededNoise (n);
    std::copy (input.begin(), input.end(), src);
    const auto transform = inverse ? entries.inverse : entries.forward;
    // The trial call is where a refused plan shows up, since the statuses of getSize and init are
    // not read. It also touches src, dst, the plan and the work buffer once before timing starts.
    if (transform (src, dst, spec, work) != ok)
    {
        state.SkipWithError ("transform refused the plan");
        fftwf_free (src);
        fftwf_free (dst);
        fftwf_free (work);
        return;
    }
    // The status is not tested here, because the arguments are the same as in the trial call that
    // returned ok.
    for (auto _ : state)
    {
        transform (src, dst, spec, work);
        benchmark::DoNotOptimize (dst);
        benchmark::ClobberMemory();
    }
    // One item is one real sample, n per call in both directions, so the rate can be compared
    // directly with the FFTW cases, which count the same way.
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (n));
    fftwf_free (src);
    fftwf_free (dst);
    fftwf_free (work);
}

// Selects the plan that is made and the array that feeds it: real for forward, spectrum for the
// preserving inverse, spectrumCopy for the inverse that may overwrite its source.
enum class FftwCase
{
    forward,
    inversePreserving,
    inverseOnACopy
};

// Plan selection and measurement use the same arrays, because an FFTW plan is tied to the
// addresses it was made for. The choice of case is a template argument, so it is fixed when the
// function is compiled.
template <FftwCase which>
void fftwRealFft (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    const int n = 1 << order;
    auto* real = static_cast<float*> (fftwf_malloc (sizeof (float) * static_cast<std::size_t> (n)));
    // A real transform of length n has n / 2 + 1 distinct complex bins: n = 8 gives 5 of them,
    // stored as 10 floats.
    auto* spectrum = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * static_cast<std::size_t> (n / 2 + 1)));
    auto* spectrumCopy = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * static_cast<std::size_t> (n / 2 + 1)));
    const auto input = tmvbench::seededNoise (static_cast<std::size_t> (n + 2));
    // Forward needs only the first n noise values. For an inverse the noise itself serves as the
    // spectrum, written as alternating real and imaginary parts.
    const auto fill = [&] {
        if (which == FftwCase::forward)
            std::copy (input.begin(), input.begin() + n, real);
        else
            std::copy (input.begin(), input.end(), reinterpret_cast<float*> (spectrum));
    };
    // The fastest of five fresh measured plans (planning overwrites the arrays, so refill after);
    // above order 18, where one measured plan takes seconds, of two.
    fftwf_plan best = nullptr;
    double bestSeconds = 0.0;
    for (int attempt = 0; attempt < (order <= 18 ? 5 : 2); ++attempt)
    {
        // Without this, later attempts could reuse what the first one learned and return the same
        // plan, which would leave nothing to choose between.
        fftwf_forget_wisdom();
        fftwf_plan plan = nullptr;
        if (which == FftwCase::forward)
            plan = fftwf_plan_dft_r2c_1d (n, real, spectrum, FFTW_MEASURE);
        else if (which == FftwCase::inversePreserving)
            plan = fftwf_plan_dft_c2r_1d (n, spectrum, real, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
        else
            plan = fftwf_plan_dft_c2r_1d (n, spectrumCopy, real, FFTW_MEASURE);
        fill();
        std::copy (reinterpret_cast<float*> (spectrum), reinterpret_cast<float*> (spectrum) + n + 2, reinterpret_cast<float*> (spectrumCopy));
        // Only the execution is handed to the timer here, so the cost of copying the spectrum
        // plays no part in choosing the plan.
        const double seconds = tmvbench::secondsPerCall ([plan] { fftwf_execute (plan); });
        // The null test lets the first plan win whatever its time, as bestSeconds starts at 0.0
        // and no time could be below that. The loser of each comparison is destroyed at once, so
        // exactly one plan is left after the loop.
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
    fill();
    for (auto _ : state)
    {
        // The default c2r plan may destroy its source, so the copy is renewed before each call. It
        // lies inside the timed loop and counts towards the result.
        if (which == FftwCase::inverseOnACopy)
            std::copy (reinterpret_cast<float*> (spectrum), reinterpret_cast<float*> (spectrum) + n + 2, reinterpret_cast<float*> (spectrumCopy));
        fftwf_execute (best);
        benchmark::DoNotOptimize (real);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
    fftwf_destroy_plan (best);
    fftwf_free (real);
    fftwf_free (spectrum);
    fftwf_free (spectrumCopy);
}

// Sizes are queried and memory is allocated once, outside the loop. Each iteration rebuilds the
// plan over the previous one in the same two buffers, so no allocation made here enters the time.
template <int cls>
void ourRealFftInit (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    // The builders are plain code, so every class's initialisation runs on any processor.
    const auto& entries = tmvbench::realFftClassEntries[cls];
    std::int32_t specBytes, initBytes, workBytes;
    entries.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    std::vector<std::uint8_t> specMemory (static_cast<std::size_t> (specBytes));
    std::vector<std::uint8_t> initMemory (static_cast<std::size_t> (initBytes + 1));
    RealFftSpec* spec = nullptr;
    for (auto _ : state)
    {
        entries.init (&spec, order, 2, 0, specMemory.data(), initMemory.data());
        // The plan is never used afterwards. Passing spec to the benchmark library and clobbering
        // memory keeps the compiler from dropping the writes that build it.
        benchmark::DoNotOptimize (spec);
        benchmark::ClobberMemory();
    }
}

// FFTW_ESTIMATE picks a plan without running trial transforms and leaves the arrays untouched, so
// they need no data. Destroying the plan is part of the measured time, because each iteration
// makes a new one.
void fftwRealFftPlan (benchmark::State& state)
{
    const int n = 1 << state.range (0);
    auto* real = static_cast<float*> (fftwf_malloc (sizeof (float) * static_cast<std::size_t> (n)));
    auto* spectrum = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * static_cast<std::size_t> (n / 2 + 1)));
    for (auto _ : state)
    {
        fftwf_plan plan = fftwf_plan_dft_r2c_1d (n, real, spectrum, FFTW_ESTIMATE);
        benchmark::DoNotOptimize (plan);
        fftwf_destroy_plan (plan);
    }
    fftwf_free (real);
    fftwf_free (spectrum);
}

// Fourteen orders, lengths 128 to 1,048,576, used by the initialisation cases of both libraries.
void initOrders (benchmark::internal::Benchmark* b)
{
    for (int order = 7; order <= 20; ++order)
        b->Arg (order);
}

// Lengths 1 to 16,777,216. Our cases and FFTW's both take this list, so each of our results has an
// FFTW result of the same order.
void orders (benchmark::internal::Benchmark* b)
{
    for (int order = 0; order <= 24; ++order)
        b->Arg (order);
}
} // namespace

// The library appends the order to the name, as in RealFftForward/class0/10, so one filter on the
// prefix selects a direction for all classes and FFTW together.
BENCHMARK (ourRealFft<0, false>)->Name ("RealFftForward/class0")->Apply (orders);
BENCHMARK (ourRealFft<1, false>)->Name ("RealFftForward/class1")->Apply (orders);
BENCHMARK (ourRealFft<2, false>)->Name ("RealFftForward/class2")->Apply (orders);
BENCHMARK (ourRealFft<3, false>)->Name ("RealFftForward/class3")->Apply (orders);
BENCHMARK (ourRealFft<4, false>)->Name ("RealFftForward/class4")->Apply (orders);
BENCHMARK (fftwRealFft<FftwCase::forward>)->Name ("RealFftForward/fftwf")->Apply (orders);
BENCHMARK (ourRealFft<0, true>)->Name ("RealFftInverse/class0")->Apply (orders);
BENCHMARK (ourRealFft<1, true>)->Name ("RealFftInverse/class1")->Apply (orders);
BENCHMARK (ourRealFft<2, true>)->Name ("RealFftInverse/class2")->Apply (orders);
BENCHMARK (ourRealFft<3, true>)->Name ("RealFftInverse/class3")->Apply (orders);
BENCHMARK (ourRealFft<4, true>)->Name ("RealFftInverse/class4")->Apply (orders);
BENCHMARK (fftwRealFft<FftwCase::inversePreserving>)->Name ("RealFftInverse/fftwf_preserve")->Apply (orders);
BENCHMARK (fftwRealFft<FftwCase::inverseOnACopy>)->Name ("RealFftInverse/fftwf_copy")->Apply (orders);

// The template argument and the class number in the name are written separately and have to be
// kept equal by hand.
BENCHMARK (ourRealFftInit<0>)->Name ("RealFftInit/class0")->Apply (initOrders);
BENCHMARK (ourRealFftInit<1>)->Name ("RealFftInit/class1")->Apply (initOrders);
BENCHMARK (ourRealFftInit<2>)->Name ("RealFftInit/class2")->Apply (initOrders);
BENCHMARK (ourRealFftInit<3>)->Name ("RealFftInit/class3")->Apply (initOrders);
BENCHMARK (ourRealFftInit<4>)->Name ("RealFftInit/class4")->Apply (initOrders);
BENCHMARK (fftwRealFftPlan)->Name ("RealFftInit/fftwf_estimate")->Apply (initOrders);
