// Real FFT of classes 5 and 6: split steps and scaling against their formulas, and the three entries
// against FFTW in double precision and against class 0. Each class is checked on its own, and against
// the other where the two must agree bit for bit.

#include "vector/fft/RealFftAvxTestSupport.h"

#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftQuarterSine.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using namespace tmvtest::fft;
using namespace tmvtest::fft::avx;
using Complex = std::complex<double>;

// ---- split steps and scaling ----

std::vector<float> splitTableFor (const AvxRealFft& c, int order, bool forward, Plan*& keep)
{
    // The plan goes out through keep and belongs to the caller, who deletes it. The returned
    // vector is a copy of the table, so it stays valid after that delete.
    keep = new Plan (c, order, 8);
    const float* t = forward ? keep->spec->forwardPostprocessTable : keep->spec->inversePreprocessTable;
    // The table has two shapes. Up to order 18 it holds 2^(order-1) floats, 16 at order 5; above
    // that it is two-level, and order 19 gives 2 * (1024 + 128) = 2304 floats.
    const std::size_t floats = order <= 18 ? std::size_t { 1 } << (order - 1) : 2 * (1024 + (std::size_t { 1 } << order) / 4096);
    return std::vector<float> (t, t + floats);
}

// Runs the forward split alone on noise that stands for the half-length complex transform Z, and
// compares each bin with a formula evaluated in double. Orders 5, 6 and 9 use the single table and
// 19 the two-level one.
TEST (RealFftAvxSplit, ForwardStepAgainstItsFormula)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 5, 6, 9, 19 })
        {
            Plan* plan = nullptr;
            const auto table = splitTableFor (c, order, true, plan);
            delete plan;
            // m counts complex points, half the real length: order 5 gives m = 16 and a buffer of
            // 32 floats.
            const int m = 1 << (order - 1);
            auto z = seededNoise (2 * static_cast<std::size_t> (m), 40u + static_cast<std::uint32_t> (order));
            auto x = z;
            c.forwardSplit (x.data(), m, 1, table.data());
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            // Element 0 is outside the split's range and must come back with the same bits.
            // Comparing bits also tells -0 from +0, which a plain float comparison would not.
            EXPECT_EQ (bitsOf (x[0]), bitsOf (z[0])) << row;
            EXPECT_EQ (bitsOf (x[1]), bitsOf (z[1])) << row;
            for (int k = 1; k < m; ++k)
            {
                // Bin k is built from Z(k) and its mirror Z(m - k). For m = 16 and k = 1 these are
                // floats 2, 3 and 30, 31, so an in-place step has to read both ends before it
                // writes either.
                const Complex zk (z[2 * k], z[2 * k + 1]);
                const Complex zm (z[2 * (m - k)], z[2 * (m - k) + 1]);
                // With N = 2m this is exp(-2 pi i k / N), computed directly for each k so that the
                // reference does not depend on the table under test.
                const Complex w = std::polar (1.0, -M_PI * k / m);
                const Complex expected = 0.5 * (zk + std::conj (zm)) - Complex (0.0, 0.5) * w * (zk - std::conj (zm));
                ASSERT_NEAR (x[2 * k], expected.real(), 2e-6) << row << " k " << k;
                ASSERT_NEAR (x[2 * k + 1], expected.imag(), 2e-6) << row << " k " << k;
            }
            // The middle element is conj(Z(M/2)) exactly.
            EXPECT_EQ (x[m], z[m]) << row;
            // At k = M/2 the factor w is -i, so the formula reduces to re - i im. Its real part
            // sits at float 2 * (M/2) = M, and no rounding is involved, hence equality instead of
            // a tolerance.
            EXPECT_EQ (x[m + 1], -z[m + 1]) << row;
        }
    }
}

// Checks the inverse split four ways: against its formula, for leaving element 0 of the output
// unwritten, for equal bits in place and out of place, and for equal bits between the two classes
// at order 19.
TEST (RealFftAvxSplit, InverseStepFormulaPlacementAndClassAgreement)
{
    // Indexed by class number minus 5. An entry stays empty if its class has produced no result,
    // which the comparison at the end tests for.
    std::vector<float> results[2];
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 5, 8, 19 })
        {
            Plan* plan = nullptr;
            const auto table = splitTableFor (c, order, false, plan);
            delete plan;
            const int m = 1 << (order - 1);
            const auto x = seededNoise (2 * static_cast<std::size_t> (m), 60u + static_cast<std::uint32_t> (order));
            // The 7.0 fill is a marker: wherever it survives, the split did not write.
            std::vector<float> y (x.size(), 7.0f);
            c.inverseSplit (x.data(), y.data(), m, -1, table.data());
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            EXPECT_EQ (y[0], 7.0f) << row;
            EXPECT_EQ (y[1], 7.0f) << row;
            for (int k = 1; k < m; ++k)
            {
                const Complex xk (x[2 * k], x[2 * k + 1]);
                const Complex xm (x[2 * (m - k)], x[2 * (m - k) + 1]);
                // This formula has no factor 0.5, so it undoes the forward step up to a factor of
                // 2: fed with the forward split's output it gives 2 Z(k). The larger values are
                // why the tolerance is 4e-6 here and 2e-6 in the forward test.
                const Complex t = Complex (0.0, 1.0) * std::polar (1.0, M_PI * k / m) * (xk - std::conj (xm));
                const Complex expected = xk + std::conj (xm) + t;
                ASSERT_NEAR (y[2 * k], expected.real(), 4e-6) << row << " k " << k;
                ASSERT_NEAR (y[2 * k + 1], expected.imag(), 4e-6) << row << " k " << k;
            }
            // At k = M/2 the rotation gives t = -2i im, so the result is twice the conjugate.
            // Doubling a float is exact, so equality can be required.
            EXPECT_EQ (y[m], 2.0f * x[m]) << row;
            EXPECT_EQ (y[m + 1], -2.0f * x[m + 1]) << row;

            auto inPlace = x;
            c.inverseSplit (inPlace.data(), inPlace.data(), m, -1, table.data());
            // The comparison starts at float 2 because the first pair differs by design: y still
            // holds the 7.0 marker there, while the in-place buffer holds the input.
            for (std::size_t i = 2; i < x.size(); ++i)
                ASSERT_EQ (bitsOf (inPlace[i]), bitsOf (y[i])) << row << " in place, float " << i;
            if (order == 19)
                results[c.entries.cls - 5] = y;
        }
    }
    // With only one class available there is nothing to compare, and the formula checks above have
    // already covered that class.
    if (results[0].empty() || results[1].empty())
        return;
    for (std::size_t i = 0; i < results[0].size(); ++i)
        ASSERT_EQ (bitsOf (results[0][i]), bitsOf (results[1][i])) << "class 6 inverse step differs from class 5 at " << i;
}

// Covers the scaling routine from its argument checks through the special factors 1, 0 and NaN to
// a sweep over lengths and alignments.
TEST (RealFftAvxSplit, ScaleRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        const std::string name = c.entries.name;
        std::vector<float> data (128, 1.0f);
        // A null pointer and a length of zero or less are reported by status, and the data must
        // stay as it was.
        EXPECT_EQ (c.scale (2.0f, nullptr, 4), nullPointer) << name;
        EXPECT_EQ (c.scale (2.0f, data.data(), 0), badLength) << name;
        EXPECT_EQ (c.scale (2.0f, data.data(), -3), badLength) << name;
        EXPECT_EQ (data[0], 1.0f) << name;

        data[3] = nan;
        EXPECT_EQ (c.scale (1.0f, data.data(), 64), ok) << name;
        EXPECT_TRUE (std::isnan (data[3])) << name << ": scaling by 1 must leave the data alone";
        for (float zero : { 0.0f, -0.0f })
        {
            // A plain multiplication by zero would turn NaN and the infinities into NaN and -2
            // into -0. Requiring all-zero bits for both signs of zero shows that this case has to
            // be a fill, not a product.
            std::vector<float> v = { nan, inf, -inf, -2.0f, 3.0f };
            EXPECT_EQ (c.scale (zero, v.data(), 5), ok) << name;
            for (float e : v)
                EXPECT_EQ (bitsOf (e), 0u) << name << ": scaling by zero writes +0";
        }
        std::vector<float> v = { 1.0f, -2.0f };
        // A NaN factor must reach the data. It compares unequal to both 0 and 1, so it must not
        // fall into either shortcut.
        EXPECT_EQ (c.scale (nan, v.data(), 2), ok) << name;
        EXPECT_TRUE (std::isnan (v[0]) && std::isnan (v[1])) << name;

        // Every length and start alignment: exact products, nothing outside touched (lengths 16-32
        // take the class-6 no-head range).
        const auto input = seededNoise (140, 3u);
        for (int lead = 0; lead < 8; ++lead)
            for (int count = 1; count <= 100; ++count)
            {
                std::vector<float> buffer (input);
                auto address = reinterpret_cast<std::uintptr_t> (buffer.data());
                // The first term counts the floats up to the next 32-byte boundary; 8 more leave a
                // guard zone in front, and lead then shifts the start off the boundary. For an
                // address that is 16 past a boundary this is 4 + 8 + lead. The largest start is
                // 22, so 100 elements end at 122, inside the 140.
                const int start = static_cast<int> (((32 - address % 32) % 32) / 4) + 8 + lead;
                ASSERT_EQ (c.scale (0.37f, buffer.data() + start, count), ok);
                for (int i = 0; i < 140; ++i)
                {
                    const bool inside = i >= start && i < start + count;
                    // The expected value is one float multiplication, so the vector body and the
                    // scalar ends must round alike. Outside the range the input bits must survive,
                    // which catches writes before or after it.
                    ASSERT_EQ (bitsOf (buffer[static_cast<std::size_t> (i)]), bitsOf (inside ? input[static_cast<std::size_t> (i)] * 0.37f : input[static_cast<std::size_t> (i)]))
                        << name << " lead " << lead << " count " << count << " index " << i;
                }
            }
    }
}

// ---- the three entries ----

/** Runs entry 0 forward, 1 inverse, 2 inverse from the symmetric spectrum. */
std::vector<float> runEntry (const RealFftClass& c, const RealFftSpec* spec, int entry, const std::vector<float>& packed,
                             std::uint8_t* work, bool inPlace, std::size_t lead)
{
    // Packed spectra hold bin 0 in float 0, bin N/2 in float 1 and then re, im pairs. Entries 0
    // and 1 take the array as it is; entry 2 needs it spread out to n + 2 floats.
    const std::size_t n = packed.size();
    std::vector<float> input = packed;
    if (entry == 2)
    {
        // For n = 4, packed {a, b, c, d} becomes {a, NaN, c, d, b, 1e30}. At n = 1 there is no bin
        // N/2 to move, so only float 0 is carried over.
        input.assign (n + 2, 0.0f);
        input[0] = packed[0];
        if (n > 1)
            input[n] = packed[1];
        for (std::size_t i = 2; i < n; ++i)
            input[i] = packed[i];
        // The imaginary parts of bins 0 and N/2 are zero for a real signal, and the entry must
        // ignore what is stored there. If it read them, the NaN or the huge value would show in
        // the output.
        input[1] = std::numeric_limits<float>::quiet_NaN();
        input[n + 1] = 1.0e30f;
    }
    // The 16 spare floats leave room for lead, which moves the data off its natural alignment by 4
    // bytes per step.
    std::vector<float> src (input.size() + 16), dst (n + 16);
    std::copy (input.begin(), input.end(), src.begin() + static_cast<std::ptrdiff_t> (lead));
    float* s = src.data() + lead;
    float* d = inPlace ? s : dst.data() + lead;
    const decltype (c.forward) entries[] = { c.forward, c.inverse, c.inverseFromSymmetric };
    EXPECT_EQ (entries[entry](s, d, spec, work), ok);
    // Only n floats are results. After an in-place run from the symmetric spectrum the buffer has
    // two more, and these are left out.
    return std::vector<float> (d, d + n);
}

// Runs each combination of order, scaling flag and entry against FFTW, then repeats chosen orders
// with other buffer placements and requires identical bytes.
TEST (RealFftAvxTransforms, EveryOrderFlagAndEntryAgainstFftw)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 0; order <= 20; ++order)
            for (int flag : { 1, 2, 4, 8 })
            {
                Plan plan (c, order, flag);
                const std::size_t n = std::size_t { 1 } << order;
                // The 64 extra bytes make room for the shifted pointer below and keep the buffer
                // non-empty when the plan asks for no work, so the first run really passes a
                // non-null pointer.
                std::vector<std::uint8_t> work (static_cast<std::size_t> (plan.workBytes) + 64);
                const auto x = seededNoise (n, 100u + static_cast<std::uint32_t> (order * 8 + flag));
                for (int entry = 0; entry < 3; ++entry)
                {
                    auto expected = entry == 0 ? fftwRealForward (x) : fftwRealInverse (x);
                    // Flag 1 scales forward only, 2 inverse only, 4 both directions and 8 neither.
                    // Entries 1 and 2 are both inverses and share the second rule.
                    const bool scaled = entry == 0 ? (flag == 1 || flag == 4) : (flag == 2 || flag == 4);
                    // The factor is read from the plan, so the reference includes the float
                    // rounding of that factor, and the error measured is that of the transform.
                    if (scaled)
                        for (auto& v : expected)
                            v *= static_cast<double> (plan.spec->scale);
                    const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " flag "
                                            + std::to_string (flag) + " entry " + std::to_string (entry);
                    // The reference run has work memory, source and destination each moved by 4
                    // bytes from the start of their storage.
                    const auto supplied = runEntry (c.entries, plan.spec, entry, x, work.data() + 4, false, 1);
                    EXPECT_LE (relativeRmsError (supplied.data(), expected, n), toleranceForOrder (order)) << row;
                    if (order == 2 || order == 4 || order == 5 || order == 7 || order == 8 || order == 12 || order == 19)
                    {
                        // With null work the entry has to find its own memory. Running in place at
                        // the same time changes a second condition, and the bytes must still
                        // match.
                        const auto none = runEntry (c.entries, plan.spec, entry, x, nullptr, true, 3);
                        EXPECT_EQ (std::memcmp (none.data(), supplied.data(), 4 * n), 0) << row << ": null work in place";
                        const auto aligned = runEntry (c.entries, plan.spec, entry, x, work.data(), false, 0);
                        EXPECT_EQ (std::memcmp (aligned.data(), supplied.data(), 4 * n), 0) << row << ": aligned";
                    }
                }
            }
    }
}

TEST (RealFftAvxTransforms, AgreeWithClassZero)
{
    // Class 0 serves as an independent reference beside FFTW. Its plan is built separately, since
    // each class's entries are given a plan made for that class.
    const RealFftClass& zero = realFftClassesWithKernels()[0];
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 0; order <= 19; ++order)
            for (int flag : { 1, 2, 4, 8 })
            {
                Plan plan (c, order, flag);
                BuiltPlan reference (zero, order, flag);
                ASSERT_EQ (reference.status, ok);
                const std::size_t n = std::size_t { 1 } << order;
                const auto x = seededNoise (n, 7u + static_cast<std::uint32_t> (order));
                for (int entry = 0; entry < 3; ++entry)
                {
                    const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " flag "
                                            + std::to_string (flag) + " entry " + std::to_string (entry);
                    const auto ours = runEntry (c.entries, plan.spec, entry, x, nullptr, false, 1);
                    const auto theirs = runEntry (zero, reference.spec, entry, x, nullptr, false, 0);
                    std::vector<double> expected (theirs.begin(), theirs.end());
                    // Both results carry rounding error of their own, so the allowed distance
                    // between them is twice that of one result against an exact reference.
                    EXPECT_LE (relativeRmsError (ours.data(), expected, n), 2 * toleranceForOrder (order)) << row;
                }
            }
    }
}

// One graph serves both classes up to 8 points, so every entry gives the same bits there.
TEST (RealFftAvxTransforms, ClassesFiveAndSixAgreeBitwiseAtOrdersZeroToThree)
{
    if (! runs (avxClasses[0]) || ! runs (avxClasses[1]))
        GTEST_SKIP() << "needs classes 5 and 6";
    for (int order = 0; order <= 3; ++order)
        for (int flag : { 1, 2, 4, 8 })
        {
            Plan five (avxClasses[0], order, flag), six (avxClasses[1], order, flag);
            const auto x = seededNoise (std::size_t { 1 } << order, 40u + static_cast<std::uint32_t> (order));
            for (int entry = 0; entry < 3; ++entry)
            {
                const auto a = runEntry (avxClasses[0].entries, five.spec, entry, x, nullptr, false, 1);
                // Class 6 runs in place with a different lead than class 5, so equal bytes also
                // show that placement does not affect these small orders.
                const auto b = runEntry (avxClasses[1].entries, six.spec, entry, x, nullptr, true, 2);
                EXPECT_EQ (std::memcmp (a.data(), b.data(), 4 * a.size()), 0) << "order " << order << " flag " << flag << " entry " << entry;
            }
        }
}

// Checks properties that need no reference library. The smallest order is 2 because the impulse
// sits at sample 3 and so needs at least 4 samples.
TEST (RealFftAvxTransforms, LinearityImpulseShiftAndRoundTrip)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 2, 3, 4, 5, 6, 7, 8, 12, 19 })
        {
            // Flag 2 leaves the forward direction unscaled and scales the inverse by 1/N, so
            // forward followed by inverse returns the input itself.
            Plan plan (c, order, 2);
            const std::size_t n = std::size_t { 1 } << order;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            const auto a = seededNoise (n, 1u), b = seededNoise (n, 2u);
            std::vector<float> sum (n), fa (n), fb (n), fs (n);
            for (std::size_t i = 0; i < n; ++i)
                sum[i] = a[i] - 0.5f * b[i];
            c.entries.forward (a.data(), fa.data(), plan.spec, nullptr);
            c.entries.forward (b.data(), fb.data(), plan.spec, nullptr);
            c.entries.forward (sum.data(), fs.data(), plan.spec, nullptr);
            std::vector<double> combined (n);
            // The combination is formed in double so that the reference adds next to no rounding
            // of its own.
            for (std::size_t i = 0; i < n; ++i)
                combined[i] = static_cast<double> (fa[i]) - 0.5 * static_cast<double> (fb[i]);
            EXPECT_LE (relativeRmsError (fs.data(), combined, n), toleranceForOrder (order)) << row << " linearity";

            // An impulse at sample s gives the phase ramp exp(-2 pi i k s / N).
            const std::size_t shift = 3;
            std::vector<float> impulse (n, 0.0f), spectrum (n);
            impulse[shift] = 1.0f;
            c.entries.forward (impulse.data(), spectrum.data(), plan.spec, nullptr);
            EXPECT_NEAR (spectrum[0], 1.0f, 1e-6) << row;
            // Float 1 holds bin N/2, where the ramp is (-1)^shift, which is -1 for shift 3.
            EXPECT_NEAR (spectrum[1], -1.0f, 1e-6) << row;
            for (std::size_t k = 1; k < n / 2; ++k)
            {
                // The product is reduced modulo N before it becomes an angle, which keeps the
                // argument within one turn. For N = 8 and k = 3, 9 mod 8 = 1 gives -pi/4.
                const double angle = -2.0 * M_PI * static_cast<double> ((k * shift) % n) / static_cast<double> (n);
                ASSERT_NEAR (spectrum[2 * k], std::cos (angle), 2e-6) << row << " k " << k;
                ASSERT_NEAR (spectrum[2 * k + 1], std::sin (angle), 2e-6) << row << " k " << k;
            }

            std::vector<float> back (n);
            c.entries.inverse (fa.data(), back.data(), plan.spec, nullptr);
            EXPECT_LE (relativeRmsError (back.data(), a, n), toleranceForOrder (order)) << row << " round trip";
        }
    }
}

TEST (RealFftAvxTransforms, TwoLevelBinsAtTheCoarseBoundary)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        Plan plan (c, 19, 8);
        const std::size_t n = std::size_t { 1 } << 19;
        std::vector<float> x (n);
        // The two tones lie on either side of the step from 1024 to 1025: the cosine gives a real
        // peak of N/2 = 262144 in bin 1024, the half-amplitude sine an imaginary peak of -N/4 =
        // -131072 in bin 1025.
        for (std::size_t i = 0; i < n; ++i)
            x[i] = static_cast<float> (std::cos (2.0 * M_PI * 1024.0 * static_cast<double> (i) / static_cast<double> (n))
                                       + 0.5 * std::sin (2.0 * M_PI * 1025.0 * static_cast<double> (i) / static_cast<double> (n)));
        std::vector<float> spectrum (n);
        ASSERT_EQ (c.entries.forward (x.data(), spectrum.data(), plan.spec, nullptr), ok);
        const auto expected = fftwRealForward (x);
        // The peaks are N/2 and N/4; float rounding allows about 1e-7 of the peak.
        const double tolerance = 1e-7 * static_cast<double> (n);
        // Bins 1023 and 1026 should be close to zero, so a wrong factor at the boundary would show
        // there as leakage as well as in the peaks.
        for (std::size_t k : { 1023u, 1024u, 1025u, 1026u })
        {
            EXPECT_NEAR (spectrum[2 * k], expected[2 * k], tolerance) << c.entries.name << " bin " << k;
            EXPECT_NEAR (spectrum[2 * k + 1], expected[2 * k + 1], tolerance) << c.entries.name << " bin " << k;
        }
    }
}
void* failingAllocate (std::size_t) { return nullptr; }
void* failingAllocateZeroed (std::size_t, std::size_t) { return nullptr; }
void* failingReallocate (void*, std::size_t) { return nullptr; }
// The allocators above hand out nothing, so there is nothing to release.
void releaseNothing (void*) {}

TEST (RealFftAvxTransforms, StatusesComeBeforeAnyOutput)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 7, 8, 19 })
        {
            Plan plan (c, order, 2);
            const std::size_t n = std::size_t { 1 } << order;
            // The source has two floats more than the transform length because the symmetric entry
            // reads n + 2. The value 42 marks the destination as untouched.
            std::vector<float> src (n + 2, 1.0f), dst (n, 42.0f);
            std::vector<std::uint8_t> cleared (256, 0);
            // Picks the first 64-byte aligned address inside the zeroed block, so the refusal
            // comes from the contents and not from poor alignment.
            auto* notAPlan = reinterpret_cast<const RealFftSpec*> (cleared.data() + (64 - reinterpret_cast<std::uintptr_t> (cleared.data()) % 64) % 64);
            const decltype (c.entries.forward) entries[] = { c.entries.forward, c.entries.inverse, c.entries.inverseFromSymmetric };
            for (int e = 0; e < 3; ++e)
            {
                const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " entry " + std::to_string (e);
                EXPECT_EQ (entries[e](src.data(), dst.data(), nullptr, nullptr), nullPointer) << row;
                EXPECT_EQ (entries[e](src.data(), dst.data(), notAPlan, nullptr), specMismatch) << row;
                EXPECT_EQ (entries[e](nullptr, dst.data(), plan.spec, nullptr), nullPointer) << row;
                EXPECT_EQ (entries[e](src.data(), nullptr, plan.spec, nullptr), nullPointer) << row;
                static const AllocatorHooks hooks { failingAllocate, failingAllocateZeroed, failingReallocate, releaseNothing };
                tmv::vector::testing::setAllocatorHooks (&hooks);
                // The hooks are in force for this one call and are removed before its status is
                // checked.
                const VectorStatus status = entries[e](src.data(), dst.data(), plan.spec, nullptr);
                tmv::vector::testing::setAllocatorHooks (nullptr);
                // A plan that needs no work memory has nothing to allocate and succeeds even now;
                // one that needs some must report the failure.
                EXPECT_EQ (status, plan.spec->workBytes > 0 ? noMemory : ok) << row;
                if (plan.spec->workBytes > 0)
                {
                    // This covers the calls with bad arguments above too, since they share the
                    // destination. It applies only where the last call failed, because a
                    // successful one has overwritten the marker.
                    EXPECT_TRUE (std::all_of (dst.begin(), dst.end(), [] (float v) { return v == 42.0f; })) << row;
                }
                // Restores the marker for the next entry after a call that may have written its
                // result.
                std::fill (dst.begin(), dst.end(), 42.0f);
            }
        }
    }
}
} // namespace
