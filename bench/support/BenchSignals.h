#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tmvbench
{
/** count floats of uniform noise in [-1, 1) drawn from a fixed seed: the same values in every run,
    so that our code and its peer work on identical buffers. */
inline std::vector<float> seededNoise (std::size_t count, std::uint32_t seed = 1234)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values (count);
    for (auto& v : values)
        v = distribution (generator);
    return values;
}

/** Seconds per call of run, after one warm-up call, over enough calls to take about 20 ms. Used
    to rank candidate plans of a peer library before the timed loop, never as a result. */
template <typename Run>
double secondsPerCall (Run&& run)
{
    using Clock = std::chrono::steady_clock;
    run();
    int runs = 1;
    for (;;)
    {
        const auto start = Clock::now();
        for (int r = 0; r < runs; ++r)
            run();
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        if (seconds > 0.02 || runs > (1 << 20))
            return seconds / runs;
        runs *= 4;
    }
}
} // namespace tmvbench
