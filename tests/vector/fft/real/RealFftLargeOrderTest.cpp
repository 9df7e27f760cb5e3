/*
 * Runs the real FFTs of classes 0 to 6 at orders where the work is split into blocks, and checks
 * them against FFTW and against each other. A table of class, order and flags drives the main
 * test, which builds one plan per flag and sends guarded buffers through forward, inverse and
 * symmetric inverse in several placements. Further tests require equal bits across placements, a
 * single exact scaling, given work sizes, and correct results through the public entries with a
 * forced processor class. The largest orders run only when an environment variable asks for them,
 * since they need gigabytes.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/dispatch/RealFft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
using namespace tmvtest::fft;

/** The entries of class cls (0-6), or null when this processor cannot run them. */
const RealFftClass* blockedClassOf (int cls)
{
    // The table is static, so the pointers returned from it stay valid for the whole run.
    static const RealFftClass avxClasses[] = {
        { 5, "class5", class5::realFftGetSize, class5::realFftInit, class5::realFftForward, class5::realFftInverse,
          class5::realFftInverseFromSymmetric, 19 },
        { 6, "class6", class6::realFftGetSize, class6::realFftInit, class6::realFftForward, class6::realFftInverse,
          class6::realFftInverseFromSymmetric, 19 },
    };
    // Classes 0 to 4 come from the shared lookup. Classes 5 and 6 are in the local table and need
    // their own processor check first.
    if (cls < 5)
        return realFftClassOf (cls);
    if (cls > 6 || ! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (cls)))
        return nullptr;
    // Class 5 maps to entry 0 and class 6 to entry 1; the checks above have excluded other
    // numbers.
    return &avxClasses[cls - 5];
}

struct LargeCase
{
    int cls;
    int order;
    // Each flag gets its own plan inside one test, so that the costly FFTW references are computed
    // once for all of them.
    std::vector<int> flags;
};

// One way of laying out the buffers. With inPlace set the output goes to the source buffer, and
// dstOffset then affects only a buffer that receives no result.
struct LargePlacement
{
    const char* name;
    bool inPlace;
    std::size_t srcOffset;
    std::size_t dstOffset;
    bool nullWork;
};

// The order of these rows matters: the main test picks rows by index and treats row 2, the
// in-place one, as the one that runs in every case.
const LargePlacement largePlacements[] = {
    { "out of place, aligned", false, 0, 0, false },
    { "out of place, source +4, destination +8, null work", false, 4, 8, true },
    { "in place, +8", true, 8, 8, false },
};

// Gives the factor by which FFTW's unscaled result must be multiplied to match a plan with this
// flag.
double scaleOf (int flag, bool forward, std::size_t n)
{
    const bool scaled = forward ? (flag == 1 || flag == 4) : (flag == 2 || flag == 4);
    if (! scaled)
        return 1.0;
    // The root is taken in double and rounded to float once. For even orders it is exact, as at
    // order 20 with 1/1024; for odd orders the rounding belongs in the expected value.
    if (flag == 4)
        return static_cast<double> (static_cast<float> (1.0 / std::sqrt (static_cast<double> (n))));
    // n is a power of two, so both the conversion and the reciprocal are exact in float.
    return static_cast<double> (1.0f / static_cast<float> (n));
}

/** Every blocked order of classes 0-6 up to 24 (and the last in-cache order of class 0); classes
    5 and 6 with every flag up to 22, then unscaled at 23 and both-scaled at 24 (the scaling of one
    direction at 23 and 24 is checked bit for bit below). */
std::vector<LargeCase> largeCases()
{
    std::vector<LargeCase> cases;
    for (int cls = 5; cls <= 6; ++cls)
        for (int order = 20; order <= 24; ++order)
            cases.push_back ({ cls, order, order <= 22 ? std::vector<int> { 1, 2, 4, 8 } : std::vector<int> { order == 23 ? 8 : 4 } });
    // The starting order differs by class: 11 for classes 0 and 1, 17 for class 3, and 19 for
    // classes 2 and 4. Together with classes 5 and 6 this makes 58 rows.
    for (int cls = 0; cls <= 4; ++cls)
        for (int order = cls <= 1 ? 11 : (cls == 3 ? 17 : 19); order <= 24; ++order)
        {
            // The flags thin out as the transforms grow. Flag 2 alone still covers an unscaled
            // forward and a scaled inverse, and flag 4 adds the scaled forward.
            if (order <= 16)
                cases.push_back ({ cls, order, { 1, 2, 4, 8 } });
            else if (order <= 20)
                cases.push_back ({ cls, order, { 2, 4 } });
            else
                cases.push_back ({ cls, order, { 2 } });
        }
    return cases;
}

// GoogleTest finds this overload by argument type and uses it to describe a row; without it the
// parameter would be printed as raw bytes.
void PrintTo (const LargeCase& row, std::ostream* os)
{
    *os << "class " << row.cls << " order " << row.order;
}

class RealFftLargeOrders : public ::testing::TestWithParam<LargeCase>
{
};

TEST_P (RealFftLargeOrders, BothDirectionsAgainstFftw)
{
    const auto& row = GetParam();
    // The rows are listed without regard to the machine, so an unsupported class is reported as
    // skipped and does not vanish from the results.
    if (blockedClassOf (row.cls) == nullptr)
        GTEST_SKIP() << "class " << row.cls << " is not supported here";
    const auto& c = *blockedClassOf (row.cls);
    const std::size_t n = std::size_t { 1 } << row.order;
    // The seed depends on the order alone, so every class gets the same input at a given order.
    const auto input = seededNoise (n, static_cast<std::uint32_t> (9000 + row.order));
    const auto forwardExpected = fftwRealForward (input);
    // The same noise is read here as a packed spectrum. Both references are unscaled and are
    // reused for all flags and placements of the row.
    const auto inverseExpected = fftwRealInverse (input);

    for (int flag : row.flags)
    {
        BuiltPlan plan (c, row.order, flag);
        ASSERT_EQ (plan.status, ok) << c.name << " order " << row.order << " flag " << flag;
        // The large placements alternate between rows so that each order sees each at least once per class.
        for (const auto& placement : largePlacements)
        {
            // Above order 20 a flag runs at most two placements: the one picked by the remainder,
            // and the in-place one. Order 22 with flag 2 gives 24 % 3 = 0, so aligned and in
            // place; order 21 with flag 2 gives 2, so in place only.
            if (row.order > 20 && &placement != &largePlacements[(row.order + flag) % 3] && &placement != &largePlacements[2])
                continue;
            for (int direction = 0; direction < 3; ++direction)
            {
                const bool forward = direction == 0;
                const bool symmetric = direction == 2;
                // The symmetric form stores n/2 + 1 complex bins, which is two floats more than
                // the packed form.
                const std::size_t inputCount = symmetric ? n + 2 : n;
                // The buffers are new for each direction because an in-place run has overwritten
                // its source.
                GuardedBuffer src (4 * inputCount, placement.srcOffset);
                GuardedBuffer dst (4 * n, placement.dstOffset);
                // The work buffer has exactly the size the plan asks for, so using more than that
                // would run into the guard.
                GuardedBuffer work (static_cast<std::size_t> (plan.workBytes), 0);
                if (symmetric)
                {
                    // Bin N/2 moves from float 1 to float n, and the two imaginary parts that must
                    // be zero are filled with huge values. An entry that read them would miss the
                    // tolerance by far.
                    float* s = src.floats();
                    s[0] = input[0];
                    s[1] = 1.0e30f;
                    for (std::size_t i = 2; i < n; ++i)
                        s[i] = input[i];
                    s[n] = input[1];
                    s[n + 1] = -1.0e30f;
                }
                else
                {
                    std::copy (input.begin(), input.end(), src.floats());
                }
                float* out = placement.inPlace ? src.floats() : dst.floats();
                std::uint8_t* workBuffer = placement.nullWork ? nullptr : work.bytes();
                // clang-format off
                const auto entry = forward ? c.forward : symmetric ? c.inverseFromSymmetric : c.inverse;
                const auto where = std::string (c.name) + " order " + std::to_string (row.order) + " flag "
                                   + std::to_string (flag) + (forward ? " forward" : symmetric ? " symmetric" : " inverse")
                                   + ", " + placement.name;
                // clang-format on
                ASSERT_EQ (entry (src.floats(), out, plan.spec, workBuffer), ok) << where;

                // The symmetric entry receives the same spectrum in another layout, so both
                // inverses share one reference.
                const auto& expected = forward ? forwardExpected : inverseExpected;
                const double factor = scaleOf (flag, forward, n);
                // The reference is copied before scaling, because other flags and placements still
                // need it unscaled.
                std::vector<double> scaledExpected (expected.begin(), expected.end());
                for (auto& v : scaledExpected)
                    v *= factor;
                EXPECT_LE (relativeRmsError (out, scaledExpected, n), toleranceForOrder (row.order)) << where;
                // An out-of-place call must leave its source alone. The symmetric case is left
                // out, as its buffer has a different layout from input.
                if (! placement.inPlace && ! symmetric)
                {
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ (bitsOf (src.floats()[i]), bitsOf (input[i])) << where << ": source changed at " << i;
                }
                // The guards of all three buffers are checked even where a buffer was not passed
                // to the call.
                EXPECT_TRUE (src.intact() && dst.intact() && work.intact()) << where;
            }
        }
    }
}

// GoogleTest needs names that are unique and made of letters, digits and underscores. Class and
// order are enough, as each pair occurs in one row.
std::string largeCaseName (const ::testing::TestParamInfo<LargeCase>& info)
{
    return "class" + std::to_string (info.param.cls) + "_order" + std::to_string (info.param.order);
}

INSTANTIATE_TEST_SUITE_P (RealFftBlockedOrders, RealFftLargeOrders, ::testing::ValuesIn (largeCases()), largeCaseName);

/** In place or out of place, 8-byte or 64-byte aligned, caller work or none: the same bits. */
TEST (RealFftLargeOrdersPlacement, EveryPlacementGivesTheSameBits)
{
    // Classes 2 and 3 on both sides of the order from which an out-of-place reversal copies first
    // (complex orders 22 and 19: real orders 23 and 20; class 4's, 24, is the same code, and that
    // of classes 5 and 6), and class 3 below its two-level order (real 17: block copy, then the
    // in-place permutation).
    // clang-format off
    const std::pair<int, int> rows[] = { { 0, 12 }, { 0, 14 }, { 0, 22 }, { 1, 18 }, { 1, 19 }, { 1, 21 }, { 2, 19 },
                                         { 2, 22 }, { 2, 23 }, { 3, 17 }, { 3, 18 }, { 3, 19 }, { 3, 20 }, { 4, 20 },
                                         { 4, 23 }, { 5, 20 }, { 5, 24 }, { 6, 20 }, { 6, 23 } };
    // clang-format on
    for (auto [cls, order] : rows)
    {
        // Passes over rows this processor cannot run and rows above the order cap without failing
        // the test.
        if (blockedClassOf (cls) == nullptr || order > fftOrderCap())
            continue;
        const auto& c = *blockedClassOf (cls);
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        const std::size_t n = std::size_t { 1 } << order;
        // One input serves both directions: as samples for the forward call and as a packed
        // spectrum for the inverse.
        const auto input = seededNoise (n, static_cast<std::uint32_t> (order));
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const auto entry = inverse != 0 ? c.inverse : c.forward;
            // All three results are held for the comparison, which at order 24 takes 64 MiB each.
            std::vector<std::vector<float>> results;
            for (const auto& placement : largePlacements)
            {
                GuardedBuffer src (4 * n, placement.srcOffset);
                GuardedBuffer dst (4 * n, placement.dstOffset);
                GuardedBuffer work (static_cast<std::size_t> (plan.workBytes), 0);
                std::copy (input.begin(), input.end(), src.floats());
                float* out = placement.inPlace ? src.floats() : dst.floats();
                ASSERT_EQ (entry (src.floats(), out, plan.spec, placement.nullWork ? nullptr : work.bytes()), ok);
                results.emplace_back (out, out + n);
            }
            // The aligned out-of-place run is the reference. Bits are compared, not values, so a
            // change in the order of operations between placements would show even if the accuracy
            // were unaffected.
            for (std::size_t r = 1; r < results.size(); ++r)
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ (bitsOf (results[r][i]), bitsOf (results[0][i]))
                        << c.name << " order " << order << (inverse != 0 ? " inverse, " : " forward, ")
                        << largePlacements[r].name << " at " << i;
        }
    }
}

/** The blocked forms scale once, inside: a scaling plan gives the unscaled result times 2^-n
    exactly (the scale is a power of two, so every product is exact). */
TEST (RealFftLargeOrdersPlacement, Classes2To6BlockedPlansScaleExactlyOnce)
{
    for (int cls = 2; cls <= 6; ++cls)
    {
        if (blockedClassOf (cls) == nullptr)
            continue;
        const auto& c = *blockedClassOf (cls);
        // The orders begin where the main table starts for the class, 17 for class 3 and 19 for
        // classes 2 and 4, and then go higher.
        const std::vector<int> orders = c.cls >= 5 ? std::vector<int> { 20, 23, 24 } : std::vector<int> { c.cls == 3 ? 17 : 19, 20, 22 };
        for (int order : orders)
        {
            if (order > fftOrderCap())
                continue;
            const std::size_t n = std::size_t { 1 } << order;
            const auto input = seededNoise (n, 77u + static_cast<std::uint32_t> (order));
            // One unscaled plan supplies the reference for both directions.
            BuiltPlan unscaled (c, order, 8);
            ASSERT_EQ (unscaled.status, ok);
            std::vector<float> forward (n), inverse (n), scaled (n);
            ASSERT_EQ (c.forward (input.data(), forward.data(), unscaled.spec, nullptr), ok);
            ASSERT_EQ (c.inverse (input.data(), inverse.data(), unscaled.spec, nullptr), ok);
            // At order 20 this is 2^-20. A blocked form that scaled in both of its stages would
            // give 2^-40 and one that missed the scaling would give 1, so either mistake fails on
            // the bits.
            const float factor = 1.0f / static_cast<float> (n);
            for (int flag : { 1, 2 })
            {
                BuiltPlan plan (c, order, flag);
                ASSERT_EQ (plan.status, ok);
                // Flag 1 scales only the forward direction and flag 2 only the inverse, so each
                // flag is tested in the direction where it has an effect.
                const auto run = flag == 1 ? c.forward : c.inverse;
                const auto& reference = flag == 1 ? forward : inverse;
                ASSERT_EQ (run (input.data(), scaled.data(), plan.spec, nullptr), ok);
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ (bitsOf (scaled[i]), bitsOf (reference[i] * factor))
                        << c.name << " order " << order << " flag " << flag << " at " << i;
            }
        }
    }
}

/** The first class-0 splits need four columns of 32 and 64 points of work: 1 KiB and 2 KiB. */
TEST (RealFftLargeOrdersPlacement, Class0FirstSplitsNeedOneAndTwoKibOfWork)
{
    const auto& c = realFftClassesWithKernels()[0];
    // Four columns of 32 complex points at 8 bytes each are 1024 bytes, and of 64 points 2048; the
    // plan reports 64 more in both cases. Orders 12 and 13 must need no work at all.
    const std::pair<int, int> rows[] = { { 12, 0 }, { 13, 0 }, { 14, 1024 + 64 }, { 15, 2048 + 64 } };
    for (auto [order, workBufBytes] : rows)
    {
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (plan.workBytes, workBufBytes) << "order " << order;
    }
}

/** One blocked plan serves several threads at once, each with its own work buffer or none. */
TEST (RealFftLargeOrdersPlacement, OnePlanServesSeveralThreadsAtOnce)
{
    expectOnePlanServesSeveralThreads (15, 19, 500u, 6);
}

/** The orders of the product's road (impulse-response blocks, offset detection) on every class
    through the public entries, round trip with flag 2 and the forward spectrum against FFTW. */
TEST (RealFftLargeOrdersRouted, ProductOrdersOnEveryClass)
{
    // The forced class is a setting shared by the whole process, so the current one is kept and
    // put back after the loop for the tests that follow.
    const auto original = currentProcessorClass();
    for (int cls = 0; cls < numProcessorClasses; ++cls)
    {
        const auto processorClass = static_cast<ProcessorClass> (cls);
        if (! tmv::vector::testing::processorSupports (processorClass))
        {
            std::cout << "class " << cls << " skipped: not supported by this processor\n";
            continue;
        }
        // The class is forced before the sizes are requested, so that sizing, initialisation and
        // transforms all run under the same one.
        tmv::vector::testing::forceProcessorClass (processorClass);
        for (int order : { 10, 11, 12, 17, 18, 19, 20 })
        {
            const auto where = "class " + std::to_string (cls) + " order " + std::to_string (order);
            std::int32_t specBytes, initBytes, workBytes;
            // The sizes come first because init builds the plan in memory the caller provides.
            // Flag 2 makes the round trip below return the input without further scaling.
            ASSERT_EQ (realFftGetSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok) << where;
            // The plan memory is given an offset of 4. The transforms use the pointer that init
            // stores in spec, not the start of this memory.
            GuardedBuffer specMemory (static_cast<std::size_t> (specBytes), 4);
            GuardedBuffer initMemory (static_cast<std::size_t> (initBytes), 0);
            GuardedBuffer work (static_cast<std::size_t> (workBytes), 0);
            RealFftSpec* spec = nullptr;
            // A null init buffer is passed when the reported size is zero, so that case is
            // exercised as well.
            ASSERT_EQ (realFftInit (&spec, order, 2, 0, specMemory.bytes(), initBytes > 0 ? initMemory.bytes() : nullptr), ok)
                << where;
            const std::size_t n = std::size_t { 1 } << order;
            const auto input = seededNoise (n, static_cast<std::uint32_t> (77 + order));
            std::vector<float> spectrum (n), back (n);
            ASSERT_EQ (realFftForward (input.data(), spectrum.data(), spec, work.bytes()), ok) << where;
            EXPECT_LE (relativeRmsError (spectrum.data(), fftwRealForward (input), n), toleranceForOrder (order)) << where;
            // The inverse gets null work where the forward call used the supplied buffer, so both
            // ways of obtaining work memory run on each class.
            ASSERT_EQ (realFftInverse (spectrum.data(), back.data(), spec, nullptr), ok) << where;
            EXPECT_LE (relativeRmsError (back.data(), input, n), toleranceForOrder (order)) << where;
            EXPECT_TRUE (specMemory.intact() && initMemory.intact() && work.intact()) << where;
        }
    }
    tmv::vector::testing::forceProcessorClass (original);
}

/** Orders 25-29 need gigabytes; they run only when TMV_FFT_LARGE_ORDERS=1 is set, one row at a
    time. Measured peak resident memory per row (plan, the init buffer while the plan is built, the
    data and a reference copy; flag 2, in place): order 25 about 0.4 GiB, 26 about 0.8 GiB, 27 about
    1.6 GiB, 28 about 3.1 GiB (class 0's largest order; class 1 2.5 GiB), 29 about 5.0 GiB (class 1;
    classes 5 and 6 take the same). */
bool largeOrdersEnabled()
{
    // An unset variable yields null and must be tested before the string is built. Only the exact
    // value 1 enables the tests; "true" or "01" does not.
    const char* value = std::getenv ("TMV_FFT_LARGE_ORDERS");
    return value != nullptr && std::string (value) == "1";
}

// Has no flags, since these tests build their plan with flag 2 throughout.
struct OptInCase
{
    int cls;
    int order;
};

void PrintTo (const OptInCase& row, std::ostream* os)
{
    *os << "class " << row.cls << " order " << row.order;
}

class RealFftLargeOrdersOptIn : public ::testing::TestWithParam<OptInCase>
{
};

/** Impulse at d gives the phase ramp e^(-2 pi i k d / N); the inverse brings the impulse back;
    a seeded noise round trip in place reproduces the input. */
TEST_P (RealFftLargeOrdersOptIn, ImpulseToneAndRoundTripOptIn)
{
    // This comes before the plan and the data are allocated, so a disabled row costs almost no
    // memory.
    if (! largeOrdersEnabled())
        GTEST_SKIP() << "set TMV_FFT_LARGE_ORDERS=1 to run orders 25-29";
    const auto& row = GetParam();
    const RealFftClass* found = blockedClassOf (row.cls);
    if (found == nullptr)
        GTEST_SKIP() << "class " << row.cls << " not supported here";
    const auto& c = *found;
    const auto where = std::string (c.name) + " order " + std::to_string (row.order);
    BuiltPlan plan (c, row.order, 2);
    ASSERT_EQ (plan.status, ok) << where;
    const std::size_t n = std::size_t { 1 } << row.order;

    // Each transform below runs in place in this one array, which keeps the peak memory down.
    std::vector<float> data (n, 0.0f);
    // The delay is odd, so the spectrum at bin N/2 is -1 and differs from bin 0. A swap of the
    // first two floats would therefore be noticed.
    const std::size_t delay = 12345;
    data[delay] = 1.0f;
    ASSERT_EQ (c.forward (data.data(), data.data(), plan.spec, nullptr), ok) << where;
    // Only the largest deviation is kept and checked once; a check per bin would mean millions of
    // assertions.
    double error = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        // Reducing k * delay modulo N keeps the angle within one turn. At order 29 the raw product
        // exceeds 10^12, and an angle that large would lose digits in double.
        const double angle = -2.0 * M_PI * static_cast<double> ((k * delay) % n) / static_cast<double> (n);
        error = std::max (error, std::fabs (data[2 * k] - std::cos (angle)));
        error = std::max (error, std::fabs (data[2 * k + 1] - std::sin (angle)));
    }
    error = std::max (error, std::fabs (data[0] - 1.0));
    error = std::max (error, std::fabs (data[1] - ((delay % 2) == 0 ? 1.0 : -1.0)));
    EXPECT_LE (error, 1e-4) << where << ": impulse spectrum";

    // Flag 2 applies 1/N here, so the impulse should return with height 1.
    ASSERT_EQ (c.inverse (data.data(), data.data(), plan.spec, nullptr), ok) << where;
    double impulseError = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        impulseError = std::max (impulseError, std::fabs (data[i] - (i == delay ? 1.0 : 0.0)));
    EXPECT_LE (impulseError, 1e-5) << where << ": impulse back";

    // A tone on bin b: only bin b (amplitude N/2) is non-zero.
    const std::size_t bin = 1000003 % (n / 2);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<float> (std::cos (2.0 * M_PI * static_cast<double> ((bin * i) % n) / static_cast<double> (n)));
    ASSERT_EQ (c.forward (data.data(), data.data(), plan.spec, nullptr), ok) << where;
    double leak = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k)
        if (k != bin)
            leak = std::max (leak, std::hypot (static_cast<double> (data[2 * k]), static_cast<double> (data[2 * k + 1])));
    // At order 25 the peak is 16777216 and the allowance about 3355. The tolerance grows with n
    // because the peak does.
    EXPECT_NEAR (data[2 * bin], static_cast<double> (n) / 2.0, 1e-4 * static_cast<double> (n)) << where;
    EXPECT_LE (leak, 1e-4 * static_cast<double> (n)) << where << ": tone leak";

    data = seededNoise (n, 4242u);
    // The copy is needed because both transforms overwrite data, and it is the second full-size
    // array of this test.
    const auto copy = data;
    ASSERT_EQ (c.forward (data.data(), data.data(), plan.spec, nullptr), ok) << where;
    ASSERT_EQ (c.inverse (data.data(), data.data(), plan.spec, nullptr), ok) << where;
    EXPECT_LE (relativeRmsError (data.data(), copy, n), 3e-5) << where << ": round trip";
}

std::string optInName (const ::testing::TestParamInfo<OptInCase>& info)
{
    return "class" + std::to_string (info.param.cls) + "_order" + std::to_string (info.param.order);
}

// Class 0 stops at order 28 while classes 1 to 6 go on to 29, which makes 34 rows.
INSTANTIATE_TEST_SUITE_P (RealFftLargestOrders, RealFftLargeOrdersOptIn,
                          ::testing::Values (OptInCase { 0, 25 }, OptInCase { 1, 25 }, OptInCase { 0, 26 }, OptInCase { 1, 26 },
                                             OptInCase { 0, 27 }, OptInCase { 1, 27 }, OptInCase { 0, 28 }, OptInCase { 1, 28 },
                                             OptInCase { 1, 29 }, OptInCase { 2, 25 }, OptInCase { 3, 25 }, OptInCase { 4, 25 },
                                             OptInCase { 2, 26 }, OptInCase { 3, 26 }, OptInCase { 4, 26 }, OptInCase { 2, 27 },
                                             OptInCase { 3, 27 }, OptInCase { 4, 27 }, OptInCase { 2, 28 }, OptInCase { 3, 28 },
                                             OptInCase { 4, 28 }, OptInCase { 2, 29 }, OptInCase { 3, 29 }, OptInCase { 4, 29 },
                                             OptInCase { 5, 25 }, OptInCase { 6, 25 }, OptInCase { 5, 26 }, OptInCase { 6, 26 },
                                             OptInCase { 5, 27 }, OptInCase { 6, 27 }, OptInCase { 5, 28 }, OptInCase { 6, 28 },
                                             OptInCase { 5, 29 }, OptInCase { 6, 29 }),
                          optInName);

/** 2^order floats in a block of its own from posix_memalign (2^31 bytes at order 29). */
class AlignedFloats
{
public:
    explicit AlignedFloats (std::size_t count)
    {
        void* block = nullptr;
        // posix_memalign reports failure through its return value. The pointer then stays null, so
        // users have to check data before writing; on success the memory is uninitialised.
        if (posix_memalign (&block, 64, 4 * count) == 0)
            data = static_cast<float*> (block);
    }
    ~AlignedFloats() { std::free (data); }
    // Copying is disabled because two objects holding the same block would free it twice.
    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;
    float* data = nullptr;
};

/** Classes 2-6 at orders 25-29, one plan and one result at a time beside the class-2 result:
    FFTW double up to order 26, Parseval's sum at every order, and the bits that the order ranges
    make equal (classes 2-4 at 27, where all use the same split; classes 2 and 4 elsewhere). Classes
    5 and 6 recurse at 28 and 29. */
TEST (RealFftBlockedLargestOrders, AgainstFftwParsevalAndEachOtherOptIn)
{
    if (! largeOrdersEnabled())
        GTEST_SKIP() << "set TMV_FFT_LARGE_ORDERS=1 to run orders 25-29";
    for (int order = 25; order <= 29; ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        const auto input = seededNoise (n, 5150u + static_cast<std::uint32_t> (order));
        // The sum is kept in double, since hundreds of millions of terms added in float would lose
        // too much for the check below.
        double energy = 0.0;
        for (float v : input)
            energy += static_cast<double> (v) * v;
        std::vector<double> expected;
        // The FFTW reference stops at order 26 because it is in double: 512 MiB there, and twice
        // that with each further order. Above it the vector stays empty.
        if (order <= 26)
            expected = fftwRealForward (input);

        AlignedFloats first (n);
        ASSERT_NE (first.data, nullptr) << "order " << order;
        // Records which class filled the stored result; -1 means that none has run yet.
        int firstClass = -1;
        for (int cls = 2; cls <= 6; ++cls)
        {
            const RealFftClass* c = blockedClassOf (cls);
            if (c == nullptr)
                continue;
            const auto where = std::string (c->name) + " order " + std::to_string (order);
            AlignedFloats out (n);
            ASSERT_NE (out.data, nullptr) << where;
            {
                // The inner block destroys the plan as soon as the transform is done, so its
                // memory is released before the next class builds its own.
                BuiltPlan plan (*c, order, 8);
                ASSERT_EQ (plan.status, ok) << where;
                ASSERT_EQ (c->forward (input.data(), out.data, plan.spec, nullptr), ok) << where;
            }
            // Bins 0 and N/2 count once and the others twice, since each stands for its conjugate
            // mirror too. For an impulse with N = 4 this gives 1 + 1 + 2 * (1 + 0) = 4, which is N
            // times the input energy of 1.
            double spectrumEnergy = static_cast<double> (out.data[0]) * out.data[0] + static_cast<double> (out.data[1]) * out.data[1];
            for (std::size_t i = 2; i < n; ++i)
                spectrumEnergy += 2.0 * static_cast<double> (out.data[i]) * out.data[i];
            EXPECT_NEAR (spectrumEnergy / (static_cast<double> (n) * energy), 1.0, 1e-5) << where << ": Parseval";
            if (! expected.empty())
            {
                EXPECT_LE (relativeRmsError (out.data, expected, n), 1e-5) << where << ": against FFTW";
            }

            // The first class that runs supplies the stored result. If that is not class 2, no
            // bits are compared at this order, and Parseval and FFTW remain as the checks.
            if (firstClass < 0)
            {
                std::memcpy (first.data, out.data, 4 * n);
                firstClass = cls;
            }
            else if (firstClass == 2 && (cls == 4 || (cls == 3 && order == 27)))
            {
                // Class 4 is compared at each order and class 3 only at 27. Classes 5 and 6 are
                // held to the tolerances above and not to equal bits.
                EXPECT_EQ (std::memcmp (first.data, out.data, 4 * n), 0) << where << ": bits differ from class 2";
            }
        }
    }
}
} // namespace
