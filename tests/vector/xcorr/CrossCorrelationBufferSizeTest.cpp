/*
 * Checks how many work-buffer bytes crossCorrelateGetBufferSize asks for, and the plan sizes and
 * dispatch slots behind it. The expected total is rebuilt from its parts: three plan sizes, each
 * rounded up to 64 bytes, the rounded work arrays, and 64 bytes of slack. For type 13 the parts
 * come from the class's own realFftGetSize, for types 14, 19 and 20 from otherTypePlanSizes, whose
 * values are pinned in a table of their own. Selector 2 forces the FFT, so these tests get a
 * buffer at lengths where the automatic choice would need none.
 */
#include "vector/xcorr/CrossCorrelationTestSupport.h"

// The work-buffer size query, its plan sizes of the other data types and the dispatch rows.

namespace tmvtest::vector::xcorr
{
namespace
{
TEST (CrossCorrelationBufferSize, ArgumentTestsAndDataTypes)
{
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // A recognisable start value, which shows whether a refused call touched the output.
        std::int32_t bytes = 5;
        // The length is bad as well, so this shows that the null output pointer is tested first.
        EXPECT_EQ (crossCorrelateGetBufferSize (0, 10, 10, 0, 13, 0, nullptr), nullPointer);
        EXPECT_EQ (crossCorrelateGetBufferSize (0, 10, 10, 0, 13, 0, &bytes), badLength);
        EXPECT_EQ (crossCorrelateGetBufferSize (10, 10, 0, 0, 13, 0, &bytes), badLength);
        EXPECT_EQ (crossCorrelateGetBufferSize (10, 10, 10, 0, 13, 3, &bytes), badSelector);
        // Errors in the lengths or the selector leave the output alone, whereas the bad data type
        // below sets it to 0.
        EXPECT_EQ (bytes, 5);
        EXPECT_EQ (crossCorrelateGetBufferSize (10, 10, 10, 0, 12, 0, &bytes), badDataType);
        EXPECT_EQ (bytes, 0);
        // 300 lies between the thresholds of types 14 and 13, so the same lengths need a buffer
        // for the first and none for the second.
        EXPECT_EQ (crossCorrelateGetBufferSize (1000, 1000, 300, -100, 14, 0, &bytes), ok);
        EXPECT_GT (bytes, 0) << "type 14 threshold is 256";
        EXPECT_EQ (crossCorrelateGetBufferSize (1000, 1000, 300, -100, 13, 0, &bytes), ok);
        EXPECT_EQ (bytes, 0) << "type 13 threshold is 384";
        EXPECT_EQ (crossCorrelateGetBufferSize (1000, 1000, 500, -100, 19, 0, &bytes), ok);
        EXPECT_EQ (bytes, 0) << "type 19 threshold is 512";
        EXPECT_EQ (crossCorrelateGetBufferSize (1, 1, 1, 0, 13, 2, &bytes), ok);
        EXPECT_GT (bytes, 0) << "forced FFT at order 0";
        EXPECT_EQ (crossCorrelateGetBufferSize (10, 10, 5, 10, 13, 2, &bytes), ok);
        EXPECT_GT (bytes, 0) << "forced FFT asks for a buffer even without products";
        // Selector 0x10001 is accepted, unlike 3 above, and asks for no buffer.
        EXPECT_EQ (crossCorrelateGetBufferSize (10, 10, 5, 0x10000, 13, 0x10001, &bytes), ok);
        EXPECT_EQ (bytes, 0);
        for (const int type : { 13, 14, 19, 20 })
        {
            // Two inputs of 1000 overlap at 1000 + 1000 - 1 = 1999 lags, from -999 to 999, so this
            // asks for the full correlation.
            EXPECT_EQ (crossCorrelateGetBufferSize (1000, 1000, 1999, -999, type, 2, &bytes), ok) << "type " << type;
            EXPECT_GT (bytes, 0);
            EXPECT_EQ (bytes % 64, 0);
        }
    }
}

TEST (CrossCorrelationBufferSize, TotalsBeyondThirtyTwoBitsAreRefused)
{
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        std::int32_t bytes = 5;
        // The inputs need 2^28 points, and two float arrays of that size take 8 * 2^28 = 2^31
        // bytes, one more than a signed 32-bit count can hold.
        EXPECT_EQ (crossCorrelateGetBufferSize (1 << 27, 1 << 27, 1, 0, 13, 2, &bytes), badFftOrder) << "class " << cls;
        EXPECT_EQ (bytes, 0);
        // 2^26 points take 8 * 2^26 = 536870912 bytes for the arrays, which still fits; the plan
        // sizes come on top, hence the strict comparison below.
        EXPECT_EQ (crossCorrelateGetBufferSize (1 << 25, 1 << 25, 1, 0, 13, 2, &bytes), ok) << "class " << cls;
        EXPECT_GT (bytes, 8 << 26);
    }
}

using PlanSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;
// Indexed by class number, so the order of the initialisers matters.
const PlanSizeFn ownPlanSizes[7] = { class0::realFftGetSize, class1::realFftGetSize, class2::realFftGetSize, class3::realFftGetSize,
                                     class4::realFftGetSize, class5::realFftGetSize, class6::realFftGetSize };

// 32-bit real floats (type 13): the three plan sizes of the class's own real FFT (order, inverse
// scaled by 1/N, hint 0), each rounded to 64 bytes, two arrays of 2^order floats and the 64 bytes
// of alignment slack.
TEST (CrossCorrelationBufferSize, TypeThirteenIsTheClassOwnPlanSizesAndTwoArrays)
{
    // order is the expected FFT order, given by hand so that the test does not repeat the
    // library's own choice. For lengths 20 and 13 the result has exactly 32 points, which still
    // fits order 5.
    struct Row
    {
        int len1, len2, order;
    };
    // One shot at 2^order >= len1 + len2 - 1; overlap-save at one order above 2 x the shorter length.
    // clang-format off
    const Row rows[] = { { 1, 1, 0 }, { 2, 1, 1 }, { 3, 2, 2 }, { 20, 13, 5 }, { 40, 25, 6 }, { 100, 100, 8 },
                         { 5000, 5000, 14 }, { 40000, 30000, 17 }, { 3000, 12000, 14 }, { 88200, 88200, 18 },
                         { 192000, 192000, 19 }, { 384000, 384000, 20 }, { 1 << 20, 1 << 20, 21 } };
    // clang-format on
    auto r64 = [] (std::int64_t x) { return (x + 63) / 64 * 64; };
    for (const auto& entries : ownEntries())
        for (const auto& row : rows)
        {
            const std::string name = "class " + std::to_string (entries.cls) + " order " + std::to_string (row.order);
            std::int32_t s = 0, i = 0, w = 0;
            // Asks the class's own FFT directly, so that the expected total follows any change in
            // its plan sizes.
            ASSERT_EQ (ownPlanSizes[entries.cls](row.order, 2, 0, &s, &i, &w), ok) << name;
            std::int32_t bytes = 0;
            ASSERT_EQ (entries.bufferSize (row.len1, row.len2, 1, 0, 13, 2, &bytes), ok) << name;
            // Each part is rounded on its own before adding. At order 0 the two arrays need only 8
            // bytes but count as 64, and the slack adds another 64.
            EXPECT_EQ (bytes, r64 (s) + r64 (i) + r64 (w) + r64 (8 * (std::int64_t { 1 } << row.order)) + 64) << name;
            // The same query through the public entry must run this class's version and give the
            // same total.
            ClassScope scope (entries.cls);
            std::int32_t dispatched = 0;
            ASSERT_EQ (crossCorrelateGetBufferSize (row.len1, row.len2, 1, 0, 13, 2, &dispatched), ok) << name;
            EXPECT_EQ (dispatched, bytes) << name << " through the dispatch";
        }
}

TEST (CrossCorrelationBufferSize, OtherTypesTakeTheClassOwnPlanSizes)
{
    const int len = 5000;  // one shot, order 14
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const int type : { 14, 19, 20 })
        {
            std::int32_t bytes = 0, s = 0, i = 0, w = 0;
            ASSERT_EQ (crossCorrelateGetBufferSize (len, len, 10, 0, type, 2, &bytes), ok);
            // Order 14 is written out because 5000 + 5000 - 1 = 9999 points need 2^14 = 16384;
            // changing len may require changing it here and in the total below.
            ASSERT_EQ (tmv::vector::xcorr::otherTypePlanSizes (cls, type, 14, &s, &i, &w), ok);
            // Bytes of work array for each point, where type 13 has 8. At 16384 points types 14
            // and 19 need 262144 bytes and type 20 needs 524288.
            const std::int64_t element = type == 14 ? 16 : (type == 19 ? 16 : 32);
            // Rounds up to a multiple of 64: 0 stays 0, 64 stays 64 and 65 becomes 128.
            auto r64 = [] (std::int64_t x) { return (x + 63) / 64 * 64; };
            EXPECT_EQ (bytes, r64 (s) + r64 (i) + r64 (w) + r64 (element * 16384) + 64) << "class " << cls << " type " << type;
        }
    }
}

TEST (CrossCorrelationBufferSize, OtherTypePlanSizes)
{
    struct Row
    {
        int cls, type, order;
        VectorStatus status;
        // -1 in spec means that only success and a positive spec size are required. In rows with
        // an error status the sizes are placeholders and are not compared.
        std::int32_t spec, init, work;
    };
    // clang-format off
    const Row rows[] = {
        { 0, 14, 5, ok, 208, 0, 0 },         { 3, 20, 5, ok, 208, 0, 0 },       { 1, 19, 5, ok, 208, 0, 0 },
        { 5, 19, 5, ok, 512, 0, 0 },         { 6, 19, 5, ok, 512, 0, 0 },       { 5, 14, 6, ok, 208, 0, 0 },
        { 6, 20, 6, ok, 208, 0, 0 },         { 0, 14, 6, ok, 960, 0, 0 },       { 1, 14, 11, ok, 18816, 2176, 16448 },
        { 1, 20, 11, ok, 35200, 4224, 32832 }, { 1, 19, 11, ok, 34176, 4224, 16448 },
        { 1, 20, 27, ok, -1, -1, -1 },       { 0, 20, 27, badFftOrder, 0, 0, 0 }, { 3, 20, 27, badFftOrder, 0, 0, 0 },
        { 2, 14, -1, badFftOrder, 0, 0, 0 }, { 2, 14, 31, badFftOrder, 0, 0, 0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        std::int32_t s = 0, i = 0, w = 0;
        const auto status = tmv::vector::xcorr::otherTypePlanSizes (static_cast<ProcessorClass> (row.cls), row.type,
                                                                    row.order, &s, &i, &w);
        const std::string name = "class " + std::to_string (row.cls) + " type " + std::to_string (row.type) + " order "
                                 + std::to_string (row.order);
        // Stops at the first wrong status, since the sizes mean nothing if the call did not end as
        // expected.
        ASSERT_EQ (status, row.status) << name;
        if (row.status == ok && row.spec >= 0)
        {
            EXPECT_EQ (s, row.spec) << name;
            EXPECT_EQ (i, row.init) << name;
            EXPECT_EQ (w, row.work) << name;
        }
        else if (row.status == ok)
        {
            EXPECT_GT (s, 0) << name;
        }
    }
}

// Unlike the vector entries, where several classes share code, both functions here have a separate
// version in each of the seven classes.
TEST (CrossCorrelationDispatch, EverySlotIsItsOwnClass)
{
    using tmv::vector::testing::crossCorrelationDispatchTarget;
    struct Row
    {
        ProcessorClass cls;
        const void* correlate;
        const void* bufferSize;
    };
    const Row rows[] = {
        { sse2, reinterpret_cast<const void*> (class0::crossCorrelate), reinterpret_cast<const void*> (class0::crossCorrelateGetBufferSize) },
        { sse3, reinterpret_cast<const void*> (class1::crossCorrelate), reinterpret_cast<const void*> (class1::crossCorrelateGetBufferSize) },
        { ssse3, reinterpret_cast<const void*> (class2::crossCorrelate), reinterpret_cast<const void*> (class2::crossCorrelateGetBufferSize) },
        { ssse3Movbe, reinterpret_cast<const void*> (class3::crossCorrelate), reinterpret_cast<const void*> (class3::crossCorrelateGetBufferSize) },
        { sse41, reinterpret_cast<const void*> (class4::crossCorrelate), reinterpret_cast<const void*> (class4::crossCorrelateGetBufferSize) },
        { avx, reinterpret_cast<const void*> (class5::crossCorrelate), reinterpret_cast<const void*> (class5::crossCorrelateGetBufferSize) },
        { avx2, reinterpret_cast<const void*> (class6::crossCorrelate), reinterpret_cast<const void*> (class6::crossCorrelateGetBufferSize) },
    };
    for (const auto& row : rows)
    {
        // The first argument picks the function: false for the correlation, true for the buffer
        // size query.
        EXPECT_EQ (crossCorrelationDispatchTarget (false, row.cls), row.correlate) << "class " << row.cls;
        EXPECT_EQ (crossCorrelationDispatchTarget (true, row.cls), row.bufferSize) << "class " << row.cls;
    }
}
} // namespace
} // namespace tmvtest::vector::xcorr
