#include "vector/xcorr/CrossCorrelationSiblingRoutines.h"

#include "vector/VectorTestSupport.h"
#include "vector/base/ProcessorClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The sibling lag kernels of classes 1-2, driven directly per class against a plain
// scalar reference accumulated in long double (at least double precision).
//
// Tolerance, from the element type's epsilon (FLT_EPSILON for complex single and for the float
// results of the 16-bit kernels, DBL_EPSILON for double and complex double): each real or
// imaginary part of an output with n products may differ from the reference by
// 8 eps (sqrt (n) + 2) sum |a| |b| over its products, a (deterministic, seeded) allowance for the
// roundings of one product per term and of the running sums in any order. Inputs whose partial
// sums are all exact (small integers; the 16-bit extremes chosen below) must come out exactly.

namespace tmvtest::vector::xcorr
{
namespace
{
using tmv::vector::xcorr::Complex32;
using tmv::vector::xcorr::Complex64;
namespace v = tmv::vector;

using Cx = std::complex<long double>;

inline Cx toCx (const Complex32& x) { return { x.re, x.im }; }
inline Cx toCx (const Complex64& x) { return { x.re, x.im }; }
inline Cx toCx (double x) { return { x, 0.0L }; }
inline Cx toCx (float x) { return { x, 0.0L }; }
inline Cx toCx (std::int16_t x) { return { static_cast<long double> (x), 0.0L }; }

enum Shape
{
    trailingShape,
    leadingShape,
    fullSecondShape,
    fullFirstShape
};
const char* const shapeNames[] = { "trailing", "leading", "full second longer", "full first longer" };

template <class In, class Out>
struct KernelSet
{
    using Kernel = void (*) (const In*, const In*, std::int64_t, Out*, std::int32_t) noexcept;
    ProcessorClass cls;
    Kernel kernels[4];  // indexed by Shape
};

/** Per element type: the output type, epsilon, plain-loop limits, seeded values and the kernels. */
template <class In>
struct Element;

#define TMV_SIBLING_SETS(Suffix)                                                                                          \
    static std::vector<KernelSet<In, Out>> sets()                                                                         \
    {                                                                                                                     \
        std::vector<KernelSet<In, Out>> s;                                                                                \
        if (v::testing::processorSupports (v::sse3))                                                                      \
            s.push_back ({ v::sse3,                                                                                       \
                           { v::class1::crossCorrelateTrailingLags##Suffix, v::class1::crossCorrelateLeadingLags##Suffix, \
                             v::class1::crossCorrelateFullLagsSecondLonger##Suffix,                                       \
                             v::class1::crossCorrelateFullLagsFirstLonger##Suffix } });                                   \
        if (v::testing::processorSupports (v::ssse3))                                                                     \
            s.push_back ({ v::ssse3,                                                                                      \
                           { v::class2::crossCorrelateTrailingLags##Suffix, v::class2::crossCorrelateLeadingLags##Suffix, \
                             v::class2::crossCorrelateFullLagsSecondLonger##Suffix,                                       \
                             v::class2::crossCorrelateFullLagsFirstLonger##Suffix } });                                   \
        return s;                                                                                                         \
    }

template <>
struct Element<Complex32>
{
    using In = Complex32;
    using Out = Complex32;
    static constexpr const char* name = "complex float";
    static constexpr double eps = FLT_EPSILON;
    static constexpr int plainOverlap = 4, plainCount = 4, scalarBytes = 4;
    static In random (std::mt19937& rng)
    {
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        const float re = d (rng);
        return { re, d (rng) };
    }
    static In smallInteger (std::mt19937& rng)
    {
        std::uniform_int_distribution<int> d (-8, 8);
        const int re = d (rng);
        return { static_cast<float> (re), static_cast<float> (d (rng)) };
    }
    /** The plain loop's step, acc += a x conj (b) or conj (a) x b, in single precision. */
    static void plainStep (Out& acc, const In& w, const In& t, bool conjugateWindow)
    {
        const float re = w.re * t.re + w.im * t.im;
        const float im = conjugateWindow ? w.re * t.im - w.im * t.re : w.im * t.re - w.re * t.im;
        acc.re += re;
        acc.im += im;
    }
    static Out zero() { return { 0.0f, 0.0f }; }
    static Out filled (float x) { return { x, -x }; }
    TMV_SIBLING_SETS (ComplexFloat)
};

template <>
struct Element<double>
{
    using In = double;
    using Out = double;
    static constexpr const char* name = "double";
    static constexpr double eps = DBL_EPSILON;
    static constexpr int plainOverlap = 7, plainCount = 4, scalarBytes = 8;
    static In random (std::mt19937& rng) { return std::uniform_real_distribution<double> (-1.0, 1.0) (rng); }
    static In smallInteger (std::mt19937& rng) { return std::uniform_int_distribution<int> (-8, 8) (rng); }
    static void plainStep (Out& acc, In w, In t, bool) { acc += w * t; }
    static Out zero() { return 0.0; }
    static Out filled (float x) { return x; }
    TMV_SIBLING_SETS (Double)
};

template <>
struct Element<Complex64>
{
    using In = Complex64;
    using Out = Complex64;
    static constexpr const char* name = "complex double";
    static constexpr double eps = DBL_EPSILON;
    static constexpr int plainOverlap = 3, plainCount = 3, scalarBytes = 8;
    static In random (std::mt19937& rng)
    {
        std::uniform_real_distribution<double> d (-1.0, 1.0);
        const double re = d (rng);
        return { re, d (rng) };
    }
    static In smallInteger (std::mt19937& rng)
    {
        std::uniform_int_distribution<int> d (-8, 8);
        const int re = d (rng);
        return { static_cast<double> (re), static_cast<double> (d (rng)) };
    }
    static void plainStep (Out& acc, const In& w, const In& t, bool conjugateWindow)
    {
        const double re = w.re * t.re + w.im * t.im;
        const double im = conjugateWindow ? w.re * t.im - w.im * t.re : w.im * t.re - w.re * t.im;
        acc.re += re;
        acc.im += im;
    }
    static Out zero() { return { 0.0, 0.0 }; }
    static Out filled (float x) { return { x, -x }; }
    TMV_SIBLING_SETS (ComplexDouble)
};

template <>
struct Element<std::int16_t>
{
    using In = std::int16_t;
    using Out = float;
    static constexpr const char* name = "int16";
    static constexpr double eps = FLT_EPSILON;
    static constexpr int plainOverlap = 7, plainCount = 6, scalarBytes = 2;
    /** Full-scale values, the two extremes often. */
    static In random (std::mt19937& rng)
    {
        const int pick = std::uniform_int_distribution<int> (0, 9) (rng);
        if (pick == 0)
            return -32768;
        if (pick == 1)
            return 32767;
        return static_cast<In> (std::uniform_int_distribution<int> (-32768, 32767) (rng));
    }
    static In smallInteger (std::mt19937& rng) { return static_cast<In> (std::uniform_int_distribution<int> (-8, 8) (rng)); }
    static void plainStep (Out& acc, In w, In t, bool) { acc += static_cast<float> (static_cast<std::int32_t> (w) * t); }
    static Out zero() { return 0.0f; }
    static Out filled (float x) { return x; }
    TMV_SIBLING_SETS (Int16)
};
#undef TMV_SIBLING_SETS

/** count elements at a byte offset, in an allocation that ends exactly with them (so that the
    sanitiser sees any read past the end). */
template <class T>
struct Placed
{
    Placed (std::size_t count, std::size_t byteOffset) : n (count), storage (byteOffset + count * sizeof (T) + (count == 0 ? 1 : 0))
    {
        data = reinterpret_cast<T*> (storage.data() + byteOffset);
    }
    Placed (const Placed&) = delete;
    Placed& operator= (const Placed&) = delete;
    Placed (Placed&&) = default;  // the moved vector keeps its buffer, so data stays valid
    T& operator[] (std::size_t i) { return data[i]; }
    const T& operator[] (std::size_t i) const { return data[i]; }
    std::size_t n;
    std::vector<unsigned char> storage;
    T* data = nullptr;
};

template <class In>
Placed<In> values (std::size_t count, std::size_t byteOffset, std::uint32_t seed, bool smallIntegers)
{
    Placed<In> p (count, byteOffset);
    std::mt19937 rng (seed);
    for (std::size_t i = 0; i < count; ++i)
        p[i] = smallIntegers ? Element<In>::smallInteger (rng) : Element<In>::random (rng);
    return p;
}

/** Outputs with guard zones of all-ones bytes (NaN in every float type) on both sides; the
    outputs themselves start out as `prefill` (NaN by default). */
template <class Out>
struct GuardedOutputs
{
    static constexpr std::size_t guardElements = 8;
    GuardedOutputs (std::size_t count, std::size_t byteOffset)
        : n (count), offset (byteOffset), storage (byteOffset + (count + 2 * guardElements) * sizeof (Out), 0xff)
    {
        data = reinterpret_cast<Out*> (storage.data() + offset + guardElements * sizeof (Out));
    }
    void prefill (Out x)
    {
        for (std::size_t i = 0; i < n; ++i)
            data[i] = x;
    }
    std::string damage() const
    {
        const auto* first = reinterpret_cast<const unsigned char*> (data);
        const auto* last = reinterpret_cast<const unsigned char*> (data + n);
        for (const unsigned char* p = storage.data() + offset; p < first; ++p)
            if (*p != 0xff)
                return "guard byte " + std::to_string (p - first) + " before dst";
        for (const unsigned char* p = last; p < storage.data() + storage.size(); ++p)
            if (*p != 0xff)
                return "guard byte +" + std::to_string (p - last) + " after dst";
        return {};
    }
    std::vector<unsigned char> bytes() const
    {
        const auto* p = reinterpret_cast<const unsigned char*> (data);
        return { p, p + n * sizeof (Out) };
    }
    std::size_t n, offset;
    std::vector<unsigned char> storage;
    Out* data = nullptr;
};

/** The reference of output k of a shape, with the magnitude sum |a| |b| of its products. */
struct Reference
{
    Cx value { 0.0L, 0.0L };
    long double magnitude = 0.0L;
    std::int64_t products = 0;
};

/** window points at what the kernel gets as window; out index k is dst[k] (dst[-k] for leading). */
template <class In>
Reference reference (Shape shape, const In* window, const In* taps, std::int64_t overlap, std::int64_t k)
{
    Reference r;
    const bool shrinking = shape == trailingShape || shape == leadingShape;
    const std::int64_t n = shrinking ? overlap - k : overlap;
    for (std::int64_t i = 0; i < n; ++i)
    {
        const In& w = shape == fullFirstShape ? window[i - k] : window[k + i];
        const Cx a = toCx (w), b = toCx (taps[i]);
        const Cx p = (shape == leadingShape || shape == fullFirstShape) ? std::conj (a) * b : a * std::conj (b);
        r.value += p;
        r.magnitude += std::abs (a) * std::abs (b);
        ++r.products;
    }
    return r;
}

/** The elements a shape reads, relative to window: [first, first + size). */
struct WindowSpan
{
    std::int64_t first, size;
};
inline WindowSpan windowSpan (Shape shape, std::int64_t overlap, std::int64_t count)
{
    switch (shape)
    {
        case fullSecondShape: return { 0, count > 0 ? overlap + count - 1 : 0 };
        case fullFirstShape: return { count > 0 ? -(count - 1) : 0, count > 0 ? overlap + count - 1 : 0 };
        default: return { 0, overlap };
    }
}

struct Call
{
    Shape shape;
    std::int64_t overlap;
    std::int32_t count;
    std::size_t windowOffset = 0, tapsOffset = 0, dstOffset = 0;  // in scalar parts (bytes / scalarBytes)
    std::uint32_t seed = 1;
    bool smallIntegers = false;
};

inline std::string callName (const char* type, ProcessorClass cls, const Call& c)
{
    return std::string (type) + " class " + std::to_string (cls) + " " + shapeNames[c.shape] + " overlap "
           + std::to_string (c.overlap) + " count " + std::to_string (c.count) + " offsets " + std::to_string (c.windowOffset)
           + "/" + std::to_string (c.tapsOffset) + "/" + std::to_string (c.dstOffset)
           + (c.smallIntegers ? " small integers" : "");
}

/** One kernel call on exactly sized inputs, with the outputs read back in the reference's numbering. */
template <class In>
struct CallResult
{
    using Out = typename Element<In>::Out;
    std::vector<Out> outputs;  // outputs[k] = value of output k (dst[-k] for the leading shape)
    std::vector<unsigned char> bytes;
    std::string damage;
};

template <class In>
CallResult<In> run (const KernelSet<In, typename Element<In>::Out>& set, const Call& c, const Placed<In>& window,
                    std::int64_t windowFirst, const Placed<In>& taps, const typename Element<In>::Out* prefill = nullptr)
{
    using Out = typename Element<In>::Out;
    const std::size_t scalar = Element<In>::scalarBytes;
    GuardedOutputs<Out> out (static_cast<std::size_t> (c.count), c.dstOffset * scalar);
    if (prefill != nullptr)
        out.prefill (*prefill);
    Out* dst = c.shape == leadingShape ? out.data + (c.count - 1) : out.data;
    set.kernels[c.shape](window.data - windowFirst, taps.data, c.overlap, dst, c.count);
    CallResult<In> r;
    r.damage = out.damage();
    r.bytes = out.bytes();
    for (std::int32_t k = 0; k < c.count; ++k)
        r.outputs.push_back (c.shape == leadingShape ? dst[-k] : dst[k]);
    return r;
}

/** Runs the call on seeded inputs and checks every output against the reference. */
template <class In>
void checkCall (const KernelSet<In, typename Element<In>::Out>& set, const Call& c)
{
    using E = Element<In>;
    const auto span = windowSpan (c.shape, c.overlap, c.count);
    const auto window = values<In> (static_cast<std::size_t> (span.size), c.windowOffset * E::scalarBytes, c.seed, c.smallIntegers);
    const auto taps = values<In> (static_cast<std::size_t> (c.overlap), c.tapsOffset * E::scalarBytes, c.seed + 7, c.smallIntegers);
    const auto result = run (set, c, window, span.first, taps);
    const std::string name = callName (E::name, set.cls, c);
    ASSERT_EQ (result.damage, "") << name;
    for (std::int32_t k = 0; k < c.count; ++k)
    {
        const auto ref = reference (c.shape, window.data - span.first, taps.data, c.overlap, k);
        const Cx got = toCx (result.outputs[static_cast<std::size_t> (k)]);
        if (c.smallIntegers)
        {
            ASSERT_EQ (got.real(), ref.value.real()) << name << " k " << k;
            ASSERT_EQ (got.imag(), ref.value.imag()) << name << " k " << k;
            continue;
        }
        const long double tol = 8.0L * E::eps * (std::sqrt (static_cast<long double> (ref.products)) + 2.0L) * ref.magnitude;
        ASSERT_NEAR (static_cast<double> (got.real()), static_cast<double> (ref.value.real()), static_cast<double> (tol)) << name << " k " << k;
        ASSERT_NEAR (static_cast<double> (got.imag()), static_cast<double> (ref.value.imag()), static_cast<double> (tol)) << name << " k " << k;
    }
}

struct Size
{
    std::int64_t overlap;
    std::int32_t count;
};
// Around the plain-loop limits (3, 4, 6, 7), the block widths (2, 4, 8) and their multiples.
// clang-format off
const Size slidingSizes[] = { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 2 }, { 3, 3 }, { 4, 3 }, { 4, 4 }, { 5, 5 }, { 6, 5 },
                              { 6, 6 }, { 7, 5 }, { 7, 6 }, { 7, 7 }, { 8, 8 }, { 9, 4 }, { 9, 9 }, { 10, 8 }, { 13, 11 },
                              { 16, 16 }, { 17, 9 }, { 24, 23 }, { 33, 20 }, { 64, 63 }, { 100, 99 }, { 129, 5 }, { 200, 37 } };
const Size fullSizes[] = { { 0, 0 }, { 0, 5 }, { 5, 0 }, { 1, 1 }, { 1, 9 }, { 2, 3 }, { 3, 7 }, { 4, 4 }, { 7, 8 },
                           { 8, 17 }, { 9, 2 }, { 15, 15 }, { 31, 17 }, { 64, 9 }, { 129, 33 } };
// clang-format on
struct Offsets
{
    std::size_t window, taps, dst;
};
// In scalar parts: odd values put complex elements half an element off, 16-bit ones off 4 bytes.
// clang-format off
const Offsets offsetTable[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 1 },
                                { 3, 2, 1 }, { 2, 3, 3 }, { 5, 7, 2 }, { 7, 6, 5 } };
// clang-format on

template <class In>
void checkAllCalls (bool smallIntegers)
{
    for (const auto& set : Element<In>::sets())
        for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
        {
            const bool sliding = shape == trailingShape || shape == leadingShape;
            const Size* sizes = sliding ? slidingSizes : fullSizes;
            const std::size_t n = sliding ? std::size (slidingSizes) : std::size (fullSizes);
            for (std::size_t s = 0; s < n; ++s)
                for (const auto& o : offsetTable)
                {
                    Call c { shape, sizes[s].overlap, sizes[s].count, o.window, o.taps, o.dst,
                             static_cast<std::uint32_t> (100 * s + 7 * o.window + o.taps), smallIntegers };
                    checkCall<In> (set, c);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
        }
}

template <class In>
bool anySet()
{
    if (! Element<In>::sets().empty())
        return true;
    std::printf ("[  SKIPPED ] neither class 1 nor class 2 runs on this processor\n");
    return false;
}

TEST (CrossCorrelationSiblings, ComplexFloatAgainstReference)
{
    if (anySet<Complex32>())
        checkAllCalls<Complex32> (false);
}
TEST (CrossCorrelationSiblings, DoubleAgainstReference)
{
    if (anySet<double>())
        checkAllCalls<double> (false);
}
TEST (CrossCorrelationSiblings, ComplexDoubleAgainstReference)
{
    if (anySet<Complex64>())
        checkAllCalls<Complex64> (false);
}
TEST (CrossCorrelationSiblings, Int16AgainstReference)
{
    if (anySet<std::int16_t>())
        checkAllCalls<std::int16_t> (false);
}

TEST (CrossCorrelationSiblings, SmallIntegersAreExactForEveryType)
{
    checkAllCalls<Complex32> (true);
    checkAllCalls<double> (true);
    checkAllCalls<Complex64> (true);
    checkAllCalls<std::int16_t> (true);
}

/** With overlap or count below the plain-loop limits, the sliding kernels add each output's
    products one by one in index order: the result is that sequential sum, bit for bit. */
template <class In>
void checkPlainLoop()
{
    using E = Element<In>;
    using Out = typename E::Out;
    // clang-format off
    const Size sizes[] = { { 1, 1 }, { 2, 2 }, { E::plainOverlap - 1, 1 }, { E::plainOverlap - 1, E::plainOverlap - 1 },
                           { 40, E::plainCount - 1 }, { 9, E::plainCount - 1 } };
    // clang-format on
    for (const auto& set : E::sets())
        for (const Shape shape : { trailingShape, leadingShape })
            for (const auto& size : sizes)
            {
                if (size.overlap < 1 || size.count < 1 || size.count > size.overlap)
                    continue;
                Call c { shape, size.overlap, size.count, 1, 0, 1, static_cast<std::uint32_t> (size.overlap * 31 + size.count) };
                const auto window = values<In> (static_cast<std::size_t> (size.overlap), E::scalarBytes, c.seed, false);
                const auto taps = values<In> (static_cast<std::size_t> (size.overlap), 0, c.seed + 1, false);
                const auto result = run (set, c, window, 0, taps);
                const std::string name = callName (E::name, set.cls, c);
                EXPECT_EQ (result.damage, "") << name;
                for (std::int32_t k = 0; k < c.count; ++k)
                {
                    Out acc = E::zero();
                    for (std::int64_t i = 0; i < size.overlap - k; ++i)
                        E::plainStep (acc, window[static_cast<std::size_t> (k + i)], taps[static_cast<std::size_t> (i)], shape == leadingShape);
                    const Out got = result.outputs[static_cast<std::size_t> (k)];
                    EXPECT_EQ (std::memcmp (&got, &acc, sizeof (Out)), 0) << name << " k " << k << ": " << toCx (got).real() << ", "
                                                                          << toCx (got).imag() << " against " << toCx (acc).real()
                                                                          << ", " << toCx (acc).imag();
                }
            }
}

TEST (CrossCorrelationSiblings, PlainLoopIsTheSequentialSum)
{
    checkPlainLoop<Complex32>();
    checkPlainLoop<double>();
    checkPlainLoop<Complex64>();
    checkPlainLoop<std::int16_t>();
}

/** What dst held never matters: NaN, zeros and other values before the call give the same bits. */
template <class In>
void checkPrefillIndependence()
{
    using E = Element<In>;
    using Out = typename E::Out;
    const Size sizes[] = { { 1, 1 }, { 5, 3 }, { 9, 9 }, { 33, 20 }, { 100, 17 } };
    const Out fills[] = { E::filled (0.0f), E::filled (1.0e30f), E::filled (-3.0f), E::filled (std::numeric_limits<float>::infinity()) };
    for (const auto& set : E::sets())
        for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
            for (const auto& size : sizes)
            {
                Call c { shape, size.overlap, size.count, 0, 0, 0, 5 };
                const auto span = windowSpan (shape, size.overlap, size.count);
                const auto window = values<In> (static_cast<std::size_t> (span.size), 0, 3, false);
                const auto taps = values<In> (static_cast<std::size_t> (size.overlap), 0, 4, false);
                const auto nanFilled = run (set, c, window, span.first, taps);
                for (const auto& fill : fills)
                {
                    const auto other = run (set, c, window, span.first, taps, &fill);
                    EXPECT_EQ (other.bytes, nanFilled.bytes) << callName (E::name, set.cls, c) << " prefill " << toCx (fill).real();
                }
            }
}

TEST (CrossCorrelationSiblings, PreviousOutputContentsDoNotMatter)
{
    checkPrefillIndependence<Complex32>();
    checkPrefillIndependence<double>();
    checkPrefillIndependence<Complex64>();
    checkPrefillIndependence<std::int16_t>();
}

/** The class-2 members are the class-1 code: the same bits for the same call. */
template <class In>
void checkClassesAgree()
{
    using E = Element<In>;
    const auto sets = E::sets();
    if (sets.size() < 2)
    {
        std::printf ("[  SKIPPED ] class 2 does not run here\n");
        return;
    }
    const Size sizes[] = { { 3, 2 }, { 7, 7 }, { 13, 11 }, { 64, 63 }, { 129, 33 } };
    for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
        for (const auto& size : sizes)
        {
            Call c { shape, size.overlap, size.count, 1, 2, 3, 9 };
            const auto span = windowSpan (shape, size.overlap, size.count);
            const auto window = values<In> (static_cast<std::size_t> (span.size), E::scalarBytes, 21, false);
            const auto taps = values<In> (static_cast<std::size_t> (size.overlap), 2 * E::scalarBytes, 22, false);
            EXPECT_EQ (run (sets[0], c, window, span.first, taps).bytes, run (sets[1], c, window, span.first, taps).bytes)
                << callName (E::name, sets[1].cls, c);
        }
}

TEST (CrossCorrelationSiblings, ClassTwoMatchesClassOne)
{
    checkClassesAgree<Complex32>();
    checkClassesAgree<double>();
    checkClassesAgree<Complex64>();
    checkClassesAgree<std::int16_t>();
}

/** The lag-range correlation with the first signal conjugated, assembled as the class-1 entry
    calls the float kernels: r (L) = sum over n of conj (src1[n]) x src2[n + L]. */
template <class In>
void checkRegions()
{
    using E = Element<In>;
    using Out = typename E::Out;
    const std::pair<int, int> lengths[] = { { 1, 1 }, { 1, 6 }, { 6, 1 }, { 5, 5 }, { 9, 4 }, { 4, 9 }, { 40, 17 }, { 17, 40 }, { 33, 33 }, { 70, 69 } };
    for (const auto& set : E::sets())
        for (const auto& [len1, len2] : lengths)
        {
            const auto src1 = values<In> (static_cast<std::size_t> (len1), 0, static_cast<std::uint32_t> (len1), false);
            const auto src2 = values<In> (static_cast<std::size_t> (len2), 0, static_cast<std::uint32_t> (len2 + 1000), false);
            const int lowest = 1 - len1, lags = len1 + len2 - 1;
            GuardedOutputs<Out> out (static_cast<std::size_t> (lags), 0);
            auto dstAt = [&] (int lag) { return out.data + (lag - lowest); };
            const int lf = std::min (0, len2 - len1), lt = std::max (0, len2 - len1);
            if (lf > lowest)
            {
                const int l1 = lf - 1;
                set.kernels[leadingShape](src1.data - l1, src2.data, len1 + l1, dstAt (l1), lf - lowest);
            }
            if (len1 > len2)
                set.kernels[fullFirstShape](src1.data + (len1 - len2), src2.data, len2, dstAt (len2 - len1), len1 - len2);
            else if (len1 < len2)
                set.kernels[fullSecondShape](src2.data, src1.data, len1, dstAt (0), len2 - len1);
            set.kernels[trailingShape](src2.data + lt, src1.data, len2 - lt, dstAt (lt), len2 - lt);
            const std::string name = std::string (E::name) + " class " + std::to_string (set.cls) + " len1 " + std::to_string (len1)
                                     + " len2 " + std::to_string (len2);
            EXPECT_EQ (out.damage(), "") << name;
            for (int lag = lowest; lag < len2; ++lag)
            {
                Cx ref { 0.0L, 0.0L };
                long double magnitude = 0.0L;
                int products = 0;
                for (int n = 0; n < len1; ++n)
                    if (n + lag >= 0 && n + lag < len2)
                    {
                        ref += std::conj (toCx (src1[static_cast<std::size_t> (n)])) * toCx (src2[static_cast<std::size_t> (n + lag)]);
                        magnitude += std::abs (toCx (src1[static_cast<std::size_t> (n)])) * std::abs (toCx (src2[static_cast<std::size_t> (n + lag)]));
                        ++products;
                    }
                const Cx got = toCx (*dstAt (lag));
                const long double tol = 8.0L * E::eps * (std::sqrt (static_cast<long double> (products)) + 2.0L) * magnitude;
                EXPECT_NEAR (static_cast<double> (got.real()), static_cast<double> (ref.real()), static_cast<double> (tol)) << name << " lag " << lag;
                EXPECT_NEAR (static_cast<double> (got.imag()), static_cast<double> (ref.imag()), static_cast<double> (tol)) << name << " lag " << lag;
            }
        }
}

TEST (CrossCorrelationSiblings, RegionsGiveTheConjugatedCorrelation)
{
    checkRegions<Complex32>();
    checkRegions<double>();
    checkRegions<Complex64>();
    checkRegions<std::int16_t>();
}

/** The complex kinds with window [i] and taps [1]. */
template <class In>
void checkImaginaryUnit()
{
    using Out = typename Element<In>::Out;
    for (const auto& set : Element<In>::sets())
    {
        const In window[] = { { 0, 1 } }, taps[] = { { 1, 0 } };
        for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
        {
            Out dst[1] = { { 7, 7 } };
            set.kernels[shape](window, taps, 1, dst, 1);
            const double expectedIm = (shape == trailingShape || shape == fullSecondShape) ? 1.0 : -1.0;
            EXPECT_EQ (dst[0].re, 0.0) << Element<In>::name << " " << shapeNames[shape];
            EXPECT_EQ (dst[0].im, expectedIm) << Element<In>::name << " " << shapeNames[shape];
        }
    }
}

TEST (CrossCorrelationSiblings, ComplexKernelsConjugateTheFirstSignal)
{
    checkImaginaryUnit<Complex32>();
    checkImaginaryUnit<Complex64>();
}

/** count = overlap: the output furthest from the first holds the single product of the last window element and taps[0]. */
template <class In>
void checkSingleProductEnds()
{
    using E = Element<In>;
    for (const auto& set : E::sets())
        for (const Shape shape : { trailingShape, leadingShape })
            for (const std::int32_t n : { 1, 2, 5, 8, 9, 16, 17 })
            {
                Call c { shape, n, n };
                const auto window = values<In> (static_cast<std::size_t> (n), 0, 50 + n, false);
                const auto taps = values<In> (static_cast<std::size_t> (n), 0, 60 + n, false);
                const auto r = run (set, c, window, 0, taps);
                const Cx a = toCx (window[static_cast<std::size_t> (n - 1)]), b = toCx (taps[0]);
                const Cx expected = shape == leadingShape ? std::conj (a) * b : a * std::conj (b);
                const Cx got = toCx (r.outputs.back());
                const long double tol = 2.0L * E::eps * std::abs (a) * std::abs (b);
                EXPECT_NEAR (static_cast<double> (got.real()), static_cast<double> (expected.real()), static_cast<double> (tol))
                    << callName (E::name, set.cls, c);
                EXPECT_NEAR (static_cast<double> (got.imag()), static_cast<double> (expected.imag()), static_cast<double> (tol))
                    << callName (E::name, set.cls, c);
            }
}

TEST (CrossCorrelationSiblings, LastOutputOfAFullSlideIsOneProduct)
{
    checkSingleProductEnds<Complex32>();
    checkSingleProductEnds<double>();
    checkSingleProductEnds<Complex64>();
    checkSingleProductEnds<std::int16_t>();
}

/** Full-overlap kernels: overlap 0 gives count zeros (+0), count 0 writes nothing. */
template <class In>
void checkEmptyFullOverlap()
{
    using E = Element<In>;
    using Out = typename E::Out;
    for (const auto& set : E::sets())
        for (const Shape shape : { fullSecondShape, fullFirstShape })
        {
            std::mt19937 rng (1);
            const In one[] = { E::smallInteger (rng) };
            GuardedOutputs<Out> zeros (5, 0);
            set.kernels[shape](one, one, 0, zeros.data, 5);
            EXPECT_EQ (zeros.damage(), "") << E::name << " " << shapeNames[shape];
            const Out zero = E::zero();
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ (std::memcmp (&zeros.data[k], &zero, sizeof (Out)), 0) << E::name << " " << shapeNames[shape] << " k " << k;
            GuardedOutputs<Out> none (0, 0);
            set.kernels[shape](one, one, 1, none.data, 0);
            EXPECT_EQ (none.damage(), "") << E::name << " " << shapeNames[shape];
        }
}

TEST (CrossCorrelationSiblings, FullOverlapWithoutProductsOrOutputs)
{
    checkEmptyFullOverlap<Complex32>();
    checkEmptyFullOverlap<double>();
    checkEmptyFullOverlap<Complex64>();
    checkEmptyFullOverlap<std::int16_t>();
}

// ---- 16-bit kernels: exact products at every index (the mend of the pairwise multiply) ----

/** Runs the call on given 16-bit inputs and requires outputs equal to the exact integer sums,
    which the inputs keep representable in every partial sum. */
void checkExactInt16 (const KernelSet<std::int16_t, float>& set, const Call& c, const std::vector<std::int16_t>& windowValues,
                      const std::vector<std::int16_t>& tapValues, const std::string& what)
{
    const auto span = windowSpan (c.shape, c.overlap, c.count);
    ASSERT_EQ (windowValues.size(), static_cast<std::size_t> (span.size));
    Placed<std::int16_t> window (windowValues.size(), 2 * c.windowOffset), taps (tapValues.size(), 2 * c.tapsOffset);
    std::copy (windowValues.begin(), windowValues.end(), window.data);
    std::copy (tapValues.begin(), tapValues.end(), taps.data);
    const auto result = run (set, c, window, span.first, taps);
    const std::string name = callName ("int16", set.cls, c) + " " + what;
    ASSERT_EQ (result.damage, "") << name;
    const std::int16_t* w = window.data - span.first;
    for (std::int32_t k = 0; k < c.count; ++k)
    {
        const bool shrinking = c.shape == trailingShape || c.shape == leadingShape;
        std::int64_t exact = 0;
        for (std::int64_t i = 0; i < (shrinking ? c.overlap - k : c.overlap); ++i)
            exact += static_cast<std::int64_t> (c.shape == fullFirstShape ? w[i - k] : w[k + i]) * taps[static_cast<std::size_t> (i)];
        ASSERT_EQ (static_cast<double> (result.outputs[static_cast<std::size_t> (k)]), static_cast<double> (exact)) << name << " k " << k;
    }
}

TEST (CrossCorrelationSiblings, Int16ProductsAreExactAtEveryIndex)
{
    const Size sliding[] = { { 2, 1 }, { 2, 2 }, { 7, 6 }, { 8, 8 }, { 9, 7 }, { 16, 16 }, { 17, 12 }, { 33, 33 }, { 100, 64 }, { 255, 200 } };
    const Size full[] = { { 1, 1 }, { 2, 1 }, { 3, 5 }, { 8, 8 }, { 9, 16 }, { 16, 7 }, { 33, 40 }, { 255, 17 } };
    for (const auto& set : Element<std::int16_t>::sets())
        for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
        {
            const bool shrinking = shape == trailingShape || shape == leadingShape;
            for (const auto& size : (shrinking ? std::vector<Size> (std::begin (sliding), std::end (sliding))
                                               : std::vector<Size> (std::begin (full), std::end (full))))
                for (const auto& o : { Offsets { 0, 0, 0 }, Offsets { 1, 3, 1 }, Offsets { 7, 2, 3 } })
                {
                    const Call c { shape, size.overlap, size.count, o.window, o.taps, o.dst };
                    const auto span = windowSpan (shape, size.overlap, size.count);
                    const auto windowSize = static_cast<std::size_t> (span.size), tapCount = static_cast<std::size_t> (size.overlap);
                    std::mt19937 rng (static_cast<std::uint32_t> (size.overlap * 1000 + size.count));
                    std::uniform_int_distribution<int> unit (-1, 1), any (-32768, 32767), coin (0, 1);
                    std::vector<std::int16_t> w (windowSize), t (tapCount);

                    // -32768 at every odd tap index (random elsewhere) against window samples of -1, 0, 1:
                    // every partial sum is a multiple of 1 below 2^24 in magnitude.
                    for (auto& x : w)
                        x = static_cast<std::int16_t> (unit (rng));
                    for (std::size_t i = 0; i < tapCount; ++i)
                        t[i] = static_cast<std::int16_t> (i % 2 == 1 ? -32768 : any (rng));
                    checkExactInt16 (set, c, w, t, "odd taps -32768");

                    // The same with the roles exchanged: the window holds the extremes.
                    for (auto& x : w)
                        x = static_cast<std::int16_t> (coin (rng) ? -32768 : any (rng));
                    for (auto& x : t)
                        x = static_cast<std::int16_t> (unit (rng));
                    checkExactInt16 (set, c, w, t, "window extremes");

                    // Full scale: one signal all -32768, the other -32768 or 32767, so every product is
                    // 2^30 or -(2^30 - 2^15) and every partial sum a multiple of 2^15 below 2^39.
                    for (auto& x : w)
                        x = -32768;
                    for (auto& x : t)
                        x = static_cast<std::int16_t> (coin (rng) ? -32768 : 32767);
                    checkExactInt16 (set, c, w, t, "full-scale taps");
                    for (auto& x : w)
                        x = static_cast<std::int16_t> (coin (rng) ? -32768 : 32767);
                    for (auto& x : t)
                        x = -32768;
                    checkExactInt16 (set, c, w, t, "full-scale window");

                    // All -32768: pairs of products reach 2^31, beyond the signed 32-bit range.
                    for (auto& x : w)
                        x = -32768;
                    checkExactInt16 (set, c, w, t, "all -32768");
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
        }
}

/** Overlap 2, count 1, every sample -32768. A pairwise multiply-add trick would count the tap at
    index 1 as -32767 (2147450880); every kernel must give the exact 2^31. */
TEST (CrossCorrelationSiblings, Int16FullScalePairIsTwoToTheThirtyOne)
{
    for (const auto& set : Element<std::int16_t>::sets())
        for (const Shape shape : { trailingShape, leadingShape, fullSecondShape, fullFirstShape })
        {
            const std::int16_t window[] = { -32768, -32768 }, taps[] = { -32768, -32768 };
            float dst[1] = { 0.0f };
            set.kernels[shape](window, taps, 2, dst, 1);
            EXPECT_EQ (dst[0], 2147483648.0f) << "class " << set.cls << " " << shapeNames[shape];
        }
}
} // namespace
} // namespace tmvtest::vector::xcorr
