/*
 * Checks the large complex FFT in three ways: the block join of class 0, the blocked transforms of
 * classes 5 and 6 against FFTW, and their scaled output against the unscaled one. The join test
 * computes the sub-transforms with a double precision reference, so its error comes from the join
 * and float rounding alone. The other two tests walk a table of function pointers, skip a class
 * the processor lacks, and build a plan before calling a transform. One plan and its work buffer
 * serve several runs in turn. Complex data is interleaved, two floats a point, so sizes appear as
 * 2 * points floats or 8 * points bytes.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace
{
using namespace tmvtest::fft;

// Mirrors the low bits of k: with bits = 3, k = 1 gives 4 and k = 6 gives 3. With bits = 0 the
// loop does not run and the result is 0, which is what a single block needs.
int reverseBits (int k, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((k >> b) & 1) << (bits - 1 - b);
    return r;
}

struct JoinCase
{
    int length;
    int subLength;
};

// Each length must be a power of two times its sub-length, because the block index is
// bit-reversed. The rows give 1, 2, 4, 8 and 2 blocks; the first has nothing to join and must come
// back as the plain transform.
const JoinCase joinCases[] = { { 1024, 1024 }, { 2048, 1024 }, { 4096, 1024 }, { 2048, 256 }, { 1024, 512 } };

/** Sub-block b of a bit-reversed sequence, transformed, is the DFT of x[rev(b) + B t]; the join
    of all of them is the DFT of x. */
TEST (ComplexFftLarge, Class0BlockTwiddleJoinGivesTheWholeDft)
{
    for (const auto& row : joinCases)
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const int blocks = row.length / row.subLength;
            int blockBits = 0;
            while ((1 << blockBits) < blocks)
                ++blockBits;
            const auto x = seededNoise (static_cast<std::size_t> (2 * row.length), static_cast<std::uint32_t> (row.length + row.subLength));
            const int sign = inverse != 0 ? 1 : -1;

            std::vector<float> data (static_cast<std::size_t> (2 * row.length));
            for (int b = 0; b < blocks; ++b)
            {
                std::vector<double> sub (static_cast<std::size_t> (2 * row.subLength));
                // For length 4096 and sub-length 1024 there are 4 blocks, and block 1 has r = 2,
                // so it takes x[2], x[6], x[10] and so on. Storing the blocks in natural order b
                // would hand the join the wrong neighbours.
                const int r = reverseBits (b, blockBits);
                for (int t = 0; t < row.subLength; ++t)
                {
                    sub[static_cast<std::size_t> (2 * t)] = x[static_cast<std::size_t> (2 * (r + blocks * t))];
                    sub[static_cast<std::size_t> (2 * t + 1)] = x[static_cast<std::size_t> (2 * (r + blocks * t) + 1)];
                }
                const auto transformed = referenceComplexDft (sub, sign);
                for (int i = 0; i < 2 * row.subLength; ++i)
                    data[static_cast<std::size_t> (2 * b * row.subLength + i)] = static_cast<float> (transformed[static_cast<std::size_t> (i)]);
            }

            // Holds length / 4 pairs (cos, -sin), the first quarter turn. Both directions get this
            // same forward-sign table, so the inverse routine has to account for the opposite sign
            // itself.
            std::vector<float> table (static_cast<std::size_t> (row.length / 2));
            for (int k = 0; k < row.length / 4; ++k)
            {
                table[static_cast<std::size_t> (2 * k)] = static_cast<float> (std::cos (2.0 * M_PI * k / row.length));
                table[static_cast<std::size_t> (2 * k + 1)] = static_cast<float> (-std::sin (2.0 * M_PI * k / row.length));
            }
            if (inverse != 0)
                class0::complexFftInverseBlockTwiddle (data.data(), row.length, row.subLength, table.data());
            else
                class0::complexFftForwardBlockTwiddle (data.data(), row.length, row.subLength, table.data());

            const auto expected = referenceComplexDft (x, sign);
            EXPECT_LE (relativeRmsError (data.data(), expected, data.size()), 1e-6)
                << "length " << row.length << " sub-length " << row.subLength << (inverse != 0 ? " inverse" : " forward");
        }
}

/** The blocked transform of classes 5 and 6, called directly, and the plan builder it reads. */
struct BlockedAvxClass
{
    int cls;
    VectorStatus (*getSize) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;
    VectorStatus (*init) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
    // The order passed here is the complex order m, whereas getSize and init take the real order m
    // + 1. Mixing the two up would pair a plan with the wrong length.
    void (*forward) (const RealFftSpec*, const float*, float*, int, float*) noexcept;
    void (*inverse) (const RealFftSpec*, const float*, float*, int, float*) noexcept;
};

const BlockedAvxClass blockedAvxClasses[] = {
    { 5, class5::realFftGetSize, class5::realFftInit, class5::complexFftForwardLarge, class5::complexFftInverseLarge },
    { 6, class6::realFftGetSize, class6::realFftInit, class6::complexFftForwardLarge, class6::complexFftInverseLarge },
};

/** A plan of real order complexOrder + 1 in memory of its own, with a work buffer. */
struct BlockedPlan
{
    std::vector<std::uint8_t> memory, init;
    std::unique_ptr<GuardedBuffer> work;
    // Set by init, which is given the memory vector to build in, and never freed separately. Use
    // it only while this object lives.
    RealFftSpec* spec = nullptr;

    BlockedPlan (const BlockedAvxClass& c, int complexOrder, int flag)
    {
        std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
        EXPECT_EQ (c.getSize (complexOrder + 1, flag, 0, &specBytes, &initBytes, &workBytes), ok);
        memory.resize (static_cast<std::size_t> (specBytes));
        init.resize (static_cast<std::size_t> (initBytes));
        EXPECT_EQ (c.init (&spec, complexOrder + 1, flag, 0, memory.data(), init.data()), ok);
        // The size is read from the finished spec, so this must come after init.
        work = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (spec->workBytes), 0);
    }
};

// Callers skip the class on false, so on a processor with neither class the tests pass without
// running a transform; the printed line is the only sign.
bool supportedBlocked (const BlockedAvxClass& c)
{
    if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
        return true;
    std::cout << "class " << c.cls << " skipped: not supported by this processor\n";
    return false;
}

class ComplexFftLargeAvx : public ::testing::TestWithParam<int>
{
};

// Complex orders 19 (the smallest blocked order), 22 and 23 (where the rows go from 16 to 256 and
// an out-of-place reversal from gathering out of the source to copying first): both directions
// against FFTW in double; in place the same bits as out of place, the source left unchanged, and
// a destination 8 bytes off a 32-byte boundary (rows through the work buffer) the same bits.
TEST_P (ComplexFftLargeAvx, BothDirectionsAgainstFftwInAndOutOfPlace)
{
    const int m = GetParam();
    const std::size_t points = std::size_t { 1 } << m;
    const auto x = seededNoise (2 * points, 300u + static_cast<std::uint32_t> (m));
    // Indexed by inverse: 0 is forward, 1 is backward. FFTW does not normalise either direction,
    // so the plan compared with it must be unscaled.
    const std::vector<double> expected[2] = { fftwComplex (x.data(), points, FFTW_FORWARD), fftwComplex (x.data(), points, FFTW_BACKWARD) };
    for (const auto& c : blockedAvxClasses)
    {
        if (! supportedBlocked (c))
            continue;
        BlockedPlan plan (c, m, 8);
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const auto where = "class " + std::to_string (c.cls) + " complex order " + std::to_string (m)
                               + (inverse != 0 ? " inverse" : " forward");
            const auto run = inverse != 0 ? c.inverse : c.forward;
            GuardedBuffer dst (8 * points, 0);
            run (plan.spec, x.data(), dst.floats(), m, plan.work->floats());
            EXPECT_LE (relativeRmsError (dst.floats(), expected[inverse], 2 * points), 1e-6) << where;

            // Starts 8 bytes off, so this run covers in-place work and a misaligned buffer
            // together. The result in dst is the reference for the bits.
            GuardedBuffer inPlace (8 * points, 8);
            std::memcpy (inPlace.floats(), x.data(), 8 * points);
            run (plan.spec, inPlace.floats(), inPlace.floats(), m, plan.work->floats());
            EXPECT_EQ (std::memcmp (inPlace.floats(), dst.floats(), 8 * points), 0) << where << ": in place, +8";

            const auto source = x;
            GuardedBuffer shifted (8 * points, 8);
            run (plan.spec, source.data(), shifted.floats(), m, plan.work->floats());
            EXPECT_EQ (std::memcmp (shifted.floats(), dst.floats(), 8 * points), 0) << where << ": destination +8";
            EXPECT_EQ (std::memcmp (source.data(), x.data(), 8 * points), 0) << where << ": source changed";
            // Checked after all three runs, so a write outside any destination or the shared work
            // buffer shows up here.
            EXPECT_TRUE (dst.intact() && inPlace.intact() && shifted.intact() && plan.work->intact()) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BlockedOrders, ComplexFftLargeAvx, ::testing::Values (19, 22, 23),
                          [] (const ::testing::TestParamInfo<int>& info) { return "m" + std::to_string (info.param); });

// A scaling plan (scale 2^-n) gives the unscaled result times 2^-n bit for bit: the rows are
// scaled once, and every later step is linear.
TEST (ComplexFftLargeAvxScale, ScaledIsUnscaledTimesThePowerOfTwo)
{
    for (const auto& c : blockedAvxClasses)
    {
        if (! supportedBlocked (c))
            continue;
        for (int m : { 19, 23 })
        {
            const std::size_t points = std::size_t { 1 } << m;
            const auto x = seededNoise (2 * points, 41u);
            BlockedPlan unscaled (c, m, 8);
            for (int inverse = 0; inverse < 2; ++inverse)
            {
                // The scaling flag depends on direction, 1 for forward and 2 for inverse, so a new
                // plan is built each time, while the unscaled plan with flag 8 serves both.
                BlockedPlan scaled (c, m, inverse != 0 ? 2 : 1);
                const auto run = inverse != 0 ? c.inverse : c.forward;
                std::vector<float> a (2 * points), b (2 * points);
                run (unscaled.spec, x.data(), a.data(), m, unscaled.work->floats());
                run (scaled.spec, x.data(), b.data(), m, scaled.work->floats());
                const float factor = scaled.spec->scale;
                // The exponent is the real order: complex order 19 gives 2^-20, not 2^-19. The
                // loop below relies on this factor, hence the assertion that stops the test.
                ASSERT_EQ (factor, std::ldexp (1.0f, -(m + 1)));
                // Multiplying by a power of two changes only the exponent unless the result
                // underflows, so exact bits can be demanded. Order 23 compares 16777216 floats,
                // and ASSERT_EQ stops at the first mismatch instead of reporting each one.
                for (std::size_t i = 0; i < 2 * points; ++i)
                    ASSERT_EQ (bitsOf (b[i]), bitsOf (a[i] * factor))
                        << "class " << c.cls << " complex order " << m << (inverse != 0 ? " inverse" : " forward") << " at " << i;
            }
        }
    }
}
} // namespace
