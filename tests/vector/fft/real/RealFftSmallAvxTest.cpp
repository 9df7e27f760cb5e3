// Small-order kernels of classes 5 and 6, reached through every slot of their kernel-table rows
// (the slots that no transform selects included): each against a double-precision DFT, with its
// exact impulse, constant and alternating patterns, placement and scale rules, and the two
// classes against each other where they must agree bit for bit.

#include "vector/fft/FftTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace tmvtest::fft;
using tmv::vector::fft::FftKernelEntry;
using tmv::vector::fft::FftScaledKernel;
using tmv::vector::fft::FftUnscaledKernel;
using tmv::vector::fft::smallKernelRow;
using tmv::vector::fft::smallKernelSetForward;
using tmv::vector::fft::smallKernelSetInverse;
using tmv::vector::fft::smallOrderKernelTable;

// Asked before a class's kernels are called, since an instruction the processor lacks would end
// the whole test program. everySlot() asks it as well, so a test that loops over that list needs
// no check of its own.
bool runs (int cls) { return tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (cls)); }

/** One slot of a class-5 or class-6 row: what it computes, read from its position. */
struct Slot
{
    int cls;
    bool inverse;
    // Index within the class's row of 26: real plain kernels at 0 to 5, real scaled at 6 to 11,
    // complex plain at 12 to 18, complex scaled at 19 to 25. The order counts up from 0 in each
    // group, so real slots end at order 5 and complex ones at order 6.
    int position;
    bool complex;
    bool scaled;
    int order;

    std::string name() const
    {
        return "class " + std::to_string (cls) + (inverse ? " inverse" : " forward") + " slot " + std::to_string (position)
               + (complex ? " complex" : " real") + (scaled ? " scaled" : "") + " order " + std::to_string (order);
    }
    // Size of the input and of the output alike: a real spectrum is packed into as many floats as
    // the signal has points, and a complex point takes two. Order 5 gives 32 floats for a real
    // slot and 64 for a complex one.
    std::size_t floats() const { return (std::size_t { complex ? 2u : 1u }) << order; }
    const FftKernelEntry& entry() const
    {
        // The index adds up three parts: the start of the direction's set, the start of the
        // class's row in that set, and the position in the row.
        return smallOrderKernelTable[(inverse ? smallKernelSetInverse : smallKernelSetForward) + smallKernelRow (cls) + position];
    }
    /** Plain slots ignore the scale. */
    void run (const float* src, float* dst, float scale) const
    {
        // A table entry holds one of the two kernels and a null pointer for the other, so the flag
        // worked out from the position must match the table or this calls through null.
        if (scaled)
            entry().scaled (src, dst, scale);
        else
            entry().unscaled (src, dst);
    }
    std::vector<double> reference (const std::vector<float>& input) const
    {
        // The last argument is the sign of the exponent: -1 for the forward transform, +1 for the
        // inverse. Neither direction divides by the length.
        if (complex)
            return referenceComplexDft (input, inverse ? +1 : -1);
        return inverse ? referenceRealInverse (input) : referenceRealForward (input);
    }
};

// Turns a row position into the full description of the slot. Position 23, for example, is past
// 18, so it is complex and scaled with order 23 - 19 = 4; position 8 is real and scaled with order
// 8 - 6 = 2.
Slot slotAt (int cls, bool inverse, int position)
{
    // Starts as a plain slot of order 0. The two plain ranges then fill in the order alone, while
    // the two scaled ranges replace the whole value to set the flag too.
    Slot s { cls, inverse, position, position >= 12, false, 0 };
    if (position < 6)
        s.order = position;
    else if (position < 12)
        s = { cls, inverse, position, false, true, position - 6 };
    else if (position < 19)
        s.order = position - 12;
    else
        s = { cls, inverse, position, true, true, position - 19 };
    return s;
}

/** Every slot of the class-5 and class-6 rows that this processor runs. */
std::vector<Slot> everySlot()
{
    std::vector<Slot> slots;
    for (int cls : { 5, 6 })
    {
        // An unsupported class is left out with a message and does not fail. If neither class runs
        // here the list is empty, and the tests that loop over it have nothing to compare.
        if (! runs (cls))
        {
            std::cout << "class " << cls << " skipped: not supported by this processor\n";
            continue;
        }
        for (bool inverse : { false, true })
            for (int position = 0; position < 26; ++position)
                slots.push_back (slotAt (cls, inverse, position));
    }
    return slots;
}

// Runs each slot at several alignments and holds it to four things: closeness to the double
// reference, an untouched source, the same bits at every alignment, and the same bits in place.
// The order of the steps matters, because the in-place run destroys the source.
TEST (RealFftSmallAvx, EverySlotAgainstTheDoubleDftAtEveryPlacement)
{
    for (const auto& slot : everySlot())
    {
        const std::size_t count = slot.floats();
        // Positions stay below 50, so the added 50 keeps forward and inverse seeds apart. The
        // class is not part of the seed: both classes get the same noise for a given position and
        // direction.
        const auto input = seededNoise (count, 500u + static_cast<std::uint32_t> (slot.position) + (slot.inverse ? 50u : 0u));
        auto expected = slot.reference (input);
        const float scale = slot.scaled ? 0.3f : 1.0f;
        // The reference is multiplied by the float 0.3f widened to double, the very value the
        // kernel receives. Using the double 0.3 would add the rounding of the constant to the
        // measured error.
        for (auto& v : expected)
            v *= static_cast<double> (scale);

        // Output of the first placement. It stays empty until then and serves as the bit pattern
        // that the later placements and the in-place runs must repeat.
        std::vector<float> first;
        // Byte offsets from 64-byte boundaries: both on 32 bytes first, then every other mix.
        const std::pair<std::size_t, std::size_t> placements[] = { { 0, 0 }, { 32, 0 }, { 0, 12 }, { 4, 8 }, { 8, 16 }, { 16, 4 }, { 20, 32 } };
        for (const auto& [offset, dstOffset] : placements)
        {
            GuardedBuffer src (4 * count, offset), dst (4 * count, dstOffset);
            std::copy (input.begin(), input.end(), src.floats());
            slot.run (src.floats(), dst.floats(), scale);
            EXPECT_LE (relativeRmsError (dst.floats(), expected, count), 1e-6) << slot.name() << " offset " << offset;
            // Compared as bits, so that even a changed sign of zero in the source would show.
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (bitsOf (src.floats()[i]), bitsOf (input[i])) << slot.name() << ": source changed at " << i;
            if (first.empty())
                first.assign (dst.floats(), dst.floats() + count);
            ASSERT_EQ (std::memcmp (dst.floats(), first.data(), 4 * count), 0) << slot.name() << ": offset " << offset << " changes the bits";
            // Source and destination are the same buffer here, which overwrites the input. This
            // has to come after the source check above, and the next placement copies the input in
            // afresh.
            slot.run (src.floats(), src.floats(), scale);
            ASSERT_EQ (std::memcmp (src.floats(), first.data(), 4 * count), 0) << slot.name() << ": in place differs, offset " << offset;
            // Checked last so that the guard areas cover the separate run and the in-place run
            // together.
            EXPECT_TRUE (src.intact() && dst.intact()) << slot.name() << ": wrote outside, offset " << offset;
        }
    }
}

TEST (RealFftSmallAvx, ScaleOneGivesThePlainBitsAndAPowerOfTwoExactlyItsProduct)
{
    for (const auto& slot : everySlot())
    {
        if (! slot.scaled)
            continue;
        // The plain partner has the same order but lies a different distance back: real groups are
        // 6 slots wide and plain complex ones 7. Scaled slot 9 pairs with 3, scaled slot 21 with
        // 14.
        const Slot plainSlot = slotAt (slot.cls, slot.inverse, slot.position - (slot.complex ? 7 : 6));
        const std::size_t count = slot.floats();
        const auto input = seededNoise (count, 900u + static_cast<std::uint32_t> (slot.position));
        std::vector<float> plain (count), scaled (count);
        plainSlot.run (input.data(), plain.data(), 1.0f);
        slot.run (input.data(), scaled.data(), 1.0f);
        ASSERT_EQ (std::memcmp (plain.data(), scaled.data(), 4 * count), 0) << slot.name() << " scale 1";
        // Powers of two change only the exponent as long as nothing leaves the normal range, so
        // the product has the same bits wherever inside the kernel the scaling is done. A factor
        // such as 0.3 would not allow an exact comparison.
        for (float factor : { 1.0f / 64.0f, 0.0625f, 4.0f })
        {
            slot.run (input.data(), scaled.data(), factor);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (bitsOf (scaled[i]), bitsOf (plain[i] * factor)) << slot.name() << " scale " << factor << " at " << i;
        }
    }
}

TEST (RealFftSmallAvx, ImpulseConstantAndAlternatingInputs)
{
    for (const auto& slot : everySlot())
    {
        // Real inverse kernels read a packed spectrum, so these signal patterns do not fit them;
        // RealInversePatterns covers them.
        if (slot.inverse && ! slot.complex)
            continue;
        const std::size_t count = slot.floats();
        const std::size_t points = std::size_t { 1 } << slot.order;
        const std::size_t step = slot.complex ? 2 : 1;
        const float scale = slot.scaled ? 0.5f : 1.0f;
        std::vector<float> in (count, 0.0f), out (count);

        // An impulse at 0: every bin 1 (+0 imaginary parts).
        in[0] = 1.0f;
        slot.run (in.data(), out.data(), scale);
        for (std::size_t i = 0; i < count; ++i)
        {
            // In the packed real spectrum, floats 0 and 1 are the first and the middle bin, both
            // purely real, and the real and imaginary parts of the other bins follow in pairs.
            // Hence float 1 counts as a real part here but not in a complex spectrum.
            const bool realPart = slot.complex ? i % 2 == 0 : (i < 2 || i % 2 == 0);
            ASSERT_EQ (out[i], realPart ? scale : 0.0f) << slot.name() << " impulse, float " << i;
        }

        // A constant gives the first bin alone; +1, -1, ... the middle bin alone (for 2 points and more).
        for (int alternating = 0; alternating < 2; ++alternating)
        {
            // A single point cannot alternate, and it has no middle bin.
            if (alternating && points < 2)
                continue;
            // Writes the real parts alone; for a complex slot the imaginary parts are still zero
            // from the start. The loop also overwrites the impulse.
            for (std::size_t p = 0; p < points; ++p)
                in[step * p] = alternating && p % 2 == 1 ? -0.75f : 0.75f;
            slot.run (in.data(), out.data(), scale);
            // The middle bin is points / 2. A complex spectrum has its real part at float 2 *
            // (points / 2) = points, a packed real one at float 1. With 32 points and scale 0.5
            // the value there is 0.75 * 32 * 0.5 = 12, exact in float.
            const std::size_t peak = ! alternating ? 0 : (slot.complex ? points : 1);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (out[i], i == peak ? 0.75f * static_cast<float> (points) * scale : 0.0f)
                    << slot.name() << (alternating ? " alternating" : " constant") << ", float " << i;
        }
    }
}

TEST (RealFftSmallAvx, RealInversePatterns)
{
    for (const auto& slot : everySlot())
    {
        if (! slot.inverse || slot.complex)
            continue;
        const std::size_t n = slot.floats();
        const float scale = slot.scaled ? 0.25f : 1.0f;
        // X0 alone gives ones, X(N/2) alone +1, -1, ..., Re X1 alone 2 cos, Im X1 alone -2 sin.
        for (std::size_t pattern = 0; pattern < 4 && pattern < n; ++pattern)
        {
            std::vector<float> spectrum (n, 0.0f), out (n);
            // The packed X1 stands for its mirrored conjugate bin too, which is why one float set
            // to 1 gives a cosine or sine of amplitude 2.
            spectrum[pattern] = 1.0f;
            slot.run (spectrum.data(), out.data(), scale);
            for (std::size_t t = 0; t < n; ++t)
            {
                const double angle = 2.0 * M_PI * static_cast<double> (t) / static_cast<double> (n);
                // clang-format off
                const double want = pattern == 0 ? 1.0 : pattern == 1 ? (t % 2 == 0 ? 1.0 : -1.0) : pattern == 2 ? 2.0 * std::cos (angle) : -2.0 * std::sin (angle);
                // clang-format on
                ASSERT_NEAR (out[t], scale * want, 3e-7) << slot.name() << " pattern " << pattern << " t " << t;
                // The first two patterns consist of ones and signs, so no rounding can excuse a
                // difference and the result must be exact.
                if (pattern < 2)
                {
                    ASSERT_EQ (out[t], static_cast<float> (scale * want)) << slot.name() << " pattern " << pattern << " t " << t;
                }
            }
        }
    }
}

// Neither plain direction divides by the length N, so a round trip multiplies the input by N; the
// scaled inverse takes 1/N to undo that in one step.
TEST (RealFftSmallAvx, ForwardThenInverseGivesTheInputTimesTheLength)
{
    for (const auto& slot : everySlot())
    {
        if (slot.inverse || slot.scaled)
            continue;
        const Slot inverse = slotAt (slot.cls, true, slot.position);
        // The scaled partner is 6 places on for a real slot and 7 for a complex one, the reverse
        // of the step in the scale test.
        const Slot inverseScaled = slotAt (slot.cls, true, slot.position + (slot.complex ? 7 : 6));
        const std::size_t count = slot.floats();
        // Counts points, not floats: a complex slot of order 3 has 16 floats but its round trip
        // gains a factor of 8.
        const double length = static_cast<double> (std::size_t { 1 } << slot.order);
        const auto input = seededNoise (count, 1200u + static_cast<std::uint32_t> (slot.position));
        std::vector<float> spectrum (count), back (count), scaledBack (count);
        slot.run (input.data(), spectrum.data(), 1.0f);
        inverse.run (spectrum.data(), back.data(), 1.0f);
        inverseScaled.run (spectrum.data(), scaledBack.data(), static_cast<float> (1.0 / length));
        std::vector<double> expected (input.begin(), input.end());
        EXPECT_LE (relativeRmsError (scaledBack.data(), expected, count), 1e-6) << slot.name();
        // The scaled result is compared with the plain input above, so the expected values may be
        // multiplied by N only now.
        for (auto& v : expected)
            v *= length;
        EXPECT_LE (relativeRmsError (back.data(), expected, count), 1e-6) << slot.name();
    }
}

TEST (RealFftSmallAvx, ClassesFiveAndSixGiveTheSameBitsUpToEightPoints)
{
    if (! runs (5) || ! runs (6))
        GTEST_SKIP() << "needs classes 5 and 6";
    for (bool inverse : { false, true })
        for (int position = 0; position < 26; ++position)
        {
            const Slot five = slotAt (5, inverse, position), six = slotAt (6, inverse, position);
            // Order 3 is 8 points. Longer transforms may differ in the last bits between the
            // classes, as ClassSixFusesFromSixteenPoints shows.
            if (five.order > 3)
                continue;
            const std::size_t count = five.floats();
            auto input = seededNoise (count, 77u + static_cast<std::uint32_t> (position));
            std::vector<float> a (count), b (count);
            for (float scale : { 1.0f, 0.3f })
            {
                five.run (input.data(), a.data(), scale);
                six.run (input.data(), b.data(), scale);
                ASSERT_EQ (std::memcmp (a.data(), b.data(), 4 * count), 0) << five.name() << " against class 6, scale " << scale;
            }
        }
}

// From 16 points on, class 6 rounds its fused products once: somewhere in a few inputs the last
// bits differ from class 5, and never by more than rounding.
TEST (RealFftSmallAvx, ClassSixFusesFromSixteenPoints)
{
    if (! runs (5) || ! runs (6))
        GTEST_SKIP() << "needs classes 5 and 6";
    for (bool inverse : { false, true })
        for (int position : { 4, 5, 10, 11, 16, 17, 23, 24 })
        {
            const Slot five = slotAt (5, inverse, position), six = slotAt (6, inverse, position);
            const std::size_t count = five.floats();
            // Counted over all four seeds, since a single input could happen to round alike in
            // both classes. At least one differing float is demanded in the end.
            int differing = 0;
            for (std::uint32_t seed = 0; seed < 4; ++seed)
            {
                const auto input = seededNoise (count, 300u + seed);
                std::vector<float> a (count), b (count);
                five.run (input.data(), a.data(), 0.3f);
                six.run (input.data(), b.data(), 0.3f);
                for (std::size_t i = 0; i < count; ++i)
                {
                    differing += bitsOf (a[i]) != bitsOf (b[i]) ? 1 : 0;
                    ASSERT_NEAR (a[i], b[i], 4e-6) << five.name() << " against class 6 at " << i;
                }
            }
            EXPECT_GT (differing, 0) << five.name() << ": class 6 gives class 5's bits everywhere";
        }
}

TEST (RealFftSmallAvx, ThirtyTwoPointExactValuesAndOverlap)
{
    for (const auto& slot : everySlot())
    {
        if (! slot.complex || slot.order != 5)
            continue;
        const float scale = slot.scaled ? 0.5f : 1.0f;
        std::vector<float> in (64, 0.0f), out (64);

        for (int p = 0; p < 32; ++p)
            in[2 * p] = 1.0f;
        slot.run (in.data(), out.data(), scale);
        EXPECT_EQ (out[0], 32.0f * scale) << slot.name();
        // Starts at 1 to include the imaginary part of the first bin. Comparing bits with 0
        // rejects a negative zero, which a comparison of values would let through.
        for (int i = 1; i < 64; ++i)
            ASSERT_EQ (bitsOf (out[i]), 0u) << slot.name() << " all ones, float " << i << " is not +0";

        // An impulse at point 1: the nearest floats of the twiddles wherever no product by
        // sqrt(1/2) of a turned value is formed, within 6e-8 elsewhere.
        std::fill (in.begin(), in.end(), 0.0f);
        // Float 2 is the real part of point 1. Bin k then equals the k-th power of the 32nd root
        // of unity, with a negative sine for the forward direction.
        in[2] = 1.0f;
        // Scale 1 on purpose, also for scaled slots, so that the outputs can be compared with the
        // twiddles themselves.
        slot.run (in.data(), out.data(), 1.0f);
        const double sign = slot.inverse ? 1.0 : -1.0;
        for (int k = 0; k < 32; ++k)
        {
            const double angle = 2.0 * M_PI * k / 32.0;
            const float re = static_cast<float> (std::cos (angle)), im = static_cast<float> (sign * std::sin (angle));
            // True for k = 0 to 4, 8 to 12, 16 to 20 and 24 to 28. The remaining bins, with k % 8
            // of 5, 6 or 7, are held to the tolerance alone.
            const bool exact = k % 8 <= 4;
            if (exact)
            {
                // The double cosine of a quarter turn is about 6e-17 and not 0, so values this
                // small stand for an exact zero. At k = 8 the expected real part is therefore 0.
                EXPECT_EQ (out[2 * k], std::fabs (re) < 1e-7f ? 0.0f : re) << slot.name() << " impulse at 1, k " << k;
                EXPECT_EQ (out[2 * k + 1], std::fabs (im) < 1e-7f ? 0.0f : im) << slot.name() << " impulse at 1, k " << k;
            }
            EXPECT_NEAR (out[2 * k], std::cos (angle), 6e-8) << slot.name() << " impulse at 1, k " << k;
            EXPECT_NEAR (out[2 * k + 1], sign * std::sin (angle), 6e-8) << slot.name() << " impulse at 1, k " << k;
        }

        // Source and destination overlapping in part, either way round, give the separate result.
        const auto input = seededNoise (64, 31u);
        std::vector<float> separate (64);
        slot.run (input.data(), separate.data(), 0.3f);
        // Shifts count floats, and all are shorter than the 64 floats of data, so both ranges
        // share some. The buffer has room for the extremes: -24 starts at float 40, and 40 ends at
        // float 168 of 200.
        for (int shift : { -24, -8, -2, 2, 8, 40 })
        {
            // A new buffer for each shift, because the run before has written over part of the
            // source.
            std::vector<float> buffer (200, 0.0f);
            float* src = buffer.data() + 64;
            std::copy (input.begin(), input.end(), src);
            slot.run (src, src + shift, 0.3f);
            ASSERT_EQ (std::memcmp (src + shift, separate.data(), 256), 0) << slot.name() << " overlap shift " << shift;
        }
    }
}

TEST (RealFftSmallAvx, RowsHoldTheirClassKernels)
{
    // The class-6 rows take class 5's kernel where one routine serves both classes, their own elsewhere.
    struct Expectation
    {
        // Position within the row, the same numbering as Slot::position.
        int position;
        FftUnscaledKernel forward, inverse;
        FftScaledKernel forwardScaled, inverseScaled;
    };
    // Entries that both class rows must contain. Position 2 names a forward kernel only, because
    // the real inverse of order 2 differs between the classes and is listed in the two tables
    // below.
    const Expectation shared[] = {
        { 0, class0::realFftSmall0, class0::realFftSmall0, nullptr, nullptr },
        { 1, class5::realFftSmall1, class5::realFftSmall1, nullptr, nullptr },
        { 2, class5::realFftSmallForward2, nullptr, nullptr, nullptr },
        { 6, nullptr, nullptr, class5::realFftSmallScaled0, class5::realFftSmallScaled0 },
        { 7, nullptr, nullptr, class5::realFftSmallScaled1, class5::realFftSmallScaled1 },
        { 8, nullptr, nullptr, class5::realFftSmallForwardScaled2, class5::realFftSmallInverseScaled2 },
        { 12, class0::complexFftSmall0, class0::complexFftSmall0, nullptr, nullptr },
        { 13, class5::complexFftSmall1, class5::complexFftSmall1, nullptr, nullptr },
        { 19, nullptr, nullptr, class5::complexFftSmallScaled0, class5::complexFftSmallScaled0 },
        { 20, nullptr, nullptr, class5::complexFftSmallScaled1, class5::complexFftSmallScaled1 },
    };
    const Expectation own6[] = {
        { 2, nullptr, class6::realFftSmallInverse2, nullptr, nullptr },
        { 3, class6::realFftSmallForward3, class6::realFftSmallInverse3, nullptr, nullptr },
        { 5, class6::realFftSmallForward5, class6::realFftSmallInverse5, nullptr, nullptr },
        { 9, nullptr, nullptr, class6::realFftSmallForwardScaled3, class6::realFftSmallInverseScaled3 },
        { 11, nullptr, nullptr, class6::realFftSmallForwardScaled5, class6::realFftSmallInverseScaled5 },
        { 14, class6::complexFftSmallForward2, class6::complexFftSmallInverse2, nullptr, nullptr },
        { 17, class6::complexFftSmallForward5, class6::complexFftSmallInverse5, nullptr, nullptr },
        { 21, nullptr, nullptr, class6::complexFftSmallForwardScaled2, class6::complexFftSmallInverseScaled2 },
        { 24, nullptr, nullptr, class6::complexFftSmallForwardScaled5, class6::complexFftSmallInverseScaled5 },
    };
    const Expectation own5[] = {
        { 2, nullptr, class5::realFftSmallInverse2, nullptr, nullptr },
        { 4, class5::realFftSmallForward4, class5::realFftSmallInverse4, nullptr, nullptr },
        { 10, nullptr, nullptr, class5::realFftSmallForwardScaled4, class5::realFftSmallInverseScaled4 },
        { 16, class5::complexFftSmallForward4, class5::complexFftSmallInverse4, nullptr, nullptr },
        { 23, nullptr, nullptr, class5::complexFftSmallForwardScaled4, class5::complexFftSmallInverseScaled4 },
    };
    auto check = [] (int cls, const Expectation& e) {
        const int row = smallKernelRow (cls) + e.position;
        const std::string name = "class " + std::to_string (cls) + " slot " + std::to_string (e.position);
        // Two null pointers mean that nothing is claimed for this direction. If one is set, both
        // fields are compared, so a plain slot must also have a null scaled kernel and the other
        // way round.
        if (e.forward != nullptr || e.forwardScaled != nullptr)
        {
            EXPECT_EQ (smallOrderKernelTable[smallKernelSetForward + row].unscaled, e.forward) << name << " forward";
            EXPECT_EQ (smallOrderKernelTable[smallKernelSetForward + row].scaled, e.forwardScaled) << name << " forward";
        }
        if (e.inverse != nullptr || e.inverseScaled != nullptr)
        {
            EXPECT_EQ (smallOrderKernelTable[smallKernelSetInverse + row].unscaled, e.inverse) << name << " inverse";
            EXPECT_EQ (smallOrderKernelTable[smallKernelSetInverse + row].scaled, e.inverseScaled) << name << " inverse";
        }
    };
    for (const auto& e : shared)
    {
        check (5, e);
        check (6, e);
    }
    for (const auto& e : own6)
        check (6, e);
    for (const auto& e : own5)
        check (5, e);
}
} // namespace
