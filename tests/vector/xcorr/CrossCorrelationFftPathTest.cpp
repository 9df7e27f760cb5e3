/*
 * Checks the building blocks of the FFT correlation path class by class: transforms that keep the
 * Nyquist value at the end, products with a conjugated spectrum, reversal and scaling. Tables of
 * function pointers let one test body loop over the classes, and a support check skips the entries
 * this processor lacks. The transform tests build a plan, compare the private transforms bit for
 * bit with the plain real FFT on that same plan, then send the spectrum back through the inverse.
 * The helper tests compare with formulas in double, with class 0, or with a scalar model of fused
 * rounding. Guarded outputs reveal writes outside the requested length.
 */
#include "vector/xcorr/CrossCorrelationTestSupport.h"

#include <algorithm>
#include <optional>

// The FFT path's private transforms and helpers of every class, driven directly.

namespace tmvtest::vector::xcorr
{
namespace
{
// The private transforms of every class against that class's real-FFT entries on one plan.
struct PrivateFftSet
{
    // Has to be checked against the processor before a call through the pointers below, because
    // the code behind them may use instructions that the processor does not have.
    ProcessorClass cls;
    // Taking the type from class 0 fixes one signature for the whole table, so a class whose
    // function had other parameters would not compile. Forward and inverse share one type, which
    // lets a test choose between them at run time with a conditional expression.
    decltype (&class0::crossCorrelateForwardFft) forward, inverse;
    decltype (&class0::realFftForward) plainForward, plainInverse;
    decltype (&class0::realFftGetSize) getSize;
    decltype (&class0::realFftInit) init;
};

// The order of the initialisers must follow the member order of PrivateFftSet. A forward and its
// inverse have the same type, so exchanging them would still compile and would silently swap the
// two directions.
#define TMV_PRIVATE_FFT_SET(c, name)                                                                        \
    { name, c::crossCorrelateForwardFft, c::crossCorrelateInverseFft, c::realFftForward, c::realFftInverse, \
      c::realFftGetSize, c::realFftInit }
// clang-format off
const PrivateFftSet privateFftSets[] = {
    TMV_PRIVATE_FFT_SET (class0, sse2),       TMV_PRIVATE_FFT_SET (class1, sse3),  TMV_PRIVATE_FFT_SET (class2, ssse3),
    TMV_PRIVATE_FFT_SET (class3, ssse3Movbe), TMV_PRIVATE_FFT_SET (class4, sse41), TMV_PRIVATE_FFT_SET (class5, avx),
    TMV_PRIVATE_FFT_SET (class6, avx2),
};
// clang-format on
#undef TMV_PRIVATE_FFT_SET

/** A flag-2 plan of one class and order in memory of its own size query, with its work size. */
struct PrivatePlan
{
    // The steps depend on each other: the query gives the sizes, the vectors take them, and only
    // then can init build the plan. A failed query returns early with empty vectors and a null
    // spec, so a caller must check status before it uses the plan.
    PrivatePlan (const PrivateFftSet& set, int order)
    {
        std::int32_t specBytes = 0, initBytes = 0;
        status = set.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
        if (status != ok)
            return;
        // The 64 extra bytes keep each buffer non-empty even where the query reports 0 bytes, so
        // data() gives a real address. That matters most for work, because a null work pointer is
        // a separate case that the tests exercise on purpose.
        specMem.resize (static_cast<std::size_t> (specBytes) + 64);
        initMem.resize (static_cast<std::size_t> (initBytes) + 64);
        work.resize (static_cast<std::size_t> (workBytes) + 64);
        status = set.init (&spec, order, 2, 0, specMem.data(), initMem.data());
    }
    VectorStatus status = ok;
    std::int32_t workBytes = 0;
    std::vector<std::uint8_t> specMem, initMem, work;
    // Filled in by init and not owned. The buffers handed to init belong to the vectors above, so
    // those must not be resized or destroyed while spec is in use.
    RealFftSpec* spec = nullptr;
};

// Turns the plain packing, with DC and Nyquist in the first two places, into the private one with
// Nyquist at the end. For the signal (1, 2, 3, 4) the packed spectrum (10, -2, -2, 2) becomes (10,
// -2, 2, -2): the pair -2 + 2i moves down one place and the Nyquist value -2 goes last.
std::vector<float> nyquistMovedLast (const std::vector<float>& packed)
{
    const std::size_t n = packed.size();
    // One value is DC alone, and with two the Nyquist value is already last. The return also keeps
    // packed[1] from being read when it does not exist.
    if (n <= 2)
        return packed;
    std::vector<float> moved (n);
    moved[0] = packed[0];
    // Written as i + 1 < n so that the highest read is packed[n - 1]. The last place is left for
    // the Nyquist value.
    for (std::size_t i = 1; i + 1 < n; ++i)
        moved[i] = packed[i + 1];
    moved[n - 1] = packed[1];
    return moved;
}

// An empty result means equal. Comparing bit patterns tells -0 from +0 and lets identical NaNs
// match, neither of which a float comparison does. b must have at least a.size() values, since it
// brings no length of its own.
std::string firstDifference (const std::vector<float>& a, const float* b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bitsOf (a[i]) != bitsOf (b[i]))
            return "index " + std::to_string (i);
    return {};
}

// One order per case, so the large orders run side by side.
class CrossCorrelationPrivateFft : public ::testing::TestWithParam<int>
{
};

// The plain real FFT is the reference. Both transforms of a class run on the same plan, so a
// difference can come from the move of the Nyquist value or the kernels chosen, not from different
// tables.
TEST_P (CrossCorrelationPrivateFft, ClassRealFftWithTheNyquistValueLast)
{
    // In place and out of place alike at the orders where a class changes kernel.
    const int bothWays[] = { 0, 1, 2, 4, 5, 6, 7, 8, 15, 16, 17, 18, 19, 20 };
    const int order = GetParam();
    // Skipping comes before the buffers are made, because they grow quickly: order 24 means
    // 16777216 floats, or 64 MiB for each vector.
    if (order > fftOrderCap())
        GTEST_SKIP() << "order " << order << " above the FFT order cap of this run";
    const std::size_t n = std::size_t { 1 } << order;
    const auto x = seededSignal (static_cast<int> (n), 40 + static_cast<std::uint32_t> (order));
    std::vector<float> packed (n), mine (n), inverse (n), plainInverse (n);
    for (const auto& set : privateFftSets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        const std::string name = "class " + std::to_string (set.cls) + " order " + std::to_string (order);
        PrivatePlan plan (set, order);
        ASSERT_EQ (plan.status, ok) << name;
        ASSERT_EQ (set.plainForward (x.data(), packed.data(), plan.spec, plan.work.data()), ok) << name;
        ASSERT_EQ (set.forward (x.data(), mine.data(), plan.spec, plan.work.data()), ok) << name;
        // The reference is rearranged rather than the result, so the private output is compared
        // exactly as it was written.
        const auto expected = nyquistMovedLast (packed);
        ASSERT_EQ (firstDifference (expected, mine.data()), "") << name << ": forward";

        ASSERT_EQ (set.inverse (mine.data(), inverse.data(), plan.spec, plan.work.data()), ok) << name;
        // Each inverse reads the spectrum in its own layout, mine or packed. The values are the
        // same, so the two signals must agree in every bit.
        ASSERT_EQ (set.plainInverse (packed.data(), plainInverse.data(), plan.spec, plan.work.data()), ok) << name;
        ASSERT_EQ (firstDifference (plainInverse, inverse.data()), "") << name << ": inverse";
        // The private inverse takes the Nyquist value from the end. Doing that by shuffling the
        // caller's spectrum would show up here as a changed source.
        ASSERT_EQ (firstDifference (expected, mine.data()), "") << name << ": inverse kept its source";
        double worst = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            worst = std::max (worst, std::fabs (static_cast<double> (inverse[i]) - x[i]));
        // An absolute bound that grows with the order, as rounding errors build up over more
        // stages. It is about 4.8e-7 at order 0, where the + 1 keeps it above zero, and about
        // 1.2e-5 at order 24.
        EXPECT_LE (worst, 4.0 * FLT_EPSILON * (order + 1)) << name << ": round trip";

        if (std::find (std::begin (bothWays), std::end (bothWays), order) == std::end (bothWays))
            continue;
        // A copy is needed because the transform overwrites it, while x must stay intact for the
        // classes still to come.
        auto inPlace = x;
        ASSERT_EQ (set.forward (inPlace.data(), inPlace.data(), plan.spec, plan.work.data()), ok) << name;
        ASSERT_EQ (firstDifference (expected, inPlace.data()), "") << name << ": forward in place";
        // Continues from the spectrum that the in-place forward just left, so both directions are
        // covered by one buffer. It must reach the same bits as the plain inverse, not merely come
        // close to the signal.
        ASSERT_EQ (set.inverse (inPlace.data(), inPlace.data(), plan.spec, plan.work.data()), ok) << name;
        ASSERT_EQ (firstDifference (plainInverse, inPlace.data()), "") << name << ": inverse in place";
    }
}

// The end of Range is exclusive, so the orders run from 0 to 24. The lambda gives names such as
// order7, as test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (CrossCorrelationEveryOrder, CrossCorrelationPrivateFft, ::testing::Range (0, 25),
                          [] (const ::testing::TestParamInfo<int>& info) { return "order" + std::to_string (info.param); });

TEST (CrossCorrelationFft, PrivateLayoutsOfTheSmallestOrders)
{
    // Both vectors hold 2^order values, with the spectrum in the Nyquist-last layout. At order 2
    // that is DC 1 + 2 + 3 + 4 = 10, then the pair -2, 2, then Nyquist 1 - 2 + 3 - 4 = -2.
    struct Row
    {
        int order;
        std::vector<float> signal, spectrum;
    };
    // X1 of (1, 2, 3, 4) is 1 - 2i - 3 + 4i.
    const Row rows[] = { { 0, { 3 }, { 3 } }, { 1, { 1, 2 }, { 3, -1 } }, { 2, { 1, 2, 3, 4 }, { 10, -2, 2, -2 } } };
    for (const auto& set : privateFftSets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const auto& row : rows)
        {
            const std::string name = "class " + std::to_string (set.cls) + " order " + std::to_string (row.order);
            PrivatePlan plan (set, row.order);
            ASSERT_EQ (plan.status, ok) << name;
            std::vector<float> spectrum (row.signal.size()), back (row.signal.size());
            // These orders must succeed with a null work pointer. Small whole numbers keep the
            // arithmetic exact, which is why the comparison below needs no tolerance.
            ASSERT_EQ (set.forward (row.signal.data(), spectrum.data(), plan.spec, nullptr), ok) << name;
            EXPECT_EQ (spectrum, row.spectrum) << name;
            // For order 2 the first value comes back as (10 + 2 * -2 - 2) / 4 = 1. Without the
            // division it would be 4.
            ASSERT_EQ (set.inverse (spectrum.data(), back.data(), plan.spec, nullptr), ok) << name;
            EXPECT_EQ (back, row.signal) << name << ": the flag-2 inverse divides by N";
        }
    }
}

TEST (CrossCorrelationFft, PrivateTransformsWithoutWorkAndTheirRefusals)
{
    for (const auto& set : privateFftSets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        // A plan that another class's code built: its table layouts are not this class's.
        const auto& other = privateFftSets[set.cls == sse2 ? 1 : 0];
        for (const int order : { 3, 5, 7, 12, 16, 17, 19, 20 })
        {
            if (order > fftOrderCap())
                continue;
            const std::string name = "class " + std::to_string (set.cls) + " order " + std::to_string (order);
            const std::size_t n = std::size_t { 1 } << order;
            PrivatePlan plan (set, order), otherPlan (other, order);
            ASSERT_EQ (plan.status, ok) << name;
            ASSERT_EQ (otherPlan.status, ok) << name;
            const auto x = seededSignal (static_cast<int> (n), 7);
            std::vector<float> withWork (n), withoutWork (n), back (n), backWithout (n);
            ASSERT_EQ (set.forward (x.data(), withWork.data(), plan.spec, plan.work.data()), ok) << name;
            // A null work pointer moves the scratch memory to the transform itself. Where that
            // memory comes from must not change a bit of the result, in either direction.
            ASSERT_EQ (set.forward (x.data(), withoutWork.data(), plan.spec, nullptr), ok) << name;
            ASSERT_EQ (firstDifference (withWork, withoutWork.data()), "") << name << ": forward without work";
            ASSERT_EQ (set.inverse (withWork.data(), back.data(), plan.spec, plan.work.data()), ok) << name;
            ASSERT_EQ (set.inverse (withWork.data(), backWithout.data(), plan.spec, nullptr), ok) << name;
            ASSERT_EQ (firstDifference (back, backWithout.data()), "") << name << ": inverse without work";

            // Saved so that the plan can be made to look uninitialised and then valid again
            // without building it anew. With kind at 0 the transforms are expected to answer
            // specMismatch.
            const std::uint32_t kind = plan.spec->kind;
            plan.spec->kind = 0;
            // One call that is expected to fail, or to succeed in the last row when no scratch
            // memory is needed. The work pointer is null in these calls, so failingHeap decides
            // whether scratch can be obtained.
            struct Refusal
            {
                const char* what;
                const float* src;
                const RealFftSpec* spec;
                bool nullDst;
                bool failingHeap;
                VectorStatus status;
            };
            // At order 3 the transform has to manage without scratch, so a failing heap must not
            // matter there. For the larger orders of this test it matters when the plan asks for
            // work bytes.
            const bool needsWork = order > 4 && plan.workBytes > 0;
            const Refusal refusals[] = {
                { "null plan", x.data(), nullptr, false, false, nullPointer },
                { "null plan before null source", nullptr, nullptr, false, false, nullPointer },
                { "plan never initialised", x.data(), plan.spec, false, false, specMismatch },
                { "plan of another class", x.data(), otherPlan.spec, false, false, specMismatch },
                { "null source", nullptr, reinterpret_cast<const RealFftSpec*> (1), false, false, nullPointer },
                { "null destination", x.data(), reinterpret_cast<const RealFftSpec*> (1), true, false, nullPointer },
                { "no work and no heap", x.data(), reinterpret_cast<const RealFftSpec*> (1), false, true,
                  needsWork ? noMemory : ok },
            };
            for (const auto& refusal : refusals)
            {
                // The placeholder stands for the valid plan, restored for these rows.
                const bool validPlan = refusal.spec == reinterpret_cast<const RealFftSpec*> (1);
                // Set again for each row, so the rows do not depend on their order. The address 1
                // is compared but not dereferenced: it is exchanged for plan.spec before the call.
                plan.spec->kind = validPlan ? kind : 0;
                const RealFftSpec* spec = validPlan ? plan.spec : refusal.spec;
                for (const bool inverse : { false, true })
                {
                    GuardedOutput dst (static_cast<int> (n));
                    VectorStatus status = ok;
                    {
                        // The inner scope ends the failure before the status is checked, because
                        // building a message there may allocate. The guarded output is created
                        // before the failure starts for the same reason.
                        std::optional<AllocatorFailure> failure;
                        if (refusal.failingHeap)
                            failure.emplace();
                        auto run = inverse ? set.inverse : set.forward;
                        status = run (refusal.src, refusal.nullDst ? nullptr : dst.data, spec, nullptr);
                    }
                    EXPECT_EQ (status, refusal.status) << name << ": " << refusal.what << (inverse ? ", inverse" : ", forward");
                    if (status == ok)
                        continue;
                    // A refused call must leave the destination as it was, so the fill value 12345
                    // has to be found in the whole length. Calls that returned ok have written
                    // real output and were left out above.
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ (dst.data[i], 12345.0f) << name << ": " << refusal.what << (inverse ? ", inverse" : ", forward")
                                                          << " wrote index " << i;
                    EXPECT_EQ (dst.damage(), "") << name;
                }
            }
            // Puts the valid kind back after the last row.
            plan.spec->kind = kind;
        }
    }
}

TEST (CrossCorrelationFft, HelpersOfEveryClass)
{
    struct Helpers
    {
        ProcessorClass cls;
        decltype (&class0::spectrumConjugateMultiply) multiply;
        decltype (&class0::spectrumConjugateMultiplyInPlace) multiplyInPlace;
        decltype (&class0::crossCorrelateReverse) reverse;
        decltype (&class0::crossCorrelateScale) scale;
    };
    const Helpers sets[] = {
        { sse2, class0::spectrumConjugateMultiply, class0::spectrumConjugateMultiplyInPlace, class0::crossCorrelateReverse,
          class0::crossCorrelateScale },
        { sse3, class1::spectrumConjugateMultiply, class1::spectrumConjugateMultiplyInPlace, class1::crossCorrelateReverse,
          class1::crossCorrelateScale },
        { ssse3, class2::spectrumConjugateMultiply, class2::spectrumConjugateMultiplyInPlace, class2::crossCorrelateReverse,
          class2::crossCorrelateScale },
        { ssse3Movbe, class3::spectrumConjugateMultiply, class3::spectrumConjugateMultiplyInPlace,
          class3::crossCorrelateReverse, class3::crossCorrelateScale },
        { sse41, class4::spectrumConjugateMultiply, class4::spectrumConjugateMultiplyInPlace, class4::crossCorrelateReverse,
          class4::crossCorrelateScale },
        { avx, class5::spectrumConjugateMultiply, class5::spectrumConjugateMultiplyInPlace, class5::crossCorrelateReverse,
          class5::crossCorrelateScale },
        { avx2, class6::spectrumConjugateMultiply, class6::spectrumConjugateMultiplyInPlace, class6::crossCorrelateReverse,
          class6::crossCorrelateScale },
    };
    for (const auto& set : sets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 64, 1003 })
        {
            const std::string name = "class " + std::to_string (set.cls) + " n " + std::to_string (n);
            // Small whole numbers make the products and their sums exact, so the fused and the
            // plain classes can share one expected value without a tolerance.
            const auto a = smallIntegers (n, 1), b = smallIntegers (n, 2);
            GuardedOutput out (n, 1);
            set.multiply (a.data(), b.data(), out.data, n);
            EXPECT_EQ (out.damage(), "") << name;
            // The in-place form writes over its second operand, so it works on a copy of b, while
            // a stays the first factor for both forms.
            auto inPlace = b;
            EXPECT_EQ (set.multiplyInPlace (a.data(), inPlace.data(), n), ok) << name;
            for (int i = 0; i < n; ++i)
            {
                double expected;
                // Index 0 and, for even n, index n - 1 hold real values; the others form pairs
                // with the real part at the odd index. With (a + bi)(c - di) the parts are ac + bd
                // and bc - ad. For n = 4 indices 1 and 2 are a pair and 3 is Nyquist; for n = 5
                // indices 3 and 4 are a second pair.
                if (i == 0 || (n % 2 == 0 && i == n - 1))
                    expected = static_cast<double> (a[i]) * b[i];
                else if (i % 2 == 1)
                    expected = static_cast<double> (a[i]) * b[i] + static_cast<double> (a[i + 1]) * b[i + 1];
                else
                    expected = static_cast<double> (a[i]) * b[i - 1] - static_cast<double> (a[i - 1]) * b[i];
                EXPECT_EQ (out.data[i], expected) << name << " i " << i;
                EXPECT_EQ (inPlace[static_cast<std::size_t> (i)], expected) << name << " in place, i " << i;
            }
            GuardedOutput reversed (n);
            EXPECT_EQ (set.reverse (a.data(), reversed.data, n), ok) << name;
            auto self = a;
            // Equal source and destination pointers must reverse correctly too. A plain copy loop
            // would fail here, as it would overwrite values it has yet to read.
            EXPECT_EQ (set.reverse (self.data(), self.data(), n), ok) << name;
            for (int i = 0; i < n; ++i)
            {
                EXPECT_EQ (reversed.data[n - 1 - i], a[static_cast<std::size_t> (i)]) << name;
                EXPECT_EQ (self[static_cast<std::size_t> (n - 1 - i)], a[static_cast<std::size_t> (i)]) << name;
            }
            EXPECT_EQ (reversed.damage(), "") << name;
            for (const float c : { 0.0f, 1.0f, 0.25f, -3.0f })
            {
                GuardedOutput scaled (n);
                EXPECT_EQ (set.scale (a.data(), c, scaled.data, n), ok) << name;
                // A factor of zero must give +0 throughout. Multiplying would give -0 for a
                // negative element, such as -2 * 0, and the bit comparison would notice.
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ (bitsOf (scaled.data[i]), bitsOf (c == 0.0f ? 0.0f : a[static_cast<std::size_t> (i)] * c))
                        << name << " c " << c;
                EXPECT_EQ (scaled.damage(), "") << name;
            }
        }
        float x = 1.0f;
        EXPECT_EQ (set.reverse (nullptr, nullptr, 3), nullPointer) << "in place first, null";
        EXPECT_EQ (set.reverse (&x, &x, 0), badLength);
        EXPECT_EQ (set.reverse (&x, nullptr, 1), nullPointer);
        EXPECT_EQ (set.reverse (&x, &x, 1), ok);
        EXPECT_EQ (x, 1.0f);
        EXPECT_EQ (set.multiplyInPlace (nullptr, &x, 1), nullPointer);
        EXPECT_EQ (set.multiplyInPlace (&x, &x, 0), badLength);
        EXPECT_EQ (set.scale (nullptr, 2.0f, &x, 1), nullPointer);
        EXPECT_EQ (set.scale (&x, 2.0f, &x, 0), badLength);
    }
}

struct ProductSet
{
    ProcessorClass cls;
    decltype (&class0::spectrumConjugateMultiply) multiply;
    decltype (&class0::spectrumConjugateMultiplyInPlace) multiplyInPlace;
};

// Entry 0 must stay the sse2 one, because the product test takes it as the reference for the
// classes that do not fuse.
const ProductSet productSets[] = {
    { sse2, class0::spectrumConjugateMultiply, class0::spectrumConjugateMultiplyInPlace },
    { sse3, class1::spectrumConjugateMultiply, class1::spectrumConjugateMultiplyInPlace },
    { ssse3, class2::spectrumConjugateMultiply, class2::spectrumConjugateMultiplyInPlace },
    { ssse3Movbe, class3::spectrumConjugateMultiply, class3::spectrumConjugateMultiplyInPlace },
    { sse41, class4::spectrumConjugateMultiply, class4::spectrumConjugateMultiplyInPlace },
    { avx, class5::spectrumConjugateMultiply, class5::spectrumConjugateMultiplyInPlace },
    { avx2, class6::spectrumConjugateMultiply, class6::spectrumConjugateMultiplyInPlace },
};

/** Element i of first x conj (second) on the Nyquist-last layout, as class 6 rounds it. */
float fusedProductModel (const std::vector<float>& f, const std::vector<float>& g, int n, int i)
{
    if (i == 0 || (n % 2 == 0 && i == n - 1))
        return f[static_cast<std::size_t> (i)] * g[static_cast<std::size_t> (i)];
    // Finds where the pair of i starts: odd indices are real parts and start it themselves, even
    // ones are imaginary parts one place later. For n = 5 both i = 3 and i = 4 give re = 3.
    const int re = i % 2 == 1 ? i : i - 1;
    const float a = f[static_cast<std::size_t> (re)], b = f[static_cast<std::size_t> (re + 1)];
    const float c = g[static_cast<std::size_t> (re)], d = g[static_cast<std::size_t> (re + 1)];
    // Which product is rounded first matters. The real part rounds b * d and then adds the exact a
    // * c in one rounding; the imaginary part rounds a * d and fuses b * c. Fusing the other
    // product could change the last bit.
    return i == re ? std::fma (a, c, b * d) : std::fma (b, c, -(a * d));
}

TEST (CrossCorrelationFft, ConjugateProductsOfEveryClass)
{
    const ProductSet& plain = productSets[0];
    for (const auto& set : productSets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const int n : { 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 33, 64, 1003 })
            for (const bool same : { false, true })
            {
                const std::string name = "class " + std::to_string (set.cls) + " n " + std::to_string (n)
                                         + (same ? " first == second" : "");
                const auto a = seededSignal (n, 21);
                const auto b = same ? a : seededSignal (n, 22);
                GuardedOutput out (n, 3), expected (n, 3);
                set.multiply (a.data(), b.data(), out.data, n);
                plain.multiply (a.data(), b.data(), expected.data, n);
                EXPECT_EQ (out.damage(), "") << name;
                auto inPlace = b;
                // With same set, one buffer is both factors and the output. The products then
                // become squared magnitudes, and a kernel that stored a value before its last use
                // would be caught.
                ASSERT_EQ (same ? set.multiplyInPlace (inPlace.data(), inPlace.data(), n)
                                : set.multiplyInPlace (a.data(), inPlace.data(), n),
                           ok)
                    << name;
                for (int i = 0; i < n; ++i)
                {
                    const float got = out.data[i];
                    ASSERT_EQ (bitsOf (inPlace[static_cast<std::size_t> (i)]), bitsOf (got)) << name << " in place, i " << i;
                    // Classes 0 to 5 must agree with class 0 bit for bit. Class 6 fuses and is
                    // checked by the model and the error bound below instead.
                    if (set.cls != avx2)
                    {
                        ASSERT_EQ (bitsOf (got), bitsOf (expected.data[i])) << name << " against class 0, i " << i;
                        continue;
                    }
                    ASSERT_EQ (got, fusedProductModel (a, b, n, i)) << name << " i " << i;
                    // Within one rounding of the exact value: the rounded cross product plus the final rounding.
                    double exact, magnitude;
                    if (i == 0 || (n % 2 == 0 && i == n - 1))
                    {
                        exact = static_cast<double> (a[i]) * b[i];
                        magnitude = std::fabs (exact);
                    }
                    else
                    {
                        const int re = i % 2 == 1 ? i : i - 1;
                        // The product of two floats fits a double exactly, since 24 + 24 bits stay
                        // within 53, so these references carry almost no error of their own.
                        const double ar = a[re], ai = a[re + 1], br = b[re], bi = b[re + 1];
                        exact = i == re ? ar * br + ai * bi : ai * br - ar * bi;
                        magnitude = i == re ? std::fabs (ar * br) + std::fabs (ai * bi) : std::fabs (ai * br) + std::fabs (ar * bi);
                    }
                    // Scaled by the sum of the absolute products rather than by the result,
                    // because the two can cancel. With products 1 and -1 the exact value is 0, yet
                    // the rounding error belongs to a magnitude of 2.
                    ASSERT_NEAR (got, exact, FLT_EPSILON * magnitude) << name << " i " << i;
                }
            }
        float x = 2.0f;
        EXPECT_EQ (set.multiplyInPlace (&x, nullptr, 1), nullPointer) << "class " << set.cls;
        EXPECT_EQ (set.multiplyInPlace (nullptr, nullptr, 0), nullPointer) << "class " << set.cls << ": null before length";
        EXPECT_EQ (set.multiplyInPlace (&x, &x, -1), badLength) << "class " << set.cls;
        EXPECT_EQ (x, 2.0f);
    }
}

// Guards the test above against becoming empty: if class 6 matched class 0 everywhere, its fused
// model would prove nothing. An odd length has no Nyquist value, so index 0 is the one element
// that is a single product.
TEST (CrossCorrelationFft, ClassSixProductsDifferWhereTheFusedRoundingMatters)
{
    if (! tmv::vector::testing::processorSupports (avx2))
        GTEST_SKIP() << "class 6 not supported here";
    const int n = 1003;
    const auto a = seededSignal (n, 5), b = seededSignal (n, 6);
    std::vector<float> fused (n), plain (n);
    class6::spectrumConjugateMultiply (a.data(), b.data(), fused.data(), n);
    class0::spectrumConjugateMultiply (a.data(), b.data(), plain.data(), n);
    int differing = 0;
    for (int i = 0; i < n; ++i)
        differing += bitsOf (fused[static_cast<std::size_t> (i)]) != bitsOf (plain[static_cast<std::size_t> (i)]);
    EXPECT_GT (differing, 0);
    EXPECT_EQ (bitsOf (fused[0]), bitsOf (plain[0])) << "DC is a plain product";
}

TEST (CrossCorrelationFft, ReversalOfEveryClassKeepsEveryBitPattern)
{
    struct ReverseSet
    {
        ProcessorClass cls;
        decltype (&class0::crossCorrelateReverse) reverse;
        decltype (&class0::crossCorrelateReverseInPlace) inPlace;
    };
    const ReverseSet sets[] = {
        { sse2, class0::crossCorrelateReverse, class0::crossCorrelateReverseInPlace },
        { sse3, class1::crossCorrelateReverse, class1::crossCorrelateReverseInPlace },
        { ssse3, class2::crossCorrelateReverse, class2::crossCorrelateReverseInPlace },
        { ssse3Movbe, class3::crossCorrelateReverse, class3::crossCorrelateReverseInPlace },
        { sse41, class4::crossCorrelateReverse, class4::crossCorrelateReverseInPlace },
        { avx, class5::crossCorrelateReverse, class5::crossCorrelateReverseInPlace },
        { avx2, class6::crossCorrelateReverse, class6::crossCorrelateReverseInPlace },
    };
    // Signalling and quiet NaNs with payloads, -0, the smallest denormal, infinities, then noise bits.
    const std::uint32_t patterns[] = { 0x7f800001u, 0x7fc12345u, 0xffc00001u, 0x80000000u, 0x00000001u, 0xff800000u };
    // The unsigned product wraps modulo 2^32, so index 6 gives 3041712678. The factor is odd,
    // which makes different indices give different noise values and so exposes misplaced elements.
    auto bitsAt = [&] (int i) {
        return i < 6 ? patterns[i] : static_cast<std::uint32_t> (i) * 2654435761u;
    };
    for (const auto& set : sets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const int len : { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1003 })
            for (int srcOffset = 0; srcOffset < 8; ++srcOffset)
            {
                const std::string name = "class " + std::to_string (set.cls) + " length " + std::to_string (len)
                                         + " offset " + std::to_string (4 * srcOffset);
                GuardedOutput src (len, srcOffset);
                for (int i = 0; i < len; ++i)
                    src.data[i] = floatOf (bitsAt (i));
                for (int dstOffset = 0; dstOffset < 8; ++dstOffset)
                {
                    GuardedOutput dst (len, dstOffset);
                    ASSERT_EQ (set.reverse (src.data, dst.data, len), ok) << name;
                    EXPECT_EQ (dst.damage(), "") << name << " dst offset " << 4 * dstOffset;
                    for (int i = 0; i < len; ++i)
                        ASSERT_EQ (bitsOf (dst.data[i]), bitsAt (len - 1 - i)) << name << " dst offset " << 4 * dstOffset << " i " << i;
                }
                for (int i = 0; i < len; ++i)
                    ASSERT_EQ (bitsOf (src.data[i]), bitsAt (i)) << name << ": source kept";
                // Reverses src onto itself, and the dedicated in-place entry then reverses it
                // back. The first result is checked before the second call, as two matching
                // mistakes could otherwise cancel out.
                ASSERT_EQ (set.reverse (src.data, src.data, len), ok) << name;
                EXPECT_EQ (src.damage(), "") << name << " in place";
                for (int i = 0; i < len; ++i)
                    ASSERT_EQ (bitsOf (src.data[i]), bitsAt (len - 1 - i)) << name << " in place, i " << i;
                ASSERT_EQ (set.inPlace (src.data, len), ok) << name;
                for (int i = 0; i < len; ++i)
                    ASSERT_EQ (bitsOf (src.data[i]), bitsAt (i)) << name << " in place twice, i " << i;
            }
        float x = 1.0f, y = 2.0f;
        const std::string name = "class " + std::to_string (set.cls);
        EXPECT_EQ (set.reverse (nullptr, nullptr, 3), nullPointer) << name << ": same null pointer";
        // With both arguments wrong the pointer is expected to be reported first. Null twice also
        // counts as equal pointers, so the in-place route needs this check as well.
        EXPECT_EQ (set.reverse (nullptr, nullptr, 0), nullPointer) << name << ": null before length in place";
        EXPECT_EQ (set.reverse (nullptr, &y, 0), nullPointer) << name << ": null before length";
        EXPECT_EQ (set.reverse (&x, &y, 0), badLength) << name;
        EXPECT_EQ (set.reverse (&x, &x, -2), badLength) << name;
        EXPECT_EQ (set.inPlace (nullptr, 0), nullPointer) << name;
        EXPECT_EQ (set.inPlace (&x, 0), badLength) << name;
        EXPECT_EQ (x, 1.0f) << name;
        EXPECT_EQ (y, 2.0f) << name;
    }
}
} // namespace
} // namespace tmvtest::vector::xcorr
