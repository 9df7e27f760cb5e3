/*
 * Checks the column stages of a complex float FFT for processor classes 1 to 6, reaching the
 * routines through a table of function pointers. Each test walks that table, skips classes the
 * processor lacks, runs routines on noise or labelled points and compares with a double-precision
 * reference or an exact layout rule. Point data is mostly group-split, `lanes` real parts followed
 * by `lanes` imaginary parts, and small helpers turn a point number into that position. The radix
 * passes take their rows in bit-reversed order and leave them in natural order; twiddles are
 * stored for the forward direction and conjugated for the inverse.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <iostream>
#include <limits>

namespace
{
using namespace tmvtest::fft;
using Complex = std::complex<double>;

using ColumnPass = void (*) (float*, const float*, std::int64_t, std::int64_t, const float*) noexcept;

/** The column machinery of one class, called directly. */
struct ColumnClass
{
    // Used for the processor query and in failure messages, so it must agree with the namespace
    // the pointers below come from. A mismatch could run instructions the processor does not have.
    int cls;
    // Run length of the split layout in points: 4 for classes 1 to 4, 8 for classes 5 and 6. The
    // reference and the index formulas below hold only if it matches the layout the routines use.
    int lanes;
    VectorStatus (*blockCopy) (const void*, void*, std::int32_t) noexcept;
    // In gather and scatter alike the strided array comes first and the packed block second,
    // followed by the row stride in points, the rows and the columns. Gather therefore writes
    // through its second pointer and scatter through its first.
    void (*gather) (const float*, float*, std::int64_t, int, int) noexcept;
    void (*scatter) (float*, const float*, std::int64_t, int, int, int) noexcept;
    // The four passes share one type, so the compiler cannot notice two of them being swapped.
    // Their order here has to match the order in the macro below.
    ColumnPass forward8;
    ColumnPass forward4;
    ColumnPass inverse8;
    ColumnPass inverse4;
    void (*block) (float*, int, const std::int32_t*) noexcept;
};

// Pastes n into the namespace name, so n must be a literal digit and not a variable or expression.
// The braces fill ColumnClass by position: a new field needs its entry at the same place here.
#define TMV_COLUMN_CLASS(n, lanes)                                                                               \
    ColumnClass                                                                                                  \
    {                                                                                                            \
        n, lanes, class##n::fftBlockCopy, class##n::complexFftGatherColumns, class##n::complexFftScatterColumns, \
            class##n::complexFftForwardColumnRadix8, class##n::complexFftForwardColumnRadix4,                    \
            class##n::complexFftInverseColumnRadix8, class##n::complexFftInverseColumnRadix4,                    \
            class##n::complexFftBitReverseBlock                                                                  \
    }

// clang-format off
const ColumnClass columnClasses[] = {
    TMV_COLUMN_CLASS (1, 4), TMV_COLUMN_CLASS (2, 4), TMV_COLUMN_CLASS (3, 4),
    TMV_COLUMN_CLASS (4, 4), TMV_COLUMN_CLASS (5, 8), TMV_COLUMN_CLASS (6, 8),
};
// clang-format on

bool supported (const ColumnClass& c)
{
    // The query has to come before the first call into a class, because an instruction the
    // processor does not know would end the whole test program instead of failing one test.
    if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
        return true;
    std::cout << "class " << c.cls << " skipped: not supported by this processor\n";
    return false;
}

/** Point p of a group-split array with runs of `lanes` points. */
Complex splitPoint (const float* data, int lanes, std::int64_t p)
{
    // Whole runs before p take 2 * lanes floats each, then p % lanes picks the lane. With 4 lanes,
    // point 6 gives 1 * 8 + 2 = 10, so its real part is at float 10 and its imaginary part at
    // float 14.
    const std::int64_t base = (p / lanes) * 2 * lanes + p % lanes;
    return { data[base], data[base + lanes] };
}

// Twiddle r for position p. Records are grouped by run of positions: for `lanes` neighbouring
// positions come their values of record 0, then those of record 1 and so on, each as a run of real
// parts and a run of imaginary parts.
Complex recordValue (const float* records, int lanes, std::int64_t p, int recordsPerRun, int r)
{
    // With 4 lanes and 7 records per run, position 5 and record 2 give 2 * 7 * 4 + 2 * 4 * 2 + 1 =
    // 73 for the real part and 77 for the imaginary part.
    const std::int64_t base = 2 * recordsPerRun * (p - p % lanes) + 2 * lanes * r + p % lanes;
    return { records[base], records[base + lanes] };
}

// Mirrors the low `bits` bits of k and drops higher ones. With 3 bits, 1 (001) becomes 4 (100) and
// 3 (011) becomes 6 (110). For k below 2^bits a second call gives k back, so the same function
// maps in both directions.
int reverseBits (int k, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((k >> b) & 1) << (bits - 1 - b);
    return r;
}

/** The radix-R column pass by its definition, in double precision. */
std::vector<Complex> referenceColumnPass (const std::vector<float>& data, const std::vector<float>& records, int lanes,
                                          int radix, std::int64_t span, std::int64_t groups, bool inverse)
{
    // A radix other than 8 is treated as having two index bits, so this reference is meant for
    // radix 8 and radix 4 alone.
    const int bits = radix == 8 ? 3 : 2;
    const double sign = inverse ? 1.0 : -1.0;
    std::vector<Complex> out (static_cast<std::size_t> (radix * span * groups));
    // A radix-4 pass over a single group stores two records for each position of the lower half
    // only. The upper half and the third power are derived, which leaves `span` records instead of
    // 3 * span.
    const bool halfStored = radix == 4 && groups == 1;
    for (std::int64_t g = 0; g < groups; ++g)
        for (std::int64_t p = 0; p < span; ++p)
        {
            Complex twiddle[8];
            twiddle[0] = 1.0;
            if (halfStored)
            {
                // Upper positions reuse the record of the position half a span below: with span
                // 16, position 11 reads record position 3.
                const std::int64_t q = p % (span / 2);
                Complex a = recordValue (records.data(), lanes, q, 2, 0);
                Complex b = recordValue (records.data(), lanes, q, 2, 1);
                if (p >= span / 2)
                {
                    // Moving up by span / 2 in a transform of 4 * span points adds 2 * pi / 8 to
                    // the angle of the first power and twice that to the second. Hence a turn by
                    // -pi / 4 here and by -i for b.
                    a *= std::polar (1.0, -M_PI / 4.0);
                    b *= Complex (0.0, -1.0);
                }
                twiddle[1] = a;
                twiddle[2] = b;
                twiddle[3] = a * b;
            }
            else
            {
                for (int q = 1; q < radix; ++q)
                    twiddle[q] = recordValue (records.data(), lanes, p, radix - 1, q - 1);
            }
            Complex y[8];
            for (int q = 0; q < radix; ++q)
            {
                // Input q of the butterfly is stored in row reverseBits (q): for radix 8, q = 1 is
                // read from row 4 and q = 3 from row 6. The output below goes to row j directly,
                // so the pass also puts the rows in order.
                const Complex x = splitPoint (data.data(), lanes, g * radix * span + reverseBits (q, bits) * span + p);
                // The records describe the forward direction, so the inverse conjugates them here
                // and flips the sign of the exponent below. Neither direction is scaled by 1 /
                // radix.
                y[q] = x * (inverse ? std::conj (twiddle[q]) : twiddle[q]);
            }
            for (int j = 0; j < radix; ++j)
            {
                Complex sum = 0.0;
                for (int q = 0; q < radix; ++q)
                    sum += y[q] * std::polar (1.0, sign * 2.0 * M_PI * j * q / radix);
                out[static_cast<std::size_t> (g * radix * span + j * span + p)] = sum;
            }
        }
    return out;
}

// One pass to run. A group is `radix` rows of `span` points, and the groups follow one another, so
// the data has radix * span * groups points. Radix 4 with one group selects the half-stored
// twiddle form.
struct PassCase
{
    int radix;
    std::int64_t span;
    std::int64_t groups;
};

// clang-format off
const PassCase passCases[] = {
    { 8, 8, 1 }, { 8, 16, 2 }, { 8, 32, 8 }, { 8, 128, 1 }, { 4, 8, 1 }, { 4, 16, 1 },
    { 4, 64, 1 }, { 4, 8, 4 }, { 4, 16, 16 }, { 4, 128, 2 },
};
// clang-format on

TEST (ComplexFftColumns, PassesMatchTheirDefinitionOnEveryClass)
{
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        for (const auto& row : passCases)
        {
            // Runs must be whole: the half-stored radix-4 pass needs span / 2 to be a multiple of the lanes.
            if (row.span % c.lanes != 0 || (row.radix == 4 && row.groups == 1 && (row.span / 2) % c.lanes != 0))
                continue;
            for (int inverse = 0; inverse < 2; ++inverse)
            {
                const std::int64_t points = row.radix * row.span * row.groups;
                const auto data = seededNoise (static_cast<std::size_t> (2 * points), static_cast<std::uint32_t> (points + row.radix));
                const bool halfStored = row.radix == 4 && row.groups == 1;
                // Radix 8 with span 16 needs 7 * 16 = 112 records, the half-stored radix-4 pass of
                // the same span just 16.
                const std::size_t recordCount = static_cast<std::size_t> (halfStored ? row.span : (row.radix - 1) * row.span);
                // Twiddle records: unit values, per run `lanes` cosines then `lanes` negated sines.
                std::vector<float> records (2 * recordCount);
                const auto angles = seededNoise (recordCount, static_cast<std::uint32_t> (recordCount + 5));
                for (std::size_t run = 0; run < recordCount / static_cast<std::size_t> (c.lanes); ++run)
                    for (int i = 0; i < c.lanes; ++i)
                    {
                        // The angles are noise and not the twiddles of a real transform, so a pass
                        // that fetched a neighbouring record would miss the reference instead of
                        // landing on a similar value.
                        const double a = 3.0 * angles[run * static_cast<std::size_t> (c.lanes) + static_cast<std::size_t> (i)];
                        records[2 * static_cast<std::size_t> (c.lanes) * run + static_cast<std::size_t> (i)] = static_cast<float> (std::cos (a));
                        records[2 * static_cast<std::size_t> (c.lanes) * run + static_cast<std::size_t> (c.lanes + i)] = static_cast<float> (-std::sin (a));
                    }
                // Computed from `data`, which stays untouched, because the pass overwrites its
                // buffer in place.
                const auto expected = referenceColumnPass (data, records, c.lanes, row.radix, row.span, row.groups, inverse != 0);

                GuardedBuffer buffer (4 * data.size(), 0);
                std::copy (data.begin(), data.end(), buffer.floats());
                ColumnPass pass = row.radix == 8 ? (inverse != 0 ? c.inverse8 : c.forward8) : (inverse != 0 ? c.inverse4 : c.forward4);
                // The second pointer is never read: a null one proves it.
                pass (buffer.floats(), nullptr, row.span, row.groups, records.data());

                const auto where = "class " + std::to_string (c.cls) + " radix " + std::to_string (row.radix) + " span "
                                   + std::to_string (row.span) + " groups " + std::to_string (row.groups)
                                   + (inverse != 0 ? " inverse" : " forward");
                double worst = 0.0;
                std::int64_t worstAt = 0;
                for (std::int64_t p = 0; p < points; ++p)
                {
                    const double e = std::abs (splitPoint (buffer.floats(), c.lanes, p) - expected[static_cast<std::size_t> (p)]);
                    if (e > worst)
                    {
                        worst = e;
                        worstAt = p;
                    }
                }
                // The limit grows with the number of terms per output: 1.6e-5 for radix 4 and
                // 3.2e-5 for radix 8. Tracking the worst point gives one message per case instead
                // of one per point.
                EXPECT_LE (worst, 4e-6 * row.radix) << where << ", worst at point " << worstAt;
                EXPECT_TRUE (buffer.intact()) << where;
            }
        }
    }
}

// With zero groups the passes must return without one butterfly. Neither the constant 3 in the
// data nor the twiddle 0.5 + 0.5i is neutral, so a group processed by mistake would change the
// values.
TEST (ComplexFftColumns, ZeroGroupsLeaveTheDataAlone)
{
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        std::vector<float> data (64, 3.0f);
        const std::vector<float> records (64, 0.5f);
        c.forward4 (data.data(), data.data(), 8, 0, records.data());
        c.inverse4 (data.data(), data.data(), 8, 0, records.data());
        c.forward8 (data.data(), data.data(), 8, 0, records.data());
        c.inverse8 (data.data(), data.data(), 8, 0, records.data());
        for (std::size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ (data[i], 3.0f) << "class " << c.cls << " index " << i;
    }
}

// The stride is the distance between row starts and `cols` the points moved per row, both counted
// in points. The columns in the table are multiples of 8, so they fill whole runs for 4 and for 8
// lanes.
struct GatherCase
{
    std::int64_t stride;
    int rows;
    int cols;
};

const GatherCase gatherCases[] = { { 8, 1, 8 }, { 64, 3, 16 }, { 40, 5, 24 }, { 4096, 64, 64 }, { 1000, 7, 8 } };

TEST (ComplexFftColumns, GatherAndScatterMoveExactlyTheirColumns)
{
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        for (const auto& row : gatherCases)
            for (std::size_t offset : { std::size_t { 0 }, std::size_t { 8 } })
            {
                const auto where = "class " + std::to_string (c.cls) + " stride " + std::to_string (row.stride) + " rows "
                                   + std::to_string (row.rows) + " cols " + std::to_string (row.cols) + " offset "
                                   + std::to_string (offset);
                // Two floats per point: stride 64 with 3 rows needs 384 floats, while the packed
                // block for 16 columns needs 96.
                const std::size_t stridedFloats = static_cast<std::size_t> (2 * row.stride * row.rows);
                const std::size_t blockFloats = static_cast<std::size_t> (2 * row.rows * row.cols);
                const auto strided = seededNoise (stridedFloats, 11u);
                GuardedBuffer source (4 * stridedFloats, offset);
                std::copy (strided.begin(), strided.end(), source.floats());
                GuardedBuffer block (4 * blockFloats, offset);
                c.gather (source.floats(), block.floats(), row.stride, row.rows, row.cols);
                // Gather is a plain copy that keeps the float order within a row, whatever layout
                // the row has. Comparing bit patterns catches a value that was altered on the way
                // yet still compares equal, such as a zero with the other sign.
                for (int r = 0; r < row.rows; ++r)
                    for (int f = 0; f < 2 * row.cols; ++f)
                        ASSERT_EQ (bitsOf (block.floats()[2 * r * row.cols + f]), bitsOf (strided[static_cast<std::size_t> (2 * r * row.stride + f)]))
                            << where << " gather row " << r << " float " << f;
                EXPECT_TRUE (block.intact()) << where;

                // Any nonzero flag interleaves.
                for (int interleave : { 0, 1, 2, -1 })
                {
                    // NaN marks the floats scatter has not written. Between the rows it must
                    // survive, and within the columns it would fail the bit comparison with the
                    // block.
                    const float sentinel = std::numeric_limits<float>::quiet_NaN();
                    GuardedBuffer target (4 * stridedFloats, offset);
                    std::fill (target.floats(), target.floats() + stridedFloats, sentinel);
                    c.scatter (target.floats(), block.floats(), row.stride, row.rows, row.cols, interleave);
                    for (int r = 0; r < row.rows; ++r)
                        for (std::int64_t f = 0; f < 2 * row.stride; ++f)
                        {
                            const float got = target.floats()[static_cast<std::size_t> (2 * r * row.stride + f)];
                            if (f >= 2 * row.cols)
                            {
                                ASSERT_TRUE (std::isnan (got)) << where << " scatter wrote between rows at " << r << ", " << f;
                                continue;
                            }
                            std::int64_t from = f;
                            if (interleave != 0)
                            {
                                const std::int64_t point = f / 2;
                                // Float f of an interleaved row belongs to point f / 2 and is real
                                // when f is even. With 4 lanes, f = 11 is the imaginary part of
                                // point 5, found in the split block at 1 * 8 + 1 + 4 = 13.
                                from = (point / c.lanes) * 2 * c.lanes + point % c.lanes + (f % 2) * c.lanes;
                            }
                            ASSERT_EQ (bitsOf (got), bitsOf (block.floats()[static_cast<std::size_t> (2 * r * row.cols + from)]))
                                << where << " scatter interleave " << interleave << " row " << r << " float " << f;
                        }
                    EXPECT_TRUE (target.intact()) << where;
                }
            }
    }
}

TEST (ComplexFftColumns, BlockCopyStatusesAndBytes)
{
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        std::vector<std::uint8_t> a (2000, 1), b (2000, 2);
        // A null pointer on either side and a length of zero or less have their own statuses, and
        // a refused call must not touch the destination.
        EXPECT_EQ (c.blockCopy (nullptr, b.data(), 8), nullPointer) << "class " << c.cls;
        EXPECT_EQ (c.blockCopy (a.data(), nullptr, 8), nullPointer) << "class " << c.cls;
        EXPECT_EQ (c.blockCopy (a.data(), b.data(), 0), badLength) << "class " << c.cls;
        EXPECT_EQ (c.blockCopy (a.data(), b.data(), -5), badLength) << "class " << c.cls;
        EXPECT_EQ (b[0], 2) << "class " << c.cls << ": a refused copy wrote";
        for (int bytes : { 1, 7, 64, 1000, 1999 })
            for (std::size_t offset : { std::size_t { 0 }, std::size_t { 3 } })
            {
                // 500 floats are 2000 bytes, enough for the longest copy of 1999 bytes.
                const auto noise = seededNoise (500, static_cast<std::uint32_t> (bytes));
                GuardedBuffer src (static_cast<std::size_t> (bytes), offset);
                // One byte further than the source, so the two sides differ in alignment and the
                // copy cannot rely on both being aligned together.
                GuardedBuffer dst (static_cast<std::size_t> (bytes), offset + 1);
                std::memcpy (src.bytes(), noise.data(), static_cast<std::size_t> (bytes));
                ASSERT_EQ (c.blockCopy (src.bytes(), dst.bytes(), bytes), ok);
                EXPECT_EQ (std::memcmp (src.bytes(), dst.bytes(), static_cast<std::size_t> (bytes)), 0)
                    << "class " << c.cls << " bytes " << bytes;
                EXPECT_TRUE (dst.intact()) << "class " << c.cls << " bytes " << bytes;
            }
    }
}

// Writes where splitPoint reads, so the two must keep the same formula. The values are narrowed to
// float; those passed in here, such as 3.5 and -1.25, survive that exactly.
void setSplitPoint (float* data, int lanes, std::int64_t p, Complex v)
{
    const std::int64_t base = (p / lanes) * 2 * lanes + p % lanes;
    data[base] = static_cast<float> (v.real());
    data[base + lanes] = static_cast<float> (v.imag());
}

/** A twiddle run of `records` values, every one exactly 1 (real 1, imaginary +0). */
std::vector<float> unitTwiddles (std::size_t records, int lanes)
{
    std::vector<float> run (2 * records, 0.0f);
    for (std::size_t r = 0; r < records / static_cast<std::size_t> (lanes); ++r)
        for (int i = 0; i < lanes; ++i)
            run[2 * static_cast<std::size_t> (lanes) * r + static_cast<std::size_t> (i)] = 1.0f;
    return run;
}

// With every twiddle 1 a radix-8 pass is the 8-point DFT of each column's rows taken in
// bit-reversed order; groups are transformed on their own with the same run.
TEST (ComplexFftColumns, UnitTwiddleRadix8IsTheDftOfBitReversedRowsPerGroup)
{
    const std::int64_t span = 16, groups = 3, points = 8 * span * groups;
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        // Seven records per position, shared by the three groups: the run is not repeated for each
        // group.
        const auto twiddles = unitTwiddles (static_cast<std::size_t> (7 * span), c.lanes);
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const auto where = "class " + std::to_string (c.cls) + (inverse != 0 ? " inverse" : " forward");
            const ColumnPass pass = inverse != 0 ? c.inverse8 : c.forward8;
            const auto data = seededNoise (static_cast<std::size_t> (2 * points), 77u);
            GuardedBuffer buffer (4 * data.size(), 0);
            std::copy (data.begin(), data.end(), buffer.floats());
            pass (buffer.floats(), buffer.floats(), span, groups, twiddles.data());
            const double sign = inverse != 0 ? 1.0 : -1.0;
            double worst = 0.0;
            for (std::int64_t q = 0; q < groups; ++q)
                for (std::int64_t p = 0; p < span; ++p)
                    for (int j = 0; j < 8; ++j)
                    {
                        Complex want = 0.0;
                        for (int k = 0; k < 8; ++k)
                            want += splitPoint (data.data(), c.lanes, (q * 8 + reverseBits (k, 3)) * span + p)
                                    * std::polar (1.0, sign * 2.0 * M_PI * j * k / 8.0);
                        // Row j of the output is bin j, while the sum above fetched input k from
                        // row reverseBits (k, 3). For k = 1 in group 2 that is row 2 * 8 + 4 = 20.
                        worst = std::max (worst, std::abs (splitPoint (buffer.floats(), c.lanes, (q * 8 + j) * span + p) - want));
                    }
            EXPECT_LE (worst, 2e-5) << where;
            EXPECT_TRUE (buffer.intact()) << where;

            // Changing the middle group changes nothing in the others, bit for bit.
            std::vector<float> first (buffer.floats(), buffer.floats() + data.size());
            // The buffer holds the first result by now, so the input has to be restored before the
            // second run. Points 128 to 255, the middle of three groups of 128, are then replaced.
            std::copy (data.begin(), data.end(), buffer.floats());
            for (std::int64_t v = 8 * span; v < 16 * span; ++v)
                setSplitPoint (buffer.floats(), c.lanes, v, Complex (3.5, -1.25));
            pass (buffer.floats(), buffer.floats(), span, groups, twiddles.data());
            for (std::int64_t v = 0; v < points; ++v)
            {
                if (v >= 8 * span && v < 16 * span)
                    continue;
                const std::int64_t f = (v / c.lanes) * 2 * c.lanes + v % c.lanes;
                ASSERT_EQ (bitsOf (buffer.floats()[f]), bitsOf (first[static_cast<std::size_t> (f)])) << where << " value " << v;
                ASSERT_EQ (bitsOf (buffer.floats()[f + c.lanes]), bitsOf (first[static_cast<std::size_t> (f + c.lanes)])) << where << " value " << v;
            }
        }
    }
}

// The final radix-4 form with every stored twiddle 1: plain 4-point butterflies on the first
// half of the sub-columns, the second half turned by sqrt(1/2)(1 - i) (power 1) and -i (power 2),
// conjugated in the inverse. An impulse on row 2 shows the constant's own bits.
TEST (ComplexFftColumns, FinalRadix4FormDerivesTheUpperHalfTwiddles)
{
    const std::int64_t span = 16, points = 4 * span;
    const float root = 0.70710677f;
    std::uint32_t rootBits;
    std::memcpy (&rootBits, &root, 4);
    // Makes sure the literal rounds to the expected float before its bits serve as the exact
    // answer further down.
    ASSERT_EQ (rootBits, 0x3F3504F3u);
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        // `span` records are two for each of the 8 lower positions, which is what the single-group
        // form reads.
        const auto twiddles = unitTwiddles (static_cast<std::size_t> (span), c.lanes);
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const auto where = "class " + std::to_string (c.cls) + (inverse != 0 ? " inverse" : " forward");
            const ColumnPass pass = inverse != 0 ? c.inverse4 : c.forward4;
            const double sign = inverse != 0 ? 1.0 : -1.0;
            const auto data = seededNoise (static_cast<std::size_t> (2 * points), 91u);
            GuardedBuffer buffer (4 * data.size(), 0);
            std::copy (data.begin(), data.end(), buffer.floats());
            pass (buffer.floats(), buffer.floats(), span, 1, twiddles.data());
            double worst = 0.0;
            for (std::int64_t p = 0; p < span; ++p)
            {
                const bool upper = p >= span / 2;
                const Complex s1 = upper ? std::polar (1.0, -M_PI / 4.0) : Complex (1.0);
                const Complex s2 = upper ? Complex (0.0, -1.0) : Complex (1.0);
                // Row 1 holds input 2 and so takes the second power, row 2 holds input 1 and takes
                // the first. That is why s2 stands before s1.
                const Complex w[4] = { 1.0, s2, s1, s1 * s2 }; // rows 0..3 in their stored order
                for (int j = 0; j < 4; ++j)
                {
                    Complex want = 0.0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const Complex t = inverse != 0 ? std::conj (w[i]) : w[i];
                        want += splitPoint (data.data(), c.lanes, i * span + p) * t
                                * std::polar (1.0, sign * 2.0 * M_PI * reverseBits (i, 2) * j / 4.0);
                    }
                    worst = std::max (worst, std::abs (splitPoint (buffer.floats(), c.lanes, j * span + p) - want));
                }
            }
            EXPECT_LE (worst, 1e-5) << where;

            // Row 2 impulse at an upper sub-column: row 0 receives exactly sqrt(1/2)(1 -+ i).
            std::fill (buffer.floats(), buffer.floats() + data.size(), 0.0f);
            // Position 11 is lane 3 of its run in the upper half, whether runs have 4 or 8 lanes.
            // The impulse lands on point 2 * 16 + 11 = 43, and row 0 receives the bare twiddle
            // because the other inputs are zero.
            const std::int64_t p = span / 2 + 3;
            setSplitPoint (buffer.floats(), c.lanes, 2 * span + p, Complex (1.0, 0.0));
            pass (buffer.floats(), buffer.floats(), span, 1, twiddles.data());
            const Complex y0 = splitPoint (buffer.floats(), c.lanes, p);
            EXPECT_EQ (bitsOf (static_cast<float> (y0.real())), rootBits) << where;
            // The forward twiddle has a negative imaginary part, so its sign bit is set; the
            // conjugated one of the inverse has the same magnitude bits without it.
            EXPECT_EQ (bitsOf (static_cast<float> (y0.imag())), (inverse != 0 ? 0u : 0x80000000u) | rootBits) << where;
            // The lower half keeps twiddle 1: the same impulse there gives exactly 1.
            std::fill (buffer.floats(), buffer.floats() + data.size(), 0.0f);
            setSplitPoint (buffer.floats(), c.lanes, 2 * span + 3, Complex (1.0, 0.0));
            pass (buffer.floats(), buffer.floats(), span, 1, twiddles.data());
            EXPECT_EQ (splitPoint (buffer.floats(), c.lanes, 3), Complex (1.0, 0.0)) << where;
            EXPECT_TRUE (buffer.intact()) << where;
        }
    }
}

/** The swap-pair table of a 4096-point block as the plans hold it after the coarse entries. */
std::vector<std::int32_t> blockSwapTable()
{
    // 4096 / 4 + 1 = 1025 entries plus 16 spare ones. The -1 fill keeps unwritten entries from
    // looking like a valid index.
    std::vector<std::int32_t> table (1025 + 16, -1);
    class0::realFftBuildBitReversePairs (12, reinterpret_cast<std::uint8_t*> (table.data()));
    return table;
}

// Point j labelled (j, -j - 0.5) ends up holding the label of rev12(j), whichever way the block's
// alignment (16, 8 or 4 bytes) makes the routine move its points.
TEST (ComplexFftColumns, BlockBitReversalAtEveryAlignment)
{
    const int count = 4096;
    const auto table = blockSwapTable();
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        for (std::size_t offset : { std::size_t { 0 }, std::size_t { 16 }, std::size_t { 8 }, std::size_t { 4 }, std::size_t { 12 } })
        {
            GuardedBuffer buffer (8 * count, offset);
            float* block = buffer.floats();
            for (int j = 0; j < count; ++j)
            {
                // Both labels are exact in float, since 4095.5 needs far fewer than 24 bits. The
                // extra half keeps the imaginary label from being a plain negation, so a mixed-up
                // pair of floats shows.
                block[2 * j] = static_cast<float> (j);
                block[2 * j + 1] = -static_cast<float> (j) - 0.5f;
            }
            c.block (block, count, table.data());
            const auto where = "class " + std::to_string (c.cls) + " offset " + std::to_string (offset);
            for (int j = 0; j < count; ++j)
            {
                // Point 1 must end up with label 2048, the mirror of 1 in 12 bits, and point 2048
                // with label 1.
                const int r = reverseBits (j, 12);
                ASSERT_EQ (block[2 * j], static_cast<float> (r)) << where << " point " << j;
                ASSERT_EQ (block[2 * j + 1], -static_cast<float> (r) - 0.5f) << where << " point " << j;
            }
            EXPECT_TRUE (buffer.intact()) << where;
        }
    }
}

// The single-group radix-4 pass of 16 positions reads its one 128-byte run of records (A, B) and
// serves positions 8 to 15 from them: NaN behind that run never reaches the output.
TEST (ComplexFftColumns, FinalRadix4ReadsOnlyItsFirstRun)
{
    const std::int64_t span = 16;
    for (const auto& c : columnClasses)
    {
        if (! supported (c))
            continue;
        // Whatever is not filled below stays NaN. One use of it in a butterfly would spread to the
        // output and fail the finiteness check.
        std::vector<float> records (256, std::numeric_limits<float>::quiet_NaN());
        const auto angles = seededNoise (32, 3u);
        // 32 floats: A then B for 8 positions in runs of the class's lanes.
        for (int i = 0; i < 16; ++i)
        {
            // With 4 lanes, records 0 to 3 are A and 4 to 7 are B for positions 0 to 3, and the
            // next eight serve positions 4 to 7. With 8 lanes the first run is A and the second B.
            const int run = i / c.lanes;
            const int lane = i % c.lanes;
            records[static_cast<std::size_t> (2 * c.lanes * run + lane)] = static_cast<float> (std::cos (3.0 * angles[static_cast<std::size_t> (i)]));
            records[static_cast<std::size_t> (2 * c.lanes * run + c.lanes + lane)] = static_cast<float> (-std::sin (3.0 * angles[static_cast<std::size_t> (i)]));
        }
        for (int inverse = 0; inverse < 2; ++inverse)
        {
            const auto where = "class " + std::to_string (c.cls) + (inverse != 0 ? " inverse" : " forward");
            const auto data = seededNoise (static_cast<std::size_t> (8 * span), 17u);
            // The reference wraps positions to the lower half, so it too stays within the 32
            // filled floats.
            const auto expected = referenceColumnPass (data, records, c.lanes, 4, span, 1, inverse != 0);
            std::vector<float> out (data);
            (inverse != 0 ? c.inverse4 : c.forward4) (out.data(), out.data(), span, 1, records.data());
            for (std::int64_t p = 0; p < 4 * span; ++p)
            {
                const Complex got = splitPoint (out.data(), c.lanes, p);
                ASSERT_TRUE (std::isfinite (got.real()) && std::isfinite (got.imag())) << where << " point " << p;
                EXPECT_LE (std::abs (got - expected[static_cast<std::size_t> (p)]), 1e-5) << where << " point " << p;
            }
        }
    }
}
} // namespace
