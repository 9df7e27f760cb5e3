/*
 * Checks the split steps that turn a half-length complex spectrum into the packed spectrum of a
 * real signal and back, and the scaling routine that goes with them. FFTW supplies the half-length
 * transforms, so a split step is tested apart from the library's own complex FFT. postprocessed()
 * and preprocessed() fill the first two floats themselves, run one step inside guarded memory and
 * return a copy of the result. The tables come from a plan built for the same class and order,
 * which must outlive the call. The first supported class is checked against FFTW and then serves
 * as the bitwise baseline for the classes after it.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/fft/plan/RealFftLimits.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <limits>

namespace
{
using namespace tmvtest::fft;

using PostFn = void (*) (float*, int, int, const float*) noexcept;
using PreFn = void (*) (const float*, float*, int, int, const float*) noexcept;
using ScaleFn = VectorStatus (*) (float, float*, std::int32_t) noexcept;

// The split functions of one class, held as pointers so that the same checks run over several
// classes. cls is also the value cast to ProcessorClass and the index into realFftClassLimits.
struct SplitClass
{
    int cls;
    PostFn post;
    PreFn pre;
    ScaleFn scale;
};

/** The split steps of classes 2-4 this processor runs; the others are skipped. */
std::vector<SplitClass> splitClasses()
{
    const SplitClass all[] = {
        { 2, class2::realFftForwardPostprocess, class2::realFftInversePreprocess, class2::realFftScale },
        { 3, class3::realFftForwardPostprocess, class3::realFftInversePreprocess, class3::realFftScale },
        { 4, class4::realFftForwardPostprocess, class4::realFftInversePreprocess, class4::realFftScale },
    };
    std::vector<SplitClass> classes;
    // Copying in table order keeps the classes ascending, so front() is the lowest supported one,
    // which the tests use as their baseline. If none is supported, the loops over the result do
    // nothing.
    for (const auto& c : all)
        if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
            classes.push_back (c);
    return classes;
}

const RealFftClass& entriesOf (int cls)
{
    // The transform entries stay null because this table only serves to build plans; the split
    // functions are called through SplitClass. It is static so that the returned reference stays
    // valid.
    static const RealFftClass plans[] = {
        { 2, "class2", class2::realFftGetSize, class2::realFftInit, nullptr, nullptr, nullptr, 18 },
        { 3, "class3", class3::realFftGetSize, class3::realFftInit, nullptr, nullptr, nullptr, 16 },
        { 4, "class4", class4::realFftGetSize, class4::realFftInit, nullptr, nullptr, nullptr, 18 },
    };
    // The table starts at class 2, so cls must be 2 to 4; class 3 reads plans[1].
    return plans[cls - 2];
}

/** Half-length complex DFT of x (x[2n] + i x[2n+1]), in double, sign -1 forward, +1 inverse. */
std::vector<double> halfLengthDft (const std::vector<double>& z, int sign)
{
    const int m = static_cast<int> (z.size() / 2);
    fftw_complex* in = fftw_alloc_complex (static_cast<std::size_t> (m));
    fftw_complex* out = fftw_alloc_complex (static_cast<std::size_t> (m));
    for (int i = 0; i < m; ++i)
    {
        in[i][0] = z[static_cast<std::size_t> (2 * i)];
        in[i][1] = z[static_cast<std::size_t> (2 * i + 1)];
    }
    // FFTW_ESTIMATE plans without overwriting the arrays, so the input may be filled first.
    // Neither direction divides by m, so a forward and then an inverse transform return m times
    // the input.
    auto plan = fftw_plan_dft_1d (m, in, out, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> result (z.size());
    for (int i = 0; i < m; ++i)
    {
        result[static_cast<std::size_t> (2 * i)] = out[i][0];
        result[static_cast<std::size_t> (2 * i + 1)] = out[i][1];
    }
    fftw_free (in);
    fftw_free (out);
    return result;
}

struct SplitRow
{
    // offset is in bytes and goes to GuardedBuffer; multiples of 4 keep the floats naturally
    // aligned.
    int cls;
    int order;
    std::size_t offset;
};

std::string nameOf (const SplitRow& row)
{
    return "class " + std::to_string (row.cls) + " order " + std::to_string (row.order) + " offset " + std::to_string (row.offset);
}

const SplitClass& splitClassOf (int cls)
{
    // Built once on the first call, so the returned reference stays valid for the whole run.
    static const auto classes = splitClasses();
    for (const auto& c : classes)
        if (c.cls == cls)
            return c;
    return classes.front();
}

/** Forward post-processing of the half-length spectrum of x, as the forward entry runs it. */
std::vector<float> postprocessed (const SplitRow& row, const RealFftSpec* spec, const std::vector<float>& halfSpectrum, bool* intact)
{
    const std::size_t n = halfSpectrum.size();
    GuardedBuffer data (4 * n, row.offset);
    std::copy (halfSpectrum.begin(), halfSpectrum.end(), data.floats());
    // Both parts are read before either is overwritten. Bin 0 of the half-length spectrum yields
    // the two purely real bins: for x = 1, 2, 3, 4 it is 4 + 6i, which gives 10 for k = 0 and -2
    // for k = N/2.
    const float re = data.floats()[0], im = data.floats()[1];
    data.floats()[0] = re + im;
    data.floats()[1] = re - im;
    // n counts floats, so the step receives n/2 complex values.
    splitClassOf (row.cls).post (data.floats(), static_cast<int> (n / 2), 1, spec->forwardPostprocessTable);
    *intact = data.intact();
    return std::vector<float> (data.floats(), data.floats() + n);
}

std::vector<float> preprocessed (const SplitRow& row, const RealFftSpec* spec, const std::vector<float>& packed, bool inPlace, bool* intact)
{
    const std::size_t n = packed.size();
    // The destination sits 8 bytes further on than the source, so the two placements differ:
    // offset 12 gives 20.
    GuardedBuffer src (4 * n, row.offset), dst (4 * n, (row.offset + 8) % 64);
    std::copy (packed.begin(), packed.end(), src.floats());
    float* out = inPlace ? src.floats() : dst.floats();
    // Taken from packed and not from src, because in place the write to out[0] also changes
    // src[0]. The sums undo the forward step up to a factor of 2: 10 and -2 become 8 and 12, twice
    // 4 and 6.
    const float a = packed[0], b = packed[1];
    out[0] = a + b;
    out[1] = a - b;
    // In place, src already holds the sum and difference in its first two floats; out of place it
    // still holds the packed values. The caller demands equal bits from both, so the result must
    // not depend on those two source floats.
    splitClassOf (row.cls).pre (src.floats(), out, static_cast<int> (n / 2), -1, spec->inversePreprocessTable);
    *intact = src.intact() && dst.intact();
    return std::vector<float> (out, out + n);
}

/** Orders from..to: the forward step of each class on one half-length spectrum per order. */
void expectForwardStepsGiveTheRealDft (int from, int to)
{
    const auto classes = splitClasses();
    for (int order = from; order <= to && order <= fftOrderCap(); ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        const auto x = seededNoise (n, 300u + static_cast<std::uint32_t> (order));
        // The transform runs in double and is rounded to float once, so the input of the step
        // carries almost no error of its own.
        const auto z = halfLengthDft (std::vector<double> (x.begin(), x.end()), -1);
        const std::vector<float> halfSpectrum (z.begin(), z.end());
        const auto expected = fftwRealForward (x);
        std::vector<float> first;
        for (const auto& c : classes)
        {
            // Even orders run at offset 0 and odd ones at 4 or 12: order 5 gives 4 and order 7
            // gives 12.
            const SplitRow row { c.cls, order, static_cast<std::size_t> (order % 2 == 0 ? 0 : 4 * (order % 4)) };
            BuiltPlan plan (entriesOf (row.cls), row.order, 2);
            ASSERT_EQ (plan.status, ok) << nameOf (row);
            bool intact = false;
            const auto packed = postprocessed (row, plan.spec, halfSpectrum, &intact);
            EXPECT_TRUE (intact) << nameOf (row);
            EXPECT_LE (relativeRmsError (packed.data(), expected, n), toleranceForOrder (row.order)) << nameOf (row);

            // Same table form: the same bits in every class (class 3 reads its quad-split table).
            const auto& limits = fft::realFftClassLimits;
            const bool twoLevel = row.order >= limits[row.cls].twoLevelSplitOrder;
            // The address comparison picks out the baseline and works only because c is a
            // reference into classes. A class whose table form differs from the baseline's is held
            // to the FFTW tolerance alone.
            if (&c == &classes.front())
                first = packed;
            else if (twoLevel == (row.order >= limits[classes.front().cls].twoLevelSplitOrder))
            {
                ASSERT_EQ (std::memcmp (packed.data(), first.data(), 4 * n), 0) << nameOf (row) << ": differs from the first class";
            }

            // The middle value k = N/4 is its own partner; one-level: X = conj Z.
            if (! twoLevel)
            {
                EXPECT_EQ (bitsOf (packed[n / 2]), bitsOf (halfSpectrum[n / 2])) << nameOf (row);
                // Subtracting from 0.0f rather than negating matters for a zero: 0.0f - 0.0f is
                // +0, while -0.0f has other bits.
                EXPECT_EQ (bitsOf (packed[n / 2 + 1]), bitsOf (0.0f - halfSpectrum[n / 2 + 1])) << nameOf (row);
            }
        }
    }
}

TEST (RealFftSplit, ForwardStepOfTheHalfLengthSpectrumIsTheRealDft) { expectForwardStepsGiveTheRealDft (5, 20); }

TEST (RealFftSplit, LargeForwardStepsOfTheTwoLevelTables) { expectForwardStepsGiveTheRealDft (21, 22); }

TEST (RealFftSplit, LargeForwardStepsOfTheLargestOrders) { expectForwardStepsGiveTheRealDft (23, 24); }

// Runs the inverse step on FFTW's spectrum of a known signal, both out of place and in place. Only
// the baseline class goes on through the inverse DFT to the signal; later classes are compared
// with the baseline's output.
void expectInverseStepsGiveTheSignalBack (int from, int to)
{
    const auto classes = splitClasses();
    for (int order = from; order <= to && order <= fftOrderCap(); ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        const auto x = seededNoise (n, 500u + static_cast<std::uint32_t> (order));
        const auto spectrum = fftwRealForward (x);
        const std::vector<float> packed (spectrum.begin(), spectrum.end());
        std::vector<float> first;
        for (const auto& c : classes)
        {
            const SplitRow row { c.cls, order, static_cast<std::size_t> (order % 2 == 0 ? 0 : 4 * (order % 4)) };
            BuiltPlan plan (entriesOf (row.cls), row.order, 2);
            ASSERT_EQ (plan.status, ok) << nameOf (row);
            bool intact = false;
            const auto y = preprocessed (row, plan.spec, packed, false, &intact);
            EXPECT_TRUE (intact) << nameOf (row);
            const auto inPlace = preprocessed (row, plan.spec, packed, true, &intact);
            ASSERT_EQ (std::memcmp (y.data(), inPlace.data(), 4 * n), 0) << nameOf (row) << ": in place differs";
            const auto& limits = fft::realFftClassLimits;
            const bool twoLevel = row.order >= limits[row.cls].twoLevelSplitOrder;
            if (&c == &classes.front())
            {
                first = y;
                const auto back = halfLengthDft (std::vector<double> (y.begin(), y.end()), 1);
                std::vector<float> result (n);
                // The step leaves a factor of 2 and the unnormalized inverse DFT of length n/2
                // adds n/2, so dividing by n restores the signal.
                for (std::size_t i = 0; i < n; ++i)
                    result[i] = static_cast<float> (back[i] / static_cast<double> (n));
                EXPECT_LE (relativeRmsError (result.data(), x, n), toleranceForOrder (row.order)) << nameOf (row);
            }
            else if (twoLevel == (row.order >= limits[classes.front().cls].twoLevelSplitOrder))
            {
                ASSERT_EQ (std::memcmp (y.data(), first.data(), 4 * n), 0) << nameOf (row) << ": differs from the first class";
            }
            else
            {
                // Another table form: the same values within rounding.
                EXPECT_LE (relativeRmsError (y.data(), first, n), 1e-6) << nameOf (row);
            }
            if (! twoLevel)
            {
                // The middle value: Y = 2 conj S.
                EXPECT_EQ (y[n / 2], packed[n / 2] + packed[n / 2]) << nameOf (row);
                // Compared as values, not bits, so the sign of a zero does not matter here.
                EXPECT_EQ (y[n / 2 + 1], -(packed[n / 2 + 1] + packed[n / 2 + 1])) << nameOf (row);
            }
        }
    }
}

TEST (RealFftSplit, InverseStepThenInverseTransformGivesTheSignalBack) { expectInverseStepsGiveTheSignalBack (5, 20); }

TEST (RealFftSplit, LargeInverseStepsOfTheTwoLevelTables) { expectInverseStepsGiveTheSignalBack (21, 22); }

TEST (RealFftSplit, LargeInverseStepsOfTheLargestOrders) { expectInverseStepsGiveTheSignalBack (23, 24); }

TEST (RealFftSplit, PlacementsGiveTheSameBits)
{
    for (const auto& c : splitClasses())
        for (int order : { 5, 6, 9, 12, 18, 19, 21 })
        {
            if (order > fftOrderCap())
                continue;
            BuiltPlan plan (entriesOf (c.cls), order, 2);
            const std::size_t n = std::size_t { 1 } << order;
            // The same noise serves as half-length spectrum and as packed spectrum. It need not
            // belong to a real signal, since only the results at different offsets are compared.
            const auto data = seededNoise (n, 77u);
            bool intact = false;
            const auto alignedPost = postprocessed ({ c.cls, order, 0 }, plan.spec, data, &intact);
            const auto alignedPre = preprocessed ({ c.cls, order, 0 }, plan.spec, data, false, &intact);
            for (std::size_t offset : { 4, 8, 12 })
            {
                const SplitRow row { c.cls, order, offset };
                // The returned temporary lives until the end of the full expression, so its data()
                // stays valid during memcmp.
                EXPECT_EQ (std::memcmp (postprocessed (row, plan.spec, data, &intact).data(), alignedPost.data(), 4 * n), 0) << nameOf (row);
                EXPECT_TRUE (intact) << nameOf (row);
                EXPECT_EQ (std::memcmp (preprocessed (row, plan.spec, data, false, &intact).data(), alignedPre.data(), 4 * n), 0) << nameOf (row);
                EXPECT_EQ (std::memcmp (preprocessed (row, plan.spec, data, true, &intact).data(), alignedPre.data(), 4 * n), 0) << nameOf (row);
            }
        }
}

TEST (RealFftSplit, ScaleOperation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& c : splitClasses())
    {
        const std::string name = "class " + std::to_string (c.cls);
        float one = 1.0f;
        EXPECT_EQ (c.scale (2.0f, nullptr, 0), nullPointer) << name << ": the pointer is tested before the count";
        EXPECT_EQ (c.scale (2.0f, &one, 0), badLength) << name;
        EXPECT_EQ (c.scale (2.0f, &one, -3), badLength) << name;
        // The counts lie below, at and above 4, 8 and 16, so whole blocks of those widths and
        // leftover elements both occur.
        for (int count : { 1, 3, 4, 5, 7, 8, 9, 10, 11, 15, 16, 17, 1003, (1 << 18) + 3 })
            for (std::size_t offset = 0; offset < 4; ++offset)
            {
                const std::string where = name + " count " + std::to_string (count) + " offset " + std::to_string (offset);
                GuardedBuffer buffer (4 * static_cast<std::size_t> (count), 4 * offset);
                float* data = buffer.floats();
                const auto values = seededNoise (static_cast<std::size_t> (count), static_cast<std::uint32_t> (count));
                std::copy (values.begin(), values.end(), data);
                ASSERT_EQ (c.scale (0.375f, data, count), ok) << where;
                // One IEEE multiplication is correctly rounded, so the scalar product has the same
                // bits whatever vector width did the work.
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (bitsOf (data[i]), bitsOf (values[static_cast<std::size_t> (i)] * 0.375f)) << where << " index " << i;
                EXPECT_TRUE (buffer.intact()) << where;

                data[0] = nan;
                data[count - 1] = nan;
                ASSERT_EQ (c.scale (1.0f, data, count), ok) << where;
                EXPECT_TRUE (std::isnan (data[0]) && std::isnan (data[count - 1])) << where << ": factor 1 leaves the data";

                // Infinity or NaN times zero is NaN, so the +0 expected below can only come from
                // writing zeros, not from multiplying. A factor of -0.0f must write +0 as well.
                data[0] = inf;
                for (float zero : { 0.0f, -0.0f })
                {
                    ASSERT_EQ (c.scale (zero, data, count), ok) << where;
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ (bitsOf (data[i]), 0u) << where << ": zero factor writes +0, index " << i;
                    // The pass has just cleared the buffer, so a NaN is put back for the next
                    // factor to overwrite.
                    data[count - 1] = nan;
                }
                // A finite first element shows that the NaN factor really was applied; with count
                // 1 it also replaces the NaN left by the loop.
                data[0] = 2.0f;
                ASSERT_EQ (c.scale (nan, data, count), ok) << where;
                EXPECT_TRUE (std::isnan (data[0]) && std::isnan (data[count - 1])) << where << ": a NaN factor multiplies";
                EXPECT_TRUE (buffer.intact()) << where;
            }
    }
}
} // namespace
