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
#include <map>
#include <string>
#include <utility>
#include <vector>

// The real FFT of every class beside FFTW's single-precision r2c / c2r, measured side by side for
// the ratio table: orders 7-16, both directions, out of place, plan flag 2 (the signal path's
// flag). FFTW gets the better of FFTW_MEASURE and FFTW_PATIENT, each the fastest of three fresh
// plans (wisdom forgotten before each); its inverse runs with FFTW_PRESERVE_INPUT, since ours keeps
// its source. Each case runs 21 rounds; a round times a batch of our calls and a batch of FFTW's on
// the same buffers, alternating which goes first, and the counters give the median time per call
// of each and their ratio (ours / FFTW). Run it pinned to one core, e.g.
//   taskset -c 3 tamvira_vector_bench --benchmark_filter=RealFftRatio
// Each case runs once (one iteration); its wall time is the measurement's, not a result.

namespace
{
using namespace tmv::vector;

using TransformFn = tmvbench::RealFftClassEntries::TransformFn;

constexpr int roundCount = 21;

/** FFTW's buffers and its chosen plan for one order and direction, made once and shared by the
    cases of every class, so that each class is compared with the same plan. */
struct FftwPeer
{
    float* real = nullptr;
    fftwf_complex* spectrum = nullptr;
    fftwf_plan plan = nullptr;
};

fftwf_plan makePlan (bool inverse, int n, float* real, fftwf_complex* spectrum, unsigned flags)
{
    return inverse ? fftwf_plan_dft_c2r_1d (n, spectrum, real, flags | FFTW_PRESERVE_INPUT)
                   : fftwf_plan_dft_r2c_1d (n, real, spectrum, flags);
}

FftwPeer& peerFor (int order, bool inverse)
{
    static std::map<std::pair<int, bool>, FftwPeer> peers;
    auto found = peers.find ({ order, inverse });
    if (found != peers.end())
        return found->second;

    const int n = 1 << order;
    const std::size_t floats = static_cast<std::size_t> (n + 2);
    FftwPeer peer;
    peer.real = static_cast<float*> (fftwf_malloc (4 * floats));
    peer.spectrum = static_cast<fftwf_complex*> (fftwf_malloc (4 * floats));

    double bestSeconds = 0.0;
    for (const unsigned flags : { unsigned (FFTW_MEASURE), unsigned (FFTW_PATIENT) })
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            fftwf_forget_wisdom();
            // Planning overwrites the buffers, so the data goes in after it.
            fftwf_plan plan = makePlan (inverse, n, peer.real, peer.spectrum, flags);
            const auto input = tmvbench::seededNoise (floats);
            if (inverse)
                std::memcpy (peer.spectrum, input.data(), 4 * floats);
            else
                std::copy (input.begin(), input.begin() + n, peer.real);
            const double seconds = tmvbench::secondsPerCall ([&] { fftwf_execute (plan); });
            if (peer.plan == nullptr || seconds < bestSeconds)
            {
                if (peer.plan != nullptr)
                    fftwf_destroy_plan (peer.plan);
                peer.plan = plan;
                bestSeconds = seconds;
            }
            else
            {
                fftwf_destroy_plan (plan);
            }
        }
    return peers.emplace (std::make_pair (order, inverse), peer).first->second;
}

template <typename Run>
double nanosecondsPerCall (Run&& run, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < calls; ++c)
        run();
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / calls;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void ratioCase (benchmark::State& state, int cls, bool inverse)
{
    if (! testing::processorSupports (static_cast<ProcessorClass> (cls)))
    {
        state.SkipWithError ("class not supported by this processor");
        return;
    }
    const int order = static_cast<int> (state.range (0));
    const int n = 1 << order;
    const std::size_t floats = static_cast<std::size_t> (n + 2);
    const auto& entries = tmvbench::realFftClassEntries[cls];

    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    entries.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    std::vector<std::uint8_t> specMemory (static_cast<std::size_t> (specBytes));
    std::vector<std::uint8_t> initMemory (static_cast<std::size_t> (initBytes + 1));
    std::vector<std::uint8_t> work (static_cast<std::size_t> (workBytes + 1));
    RealFftSpec* spec = nullptr;
    entries.init (&spec, order, 2, 0, specMemory.data(), initMemory.data());

    FftwPeer& peer = peerFor (order, inverse);
    const auto input = tmvbench::seededNoise (floats);
    if (inverse)
        std::memcpy (peer.spectrum, input.data(), 4 * floats);
    else
        std::copy (input.begin(), input.begin() + n, peer.real);

    auto* src = static_cast<float*> (fftwf_malloc (4 * floats));
    auto* dst = static_cast<float*> (fftwf_malloc (4 * floats));
    std::copy (input.begin(), input.end(), src);
    const TransformFn transform = inverse ? entries.inverse : entries.forward;
    if (transform (src, dst, spec, work.data()) != ok)
    {
        state.SkipWithError ("transform refused the plan");
        fftwf_free (src);
        fftwf_free (dst);
        return;
    }

    const auto ours = [&] {
        transform (src, dst, spec, work.data());
        benchmark::DoNotOptimize (dst);
        benchmark::ClobberMemory();
    };
    const auto theirs = [&] {
        fftwf_execute (peer.plan);
        benchmark::DoNotOptimize (peer.real);
        benchmark::ClobberMemory();
    };
    // A batch of about 100 microseconds of FFTW's time.
    const int calls = std::max (8, static_cast<int> (1.0e-4 / tmvbench::secondsPerCall (theirs)));

    // Warm both up (caches, branch predictors, the core's clock) before the measured rounds.
    for (int round = 0; round < 5; ++round)
    {
        nanosecondsPerCall (ours, calls);
        nanosecondsPerCall (theirs, calls);
    }

    std::vector<double> ourTimes, theirTimes;
    for (auto _ : state)
    {
        ourTimes.clear();
        theirTimes.clear();
        for (int round = 0; round < roundCount; ++round)
        {
            if (round % 2 == 0)
            {
                ourTimes.push_back (nanosecondsPerCall (ours, calls));
                theirTimes.push_back (nanosecondsPerCall (theirs, calls));
            }
            else
            {
                theirTimes.push_back (nanosecondsPerCall (theirs, calls));
                ourTimes.push_back (nanosecondsPerCall (ours, calls));
            }
        }
    }
    const double ourNs = median (ourTimes);
    const double theirNs = median (theirTimes);
    state.counters["ours_ns"] = ourNs;
    state.counters["fftw_ns"] = theirNs;
    state.counters["ratio"] = ourNs / theirNs;
    fftwf_free (src);
    fftwf_free (dst);
}

void registerRatioCases()
{
    for (const bool inverse : { false, true })
        for (int cls = 0; cls < 7; ++cls)
        {
            const std::string name = std::string ("RealFftRatio/") + (inverse ? "inverse" : "forward") + "/class" + std::to_string (cls);
            benchmark::RegisterBenchmark (name.c_str(), [cls, inverse] (benchmark::State& state) { ratioCase (state, cls, inverse); })
                ->DenseRange (7, 16)
                ->Iterations (1)
                ->Unit (benchmark::kNanosecond);
        }
}

const bool registered = (registerRatioCases(), true);
} // namespace
