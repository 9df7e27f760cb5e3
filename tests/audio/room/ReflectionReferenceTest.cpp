#include "audio/room/ReflectionReferenceScene.h"
#include "support/ProcessorClassScope.h"
#include "vector/base/ProcessorClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** The scene's kept samples as tools/reflectionref wrote them, one row per variant and rate. */
const std::vector<float> reference[] = {
#include "audio/room/ReflectionReferenceData.inc"
};

/** Every kept sample within 1e-6 of the expected row's peak; the row is named on failure. */
void expectNearReference (const std::vector<float>& actual, const std::vector<float>& expected, const std::string& row)
{
    using tmvtest::reflectionref::blockSize;
    using tmvtest::reflectionref::stride;
    ASSERT_EQ (actual.size(), expected.size()) << row;

    double peak = 0.0;
    for (float x : expected)
        peak = std::max (peak, (double) std::abs (x));
    ASSERT_GT (peak, 0.0) << row;

    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1.0e-6 * peak)
            << row << ", kept sample " << i << " (block " << i / (2 * blockSize / stride) << ")";
}

/** The reference row of a variant (index into the variants) at a rate. */
const std::vector<float>& referenceRow (size_t variant, size_t rate)
{
    return reference[variant * std::size (tmvtest::reflectionref::rates) + rate];
}
} // namespace

// The room simulator's output for a fixed, seeded scene stays what it was when the reference was
// written: every kept sample within 1e-6 of the reference's peak, at 48 and 96 kHz, morphing and
// sequential cross-fades, with and without the direct sound. Both run the SSE2 class, which every
// processor has, so the comparison does not depend on the machine.
TEST (ReflectionReference, TheSceneRendersAsTheReference)
{
    using namespace tmvtest::reflectionref;
    const tmvtest::ProcessorClassScope sse2 (tmv::vector::sse2);
    size_t row = 0;
    for (const auto& variant : variants)
    {
        for (const auto rate : rates)
        {
            ASSERT_LT (row, std::size (reference));
            expectNearReference (render (variant, rate), reference[row++], std::string (variant.name) + ", " + std::to_string (rate) + " Hz");
        }
    }
    EXPECT_EQ (row, std::size (reference));
}

// Two instances of an ensemble, processed block by block in turn with the ensemble's shared tables
// and work buffers (transform scratch, block buffers, mixer channels and router mixes), each render their own scene as the reference: nothing carries over from one
// instance's block to the other's.
TEST (ReflectionReference, InstancesTakingTurnsWithTheEnsembleWorkBuffersRenderAsTheReference)
{
    using namespace tmvtest::reflectionref;
    const tmvtest::ProcessorClassScope sse2 (tmv::vector::sse2);
    const auto count = std::size (variants);
    for (size_t r = 0; r < std::size (rates); ++r)
    {
        for (size_t v = 0; v < count; ++v)
        {
            auto tables = std::make_shared<tmv::SharedReflectionTables>();
            const auto w = (v + 1) % count;
            SceneRender first (variants[v], rates[r], tables), second (variants[w], rates[r], tables);
            ASSERT_NE (first.getPath().getWorkSets(), nullptr);
            ASSERT_EQ (first.getPath().getWorkSets(), second.getPath().getWorkSets());
            // The scene's mixer channels and router mixes fit a set's channel scratch, so the
            // instances take turns in that too.
            for (auto* scene : { &first, &second })
                ASSERT_LE (scene->getPath().getMixer().getScratchFloats() + scene->getPath().getRouter().getScratchFloats(),
                           tmv::SharedWorkSets::scratchChannels * scene->getPath().getWorkSets()->getBlockSize());
            for (int b = 0; b < blocks; ++b)
            {
                first.renderBlock (b);
                second.renderBlock (b);
            }
            const auto at = " Hz, taking turns with " + std::string (variants[w].name);
            expectNearReference (first.kept, referenceRow (v, r), std::string (variants[v].name) + ", " + std::to_string (rates[r]) + at);
            expectNearReference (second.kept, referenceRow (w, r), std::string (variants[w].name) + ", " + std::to_string (rates[r]) + " Hz, second");
        }
    }
}
