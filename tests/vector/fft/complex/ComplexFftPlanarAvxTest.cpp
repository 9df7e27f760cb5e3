// Planar whole complex FFT and pass routines of classes 5 and 6: bit for bit against the interleaved
// forms of their class at every placement of the arrays, the pass routines against the whole
// transform, and the transform itself against FFTW in double precision.

#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftQuarterSine.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace tmvtest::fft;

using PlanarWholeFn = void (*) (const float*, const float*, float*, float*, std::int32_t, const float*,
                                const std::int32_t*, float*) noexcept;
using PlanarPassesFn = void (*) (float*, float*, std::uint64_t, const float*, float*) noexcept;
using WholeFn = void (*) (const float*, float*, std::uint64_t, const float*, const std::int32_t*, float*) noexcept;
using PassesFn = void (*) (float*, std::uint64_t, const float*, float*, int) noexcept;

/** One direction of one class: the planar routines and their interleaved counterparts. */
struct Direction
{
    // Takes separate real and imaginary arrays for input and output. The input arrays may also be
    // passed as the output arrays, which is how the in-place placements run.
    PlanarWholeFn planarWhole;
    // Runs in place on data that is already in bit-reversed order, so unlike the whole transform
    // it takes no index table.
    PlanarPassesFn planarPasses;
    WholeFn whole;
    PassesFn passes;
};

// One processor class with its routines and table builders as plain function pointers, so each
// test body runs unchanged for either class.
struct PlanarClass
{
    int cls;
    const char* name;
    Direction forward;
    Direction inverse;
    // Builds a real plan: the tests call it with the real order, which is one above the complex
    // order, and read the tables through the spec pointer it sets.
    VectorStatus (*init) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
    std::uint8_t* (*buildTwiddles) (int, const float*, int, std::uint8_t*) noexcept;
    std::uint8_t* (*buildIndex) (int, std::uint8_t*) noexcept;

    // Returns a reference into this object, so the PlanarClass must outlive it. The tests take
    // theirs from the static list.
    const Direction& direction (bool inverseTransform) const { return inverseTransform ? inverse : forward; }
};

// The initialisers fill Direction by position. Their order must stay that of its members: planar
// whole, planar passes, interleaved whole, interleaved passes.
#define TMV_PLANAR_DIRECTION(ns, dir)                                                                                  \
    {                                                                                                                  \
        ns::complexFftPlanar##dir, ns::complexFftPlanar##dir##Passes, ns::complexFft##dir, ns::complexFft##dir##Passes \
    }
// Also positional. The argument n is pasted into the namespace name and turned into the label, so
// 5 gives class5:: routines and the name "class5".
#define TMV_PLANAR_CLASS(n)                                                                                \
    {                                                                                                      \
        n, "class" #n, TMV_PLANAR_DIRECTION (class##n, Forward), TMV_PLANAR_DIRECTION (class##n, Inverse), \
        class##n::realFftInit, class##n::realFftBuildTwiddleTable, class##n::realFftBuildBitReverseIndex   \
    }

/** Classes 5 and 6 that this processor runs; the others are reported as skipped once. */
const std::vector<PlanarClass>& planarClasses()
{
    // A function-local static is initialised once, so the processor is queried and the skip line
    // printed a single time, however many tests ask for the list.
    static const std::vector<PlanarClass> classes = [] {
        const PlanarClass all[] = { TMV_PLANAR_CLASS (5), TMV_PLANAR_CLASS (6) };
        std::vector<PlanarClass> supported;
        for (const auto& c : all)
        {
            if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
                supported.push_back (c);
            else
                std::printf ("[  SKIPPED ] %s: not supported by this processor\n", c.name);
        }
        return supported;
    }();
    return classes;
}

/** Largest complex order the sweeps reach (the emulated runs cap it). */
int complexOrderCap (int wanted) { return std::min (wanted, fftOrderCap() - 1); }

/** The tables of an n-point complex transform: those of the real plan of order log2 n + 1. */
struct PlanTables
{
    // Storage handed to init for the plan. The table pointers read through spec are used only
    // while this object lives, and the vector must not be resized after init has run.
    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> init;
    RealFftSpec* spec = nullptr;
    std::vector<std::uint8_t> snapshot;
    std::size_t points;

    // For complexOrder 7 this gives 128 points and asks for the real plan of order 8, since a real
    // transform of 256 points rests on a complex one of half that length.
    PlanTables (const PlanarClass& c, int complexOrder) : points (std::size_t { 1 } << complexOrder)
    {
        const auto sizes = tmv::vector::fft::realFftPlanSizes (static_cast<ProcessorClass> (c.cls), complexOrder + 1);
        memory.assign (static_cast<std::size_t> (sizes.specBytes), 0);
        // The extra 64 bytes keep the vector non-empty, so data() points at real storage even when
        // the plan asks for no init buffer.
        init.assign (static_cast<std::size_t> (sizes.initBufBytes) + 64, 0);
        // A constructor cannot use the ASSERT macros, which return from the function. A failed
        // init is therefore recorded and construction goes on.
        EXPECT_EQ (c.init (&spec, complexOrder + 1, 8, 0, memory.data(), init.data()), ok);
        // Taken after init, so a later difference can only come from a transform writing into its
        // own tables.
        snapshot = memory;
    }

    const float* twiddles() const { return spec->twiddleTable; }
    const std::int32_t* index() const { return spec->bitReverseTable; }
    bool unchanged() const { return memory == snapshot; }
};

// Moves bit b to position bits - 1 - b. With 4 bits, 3 (0011) becomes 8 + 4 = 12 (1100). Applying
// it twice returns the original index.
std::size_t reverseBits (std::size_t i, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1u) << (bits - 1 - b);
    return r;
}

/** No float of the work buffer still holds the canary pattern (the call wrote all of it). */
bool whollyWritten (const GuardedBuffer& work)
{
    // The multiplication repeats the canary byte in all four bytes of the word. The comparison is
    // on bit patterns, so it also works if that pattern is a NaN as a float.
    const std::uint32_t canary = 0x01010101u * canaryByte;
    for (std::size_t i = 0; i < work.byteCount() / 4; ++i)
        if (bitsOf (work.floats()[i]) == canary)
            return false;
    return true;
}

// Widens the float input to double and returns the unscaled DFT as interleaved pairs. The sign is
// FFTW's own: FFTW_FORWARD is -1 and FFTW_BACKWARD is +1.
std::vector<double> fftwDft (const std::vector<float>& re, const std::vector<float>& im, int sign)
{
    const std::size_t n = re.size();
    std::vector<fftw_complex> in (n), out (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        in[k][0] = re[k];
        in[k][1] = im[k];
    }
    // FFTW_ESTIMATE plans without measuring and leaves the arrays alone, which is why the input
    // can be filled before the plan is made.
    auto plan = fftw_plan_dft_1d (static_cast<int> (n), in.data(), out.data(), sign, FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> result (2 * n);
    for (std::size_t k = 0; k < n; ++k)
    {
        result[2 * k] = out[k][0];
        result[2 * k + 1] = out[k][1];
    }
    return result;
}

/** Destinations at 4 and 20 modulo 32, one array aligned and one not, the source misaligned, in place. */
// clang-format off
const SplitLayout placements[] = {
    { 0, 0, 0, 0, false },  { 4, 20, 4, 20, false }, { 8, 0, 0, 20, false },
    { 4, 4, 0, 0, false }, { 0, 0, 0, 0, true },    { 20, 4, 20, 4, true },
};
// clang-format on

TEST (ComplexFftPlanarAvx, WholeTransformsGiveTheInterleavedBitsAtEveryPlacement)
{
    // Starts at order 7 because the tables come from a plan here, and the plan for 64 complex
    // points does not hold them.
    for (const auto& c : planarClasses())
        for (int l = 7; l <= complexOrderCap (18); ++l)
        {
            const std::size_t n = std::size_t { 1 } << l;
            const PlanTables tables (c, l);
            // The seed depends on the order and differs between the real and imaginary parts, so
            // the data is repeatable while no two arrays of the sweep share a seed.
            const auto re = seededNoise (n, 3100u + static_cast<std::uint32_t> (l));
            const auto im = seededNoise (n, 3200u + static_cast<std::uint32_t> (l));
            const auto pairs = interleave (re.data(), im.data(), n);
            for (bool inverse : { false, true })
            {
                const Direction& d = c.direction (inverse);
                std::vector<float> reference (2 * n);
                // The size is in bytes: n complex points of two 4-byte floats, so 1024 bytes for n
                // = 128.
                GuardedBuffer referenceWork (8 * n, 0);
                // The interleaved result is computed once per direction and then serves as the
                // reference for every placement.
                d.whole (pairs.data(), reference.data(), n, tables.twiddles(), tables.index(), referenceWork.floats());
                for (const auto& p : placements)
                {
                    const std::string where = std::string (c.name) + " n " + std::to_string (n)
                                              + (inverse ? " inverse" : " forward") + " " + layoutName (p);
                    GuardedBuffer srcRe (4 * n, p.srcRe), srcIm (4 * n, p.srcIm);
                    GuardedBuffer dstRe (4 * n, p.dstRe), dstIm (4 * n, p.dstIm);
                    // A fresh buffer for each placement, because the check that it was wholly
                    // written relies on the canary still being there before the call.
                    GuardedBuffer work (8 * n, 0);
                    fill (srcRe, re.data(), n);
                    fill (srcIm, im.data(), n);
                    float* outRe = p.inPlace ? srcRe.floats() : dstRe.floats();
                    float* outIm = p.inPlace ? srcIm.floats() : dstIm.floats();
                    d.planarWhole (srcRe.floats(), srcIm.floats(), outRe, outIm, static_cast<std::int32_t> (n),
                                   tables.twiddles(), tables.index(), work.floats());

                    EXPECT_TRUE (sameBits (interleave (outRe, outIm, n).data(), reference.data(), 2 * n)) << where;
                    EXPECT_TRUE (srcRe.intact() && srcIm.intact() && dstRe.intact() && dstIm.intact() && work.intact())
                        << where << ": written outside the arrays";
                    EXPECT_TRUE (whollyWritten (work)) << where << ": work buffer not wholly written";
                    // In place the source arrays now hold the result, so only separate outputs
                    // allow this comparison.
                    if (! p.inPlace)
                    {
                        EXPECT_TRUE (sameBits (srcRe.floats(), re.data(), n) && sameBits (srcIm.floats(), im.data(), n))
                            << where << ": source changed";
                    }
                }
            }
            // One check covers both directions and all placements of this size, since they share
            // the same tables.
            EXPECT_TRUE (tables.unchanged()) << c.name << " n " << n << ": tables changed";
        }
}

// The same noise goes through three routes: the whole planar transform in natural order, and the
// planar and interleaved pass routines from data that the test has reordered itself. All three
// must agree bit for bit, which also ties the index table to plain bit reversal.
TEST (ComplexFftPlanarAvx, PassRoutinesGiveTheWholeTransformBitsFromBitReversedData)
{
    for (const auto& c : planarClasses())
        for (int l : { 12, 13, 14, 15, 16, 18 })
        {
            if (l > complexOrderCap (18))
                continue;
            const std::size_t n = std::size_t { 1 } << l;
            const PlanTables tables (c, l);
            const auto re = seededNoise (n, 3300u + static_cast<std::uint32_t> (l));
            const auto im = seededNoise (n, 3400u + static_cast<std::uint32_t> (l));
            std::vector<float> reversedRe (n), reversedIm (n), reversedPairs (2 * n);
            for (std::size_t p = 0; p < n; ++p)
            {
                // Position p receives the element whose index is p with its l bits reversed: for l
                // = 12, position 1 takes element 2048. The split and interleaved copies are filled
                // together so both pass routines start from the same values.
                reversedRe[p] = reversedPairs[2 * p] = re[reverseBits (p, l)];
                reversedIm[p] = reversedPairs[2 * p + 1] = im[reverseBits (p, l)];
            }
            for (bool inverse : { false, true })
            {
                const Direction& d = c.direction (inverse);
                std::vector<float> wholeRe (n), wholeIm (n);
                GuardedBuffer wholeWork (8 * n, 0);
                d.planarWhole (re.data(), im.data(), wholeRe.data(), wholeIm.data(), static_cast<std::int32_t> (n),
                               tables.twiddles(), tables.index(), wholeWork.floats());
                // The pass routine overwrites its data, so after the call this buffer holds the
                // interleaved result that the planar one is compared with.
                GuardedBuffer interleaved (8 * n, 0), interleavedWork (8 * n, 0);
                fill (interleaved, reversedPairs.data(), 2 * n);
                d.passes (interleaved.floats(), n, tables.twiddles(), interleavedWork.floats(), 1);

                for (const auto& p : placements)
                {
                    // The pass routines have a single pair of arrays, so only the in-place
                    // placements apply: both arrays at offset 0, and offsets 20 and 4.
                    if (! p.inPlace)
                        continue;
                    const std::string where = std::string (c.name) + " n " + std::to_string (n)
                                              + (inverse ? " inverse" : " forward") + " " + layoutName (p);
                    GuardedBuffer dataRe (4 * n, p.srcRe), dataIm (4 * n, p.srcIm), work (8 * n, 0);
                    fill (dataRe, reversedRe.data(), n);
                    fill (dataIm, reversedIm.data(), n);
                    d.planarPasses (dataRe.floats(), dataIm.floats(), n, tables.twiddles(), work.floats());
                    EXPECT_TRUE (sameBits (dataRe.floats(), wholeRe.data(), n) && sameBits (dataIm.floats(), wholeIm.data(), n))
                        << where << ": not the whole planar transform";
                    EXPECT_TRUE (sameBits (interleave (dataRe.floats(), dataIm.floats(), n).data(), interleaved.floats(), 2 * n))
                        << where << ": not the interleaved pass routine";
                    EXPECT_TRUE (dataRe.intact() && dataIm.intact() && work.intact()) << where << ": written outside the arrays";
                    EXPECT_TRUE (whollyWritten (work)) << where << ": work buffer not wholly written";
                }
            }
            EXPECT_TRUE (tables.unchanged()) << c.name << " n " << n << ": tables changed";
        }
}

// Checks accuracy rather than equal bits: each direction against FFTW, then back through the
// opposite direction. The orders include 6, which the plan-based sweeps leave out.
TEST (ComplexFftPlanarAvx, EachPassSequenceComputesTheDftAndRoundTrips)
{
    for (const auto& c : planarClasses())
        for (int l : { 6, 7, 11, 12, 13 })
        {
            const std::size_t n = std::size_t { 1 } << l;
            // A plan of 64 complex points holds no tables of this transform: build them for it.
            std::unique_ptr<PlanTables> plan;
            // Both buffers exist for each order but are filled only for order 6, where they hold
            // 512 and 128 bytes.
            GuardedBuffer builtTwiddles (8 * n, 0), builtIndex (n + 64, 0);
            const float* twiddles = nullptr;
            const std::int32_t* index = nullptr;
            if (l == 6)
            {
                // The argument 10 is the order of the sine table passed in, not of the transform.
                c.buildTwiddles (l, tmv::vector::fft::quarterSineTable, 10, builtTwiddles.bytes());
                c.buildIndex (l, builtIndex.bytes());
                EXPECT_TRUE (builtTwiddles.intact() && builtIndex.intact()) << c.name;
                twiddles = builtTwiddles.floats();
                index = reinterpret_cast<const std::int32_t*> (builtIndex.bytes());
            }
            else
            {
                // Held by the pointer declared outside this branch, because the table pointers
                // taken below are used until the end of the loop body.
                plan = std::make_unique<PlanTables> (c, l);
                twiddles = plan->twiddles();
                index = plan->index();
            }

            const auto re = seededNoise (n, 3500u + static_cast<std::uint32_t> (l));
            const auto im = seededNoise (n, 3600u + static_cast<std::uint32_t> (l));
            // Shared by all four calls, so what an earlier transform left in it must not influence
            // a later one.
            GuardedBuffer work (8 * n, 0);
            std::vector<float> outRe (n), outIm (n), backRe (n), backIm (n);
            for (bool inverse : { false, true })
            {
                const std::string where = std::string (c.name) + " n " + std::to_string (n) + (inverse ? " inverse" : " forward");
                const Direction& d = c.direction (inverse);
                d.planarWhole (re.data(), im.data(), outRe.data(), outIm.data(), static_cast<std::int32_t> (n), twiddles,
                               index, work.floats());
                // The planar inverse is not divided by n, and neither is FFTW's backward
                // transform, so both directions compare without scaling.
                const auto expected = fftwDft (re, im, inverse ? FFTW_BACKWARD : FFTW_FORWARD);
                EXPECT_LE (relativeRmsError (interleave (outRe.data(), outIm.data(), n).data(), expected, 2 * n), 1e-6) << where;

                c.direction (! inverse)
                    .planarWhole (outRe.data(), outIm.data(), backRe.data(), backIm.data(), static_cast<std::int32_t> (n),
                                  twiddles, index, work.floats());
                std::vector<double> scaled (2 * n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    // Forward and inverse together multiply by n: for n = 64 an input of 0.5
                    // should come back as 32.
                    scaled[2 * k] = static_cast<double> (n) * re[k];
                    scaled[2 * k + 1] = static_cast<double> (n) * im[k];
                }
                EXPECT_LE (relativeRmsError (interleave (backRe.data(), backIm.data(), n).data(), scaled, 2 * n), 1e-6)
                    << where << " round trip";
            }
        }
}
} // namespace
