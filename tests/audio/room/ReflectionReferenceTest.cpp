#include "audio/room/ReflectionReferenceScene.h"
#include "vector/ProcessorClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The scene's kept samples as tools/reflectionref wrote them, one row per variant and rate. */
const std::vector<float> reference[] = {
#include "audio/room/ReflectionReferenceData.inc"
};

/** Forces a processor class for its lifetime, then restores the one in force before. */
struct ClassScope
{
    explicit ClassScope (tmv::vector::ProcessorClass cls) { tmv::vector::testing::forceProcessorClass (cls); }
    ~ClassScope() { tmv::vector::testing::forceProcessorClass (previous); }
    const tmv::vector::ProcessorClass previous = tmv::vector::currentProcessorClass();
};
} // namespace

// The room simulator's output for a fixed, seeded scene stays what it was when the reference was
// written: every kept sample within 1e-6 of the reference's peak, at 48 and 96 kHz, morphing and
// sequential cross-fades, with and without the direct sound. Both run the SSE2 class, which every
// processor has, so the comparison does not depend on the machine.
TEST (ReflectionReference, TheSceneRendersAsTheReference)
{
    using namespace tmvtest::reflectionref;
    const ClassScope sse2 (tmv::vector::sse2);
    size_t row = 0;
    for (const auto& variant : variants)
    {
        for (const auto rate : rates)
        {
            ASSERT_LT (row, std::size (reference));
            const auto& expected = reference[row++];
            const auto actual = render (variant, rate);
            ASSERT_EQ (actual.size(), expected.size()) << variant.name << ", " << rate;

            double peak = 0.0;
            for (float x : expected)
                peak = std::max (peak, (double) std::abs (x));
            ASSERT_GT (peak, 0.0) << variant.name << ", " << rate;

            for (size_t i = 0; i < actual.size(); ++i)
                ASSERT_NEAR (actual[i], expected[i], 1.0e-6 * peak)
                    << variant.name << ", " << rate << " Hz, kept sample " << i << " (block "
                    << i / (2 * blockSize / stride) << ")";
        }
    }
    EXPECT_EQ (row, std::size (reference));
}
