/*
 * Checks the complete real transforms: forward, inverse and inverse from a symmetric spectrum.
 * checkTransform() runs one entry at one placement against FFTW in double, while runAt() returns
 * the raw output so that placements can be compared bit for bit. Other tests cover round trips,
 * status codes, linearity and circular shifts. Some call a class's entries directly; others force
 * a processor class and go through the public functions. That forced class is global state, so
 * those tests save the original and put it back when they are done.
 */
#include "vector/VectorTestSupport.h"
#include "vector/fft/FftTestSupport.h"

#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/dispatch/RealFft.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <thread>

namespace
{
using namespace tmvtest::fft;
using tmvtest::vector::AllocatorFailure;

// The values follow the order of the entries array in runAt(), where the same three functions are
// picked by plain index.
enum Entry
{
    forwardEntry,
    inverseEntry,
    symmetricEntry
};

const char* entryName (Entry e)
{
    // clang-format off
    return e == forwardEntry ? "forward" : e == inverseEntry ? "inverse" : "inverseFromSymmetric";
    // clang-format on
}

// Where the buffers of one run lie. Offsets are in bytes. With inPlace the output goes to the
// source buffer and dstOffset has no effect on the result; with nullWork the entry receives no
// work buffer and workOffset goes unused.
struct Placement
{
    const char* name;
    bool inPlace;
    std::size_t srcOffset;
    std::size_t dstOffset;
    bool nullWork;
    std::size_t workOffset;
};

// clang-format off
const Placement placements[] = {
    { "out of place, aligned", false, 0, 0, false, 0 }, { "out of place, source +4", false, 4, 0, false, 0 },
    { "out of place, destination +8", false, 0, 8, false, 0 }, { "out of place, work +36", false, 0, 0, false, 36 },
    { "out of place, null work", false, 12, 4, true, 0 }, { "in place, aligned", true, 0, 0, false, 0 },
    { "in place, +4, null work", true, 4, 4, true, 0 }, { "in place, +8, work +20", true, 8, 8, false, 20 },
};
// clang-format on

/** Runs one entry of one class on guarded buffers and checks it against FFTW in double precision. */
void checkTransform (const RealFftClass& c, int order, int flag, Entry entry, const Placement& placement)
{
    BuiltPlan plan (c, order, flag);
    ASSERT_EQ (plan.status, ok) << c.name << " order " << order;
    const std::size_t n = std::size_t { 1 } << order;
    // The symmetric form stores n/2 + 1 complex bins, so it takes n + 2 floats: 10 for n = 8,
    // where the packed form takes 8.
    const std::size_t inputCount = entry == symmetricEntry ? n + 2 : n;
    // flag * 7 plus the entry is at most 58, below 131, so each order, flag and entry has its own
    // seed. Classes and placements share it and thus see the same input.
    const auto seed = static_cast<std::uint32_t> (order * 131 + flag * 7 + static_cast<int> (entry));
    auto input = seededNoise (inputCount, seed);

    std::vector<double> expected;
    if (entry == forwardEntry)
    {
        expected = fftwRealForward (input);
    }
    else
    {
        std::vector<float> packed (n);
        if (entry == inverseEntry)
            packed = input;
        else
        {
            // Converts the symmetric input to the packed form that the reference takes: the real
            // part of bin 0 in slot 0, the real part of bin n/2 in slot 1, and the bins between
            // unchanged. With n = 8, input[8] moves to packed[1]. Order 0 has a single value and
            // no slot 1.
            packed[0] = input[0];
            if (n > 1)
                packed[1] = input[n];
            for (std::size_t i = 2; i < n; ++i)
                packed[i] = input[i];
            // The imaginary parts of the two end bins are poisoned in the tested input only. If an
            // entry used the NaN, the error would become NaN and fail the comparison below.
            input[1] = std::numeric_limits<float>::quiet_NaN();
            input[n + 1] = -1.0e30f;
        }
        expected = fftwRealInverse (packed);
    }
    // Flag 1 scales the forward direction, flag 2 the inverse, flag 4 both, and flag 8 neither.
    const bool scaled = entry == forwardEntry ? (flag == 1 || flag == 4) : (flag == 2 || flag == 4);
    if (scaled)
    {
        // The factor is rounded to float before it is applied in double, so the reference carries
        // the same rounding as a float factor. For flag 4, n = 1024 gives exactly 1/32, while n =
        // 8 gives a rounded 0.35355. The 1/n of the other flags is a power of two and exact.
        const double factor = flag == 4 ? static_cast<double> (static_cast<float> (1.0 / std::sqrt (static_cast<double> (n))))
                                        : static_cast<double> (1.0f / static_cast<float> (n));
        for (auto& v : expected)
            v *= factor;
    }

    GuardedBuffer src (4 * inputCount, placement.srcOffset);
    GuardedBuffer dst (4 * n, placement.dstOffset);
    GuardedBuffer work (static_cast<std::size_t> (plan.workBytes), placement.workOffset);
    std::copy (input.begin(), input.end(), src.floats());
    // In place, the symmetric input has two floats more than the output, so only the first n
    // floats of src are the result.
    float* out = placement.inPlace ? src.floats() : dst.floats();
    std::uint8_t* workBuffer = placement.nullWork ? nullptr : work.bytes();

    VectorStatus status = ok;
    if (entry == forwardEntry)
        status = c.forward (src.floats(), out, plan.spec, workBuffer);
    else if (entry == inverseEntry)
        status = c.inverse (src.floats(), out, plan.spec, workBuffer);
    else
        status = c.inverseFromSymmetric (src.floats(), out, plan.spec, workBuffer);

    const auto where = std::string (c.name) + " order " + std::to_string (order) + " flag " + std::to_string (flag) + " "
                       + entryName (entry) + ", " + placement.name;
    ASSERT_EQ (status, ok) << where;
    EXPECT_LE (relativeRmsError (out, expected, n), toleranceForOrder (order)) << where;
    if (! placement.inPlace)
    {
        // The source is compared by bits because input[1] may be NaN, which never equals itself.
        for (std::size_t i = 0; i < inputCount; ++i)
            ASSERT_EQ (bitsOf (src.floats()[i]), bitsOf (input[i])) << where << ": source changed at " << i;
    }
    EXPECT_TRUE (src.intact()) << where;
    EXPECT_TRUE (dst.intact()) << where;
    EXPECT_TRUE (work.intact()) << where;
}

TEST (RealFftTransforms, EveryInCacheOrderFlagEntryAndPlacementAgainstFftw)
{
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= c.lastInCacheOrder && order <= fftOrderCap(); ++order)
            for (int flag : { 1, 2, 4, 8 })
                for (Entry entry : { forwardEntry, inverseEntry, symmetricEntry })
                    for (const auto& placement : placements)
                    {
                        checkTransform (c, order, flag, entry, placement);
                        // A failed ASSERT leaves only checkTransform(), so the loops must look for
                        // it themselves to stop at the first fatal failure.
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
}

TEST (RealFftTransforms, RoundTripWithFlagTwoReproducesTheInput)
{
    // Both directions run in place on one array without a caller's work buffer. Flags 2 and 4
    // apply factors that multiply to 1/n and so return the input; flag 8 applies none and returns
    // n times the input.
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= c.lastInCacheOrder && order <= fftOrderCap(); ++order)
            for (int flag : { 2, 4, 8 })
            {
                BuiltPlan plan (c, order, flag);
                ASSERT_EQ (plan.status, ok);
                const std::size_t n = std::size_t { 1 } << order;
                const auto input = seededNoise (n, 17u + static_cast<std::uint32_t> (order));
                std::vector<float> data (input);
                ASSERT_EQ (c.forward (data.data(), data.data(), plan.spec, nullptr), ok);
                ASSERT_EQ (c.inverse (data.data(), data.data(), plan.spec, nullptr), ok);
                std::vector<double> expected (input.begin(), input.end());
                if (flag == 8)
                    for (auto& v : expected)
                        v *= static_cast<double> (n);
                EXPECT_LE (relativeRmsError (data.data(), expected, n), toleranceForOrder (order)) << c.name << " order " << order << " flag " << flag;
            }
}

TEST (RealFftTransforms, InverseFromSymmetricNeverReadsTheImaginaryEnds)
{
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= c.lastInCacheOrder && order <= fftOrderCap(); ++order)
        {
            BuiltPlan plan (c, order, 2);
            ASSERT_EQ (plan.status, ok);
            const std::size_t n = std::size_t { 1 } << order;
            auto input = seededNoise (n + 2, 5u);
            // The first run has zeros in the imaginary ends and the second has NaN and infinity.
            // Equal bits in the outputs show that these two values do not affect the result.
            input[1] = 0.0f;
            input[n + 1] = 0.0f;
            std::vector<float> clean (n), dirty (n);
            ASSERT_EQ (c.inverseFromSymmetric (input.data(), clean.data(), plan.spec, nullptr), ok);
            input[1] = std::numeric_limits<float>::quiet_NaN();
            input[n + 1] = std::numeric_limits<float>::infinity();
            ASSERT_EQ (c.inverseFromSymmetric (input.data(), dirty.data(), plan.spec, nullptr), ok);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (bitsOf (clean[i]), bitsOf (dirty[i])) << c.name << " order " << order << " index " << i;
        }
}

TEST (RealFftTransforms, ImpulseGivesAllOnes)
{
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 1; order <= c.lastInCacheOrder && order <= fftOrderCap(); ++order)
            for (int flag : { 8, 1 })
            {
                BuiltPlan plan (c, order, flag);
                const std::size_t n = std::size_t { 1 } << order;
                std::vector<float> x (n, 0.0f), spectrum (n);
                x[0] = 1.0f;
                ASSERT_EQ (c.forward (x.data(), spectrum.data(), plan.spec, nullptr), ok);
                const float one = flag == 1 ? 1.0f / static_cast<float> (n) : 1.0f;
                // In packed form slots 0 and 1 are the real bins 0 and n/2, so both hold the full
                // value. From slot 2 on, even slots are real parts and odd ones imaginary parts,
                // which are zero. Flag 1 shrinks the value to 1/n, and the tolerance shrinks with
                // it.
                for (std::size_t i = 0; i < n; ++i)
                    EXPECT_NEAR (spectrum[i], (i < 2 || i % 2 == 0) ? one : 0.0f, 1e-6f * one) << c.name << " order " << order << " index " << i;
            }
}

TEST (RealFftTransforms, StatusesBeforeAnyOutput)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        const int order = 10;
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        const std::size_t n = std::size_t { 1 } << order;
        // src has n + 2 floats so that the same buffer suits the symmetric entry. The 42 in dst
        // marks output that has not been written.
        std::vector<float> src (n + 2, 1.0f), dst (n, 42.0f);
        std::vector<std::uint8_t> cleared (256, 0);
        // Picks the first 64-byte boundary inside the zeroed bytes: an address with remainder 16
        // moves up by 48, and the outer modulo keeps an aligned address where it is. At least 193
        // bytes remain behind it.
        auto* notAPlan = reinterpret_cast<const RealFftSpec*> (cleared.data() + (64 - reinterpret_cast<std::uintptr_t> (cleared.data()) % 64) % 64);
        const decltype (c.forward) entries[] = { c.forward, c.inverse, c.inverseFromSymmetric };
        for (std::size_t e = 0; e < 3; ++e)
        {
            const auto run = entries[e];
            // These calls fix the order of the tests: a null plan is reported first, then a plan
            // that does not match, and only then null source or destination pointers. That is why
            // null buffers with a wrong plan still give specMismatch.
            EXPECT_EQ (run (nullptr, nullptr, nullptr, nullptr), nullPointer) << c.name << " entry " << e;
            EXPECT_EQ (run (src.data(), dst.data(), notAPlan, nullptr), specMismatch) << c.name << " entry " << e;
            EXPECT_EQ (run (nullptr, nullptr, notAPlan, nullptr), specMismatch) << c.name << " entry " << e;
            EXPECT_EQ (run (nullptr, dst.data(), plan.spec, nullptr), nullPointer) << c.name << " entry " << e;
            EXPECT_EQ (run (src.data(), nullptr, plan.spec, nullptr), nullPointer) << c.name << " entry " << e;
            {
                AllocatorFailure failure;
                // Without a caller's buffer the entry has to allocate, but only if the plan needs
                // work memory at all. Otherwise it succeeds even while allocation fails.
                const VectorStatus expected = plan.spec->workBytes > 0 ? noMemory : ok;
                EXPECT_EQ (run (src.data(), dst.data(), plan.spec, nullptr), expected) << c.name << " entry " << e;
                if (expected == noMemory)
                {
                    EXPECT_TRUE (std::all_of (dst.begin(), dst.end(), [] (float v) { return v == 42.0f; })) << c.name << " entry " << e;
                }
                // This vector is created while failure is still in scope, so AllocatorFailure must
                // leave the standard allocator working.
                std::vector<std::uint8_t> work (static_cast<std::size_t> (plan.workBytes) + 64);
                EXPECT_EQ (run (src.data(), dst.data(), plan.spec, work.data()), ok) << c.name << " entry " << e << ": a caller buffer needs no allocation";
            }
            // The successful run has overwritten dst, so the marker is restored for the next
            // entry's check.
            std::fill (dst.begin(), dst.end(), 42.0f);
        }
    }
}

TEST (RealFftTransforms, PublicEntriesDispatchEveryClassToAMatchingPlan)
{
    // Kept so that the class in force before the test can be set again after the loop.
    const auto original = currentProcessorClass();
    for (int cls = 0; cls < numProcessorClasses; ++cls)
    {
        const auto processorClass = static_cast<ProcessorClass> (cls);
        if (! tmv::vector::testing::processorSupports (processorClass))
        {
            std::cout << "class " << cls << " skipped: not supported by this processor\n";
            continue;
        }
        tmv::vector::testing::forceProcessorClass (processorClass);
        for (int order : { 0, 4, 5, 6, 7, 8, 10, 11, 12, 14, 16, 17, 18 })
        {
            if (order > fftOrderCap())
                continue;
            std::int32_t specBytes, initBytes, workBytes;
            ASSERT_EQ (realFftGetSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok);
            // The public size query may report more than the forced class needs, but not less.
            const auto own = tmv::vector::fft::realFftPlanSizes (processorClass, order);
            EXPECT_GE (specBytes, own.specBytes) << "class " << cls << " order " << order;
            EXPECT_GE (workBytes, own.workBufBytes) << "class " << cls << " order " << order;
            // The plan memory starts at offset 4 on purpose, so realFftInit() has to cope with a
            // poorly aligned block. It returns the usable plan through spec, which is the pointer
            // to pass on, not the start of the block.
            GuardedBuffer specMemory (static_cast<std::size_t> (specBytes), 4);
            GuardedBuffer initMemory (static_cast<std::size_t> (initBytes), 0);
            GuardedBuffer work (static_cast<std::size_t> (workBytes), 0);
            RealFftSpec* spec = nullptr;
            // If the size query asks for no init memory, a null pointer is passed for it.
            ASSERT_EQ (realFftInit (&spec, order, 2, 0, specMemory.bytes(), initBytes > 0 ? initMemory.bytes() : nullptr), ok);
            const std::size_t n = std::size_t { 1 } << order;
            const auto input = seededNoise (n, 3u);
            std::vector<float> spectrum (n), back (n);
            ASSERT_EQ (realFftForward (input.data(), spectrum.data(), spec, work.bytes()), ok);
            EXPECT_LE (relativeRmsError (spectrum.data(), fftwRealForward (input), n), 1e-6) << "class " << cls << " order " << order;
            ASSERT_EQ (realFftInverse (spectrum.data(), back.data(), spec, work.bytes()), ok);
            EXPECT_LE (relativeRmsError (back.data(), input, n), 1e-6) << "class " << cls << " order " << order;
            std::vector<float> symmetric (n + 2, 0.0f);
            // Spreads the packed spectrum into the symmetric form, the reverse of the conversion
            // in checkTransform(). With n = 8, spectrum[1] moves to symmetric[8], while slots 1
            // and 9 stay zero.
            symmetric[0] = spectrum[0];
            if (n > 1)
                symmetric[n] = spectrum[1];
            for (std::size_t i = 2; i < n; ++i)
                symmetric[i] = spectrum[i];
            // Called without a work buffer, unlike the two calls before it, so the public path
            // with internal work memory runs too.
            ASSERT_EQ (realFftInverseFromSymmetric (symmetric.data(), back.data(), spec, nullptr), ok);
            EXPECT_LE (relativeRmsError (back.data(), input, n), 1e-6) << "class " << cls << " order " << order;
            EXPECT_TRUE (specMemory.intact() && initMemory.intact() && work.intact()) << "class " << cls << " order " << order;
        }
    }
    tmv::vector::testing::forceProcessorClass (original);
}
} // namespace

namespace
{
using namespace tmvtest::fft;

/** Runs one entry on guarded buffers at the given placement and returns the output. */
std::vector<float> runAt (const RealFftClass& c, const BuiltPlan& plan, int entry, const std::vector<float>& input,
                          const Placement& placement)
{
    // The length comes from the plan, not from the input, which is two floats longer for the
    // symmetric entry.
    const std::size_t n = std::size_t { 1 } << plan.spec->order;
    GuardedBuffer src (4 * input.size(), placement.srcOffset);
    GuardedBuffer dst (4 * n, placement.dstOffset);
    GuardedBuffer work (static_cast<std::size_t> (plan.workBytes), placement.workOffset);
    std::copy (input.begin(), input.end(), src.floats());
    float* out = placement.inPlace ? src.floats() : dst.floats();
    std::uint8_t* workBuffer = placement.nullWork ? nullptr : work.bytes();
    const decltype (c.forward) entries[] = { c.forward, c.inverse, c.inverseFromSymmetric };
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so cannot
    // be used in a function that returns a vector.
    EXPECT_EQ (entries[entry](src.floats(), out, plan.spec, workBuffer), ok);
    return std::vector<float> (out, out + n);
}

TEST (RealFftTransforms, EveryPlacementGivesTheSameBits)
{
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= c.lastInCacheOrder && order <= fftOrderCap(); ++order)
            for (int flag : { 1, 2, 4 })
            {
                BuiltPlan plan (c, order, flag);
                ASSERT_EQ (plan.status, ok);
                const std::size_t n = std::size_t { 1 } << order;
                for (int entry = 0; entry < 3; ++entry)
                {
                    const auto input = seededNoise (entry == 2 ? n + 2 : n, 91u + static_cast<std::uint32_t> (order));
                    // The loop below covers placements[0] again, so it also checks that a repeated
                    // run gives the same bits.
                    const auto first = runAt (c, plan, entry, input, placements[0]);
                    for (const auto& placement : placements)
                    {
                        const auto other = runAt (c, plan, entry, input, placement);
                        for (std::size_t i = 0; i < n; ++i)
                            ASSERT_EQ (bitsOf (other[i]), bitsOf (first[i]))
                                << c.name << " order " << order << " flag " << flag << " entry " << entry << ", " << placement.name << ", index " << i;
                    }
                }
            }
}

TEST (RealFftTransforms, OnePlanServesSeveralThreadsAtOnce)
{
    expectOnePlanServesSeveralThreads (11, 14, 300u, 50);
}

/** Forward spectra of the classes in force through the public entries: which must agree bitwise. */
TEST (RealFftTransforms, Classes2To4AgreeBitForBitWhereTheirShapesDo)
{
    const auto original = currentProcessorClass();
    // Pairs of classes with the same shape at an order: same pass plans, levels and table forms.
    const auto sameShape = [] (int a, int b, int order) {
        if (a == b)
            return true;
        // These ranges are written out by hand and must follow any change to the pass plans,
        // levels or table forms of a class. Up to order 16 and from 22 to 24 all three classes
        // agree. At 17, 18 and 21 only classes 2 and 4 do, at 19 only 2 and 3, and at 20 no two of
        // them.
        if (order <= 16 || (order >= 22 && order <= 24))
            return true;
        const bool withThree = a == 3 || b == 3;
        if (order == 17 || order == 18 || order == 21)
            return ! withThree;
        if (order == 19)
            return withThree && (a == 2 || b == 2);
        return false;
    };
    for (int order = 0; order <= 24 && order <= fftOrderCap(); ++order)
        for (int flag : { 1, 2 })
        {
            // Above order 18 only flag 2 is run.
            if (order > 18 && flag == 1)
                continue;
            const std::size_t n = std::size_t { 1 } << order;
            const auto input = seededNoise (n, 1234u + static_cast<std::uint32_t> (order));
            // Indexed directly by class number, so slots 0 and 1 stay unused. A slot left empty
            // marks a class this processor does not support, and its pairs are skipped below.
            std::vector<std::vector<float>> forward (5), inverse (5);
            for (int cls = 2; cls <= 4; ++cls)
            {
                const auto processorClass = static_cast<ProcessorClass> (cls);
                if (! tmv::vector::testing::processorSupports (processorClass))
                    continue;
                tmv::vector::testing::forceProcessorClass (processorClass);
                std::int32_t specBytes, initBytes, workBytes;
                ASSERT_EQ (realFftGetSize (order, flag, 0, &specBytes, &initBytes, &workBytes), ok);
                // The extra byte keeps the init vector from being empty, so data() points to real
                // storage even when initBytes is 0.
                std::vector<std::uint8_t> specMemory (static_cast<std::size_t> (specBytes)), init (static_cast<std::size_t> (initBytes + 1));
                RealFftSpec* spec = nullptr;
                ASSERT_EQ (realFftInit (&spec, order, flag, 0, specMemory.data(), init.data()), ok);
                forward[cls].resize (n);
                inverse[cls].resize (n);
                ASSERT_EQ (realFftForward (input.data(), forward[cls].data(), spec, nullptr), ok);
                // The inverse takes the same noise as a packed spectrum. Only agreement between
                // classes is tested here, so it need not match the forward result.
                ASSERT_EQ (realFftInverse (input.data(), inverse[cls].data(), spec, nullptr), ok);
            }
            // All runs for this order and flag are done, and the comparisons below need no forced
            // class.
            tmv::vector::testing::forceProcessorClass (original);
            for (int a = 2; a <= 4; ++a)
                for (int b = a + 1; b <= 4; ++b)
                {
                    if (forward[a].empty() || forward[b].empty())
                        continue;
                    const std::string name = "classes " + std::to_string (a) + " and " + std::to_string (b) + " order "
                                             + std::to_string (order) + " flag " + std::to_string (flag);
                    if (sameShape (a, b, order))
                    {
                        EXPECT_EQ (std::memcmp (forward[a].data(), forward[b].data(), 4 * n), 0) << name << " forward";
                        EXPECT_EQ (std::memcmp (inverse[a].data(), inverse[b].data(), 4 * n), 0) << name << " inverse";
                    }
                    else
                    {
                        EXPECT_LE (relativeRmsError (forward[a].data(), forward[b], n), 1e-6) << name << " forward";
                        EXPECT_LE (relativeRmsError (inverse[a].data(), inverse[b], n), 1e-6) << name << " inverse";
                    }
                }
        }
}

TEST (RealFftTransforms, Classes2To4AgainstClass0LinearityAndShift)
{
    // The first listed class is the reference, and the loop below skips classes under 2.
    const auto& class0Entries = realFftClassesWithKernels()[0];
    // The fixed seed makes the scalars repeat from run to run with the same standard library.
    std::mt19937 generator (42);
    std::uniform_real_distribution<float> scalar (-2.0f, 2.0f);
    for (const auto& c : realFftClassesWithKernels())
    {
        if (c.cls < 2)
            continue;
        for (int order : { 7, 9, 12, 15, 16, 17, 18, 20 })
        {
            if (order > fftOrderCap())
                continue;
            const std::string name = std::string (c.name) + " order " + std::to_string (order);
            const std::size_t n = std::size_t { 1 } << order;
            // Flag 8 leaves the forward results unscaled, so the outputs of both plans can be
            // compared directly.
            BuiltPlan plan (c, order, 8), reference (class0Entries, order, 8);
            ASSERT_EQ (plan.status, ok) << name;
            ASSERT_EQ (reference.status, ok) << name;
            const auto x = seededNoise (n, 11u), y = seededNoise (n, 12u);
            std::vector<float> fx (n), fy (n), fref (n);
            ASSERT_EQ (c.forward (x.data(), fx.data(), plan.spec, nullptr), ok) << name;
            ASSERT_EQ (c.forward (y.data(), fy.data(), plan.spec, nullptr), ok) << name;
            ASSERT_EQ (class0Entries.forward (x.data(), fref.data(), reference.spec, nullptr), ok) << name;
            EXPECT_LE (relativeRmsError (fx.data(), fref, n), toleranceForOrder (order)) << name << ": against class 0";

            // Linearity with random scalars.
            const float a = scalar (generator), b = scalar (generator);
            std::vector<float> combination (n), fCombination (n);
            std::vector<double> expected (n);
            for (std::size_t i = 0; i < n; ++i)
            {
                combination[i] = a * x[i] + b * y[i];
                // The expected value is built from the computed fx and fy, which have rounding
                // errors of their own. The check therefore allows three times the usual tolerance,
                // as does the shift check below.
                expected[i] = static_cast<double> (a) * fx[i] + static_cast<double> (b) * fy[i];
            }
            ASSERT_EQ (c.forward (combination.data(), fCombination.data(), plan.spec, nullptr), ok) << name;
            EXPECT_LE (relativeRmsError (fCombination.data(), expected, n), 3.0 * toleranceForOrder (order)) << name << ": linearity";

            // A circular shift by s multiplies bin k by exp(-2 pi i k s / N).
            const std::size_t shift = 37;
            std::vector<float> shifted (n), fShifted (n);
            for (std::size_t i = 0; i < n; ++i)
                shifted[(i + shift) % n] = x[i];
            ASSERT_EQ (c.forward (shifted.data(), fShifted.data(), plan.spec, nullptr), ok) << name;
            std::vector<double> ramp (n);
            ramp[0] = fx[0];
            // For bin n/2 the factor is exp(-pi i s), which is +1 for an even shift and -1 for an
            // odd one, so 37 flips the sign. Bin 0 is unchanged by a shift. Both are real and lie
            // outside the loop's complex product.
            ramp[1] = fx[1] * ((shift % 2 == 0) ? 1.0 : -1.0);
            for (std::size_t k = 1; k < n / 2; ++k)
            {
                // Reducing k * shift modulo n keeps the angle within one turn and so keeps its
                // precision: for n = 128 and k = 10, 370 becomes 114.
                const double angle = -2.0 * M_PI * static_cast<double> ((k * shift) % n) / static_cast<double> (n);
                // Complex product of bin k with cos + i sin of the angle, real part first. It
                // reads from fx and writes to ramp, so the second line still sees the original
                // real part.
                ramp[2 * k] = fx[2 * k] * std::cos (angle) - fx[2 * k + 1] * std::sin (angle);
                ramp[2 * k + 1] = fx[2 * k] * std::sin (angle) + fx[2 * k + 1] * std::cos (angle);
            }
            EXPECT_LE (relativeRmsError (fShifted.data(), ramp, n), 3.0 * toleranceForOrder (order)) << name << ": shift to phase ramp";
        }
    }
}
} // namespace
