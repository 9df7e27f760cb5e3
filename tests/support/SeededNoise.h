#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tmvtest
{
/** Uniform noise in [-1, 1) from a seeded generator: the same samples for the same seed. */
inline std::vector<float> noise (int n, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;
    return v;
}
} // namespace tmvtest
