/*
 * Tests the class 0 step that joins the transforms of sub-blocks into one long complex DFT,
 * forward and inverse. The sub-blocks are transformed by the double-precision reference, so only
 * the join itself is under test. Its output is compared with the reference DFT of the whole input.
 */
#include "FftTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tmvtest::fft;

// Mirrors the low bits of k: reverseBits (1, 3) is 4. With bits at 0, the single-block case, it
// returns 0.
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

// Each length must be a power of two times its sub-length. The cases cover 1, 2, 4 and 8 blocks.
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
                // With 8 blocks, block 1 has r = 4 and takes points 4, 12, 20 and so on.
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

            // Holds length / 4 pairs of cosine and negated sine, a quarter turn: 256 pairs for
            // length 1024. Both directions get this same table, so the inverse routine has to
            // account for the opposite sign itself.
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
} // namespace
