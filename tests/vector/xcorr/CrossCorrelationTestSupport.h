/*
 * Builds the pieces a correlation test row needs and judges the result. checkRow puts a processor
 * class in force and hands the public entries to checkRowOn, while ownEntries supplies per-class
 * entry pairs that can go to checkRowOn directly. There the size query runs first, because its
 * answer sizes the work buffer, then the correlation writes into a guarded output. Guards and
 * canary are inspected before the values, which are compared lag by lag with a double-precision
 * sum under a computed tolerance.
 */
#pragma once

// Shared helpers of the cross-correlation tests: seeded signals, a double-precision reference,
// guarded outputs, canary-checked work buffers and the row check of the public entry.

#include "vector/VectorTestSupport.h"
#include "vector/base/AlignedAllocation.h"
#include "vector/fft/FftTestSupport.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/kernels/dispatch/VectorLibrary.h"
#include "vector/xcorr/CrossCorrelation.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tmvtest::vector::xcorr
{
using namespace tmv::vector;
using tmvtest::fft::fftOrderCap;

// Guard cells are tested with isnan, so a number written over one shows up whatever its value.
inline constexpr float nanGuard = std::numeric_limits<float>::quiet_NaN();

// Samples lie in [-1, 1). The same n and seed repeat the same signal, so a failing row can be
// rerun.
inline std::vector<float> seededSignal (int n, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Products of two such values are at most 64 in magnitude, and float holds integers exactly up to
// 2^24, so sums of up to 262144 products carry no rounding. The exact comparison in checkRowOn
// rests on this.
inline std::vector<float> smallIntegers (int n, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> dist (-8, 8);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = static_cast<float> (dist (rng));
    return v;
}

/** Plain double-precision correlation of one lag, with the magnitude of its products. */
struct LagReference
{
    double value = 0.0, magnitude = 0.0;
    // Number of index pairs that overlap at this lag; zero means the signals do not meet.
    std::int64_t products = 0;
};

// Sums a[n] * b[n + lag] over the n for which both indices exist. With three samples in a, two in
// b and lag -1, n = 0 is skipped and n = 1, 2 pair with m = 0, 1, giving two products. The 64-bit
// lag keeps n + lag from overflowing near the int limits.
inline LagReference referenceLag (const std::vector<float>& a, const std::vector<float>& b, std::int64_t lag)
{
    LagReference r;
    for (std::int64_t n = 0; n < static_cast<std::int64_t> (a.size()); ++n)
    {
        const std::int64_t m = n + lag;
        if (m < 0 || m >= static_cast<std::int64_t> (b.size()))
            continue;
        // Widening before the multiplication makes the product exact: two 24-bit significands fit
        // in the 53 bits of a double.
        const double p = static_cast<double> (a[static_cast<std::size_t> (n)]) * b[static_cast<std::size_t> (m)];
        r.value += p;
        r.magnitude += std::fabs (p);
        ++r.products;
    }
    return r;
}

// Euclidean length. By the Cauchy-Schwarz inequality the product of two such norms bounds the
// correlation at any lag.
inline double norm (const std::vector<float>& a)
{
    double s = 0.0;
    for (float x : a)
        s += static_cast<double> (x) * x;
    return std::sqrt (s);
}

/** dst with NaN guard floats on both sides. */
struct GuardedOutput
{
    // The 32 spare floats split into 16 before and 16 after, shifted by offsetFloats, which must
    // stay within -16 to 16. data points into storage, so use the object in place rather than
    // copying it.
    explicit GuardedOutput (int n, int offsetFloats = 0) : count (n), storage (static_cast<std::size_t> (n + 32), nanGuard)
    {
        data = storage.data() + 16 + offsetFloats;
        for (int i = 0; i < n; ++i)
            data[i] = 12345.0f;  // outputs must be overwritten
    }
    // An empty string means both guards are intact. Otherwise the first damaged cell is named: -1
    // is the float just before dst, +0 the one just after its end.
    std::string damage() const
    {
        for (const float* p = storage.data(); p < data; ++p)
            if (! std::isnan (*p))
                return "guard before dst at " + std::to_string (p - data);
        for (const float* p = data + count; p < storage.data() + storage.size(); ++p)
            if (! std::isnan (*p))
                return "guard after dst at +" + std::to_string (p - data - count);
        return {};
    }
    int count;
    std::vector<float> storage;
    float* data;
};

/** Work buffer of the size query's size at a byte offset from a 64-byte boundary, followed by a canary zone. */
struct CanaryBuffer
{
    static constexpr std::size_t canaryBytes = 256;
    // The canary starts right after the requested size, so an overrun of a single byte is caught.
    // Its 256 bytes all differ, so a constant fill cannot pass for it. The object owns block and
    // must not be copied.
    explicit CanaryBuffer (std::int32_t bytes, std::size_t byteOffset = 0) : size (static_cast<std::size_t> (bytes)), offset (byteOffset)
    {
        block = static_cast<std::uint8_t*> (alignedAlloc (static_cast<std::int64_t> (offset + size + canaryBytes)));
        for (std::size_t i = 0; i < canaryBytes; ++i)
            block[offset + size + i] = static_cast<std::uint8_t> (0xa5 ^ i);
    }
    ~CanaryBuffer() { alignedFree (block); }
    bool canaryIntact() const
    {
        for (std::size_t i = 0; i < canaryBytes; ++i)
            if (block[offset + size + i] != static_cast<std::uint8_t> (0xa5 ^ i))
                return false;
        return true;
    }
    // A size of zero yields null, so the entry is then called without a work buffer.
    std::uint8_t* get() { return size > 0 ? block + offset : nullptr; }
    std::size_t size, offset;
    std::uint8_t* block = nullptr;
};

struct CorrelationRow
{
    // Output k belongs to lag lowLag + k. The selector packs two fields: the low byte, and the
    // normalisation in bits 8 to 15.
    int len1, len2, lowLag, dstLen, selector;
};

inline std::string rowName (const CorrelationRow& r, ProcessorClass cls)
{
    return "class " + std::to_string (cls) + " len1 " + std::to_string (r.len1) + " len2 " + std::to_string (r.len2)
           + " lowLag " + std::to_string (r.lowLag) + " dstLen " + std::to_string (r.dstLen) + " selector "
           + std::to_string (r.selector);
}

using CorrelateEntry = VectorStatus (*) (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t,
                                         std::int32_t, std::int32_t, std::uint8_t*) noexcept;
using BufferSizeEntry = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t*) noexcept;

/** One class's own pair of entries, called directly rather than through the dispatch. */
struct ClassEntries
{
    ProcessorClass cls;
    CorrelateEntry correlate;
    BufferSizeEntry bufferSize;
};

/** The own entries of every class this processor supports (the others reported skipped). */
inline std::vector<ClassEntries> ownEntries()
{
    // Indexed by the class value below, so each row must stand at the position of its enumerator.
    const ClassEntries all[] = {
        { sse2, class0::crossCorrelate, class0::crossCorrelateGetBufferSize },
        { sse3, class1::crossCorrelate, class1::crossCorrelateGetBufferSize },
        { ssse3, class2::crossCorrelate, class2::crossCorrelateGetBufferSize },
        { ssse3Movbe, class3::crossCorrelate, class3::crossCorrelateGetBufferSize },
        { sse41, class4::crossCorrelate, class4::crossCorrelateGetBufferSize },
        { avx, class5::crossCorrelate, class5::crossCorrelateGetBufferSize },
        { avx2, class6::crossCorrelate, class6::crossCorrelateGetBufferSize },
    };
    std::vector<ClassEntries> entries;
    for (const auto cls : supportedClasses())
        entries.push_back (all[cls]);
    return entries;
}

/** Runs one row through the given entries with the size query's buffer; checks values, guards, canary. */
inline void checkRowOn (const ClassEntries& entries, const CorrelationRow& row, std::uint32_t seed, bool integers,
                        std::size_t bufferOffset = 0)
{
    // A failed ASSERT leaves only this function, so a caller looping over rows goes on with the
    // next one.
    const ProcessorClass cls = entries.cls;
    const auto a = integers ? smallIntegers (row.len1, seed) : seededSignal (row.len1, seed);
    const auto b = integers ? smallIntegers (row.len2, seed + 1) : seededSignal (row.len2, seed + 1);
    std::int32_t bytes = -1;
    ASSERT_EQ (entries.bufferSize (row.len1, row.len2, row.dstLen, row.lowLag, 13, row.selector, &bytes), ok)
        << rowName (row, cls);
    CanaryBuffer buffer (bytes, bufferOffset);
    // Offset 1 leaves 17 guards before dst and 15 after, and puts dst 68 bytes into the storage,
    // off a 16-byte boundary if the storage starts on one.
    GuardedOutput out (row.dstLen, 1);
    const auto status = entries.correlate (a.data(), row.len1, b.data(), row.len2, out.data, row.dstLen, row.lowLag,
                                           row.selector, buffer.get());
    ASSERT_EQ (status, ok) << rowName (row, cls);
    EXPECT_EQ (out.damage(), "") << rowName (row, cls);
    EXPECT_TRUE (buffer.canaryIntact()) << rowName (row, cls);
    const double peak = norm (a) * norm (b);
    // Rounding error of a transform grows with the logarithm of its length; two inputs of 512
    // samples give 10 + 1 = 11.
    const double logN = std::log2 (static_cast<double> (row.len1 + row.len2)) + 1.0;
    // 1 divides by the shorter length, 2 by the products at that lag. For lengths 4 and 6 at lag 4
    // only two pairs overlap, so the divisors are 4 and 2. Without overlap, 2 keeps scale 1 and
    // avoids dividing by zero.
    const int normalisation = (row.selector >> 8) & 0xff;
    for (int k = 0; k < row.dstLen; ++k)
    {
        const auto ref = referenceLag (a, b, static_cast<std::int64_t> (row.lowLag) + k);
        double expected = ref.value;
        double scale = 1.0;
        if (normalisation == 1)
            scale = 1.0 / std::min (row.len1, row.len2);
        else if (normalisation == 2 && ref.products > 0)
            scale = 1.0 / static_cast<double> (ref.products);
        expected *= scale;
        if (integers && (row.selector & 0xff) == 1 && normalisation == 0)
        {
            // every partial sum of small integers is exact in single precision
            ASSERT_EQ (out.data[k], static_cast<float> (expected)) << rowName (row, cls) << " index " << k;
            continue;
        }
        // The first term allows for rounding in a direct sum, the second for a transform, whose
        // error follows the signals' overall size rather than this lag's. Both shrink with the
        // scale; the last term covers the scaling itself.
        const double tol = scale * (8.0 * FLT_EPSILON * std::sqrt (static_cast<double> (ref.products) + 1.0) * ref.magnitude + 8.0 * FLT_EPSILON * logN * peak)
                           + 4.0 * FLT_EPSILON * std::fabs (expected);
        ASSERT_NEAR (out.data[k], expected, tol) << rowName (row, cls) << " index " << k;
        if (ref.products == 0)
        {
            // Compared as bits because -0.0f equals 0.0f numerically, and the tolerance above
            // still admits small residues here.
            ASSERT_EQ (bitsOf (out.data[k]), 0u) << rowName (row, cls) << " index " << k << " (no product: +0)";
        }
    }
}

/** Runs one row through the public entry with the class in force. */
inline void checkRow (const CorrelationRow& row, ProcessorClass cls, std::uint32_t seed, bool integers,
                      std::size_t bufferOffset = 0)
{
    // Lives until the call returns, so size query and correlation run under the same class.
    ClassScope scope (cls);
    checkRowOn ({ cls, tmv::vector::crossCorrelate, tmv::vector::crossCorrelateGetBufferSize }, row, seed, integers,
                bufferOffset);
}

} // namespace tmvtest::vector::xcorr
