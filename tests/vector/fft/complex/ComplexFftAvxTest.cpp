// Whole complex FFT, pass routines and 64-point kernels of classes 5 and 6, each class against
// FFTW in double precision and against the exact properties of its kernels.

#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace tmvtest::fft;
using tmv::vector::fft::FftScaledKernel;
using tmv::vector::fft::FftUnscaledKernel;

using WholeFn = void (*) (const float*, float*, std::uint64_t, const float*, const std::int32_t*, float*) noexcept;
using PassesFn = void (*) (float*, std::uint64_t, const float*, float*, int) noexcept;

// One row per class, so every test can loop over the same checks and reach the code under test
// only through these pointers.
struct AvxFftClass
{
    // Cast to ProcessorClass for the support query and for the plan sizes.
    // RoundTripsAndClassesAgree also uses cls - 5 as an array index, so a row with another value
    // needs that array changed too.
    int cls;
    const char* name;
    WholeFn forward;
    WholeFn inverse;
    PassesFn forwardPasses;
    PassesFn inversePasses;
    FftUnscaledKernel forward64;
    FftUnscaledKernel inverse64;
    FftScaledKernel forwardScaled64;
    FftScaledKernel inverseScaled64;
    VectorStatus (*init) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
};

// Rows are filled by position. Forward and inverse entries share a type, so swapping two of them
// still compiles and only shows up as failing tests.
const AvxFftClass avxClasses[] = {
    { 5, "class5", class5::complexFftForward, class5::complexFftInverse, class5::complexFftForwardPasses,
      class5::complexFftInversePasses, class5::complexFftSmallForward6, class5::complexFftSmallInverse6,
      class5::complexFftSmallForwardScaled6, class5::complexFftSmallInverseScaled6, class5::realFftInit },
    { 6, "class6", class6::complexFftForward, class6::complexFftInverse, class6::complexFftForwardPasses,
      class6::complexFftInversePasses, class6::complexFftSmallForward6, class6::complexFftSmallInverse6,
      class6::complexFftSmallForwardScaled6, class6::complexFftSmallInverseScaled6, class6::realFftInit },
};

// Asked at run time because the table names the routines of both classes whatever the processor; a
// class it does not support must be skipped before its first call.
bool runs (const AvxFftClass& c)
{
    return tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls));
}

// The continue has to bind to the caller's loop over avxClasses, so the macro works only directly
// inside that loop and cannot be wrapped in the usual do/while (0).
#define SKIP_UNLESS_RUNS(c)                                                     \
    if (! runs (c))                                                             \
    {                                                                           \
        std::cout << (c).name << " skipped: not supported by this processor\n"; \
        continue;                                                               \
    }

/** A plan of real order log2(points) + 1, which holds the tables of a complex transform of `points`. */
struct ComplexPlan
{
    // A member rather than a constructor local, because init is given its address and the tests
    // read the tables through spec long after construction.
    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> init;
    RealFftSpec* spec = nullptr;

    ComplexPlan (const AvxFftClass& c, std::size_t points)
    {
        // Finds the smallest order with 2^(order - 1) >= points: 128 points stop at order 8, since
        // 2^7 = 128. A count that is not a power of two would be rounded up.
        int order = 1;
        while ((std::size_t { 1 } << (order - 1)) < points)
            ++order;
        const auto sizes = tmv::vector::fft::realFftPlanSizes (static_cast<ProcessorClass> (c.cls), order);
        memory.assign (static_cast<std::size_t> (sizes.specBytes), 0);
        // The extra 64 bytes keep the vector non-empty, and its data() usable, even when the plan
        // reports an init buffer of zero bytes.
        init.assign (static_cast<std::size_t> (sizes.initBufBytes) + 64, 0);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from the function,
        // which a constructor does not allow.
        EXPECT_EQ (c.init (&spec, order, 8, 0, memory.data(), init.data()), ok);
    }
};

/** 64-byte aligned float storage with `lead` floats of slack before the returned start. */
struct Floats
{
    std::vector<float> storage;
    // Points into storage, so a copied Floats would still refer to the buffer of the object it was
    // copied from. The tests keep instances as plain locals.
    float* start;

    // Rounding up to 64 bytes skips at most 15 floats, so the 32 spare ones cover it and leave
    // room behind the data. The fill value reaches the slack as well.
    Floats (std::size_t count, std::size_t leadFloats = 0, float fill = 0.0f) : storage (count + leadFloats + 32, fill)
    {
        auto address = reinterpret_cast<std::uintptr_t> (storage.data());
        // Adds 63 and clears the low six bits: an address ending in 0x10 moves up to 0x40, and one
        // already on a boundary stays put. The lead is added afterwards, so lead 1 gives an
        // address of 4 mod 64.
        address = (address + 63) & ~static_cast<std::uintptr_t> (63);
        start = reinterpret_cast<float*> (address) + leadFloats;
    }
};

// Moves bit b to position bits - 1 - b, so i = 3 with 4 bits becomes 12. Applying it twice returns
// i, which means the same mapping serves for scattering and gathering.
std::size_t reverseBits (std::size_t i, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1u) << (bits - 1 - b);
    return r;
}

TEST (ComplexFftAvx, WholeTransformAgainstFftwFromOrder7To18)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int l = 7; l <= 18; ++l)
        {
            const std::size_t n = std::size_t { 1 } << l;
            ComplexPlan plan (c, n);
            // The seed varies with the order, so each size gets its own noise, while both
            // directions of one size share the input.
            const auto input = seededNoise (2 * n, 11u + static_cast<std::uint32_t> (l));
            Floats work (2 * n);
            for (int inverse = 0; inverse < 2; ++inverse)
            {
                std::vector<float> out (2 * n);
                (inverse ? c.inverse : c.forward) (input.data(), out.data(), n, plan.spec->twiddleTable,
                                                   plan.spec->bitReverseTable, work.start);
                // FFTW scales neither direction, so the comparison also pins that the inverse
                // comes back without a division by n.
                const auto expected = fftwComplex (input.data(), n, inverse ? FFTW_BACKWARD : FFTW_FORWARD);
                EXPECT_LE (relativeRmsError (out.data(), expected, 2 * n), 1e-6) << c.name << " n " << n << " inverse " << inverse;
            }
        }
    }
}

TEST (ComplexFftAvx, ToneLandsInOneBinBothWays)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (std::size_t n : { 128u, 2048u, 4096u, 8192u })
        {
            ComplexPlan plan (c, n);
            std::vector<float> tone (2 * n);
            for (std::size_t j = 0; j < n; ++j)
            {
                // The tone is exp(+2*pi*i*j/n), one positive turn over the n points, computed in
                // double and rounded once to float.
                tone[2 * j] = static_cast<float> (std::cos (2.0 * M_PI * static_cast<double> (j) / static_cast<double> (n)));
                tone[2 * j + 1] = static_cast<float> (std::sin (2.0 * M_PI * static_cast<double> (j) / static_cast<double> (n)));
            }
            Floats work (2 * n);
            for (int inverse = 0; inverse < 2; ++inverse)
            {
                std::vector<float> out (2 * n);
                (inverse ? c.inverse : c.forward) (tone.data(), out.data(), n, plan.spec->twiddleTable,
                                                   plan.spec->bitReverseTable, work.start);
                // The forward sum cancels the tone's rotation at k = 1. The inverse turns the same
                // way as the tone, so its terms line up only where k + 1 is a multiple of n, at k
                // = n - 1. Swapped directions would therefore move the peak.
                const std::size_t bin = inverse ? n - 1 : 1;
                for (std::size_t k = 0; k < n; ++k)
                {
                    const double expected = k == bin ? static_cast<double> (n) : 0.0;
                    // The bound is tight for the largest size: floats just above 8192 are about
                    // 0.00098 apart, so the peak may be off by a single step there. ASSERT stops
                    // at the first bad bin instead of reporting thousands.
                    ASSERT_NEAR (out[2 * k], expected, 1e-3) << c.name << " n " << n << " inverse " << inverse << " k " << k;
                    ASSERT_NEAR (out[2 * k + 1], 0.0, 1e-3) << c.name << " n " << n << " inverse " << inverse << " k " << k;
                }
            }
        }
    }
}

TEST (ComplexFftAvx, PassBufferChoiceNeverChangesTheResult)
{
    // A NaN fill serves as the canary, since any ordinary number written to the work buffer
    // replaces it and isnan then reports false.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (std::size_t n : { 128u, 2048u, 4096u, 8192u, 65536u })
        {
            ComplexPlan plan (c, n);
            const auto input = seededNoise (2 * n, 5u);
            const auto* tw = plan.spec->twiddleTable;
            const auto* index = plan.spec->bitReverseTable;

            // Aligned destination apart from the source: the work buffer is not touched.
            Floats canaryWork (2 * n, 0, nan);
            // This result becomes the reference for the shifted and in-place runs below, so it has
            // to be computed first.
            Floats aligned (2 * n);
            c.forward (input.data(), aligned.start, n, tw, index, canaryWork.start);
            bool untouched = true;
            for (std::size_t i = 0; i < 2 * n; ++i)
                untouched = untouched && std::isnan (canaryWork.start[i]);
            EXPECT_TRUE (untouched) << c.name << " n " << n;

            // Leads of 2, 4 and 6 floats put the destination 8, 16 and 24 bytes past a 64-byte
            // boundary: off 32-byte alignment, yet still on whole complex points.
            for (std::size_t lead : { 2u, 4u, 6u })
            {
                Floats moved (2 * n, lead);
                Floats work (2 * n);
                c.forward (input.data(), moved.start, n, tw, index, work.start);
                // Compares 8 * n bytes, that is 2n floats, bit for bit; even a zero of the other
                // sign would fail.
                EXPECT_EQ (std::memcmp (moved.start, aligned.start, 8 * n), 0) << c.name << " n " << n << " lead " << lead;
            }

            // In place (source = destination) through the work buffer, from a source at 4 mod 32.
            Floats inPlace (2 * n, 1);
            std::copy (input.begin(), input.end(), inPlace.start);
            Floats work (2 * n);
            c.forward (inPlace.start, inPlace.start, n, tw, index, work.start);
            EXPECT_EQ (std::memcmp (inPlace.start, aligned.start, 8 * n), 0) << c.name << " n " << n << " in place";

            std::vector<float> back (2 * n);
            // Forward followed by inverse yields n times the input, hence the division below. The
            // work buffer still holds whatever the in-place run left, so the inverse must not
            // depend on its contents.
            c.inverse (aligned.start, back.data(), n, tw, index, work.start);
            for (std::size_t i = 0; i < 2 * n; ++i)
                ASSERT_NEAR (back[i] / static_cast<float> (n), input[i], 1e-5) << c.name << " n " << n << " i " << i;
        }
    }
}

// The pass routines work in place and expect the reordering to be done already, so the test
// permutes the input itself and needs only the twiddle table from the plan.
TEST (ComplexFftAvx, PassRoutinesTakeBitReversedDataInEitherLayout)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int l : { 12, 13, 15 })
        {
            const std::size_t n = std::size_t { 1 } << l;
            ComplexPlan plan (c, n);
            const auto input = seededNoise (2 * n, 9u);
            for (int inverse = 0; inverse < 2; ++inverse)
            {
                const auto expected = fftwComplex (input.data(), n, inverse ? FFTW_BACKWARD : FFTW_FORWARD);
                for (std::size_t lead : { 0u, 1u })
                    for (int interleave : { 1, 0 })
                    {
                        Floats data (2 * n, lead);
                        for (std::size_t p = 0; p < n; ++p)
                        {
                            // Position p receives the input point with the reversed index: for l =
                            // 12, p = 1 takes point 2048. Real and imaginary parts move together.
                            const std::size_t from = reverseBits (p, l);
                            data.start[2 * p] = input[2 * from];
                            data.start[2 * p + 1] = input[2 * from + 1];
                        }
                        Floats work (2 * n);
                        (inverse ? c.inversePasses : c.forwardPasses) (data.start, n, plan.spec->twiddleTable, work.start, interleave);
                        std::vector<float> natural (2 * n);
                        for (std::size_t p = 0; p < n; ++p)
                        {
                            // Flag 0: point 8r + t at floats 16r + t (real) and 16r + 8 + t (imaginary).
                            const std::size_t r = p / 8, t = p % 8;
                            // Brings both layouts to interleaved order before comparing. With flag
                            // 0, p = 11 gives r = 1 and t = 3, so its real part is read from float
                            // 19 and its imaginary part from float 27.
                            natural[2 * p] = interleave == 1 ? data.start[2 * p] : data.start[16 * r + t];
                            natural[2 * p + 1] = interleave == 1 ? data.start[2 * p + 1] : data.start[16 * r + 8 + t];
                        }
                        EXPECT_LE (relativeRmsError (natural.data(), expected, 2 * n), 1e-6)
                            << c.name << " n " << n << " inverse " << inverse << " lead " << lead << " interleave " << interleave;
                    }
            }
        }
    }
}

// ---- 64-point kernels ----

void run64 (const AvxFftClass& c, int kernel, const float* src, float* dst, float scale)
{
    // Bit 0 of the number selects the inverse and bit 1 the scaled form, which is why callers pass
    // inverse or 2 + inverse. Kernels 0 and 1 ignore scale.
    switch (kernel)
    {
        case 0: c.forward64 (src, dst); break;
        case 1: c.inverse64 (src, dst); break;
        case 2: c.forwardScaled64 (src, dst, scale); break;
        default: c.inverseScaled64 (src, dst, scale); break;
    }
}

TEST (ComplexFft64Avx, ImpulseAndConstantAreExact)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int kernel = 0; kernel < 4; ++kernel)
        {
            std::vector<float> impulse (128, 0.0f), out (128);
            // A unit impulse at point 0 contributes exactly 1 to every bin and all other inputs
            // are zero, so no rounding is allowed in either direction.
            impulse[0] = 1.0f;
            run64 (c, kernel, impulse.data(), out.data(), 1.0f);
            for (int q = 0; q < 64; ++q)
            {
                ASSERT_EQ (out[2 * q], 1.0f) << c.name << " kernel " << kernel << " q " << q;
                ASSERT_EQ (out[2 * q + 1], 0.0f) << c.name << " kernel " << kernel << " q " << q;
            }
            // Only the scaled kernels take a factor; 0.25 is a power of two, so the expected value
            // is exact.
            if (kernel >= 2)
            {
                run64 (c, kernel, impulse.data(), out.data(), 0.25f);
                for (int q = 0; q < 64; ++q)
                    ASSERT_EQ (out[2 * q], 0.25f) << c.name << " kernel " << kernel << " q " << q;
            }

            std::vector<float> constant (128);
            for (int i = 0; i < 64; ++i)
            {
                constant[2 * i] = 0.3f;
                constant[2 * i + 1] = -0.7f;
            }
            run64 (c, kernel, constant.data(), out.data(), 1.0f);
            // Bin 0 is the sum of 64 equal values. Multiplying by 64 changes only the exponent, so
            // the cast back to float does not round and equality is a fair demand.
            EXPECT_EQ (out[0], static_cast<float> (64.0 * static_cast<double> (0.3f))) << c.name << " kernel " << kernel;
            EXPECT_EQ (out[1], static_cast<float> (64.0 * static_cast<double> (-0.7f))) << c.name << " kernel " << kernel;
            // Every other bin must cancel completely. ASSERT_EQ compares values, so a negative
            // zero passes here.
            for (int i = 2; i < 128; ++i)
                ASSERT_EQ (out[i], 0.0f) << c.name << " kernel " << kernel << " float " << i;
        }
    }
}

TEST (ComplexFft64Avx, AgainstFftwAndScaleRules)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        const auto input = seededNoise (128, 21u);
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            std::vector<float> plain (128), scaled (128);
            // The direction doubles as the kernel number, 0 or 1, and the scale argument has no
            // effect on these two.
            run64 (c, inverse, input.data(), plain.data(), 1.0f);
            const auto expected = fftwComplex (input.data(), 64, inverse ? FFTW_BACKWARD : FFTW_FORWARD);
            for (int i = 0; i < 128; ++i)
                ASSERT_NEAR (plain[i], expected[i], 2e-6) << c.name << " inverse " << inverse << " float " << i;

            run64 (c, 2 + inverse, input.data(), scaled.data(), 1.0f);
            // 512 bytes are the 128 floats of the output: scaling by 1 must leave every bit of the
            // unscaled result alone.
            EXPECT_EQ (std::memcmp (plain.data(), scaled.data(), 512), 0) << c.name << " inverse " << inverse << " scale 1";
            // 1/64 is a power of two, so multiplying by it and dividing the plain result by 64
            // agree exactly for ordinary values, and the test can ask for equality instead of a
            // tolerance.
            run64 (c, 2 + inverse, input.data(), scaled.data(), 1.0f / 64.0f);
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (scaled[i], plain[i] / 64.0f) << c.name << " inverse " << inverse << " scale 1/64 float " << i;
            run64 (c, 2 + inverse, input.data(), scaled.data(), 0.0f);
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (scaled[i], 0.0f) << c.name << " inverse " << inverse << " scale 0 float " << i;
        }
    }
}

TEST (ComplexFft64Avx, PlacementNeverChangesTheBits)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        const auto input = seededNoise (128, 4u);
        for (int kernel = 0; kernel < 4; ++kernel)
        {
            // Both buffers start on a 64-byte boundary here; this output is the reference for the
            // sixteen combinations of leads below.
            Floats src (128), dst (128);
            std::copy (input.begin(), input.end(), src.start);
            run64 (c, kernel, src.start, dst.start, 0.125f);
            for (std::size_t srcLead : { 0u, 1u, 2u, 4u })
                for (std::size_t dstLead : { 0u, 1u, 2u, 4u })
                {
                    // Fresh buffers for each combination, because the in-place run further down
                    // overwrites the source.
                    Floats s (128, srcLead), d (128, dstLead);
                    std::copy (input.begin(), input.end(), s.start);
                    run64 (c, kernel, s.start, d.start, 0.125f);
                    EXPECT_EQ (std::memcmp (d.start, dst.start, 512), 0) << c.name << " kernel " << kernel << " leads " << srcLead << "/" << dstLead;
                    // Has to come after the separate-destination run, since it replaces the input
                    // in s with the result.
                    run64 (c, kernel, s.start, s.start, 0.125f);
                    EXPECT_EQ (std::memcmp (s.start, dst.start, 512), 0) << c.name << " kernel " << kernel << " in place lead " << srcLead;
                }
        }
    }
}

TEST (ComplexFft64Avx, RoundTripsAndClassesAgree)
{
    const auto input = seededNoise (128, 8u);
    // Indexed by class, then direction. An entry stays empty when its class was skipped, which is
    // what the check after the loop looks for.
    std::vector<float> results[2][2];
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        std::vector<float> spectrum (128), back (128), scaledBack (128);
        c.forward64 (input.data(), spectrum.data());
        c.inverse64 (spectrum.data(), back.data());
        // The factor 1/64 undoes the gain of the round trip, so this result is compared with the
        // input itself and the unscaled one with 64 times the input.
        c.inverseScaled64 (spectrum.data(), scaledBack.data(), 1.0f / 64.0f);
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_NEAR (back[i], 64.0f * input[i], 1e-5) << c.name << " float " << i;
            ASSERT_NEAR (scaledBack[i], input[i], 3e-7) << c.name << " float " << i;
        }
        results[c.cls - 5][0] = spectrum;
        // Reuses back once the round-trip checks are done; here the inverse runs on the noise
        // itself, giving both classes identical input to compare.
        c.inverse64 (input.data(), back.data());
        results[c.cls - 5][1] = back;
    }
    // Both directions are stored together, so testing entry 0 of each class is enough. With only
    // one class run there is nothing to compare.
    if (results[0][0].empty() || results[1][0].empty())
        return;
    for (int inverse = 0; inverse < 2; ++inverse)
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (results[0][inverse][i], results[1][inverse][i], 1e-6) << "inverse " << inverse << " float " << i;
}
} // namespace
