/*
 * Checks the radix-based complex FFT routines of three processor classes through tables of
 * function pointers, so one test body serves each class and direction. Twiddle and index tables
 * come from the class's own builders or from real FFT plans, and are then passed to the
 * transforms. The whole and pass routines are compared with FFTW and with the interleaved core.
 * The decimated routines work in two steps: two calls fill the halves of an area with eight
 * sub-transforms, and only then can a join combine them into the full DFT. Guarded buffers with
 * byte offsets catch stray writes and vary the alignment.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftQuarterSine.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

// The split-array, decimated and join transforms of classes 2-4 against FFTW in double precision,
// against the interleaved core of their class, across alignments and across the three classes.

namespace
{
using namespace tmvtest::fft;

using SplitWholeFn = void (*) (const float*, const float*, float*, float*, std::int32_t, const float*,
                               const std::int32_t*, float*) noexcept;
using SplitPassesFn = void (*) (float*, float*, std::uint64_t, const float*, float*) noexcept;
using WholeFn = void (*) (const float*, float*, std::uint64_t, const float*, const std::int32_t*, float*) noexcept;
using SplitDecimatedFn = void (*) (const float*, const float*, float*, std::uint64_t, const float*,
                                   const std::int32_t*) noexcept;
using JoinFn = void (*) (const float*, float*, std::uint64_t, std::int64_t, const float*) noexcept;
using SplitJoinFn = void (*) (const float*, float*, float*, std::uint64_t, std::int32_t, const float*) noexcept;

/** One direction of one class's routines; the interleaved decimated routine has the core's signature. */
struct Routines
{
    SplitWholeFn splitWhole;
    // Works in place on arrays already in bit-reversed order, hence no index table among its
    // parameters.
    SplitPassesFn splitPasses;
    WholeFn interleavedWhole;
    // One call reads every eighth point of an interleaved source from four neighbouring starting
    // points and writes four sub-transforms. The work buffer comes into play when the destination
    // is unaligned or is the source itself.
    WholeFn decimated;
    // Has no work parameter. The tests give it an aligned destination separate from both source
    // arrays.
    SplitDecimatedFn splitDecimated;
    // The 64-bit argument is the number of points wanted in each of the eight output blocks. The
    // split form takes the same count as 32 bits.
    JoinFn join;
    SplitJoinFn splitJoin;
};

// One processor class: its routines for both directions and the builders that make the tables
// those routines read.
struct QuadClass
{
    int cls;
    Routines forward;
    Routines inverse;
    std::uint8_t* (*buildTwiddles) (int, const float*, int, std::uint8_t*) noexcept;
    std::uint8_t* (*buildIndex) (int, std::uint8_t*) noexcept;
    int lastPlanTwiddleOrder; // largest complex order whose radix table the class's plans hold

    // The sign follows FFTW, -1 for forward and +1 for inverse, so one loop variable selects both
    // the routine and the reference transform.
    const Routines& routines (int sign) const { return sign < 0 ? forward : inverse; }
    std::string name() const { return "class" + std::to_string (cls); }
};

// Fills Routines by position, so the order here must follow its members. The two whole-transform
// pointers and the decimated one share a signature, and swapping them would still compile.
#define TMV_QUAD_ROUTINES(ns, dir)                                                                                       \
    {                                                                                                                    \
        ns::splitComplexFft##dir, ns::splitComplexFft##dir##Passes, ns::complexFft##dir, ns::complexFft##dir##Decimated, \
        ns::splitComplexFft##dir##Decimated, ns::complexFft##dir##Radix8Join, ns::splitComplexFft##dir##Radix8Join       \
    }
// Pastes the class number into the namespace name and fills QuadClass by position, with lastOrder
// going to the last member.
#define TMV_QUAD_CLASS(n, lastOrder)                                                         \
    {                                                                                        \
        n, TMV_QUAD_ROUTINES (class##n, Forward), TMV_QUAD_ROUTINES (class##n, Inverse),     \
        class##n::realFftBuildTwiddleTable, class##n::realFftBuildBitReverseIndex, lastOrder \
    }

/** Classes 2-4 that this processor runs (the real-FFT class list reports the others as skipped). */
const std::vector<QuadClass>& quadClasses()
{
    static const std::vector<QuadClass> classes = [] {
        // The second argument limits the use of plan tables: class 3 stops at complex order 15,
        // the other two at 17. Larger transforms take their twiddles from the builder instead.
        const QuadClass all[] = { TMV_QUAD_CLASS (2, 17), TMV_QUAD_CLASS (3, 15), TMV_QUAD_CLASS (4, 17) };
        std::vector<QuadClass> supported;
        // A null entry in the real FFT class list means the class is not run here, so its routines
        // are never called.
        for (const auto& c : all)
            if (realFftClassOf (c.cls) != nullptr)
                supported.push_back (c);
        return supported;
    }();
    return classes;
}

/** Largest complex order the sweeps reach (the emulated runs cap it). */
int complexOrderCap (int wanted) { return std::min (wanted, fftOrderCap() - 1); }

/** Twiddle table of 2^twiddleOrder points and index table of 2^indexOrder points, from the class's builders. */
struct BuiltTables
{
    // Holds a sine table only when the ready-made one is too small; otherwise it is allocated but
    // not filled.
    GuardedBuffer sine;
    GuardedBuffer twiddleStorage;
    GuardedBuffer indexStorage;

    // The buffer sizes are in bytes. The sine table has a quarter of its 2^(twiddleOrder + 1)
    // points plus one, the twiddles take 8 bytes per point, and the index has a quarter of its
    // points plus one entry. For orders 9 and 6 that is 4 * 257 = 1028, 8 * 512 = 4096 and 4 * 17
    // = 68 bytes.
    BuiltTables (const QuadClass& c, int twiddleOrder, int indexOrder)
        : sine (4 * ((std::size_t { 1 } << (twiddleOrder + 1)) / 4 + 1), 0),
          twiddleStorage (8 * (std::size_t { 1 } << twiddleOrder), 0),
          indexStorage (4 * ((std::size_t { 1 } << indexOrder) / 4 + 1), 0)
    {
        // The sine table must be one order above the twiddles but not below 10, the order of the
        // ready-made table. Twiddle order 9 still uses that table, while order 10 needs sine order
        // 11 and has it built.
        const int sineOrder = std::max (10, twiddleOrder + 1);
        const float* values = tmv::vector::fft::quarterSineTable;
        if (sineOrder > 10)
        {
            // Must run before the twiddle builder, which reads these values. The buffer fits
            // because above 10 the sine order is exactly twiddleOrder + 1, the order it was sized
            // for.
            class0::realFftBuildSineTable (sineOrder, sine.bytes());
            values = sine.floats();
        }
        c.buildTwiddles (twiddleOrder, values, sineOrder, twiddleStorage.bytes());
        c.buildIndex (indexOrder, indexStorage.bytes());
    }

    const float* twiddles() const { return twiddleStorage.floats(); }
    // The pointer refers to this object's storage, so the tables must outlive each transform that
    // uses them.
    const std::int32_t* index() const { return reinterpret_cast<const std::int32_t*> (indexStorage.bytes()); }
};

/** FFTW's double-precision DFT of split float arrays, as interleaved pairs; sign -1 forward, +1 inverse. */
std::vector<double> fftwDft (const float* re, const float* im, std::size_t points, std::size_t stride, int sign)
{
    fftw_complex* in = fftw_alloc_complex (points);
    fftw_complex* out = fftw_alloc_complex (points);
    for (std::size_t k = 0; k < points; ++k)
    {
        // The stride picks one decimated subsequence. With re advanced by 3, 64 points and stride
        // 8, the elements read are 3, 11, and so on up to 507 of the original array.
        in[k][0] = re[k * stride];
        in[k][1] = im[k * stride];
    }
    // With FFTW_ESTIMATE planning does not overwrite the input that was just filled in.
    auto plan = fftw_plan_dft_1d (static_cast<int> (points), in, out, sign, FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> result (2 * points);
    for (std::size_t k = 0; k < points; ++k)
    {
        result[2 * k] = out[k][0];
        result[2 * k + 1] = out[k][1];
    }
    fftw_free (in);
    fftw_free (out);
    return result;
}

/** Points k .. of a group-split area as interleaved pairs. */
std::vector<float> interleaveGroups (const float* area, std::size_t points)
{
    std::vector<float> pairs (2 * points);
    for (std::size_t k = 0; k < points; ++k)
    {
        // The area stores groups of eight floats, four real parts and then their four imaginary
        // parts. Point 6 lies in group 1 at place 2, so its real part is at 8 + 2 = 10 and its
        // imaginary part at 14.
        pairs[2 * k] = area[8 * (k / 4) + k % 4];
        pairs[2 * k + 1] = area[8 * (k / 4) + 4 + k % 4];
    }
    return pairs;
}

// True only if each byte inside the buffer still has the canary value, which shows that a routine
// did not use the work buffer it was given.
bool untouched (const GuardedBuffer& buffer)
{
    return std::all_of (buffer.bytes(), buffer.bytes() + buffer.byteCount(), [] (std::uint8_t b) { return b == canaryByte; });
}

// clang-format off
const SplitLayout splitLayouts[] = {
    { 0, 0, 0, 0, false }, { 4, 0, 0, 0, false }, { 0, 0, 0, 8, false },
    { 8, 8, 4, 4, false }, { 0, 0, 0, 0, true },  { 4, 12, 4, 12, true },
};
// clang-format on

TEST (SplitComplexFft, WholeTransformsMatchFftwAndTheInterleavedCoreBitForBit)
{
    // Starts at 3 because 8 points is the smallest size exercised, and that size has its own rule
    // for the tables below.
    for (int m = 3; m <= complexOrderCap (17); ++m)
    {
        const std::size_t n = std::size_t { 1 } << m;
        const auto re = seededNoise (n, 7100u + static_cast<std::uint32_t> (m));
        const auto im = seededNoise (n, 7200u + static_cast<std::uint32_t> (m));
        const auto pairs = interleave (re.data(), im.data(), n);
        for (int sign : { -1, 1 })
        {
            const auto expected = fftwDft (re.data(), im.data(), n, 1, sign);
            // Holds the first result for this size and direction. It sits outside the class loop
            // so that later classes are compared with it as well as later layouts.
            std::vector<float> firstClass;
            for (const auto& c : quadClasses())
            {
                // Both tables are built for the full transform length, unlike in the decimated
                // tests, where the index covers only a sub-transform.
                const BuiltTables tables (c, m, m);
                const Routines& r = c.routines (sign);
                std::vector<float> core (2 * n);
                GuardedBuffer coreWork (8 * n, 0);
                // The interleaved core runs once per class and direction; its output is the bit
                // reference for the layouts below.
                r.interleavedWhole (pairs.data(), core.data(), n, tables.twiddles(), tables.index(), coreWork.floats());
                for (const auto& layout : splitLayouts)
                {
                    const std::string where = c.name() + " n " + std::to_string (n) + (sign < 0 ? " forward " : " inverse ")
                                              + layoutName (layout);
                    GuardedBuffer srcRe (4 * n, layout.srcRe), srcIm (4 * n, layout.srcIm);
                    GuardedBuffer dstRe (4 * n, layout.dstRe), dstIm (4 * n, layout.dstIm);
                    GuardedBuffer work (8 * n, 0);
                    fill (srcRe, re.data(), n);
                    fill (srcIm, im.data(), n);
                    float* outRe = layout.inPlace ? srcRe.floats() : dstRe.floats();
                    float* outIm = layout.inPlace ? srcIm.floats() : dstIm.floats();
                    // The 8-point form reads neither table nor the work buffer.
                    const bool tablesRead = n > 8;
                    // For 8 points null pointers are passed, so an access to a table or the work
                    // buffer would not go by unnoticed.
                    r.splitWhole (srcRe.floats(), srcIm.floats(), outRe, outIm, static_cast<std::int32_t> (n),
                                  tablesRead ? tables.twiddles() : nullptr, tablesRead ? tables.index() : nullptr,
                                  tablesRead ? work.floats() : nullptr);

                    const auto result = interleave (outRe, outIm, n);
                    EXPECT_LE (relativeRmsError (result.data(), expected, 2 * n), 1e-6) << where;
                    EXPECT_TRUE (sameBits (result.data(), core.data(), 2 * n)) << where << ": not the interleaved core's bits";
                    // Only the first layout of the first supported class gets here with an empty
                    // vector, and it is then compared with itself.
                    if (firstClass.empty())
                        firstClass = result;
                    EXPECT_TRUE (sameBits (result.data(), firstClass.data(), 2 * n)) << where << ": not the first class's bits";
                    EXPECT_TRUE (srcRe.intact() && srcIm.intact() && dstRe.intact() && dstIm.intact() && work.intact()) << where;
                    if (! layout.inPlace)
                    {
                        EXPECT_TRUE (sameBits (srcRe.floats(), re.data(), n) && sameBits (srcIm.floats(), im.data(), n))
                            << where << ": source changed";
                    }
                }
            }
        }
    }
}

// Reorders the input in the test itself and runs only the passes. Equal bits show that the whole
// transform amounts to bit reversal followed by these passes, at each of the three offsets of the
// real array.
TEST (SplitComplexFft, PassesOnBitReversedArraysGiveTheWholeTransformBits)
{
    for (int m = 3; m <= complexOrderCap (17); ++m)
    {
        const std::size_t n = std::size_t { 1 } << m;
        const auto re = seededNoise (n, 7300u + static_cast<std::uint32_t> (m));
        const auto im = seededNoise (n, 7400u + static_cast<std::uint32_t> (m));
        for (const auto& c : quadClasses())
        {
            const BuiltTables tables (c, m, m);
            for (int sign : { -1, 1 })
            {
                const Routines& r = c.routines (sign);
                std::vector<float> wholeRe (n), wholeIm (n);
                GuardedBuffer wholeWork (8 * n, 0);
                r.splitWhole (re.data(), im.data(), wholeRe.data(), wholeIm.data(), static_cast<std::int32_t> (n),
                              tables.twiddles(), tables.index(), wholeWork.floats());
                for (std::size_t offset : { 0, 4, 8 })
                {
                    const std::string where = c.name() + " n " + std::to_string (n) + (sign < 0 ? " forward" : " inverse")
                                              + " offset " + std::to_string (offset);
                    // Only the real array moves. At offsets 4 and 8 the two arrays are therefore
                    // aligned differently from each other.
                    GuardedBuffer dataRe (4 * n, offset), dataIm (4 * n, 0);
                    GuardedBuffer work (8 * n, 0);
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        // Builds the bit-reversed index of i over m bits. For m = 3, i = 3 (011)
                        // gives 4 + 2 = 6 (110), so position 3 receives element 6.
                        unsigned from = 0;
                        for (int b = 0; b < m; ++b)
                            from |= ((i >> b) & 1u) << (m - 1 - b);
                        dataRe.floats()[i] = re[from];
                        dataIm.floats()[i] = im[from];
                    }
                    r.splitPasses (dataRe.floats(), dataIm.floats(), n, tables.twiddles(), work.floats());
                    EXPECT_TRUE (sameBits (dataRe.floats(), wholeRe.data(), n) && sameBits (dataIm.floats(), wholeIm.data(), n))
                        << where;
                    EXPECT_TRUE (dataRe.intact() && dataIm.intact() && work.intact()) << where;
                }
            }
        }
    }
}

// Uses inputs whose transforms are known without FFTW: an impulse, a constant, a mix of two
// signals and a round trip. The first two must be exact, the other two stay within a relative
// error of 1e-6.
TEST (SplitComplexFft, ImpulseConstantRoundTripAndLinearity)
{
    // Declared outside the loops, so each class and direction draws new factors while the fixed
    // seed keeps them repeatable from run to run.
    std::mt19937 scalars (77);
    std::uniform_real_distribution<float> scalar (-2.0f, 2.0f);
    for (int m : { 3, 4, 5, 8, 11, 14 })
    {
        if (m > complexOrderCap (17))
            continue;
        const std::size_t n = std::size_t { 1 } << m;
        for (const auto& c : quadClasses())
        {
            const BuiltTables tables (c, m, m);
            GuardedBuffer work (8 * n, 0);
            // The outputs are cleared before the transform reads its input, so the output vectors
            // must not be the input vectors. Callers keep separate pairs for each step for this
            // reason.
            const auto run = [&] (int sign, const std::vector<float>& re, const std::vector<float>& im,
                                  std::vector<float>& outRe, std::vector<float>& outIm) {
                outRe.assign (n, 0.0f);
                outIm.assign (n, 0.0f);
                c.routines (sign).splitWhole (re.data(), im.data(), outRe.data(), outIm.data(), static_cast<std::int32_t> (n),
                                              tables.twiddles(), tables.index(), work.floats());
            };
            std::vector<float> outRe, outIm;
            for (int sign : { -1, 1 })
            {
                const std::string where = c.name() + " n " + std::to_string (n) + (sign < 0 ? " forward" : " inverse");
                std::vector<float> impulseRe (n, 0.0f), zeros (n, 0.0f), ones (n, 1.0f);
                impulseRe[0] = 1.0f;
                run (sign, impulseRe, zeros, outRe, outIm);
                // An impulse at index 0 transforms to 1 + 0i in every bin. The comparison is on
                // bits, so an imaginary part of negative zero would fail.
                for (std::size_t k = 0; k < n; ++k)
                    ASSERT_TRUE (bitsOf (outRe[k]) == bitsOf (1.0f) && bitsOf (outIm[k]) == 0u) << where << " impulse at " << k;
                run (sign, ones, zeros, outRe, outIm);
                // A constant of 1 sums to n in bin 0 and cancels to zero elsewhere. Here the
                // values are compared as floats, so either sign of zero is accepted.
                for (std::size_t k = 0; k < n; ++k)
                    ASSERT_TRUE (outRe[k] == (k == 0 ? static_cast<float> (n) : 0.0f) && outIm[k] == 0.0f)
                        << where << " constant at " << k;

                const auto xRe = seededNoise (n, 7500u), xIm = seededNoise (n, 7501u);
                const auto yRe = seededNoise (n, 7502u), yIm = seededNoise (n, 7503u);
                const float a = scalar (scalars), b = scalar (scalars);
                std::vector<float> mixRe (n), mixIm (n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    // The mix is rounded to float before it is transformed, so it differs slightly
                    // from the exact combination and the result can only be compared within a
                    // tolerance.
                    mixRe[k] = a * xRe[k] + b * yRe[k];
                    mixIm[k] = a * xIm[k] + b * yIm[k];
                }
                std::vector<float> fxRe, fxIm, fyRe, fyIm, backRe, backIm;
                run (sign, xRe, xIm, fxRe, fxIm);
                run (sign, yRe, yIm, fyRe, fyIm);
                run (sign, mixRe, mixIm, outRe, outIm);
                std::vector<double> combined (2 * n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    // The factors are widened to double first, which keeps the rounding of this
                    // reference well below that of the float transform under test.
                    combined[2 * k] = static_cast<double> (a) * fxRe[k] + static_cast<double> (b) * fyRe[k];
                    combined[2 * k + 1] = static_cast<double> (a) * fxIm[k] + static_cast<double> (b) * fyIm[k];
                }
                EXPECT_LE (relativeRmsError (interleave (outRe.data(), outIm.data(), n).data(), combined, 2 * n), 1e-6)
                    << where << " linearity";

                // The opposite sign undoes the transform up to a factor of n, since neither
                // direction divides by the length.
                run (-sign, fxRe, fxIm, backRe, backIm);
                std::vector<double> scaled (2 * n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    scaled[2 * k] = static_cast<double> (n) * xRe[k];
                    scaled[2 * k + 1] = static_cast<double> (n) * xIm[k];
                }
                EXPECT_LE (relativeRmsError (interleave (backRe.data(), backIm.data(), n).data(), scaled, 2 * n), 1e-6)
                    << where << " round trip";
            }
        }
    }
}

/** The 8c-point twiddle table and c-point index table of a row: a real plan's, or the builder's. */
struct DecimationTables
{
    // Either these two plans or the built tables are allocated, never both. They are kept as
    // members because the raw pointers below refer to tables they own.
    std::unique_ptr<BuiltPlan> twiddlePlan;
    std::unique_ptr<BuiltPlan> indexPlan;
    std::unique_ptr<BuiltTables> built;
    // Both pointers stay null if either plan fails, and the test asserts on them before calling a
    // routine.
    const float* twiddles = nullptr;
    const std::int32_t* index = nullptr;

    DecimationTables (const QuadClass& c, int subOrder, bool fromPlans)
    {
        const RealFftClass* plans = realFftClassOf (c.cls);
        if (fromPlans && plans != nullptr)
        {
            // A real plan of order k serves a complex transform of order k - 1. For c = 64
            // (subOrder 6) the 512-point twiddles therefore come from the real plan of order 10,
            // and the 64-point index from that of order 7.
            twiddlePlan = std::make_unique<BuiltPlan> (*plans, subOrder + 4, 2);
            indexPlan = std::make_unique<BuiltPlan> (*plans, subOrder + 1, 2);
            if (twiddlePlan->status == ok && indexPlan->status == ok)
            {
                twiddles = twiddlePlan->spec->twiddleTable;
                index = indexPlan->spec->bitReverseTable;
            }
            // Returning here even after a failed plan lets the failure show in the test, rather
            // than falling back to built tables unnoticed.
            return;
        }
        // The same two lengths as above, given directly as complex orders: 8c points for the
        // twiddles and c points for the index.
        built = std::make_unique<BuiltTables> (c, subOrder + 3, subOrder);
        twiddles = built->twiddles();
        index = built->index();
    }
};

// One case of the table below: a sub-transform length, the wanted source of the tables and an
// alignment.
struct DecimationRow
{
    int subOrder;       // c = 2^subOrder
    bool fromPlans;     // tables from real plans, else from the builders
    std::size_t offset; // bytes past a 64-byte boundary of the sources and the join outputs
};

// clang-format off
const DecimationRow decimationRows[] = {
    { 6, true, 0 },   { 6, false, 8 },   { 7, true, 0 },  { 8, true, 8 },  { 9, true, 0 },   { 9, false, 4 },
    { 10, true, 0 },  { 12, true, 8 },   { 14, true, 0 }, { 15, false, 0 }, { 17, false, 8 },
};
// clang-format on

TEST (DecimatedComplexFft, TwoDecimatedCallsAndAJoinGiveTheDft)
{
    for (const auto& row : decimationRows)
    {
        // The largest row has subOrder 17 and so a total order of 20. Rows are therefore dropped
        // only when the cap on emulated runs is lower.
        if (row.subOrder + 3 > complexOrderCap (20))
            continue;
        const std::size_t c = std::size_t { 1 } << row.subOrder;
        const std::size_t total = 8 * c;
        const auto re = seededNoise (total, 8100u + static_cast<std::uint32_t> (row.subOrder));
        const auto im = seededNoise (total, 8200u + static_cast<std::uint32_t> (row.subOrder));
        const auto pairs = interleave (re.data(), im.data(), total);
        // Only the interleaved source and the real array take the row's offset. The imaginary
        // array stays aligned, so split sources with unequal alignment are covered too.
        GuardedBuffer src (8 * total, row.offset), srcRe (4 * total, row.offset), srcIm (4 * total, 0);
        fill (src, pairs.data(), 2 * total);
        fill (srcRe, re.data(), total);
        fill (srcIm, im.data(), total);
        for (int sign : { -1, 1 })
        {
            const auto expected = fftwDft (re.data(), im.data(), total, 1, sign);
            // Shared across the class loop below: the first supported class sets the bits for both
            // the area and the joined output, and the others must reproduce them.
            std::vector<float> firstClass, firstArea;
            for (const auto& c4 : quadClasses())
            {
                // The limit applies to the order of the full transform. In the row with subOrder
                // 14 that is 17, so classes 2 and 4 use their plans while class 3, which ends at
                // 15, falls back to built tables.
                const bool fromPlans = row.fromPlans && row.subOrder + 3 <= c4.lastPlanTwiddleOrder;
                const std::string where = c4.name() + " c " + std::to_string (c) + (sign < 0 ? " forward" : " inverse")
                                          + (fromPlans ? " plan tables" : " built tables") + " offset "
                                          + std::to_string (row.offset);
                const DecimationTables tables (c4, row.subOrder, fromPlans);
                // Fatal, because the calls below would otherwise run with null tables.
                ASSERT_TRUE (tables.twiddles != nullptr && tables.index != nullptr) << where;
                const Routines& r = c4.routines (sign);
                // An area holds eight sub-transforms of c complex points, 16c floats or 64c bytes.
                // The work buffer is half as large, enough for the four that one call produces.
                GuardedBuffer area (64 * c, 0), splitArea (64 * c, 0), work (32 * c, 0);
                r.decimated (src.floats(), area.floats(), c, tables.twiddles, tables.index, work.floats());
                // The second call starts 8 floats, that is four complex points, further on and so
                // yields sub-transforms 4 to 7. They go into the second half of the area, 8c
                // floats after its start.
                r.decimated (src.floats() + 8, area.floats() + 8 * c, c, tables.twiddles, tables.index, work.floats());
                EXPECT_TRUE (untouched (work)) << where << ": the aligned destination served, yet work was written";
                r.splitDecimated (srcRe.floats(), srcIm.floats(), splitArea.floats(), c, tables.twiddles, tables.index);
                // With separate arrays the same four points are a step of 4 floats in each, not 8.
                r.splitDecimated (srcRe.floats() + 4, srcIm.floats() + 4, splitArea.floats() + 8 * c, c, tables.twiddles,
                                  tables.index);
                EXPECT_TRUE (sameBits (area.floats(), splitArea.floats(), 16 * c)) << where << ": split source differs";
                if (firstArea.empty())
                    firstArea.assign (area.floats(), area.floats() + 16 * c);
                EXPECT_TRUE (sameBits (area.floats(), firstArea.data(), 16 * c))
                    << where << ": sub-transforms not the first class's bits";

                // Comparing each sub-transform with FFTW is limited to the shorter lengths. Longer
                // ones are still covered by the comparison between classes and by the final
                // result.
                if (c <= 512)
                    for (std::size_t s = 0; s < 8; ++s)
                    {
                        // Sub-transform s occupies 2c floats from 2 * c * s and must equal the DFT
                        // of the points s, s + 8, s + 16 and so on.
                        const auto sub = interleaveGroups (area.floats() + 2 * c * s, c);
                        const auto subExpected = fftwDft (re.data() + s, im.data() + s, c, 8, sign);
                        EXPECT_LE (relativeRmsError (sub.data(), subExpected, 2 * c), 1e-6) << where << " sub-transform " << s;
                    }

                // The join reads a later part of the same twiddle table, after c - 4 complex
                // entries. For c = 64 that is 2 * 60 = 120 floats in.
                const float* joinTwiddles = tables.twiddles + 2 * (c - 4);
                GuardedBuffer out (8 * total, row.offset), outRe (4 * total, row.offset), outIm (4 * total, 0);
                // The count equals c, so all points of the eight output blocks are written. The
                // join needs both halves of the area and must come after both decimated calls.
                r.join (area.floats(), out.floats(), c, static_cast<std::int64_t> (c), joinTwiddles);
                r.splitJoin (area.floats(), outRe.floats(), outIm.floats(), c, static_cast<std::int32_t> (c), joinTwiddles);
                // The tolerance is asked for at subOrder + 4, the real order that matches a
                // complex transform of 8c points.
                EXPECT_LE (relativeRmsError (out.floats(), expected, 2 * total), toleranceForOrder (row.subOrder + 4)) << where;
                const auto split = interleave (outRe.floats(), outIm.floats(), total);
                EXPECT_TRUE (sameBits (split.data(), out.floats(), 2 * total)) << where << ": split join differs";
                if (firstClass.empty())
                    firstClass.assign (out.floats(), out.floats() + 2 * total);
                EXPECT_TRUE (sameBits (out.floats(), firstClass.data(), 2 * total)) << where << ": not the first class's bits";
                EXPECT_TRUE (area.intact() && splitArea.intact() && work.intact() && out.intact() && outRe.intact()
                             && outIm.intact())
                    << where;
            }
        }
    }
}

// Runs the decimated and join routines in the placements the previous test leaves out, and
// requires the bits of the aligned, out-of-place result each time.
TEST (DecimatedComplexFft, WorkAreaInPlaceAndAlignmentKeepTheBits)
{
    for (int subOrder : { 6, 7, 8 })
    {
        const std::size_t c = std::size_t { 1 } << subOrder;
        const auto pairs = seededNoise (16 * c, 8300u + static_cast<std::uint32_t> (subOrder));
        for (const auto& c4 : quadClasses())
        {
            const BuiltTables tables (c4, subOrder + 3, subOrder);
            const float* joinTwiddles = tables.twiddles() + 2 * (c - 4);
            for (int sign : { -1, 1 })
            {
                const std::string where = c4.name() + " c " + std::to_string (c) + (sign < 0 ? " forward" : " inverse");
                const Routines& r = c4.routines (sign);
                // The result of one decimated call is 8c floats, 32c bytes. It is written to an
                // aligned destination, and the calls below must reproduce it.
                GuardedBuffer reference (32 * c, 0), work (32 * c, 0);
                r.decimated (pairs.data(), reference.floats(), c, tables.twiddles(), tables.index(), work.floats());

                // An unaligned destination and the source itself, aligned or not, go through the work area.
                for (std::size_t offset : { 8, 4 })
                {
                    GuardedBuffer dst (32 * c, offset), used (32 * c, 0);
                    r.decimated (pairs.data(), dst.floats(), c, tables.twiddles(), tables.index(), used.floats());
                    // The work buffer must show writes here, the opposite of the aligned case: it
                    // proves that the detour was taken and not just that the result is right.
                    EXPECT_TRUE (sameBits (dst.floats(), reference.floats(), 8 * c) && ! untouched (used) && used.intact()
                                 && dst.intact())
                        << where << " destination offset " << offset;
                }
                for (std::size_t offset : { 0, 8 })
                {
                    // The buffer holds the whole source of 16c floats, of which the result
                    // replaces the first 8c. Offset 0 is included because even an aligned
                    // destination cannot be written directly while it is still being read as the
                    // source.
                    GuardedBuffer data (64 * c, offset), used (32 * c, 0);
                    fill (data, pairs.data(), 16 * c);
                    r.decimated (data.floats(), data.floats(), c, tables.twiddles(), tables.index(), used.floats());
                    EXPECT_TRUE (sameBits (data.floats(), reference.floats(), 8 * c) && ! untouched (used) && used.intact())
                        << where << " in place, offset " << offset;
                }

                // The join from a full area: in place, unaligned, split with unaligned arrays.
                GuardedBuffer area (64 * c, 0), joined (64 * c, 0);
                r.decimated (pairs.data(), area.floats(), c, tables.twiddles(), tables.index(), work.floats());
                r.decimated (pairs.data() + 8, area.floats() + 8 * c, c, tables.twiddles(), tables.index(), work.floats());
                r.join (area.floats(), joined.floats(), c, static_cast<std::int64_t> (c), joinTwiddles);
                GuardedBuffer inPlace (64 * c, 0), shifted (64 * c, 8), shiftedRe (32 * c, 4), shiftedIm (32 * c, 12);
                // The join in place overwrites its area, so it works on a copy. The original is
                // still needed by the two joins that follow.
                std::memcpy (inPlace.floats(), area.floats(), 64 * c);
                r.join (inPlace.floats(), inPlace.floats(), c, static_cast<std::int64_t> (c), joinTwiddles);
                r.join (area.floats(), shifted.floats(), c, static_cast<std::int64_t> (c), joinTwiddles);
                r.splitJoin (area.floats(), shiftedRe.floats(), shiftedIm.floats(), c, static_cast<std::int32_t> (c),
                             joinTwiddles);
                EXPECT_TRUE (sameBits (inPlace.floats(), joined.floats(), 16 * c)) << where << " join in place";
                EXPECT_TRUE (sameBits (shifted.floats(), joined.floats(), 16 * c)) << where << " join unaligned";
                EXPECT_TRUE (sameBits (interleave (shiftedRe.floats(), shiftedIm.floats(), 8 * c).data(), joined.floats(), 16 * c))
                    << where << " split join unaligned";

                // Forward then inverse through the whole chain gives N times the input.
                if (sign < 0)
                {
                    const Routines& back = c4.routines (1);
                    GuardedBuffer backArea (64 * c, 0), result (64 * c, 0);
                    // The joined output is in natural order and interleaved, so it can serve
                    // directly as the source of the inverse calls, again starting at points 0 and
                    // 4.
                    back.decimated (joined.floats(), backArea.floats(), c, tables.twiddles(), tables.index(), work.floats());
                    back.decimated (joined.floats() + 8, backArea.floats() + 8 * c, c, tables.twiddles(), tables.index(),
                                    work.floats());
                    back.join (backArea.floats(), result.floats(), c, static_cast<std::int64_t> (c), joinTwiddles);
                    std::vector<double> scaled (pairs.begin(), pairs.end());
                    for (auto& v : scaled)
                        v *= static_cast<double> (8 * c);
                    EXPECT_LE (relativeRmsError (result.floats(), scaled, 16 * c), 1e-6) << where << " round trip";
                }
            }
        }
    }
}

// Checks the count argument of both joins: which points are written, that these match a full join,
// and that the rest of the output stays as it was.
TEST (DecimatedComplexFft, JoinWritesOnlyTheGroupsItsCountAsksFor)
{
    const std::size_t c = 64;
    const auto noise = seededNoise (16 * c, 8400u);
    GuardedBuffer sourceArea (64 * c, 0);
    // Plain noise serves as the area. The join is compared only with itself, so the contents need
    // not be real sub-transforms.
    fill (sourceArea, noise.data(), 16 * c);
    const float* area = sourceArea.floats();
    for (const auto& c4 : quadClasses())
    {
        // Order 9 is the 512 points of the full transform and order 6 the 64 points of a
        // sub-transform.
        const BuiltTables tables (c4, 9, 6);
        const float* joinTwiddles = tables.twiddles() + 2 * (c - 4);
        std::vector<float> full (16 * c);
        c4.forward.join (area, full.data(), c, static_cast<std::int64_t> (c), joinTwiddles);
        // Each row pairs a count with the points expected per block. Points are written in groups
        // of four and at least one group is always written: 6 rounds up to 8, while 0 and -5 both
        // give 4. A count of 60 leaves just the last group alone.
        const struct
        {
            std::int64_t count;
            std::size_t written;
        } rows[] = { { 4, 4 }, { 12, 12 }, { 0, 4 }, { -5, 4 }, { 6, 8 }, { 60, 60 } };
        for (const auto& row : rows)
        {
            const std::string where = c4.name() + " count " + std::to_string (row.count);
            // NaN marks what was not written. The noise is finite and its joined values are too,
            // so a NaN left after the call means the join did not store there.
            std::vector<float> out (16 * c, std::numeric_limits<float>::quiet_NaN());
            std::vector<float> outRe (8 * c, std::numeric_limits<float>::quiet_NaN()), outIm (outRe);
            c4.forward.join (area, out.data(), c, row.count, joinTwiddles);
            c4.forward.splitJoin (area, outRe.data(), outIm.data(), c, static_cast<std::int32_t> (row.count), joinTwiddles);
            for (std::size_t q = 0; q < 8; ++q)
                for (std::size_t k = 0; k < c; ++k)
                {
                    // The count limits k within each of the eight blocks, not the output as a
                    // whole. With a count of 12, block 1 has points 64 to 75 written and 76 to 127
                    // left alone.
                    const std::size_t point = k + q * c;
                    if (k < row.written)
                    {
                        ASSERT_TRUE (sameBits (&out[2 * point], &full[2 * point], 2)
                                     && bitsOf (outRe[point]) == bitsOf (full[2 * point])
                                     && bitsOf (outIm[point]) == bitsOf (full[2 * point + 1]))
                            << where << " point " << point;
                    }
                    else
                    {
                        ASSERT_TRUE (std::isnan (out[2 * point]) && std::isnan (out[2 * point + 1])
                                     && std::isnan (outRe[point]) && std::isnan (outIm[point]))
                            << where << " wrote point " << point;
                    }
                }
        }
    }
}
} // namespace
