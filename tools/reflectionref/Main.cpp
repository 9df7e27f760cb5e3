// Renders the reflection reference scene at every rate and variant and writes the kept samples as
// a C++ initialiser list, one row per variant and rate, for the reference test to include.

#include "audio/room/ReflectionReferenceScene.h"
#include "vector/base/ProcessorClass.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output .inc>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The plain SSE2 class, which every processor runs: the reference is the same on every machine.
    tmv::vector::testing::forceProcessorClass (tmv::vector::sse2);

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
        return 1;

    using namespace tmvtest::reflectionref;
    std::fprintf (out, "// Written by tools/reflectionref (processor class %d); do not edit.\n",
                  (int) tmv::vector::currentProcessorClass());
    for (const auto& variant : variants)
    {
        for (const auto rate : rates)
        {
            const auto kept = render (variant, rate);
            std::fprintf (out, "{ // %s, %d Hz\n", variant.name, (int) rate);
            for (size_t i = 0; i < kept.size(); ++i)
                std::fprintf (out, "%.9g,%s", (double) kept[i], (i % 8 == 7) ? "\n" : " ");
            std::fprintf (out, "},\n");
        }
    }
    return std::fclose (out) == 0 ? 0 : 1;
}
