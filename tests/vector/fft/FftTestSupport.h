#pragma once

#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tmvtest::fft
{
using namespace tmv::vector;

/** x with its low `bits` bits in reverse order. */
inline unsigned reversed (unsigned x, int bits)
{
    unsigned r = 0;
    for (int i = 0; i < bits; ++i)
        r |= ((x >> i) & 1u) << (bits - 1 - i);
    return r;
}

/** The five entries of one class's real FFT, called directly. */
struct RealFftClass
{
    int cls;
    const char* name;
    VectorStatus (*getSize) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;
    VectorStatus (*init) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
    VectorStatus (*forward) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;
    VectorStatus (*inverse) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;
    VectorStatus (*inverseFromSymmetric) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;
    int lastInCacheOrder;
};

/** Every class with its own transforms that this processor runs (class 0, which every processor
    runs, always first); the others are reported as skipped once. A class by its number comes from
    realFftClassOf, which says when this processor lacks it. */
inline const std::vector<RealFftClass>& realFftClassesWithKernels()
{
    static const std::vector<RealFftClass> classes = [] {
        const RealFftClass all[] = {
            { 0, "class0", class0::realFftGetSize, class0::realFftInit, class0::realFftForward, class0::realFftInverse,
              class0::realFftInverseFromSymmetric, 11 },
            { 1, "class1", class1::realFftGetSize, class1::realFftInit, class1::realFftForward, class1::realFftInverse,
              class1::realFftInverseFromSymmetric, 17 },
            { 2, "class2", class2::realFftGetSize, class2::realFftInit, class2::realFftForward, class2::realFftInverse,
              class2::realFftInverseFromSymmetric, 18 },
            { 3, "class3", class3::realFftGetSize, class3::realFftInit, class3::realFftForward, class3::realFftInverse,
              class3::realFftInverseFromSymmetric, 16 },
            { 4, "class4", class4::realFftGetSize, class4::realFftInit, class4::realFftForward, class4::realFftInverse,
              class4::realFftInverseFromSymmetric, 18 },
        };
        std::vector<RealFftClass> supported;
        std::string skipped;
        for (const auto& c : all)
        {
            if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
                supported.push_back (c);
            else
                skipped += " " + std::to_string (c.cls);
        }
        if (! skipped.empty())
            std::printf ("[  SKIPPED ] real-FFT classes this processor lacks:%s\n", skipped.c_str());
        return supported;
    }();
    return classes;
}

/** Largest real order the order sweeps reach: TMV_FFT_MAX_ORDER when it is set (the emulated
    runs cap it at the signal path's largest order), else no cap. Complex order m is real order m + 1. */
inline int fftOrderCap()
{
    static const int cap = [] {
        const char* value = std::getenv ("TMV_FFT_MAX_ORDER");
        return value != nullptr && *value != 0 ? std::atoi (value) : 30;
    }();
    return cap;
}

/** The entries of class cls, or null when this processor cannot run them. */
inline const RealFftClass* realFftClassOf (int cls)
{
    for (const auto& c : realFftClassesWithKernels())
        if (c.cls == cls)
            return &c;
    return nullptr;
}

constexpr std::uint8_t canaryByte = 0xA5;
constexpr std::size_t canaryBytes = 256;

/** Heap block whose usable part starts `offset` bytes past a 64-byte boundary, with canary
    bytes before and after it; intact() proves nothing was written outside. */
class GuardedBuffer
{
public:
    GuardedBuffer (std::size_t bytes, std::size_t offset)
        : size (bytes), storage (bytes + offset + 2 * canaryBytes + 64, canaryByte)
    {
        auto address = reinterpret_cast<std::uintptr_t> (storage.data()) + canaryBytes;
        address = (address + 63) & ~static_cast<std::uintptr_t> (63);
        start = reinterpret_cast<std::uint8_t*> (address + offset);
    }

    std::uint8_t* bytes() const { return start; }
    float* floats() const { return reinterpret_cast<float*> (start); }
    std::size_t byteCount() const { return size; }

    bool intact() const
    {
        for (auto* p = storage.data(); p < start; ++p)
            if (*p != canaryByte)
                return false;
        for (auto* p = start + size; p < storage.data() + storage.size(); ++p)
            if (*p != canaryByte)
                return false;
        return true;
    }

private:
    std::size_t size;
    std::vector<std::uint8_t> storage;
    std::uint8_t* start = nullptr;
};

inline std::vector<float> seededNoise (std::size_t count, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values (count);
    for (auto& v : values)
        v = distribution (generator);
    return values;
}

/** Packed spectrum [X0, X(N/2), Re X1, Im X1, ...] of the real DFT, in double precision. */
inline std::vector<double> referenceRealForward (const std::vector<float>& x)
{
    const std::size_t n = x.size();
    std::vector<double> packed (n);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double angle = -2.0 * M_PI * static_cast<double> ((k * i) % n) / static_cast<double> (n);
            re += x[i] * std::cos (angle);
            im += x[i] * std::sin (angle);
        }
        if (k == 0)
            packed[0] = re;
        else if (k == n / 2)
            packed[n == 1 ? 0 : 1] = re;
        else
        {
            packed[2 * k] = re;
            packed[2 * k + 1] = im;
        }
    }
    return packed;
}

/** Unscaled inverse (exponent +) of a packed spectrum completed by conjugate symmetry. */
inline std::vector<double> referenceRealInverse (const std::vector<float>& packed)
{
    const std::size_t n = packed.size();
    std::vector<double> x (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        double sum = packed[0];
        if (n > 1)
            sum += (i % 2 == 0 ? 1.0 : -1.0) * packed[1];
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            const double angle = 2.0 * M_PI * static_cast<double> ((k * i) % n) / static_cast<double> (n);
            sum += 2.0 * (packed[2 * k] * std::cos (angle) - packed[2 * k + 1] * std::sin (angle));
        }
        x[i] = sum;
    }
    return x;
}

/** referenceRealForward through FFTW in double precision, for orders where direct sums are too slow. */
inline std::vector<double> fftwRealForward (const std::vector<float>& x)
{
    const int n = static_cast<int> (x.size());
    std::vector<double> in (x.begin(), x.end());
    std::vector<fftw_complex> out (static_cast<std::size_t> (n / 2 + 1));
    auto plan = fftw_plan_dft_r2c_1d (n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> packed (static_cast<std::size_t> (n));
    packed[0] = out[0][0];
    if (n > 1)
        packed[1] = out[static_cast<std::size_t> (n / 2)][0];
    for (int k = 1; k < n / 2; ++k)
    {
        packed[static_cast<std::size_t> (2 * k)] = out[static_cast<std::size_t> (k)][0];
        packed[static_cast<std::size_t> (2 * k + 1)] = out[static_cast<std::size_t> (k)][1];
    }
    return packed;
}

/** referenceRealInverse through FFTW in double precision. */
inline std::vector<double> fftwRealInverse (const std::vector<float>& packed)
{
    const int n = static_cast<int> (packed.size());
    std::vector<fftw_complex> in (static_cast<std::size_t> (n / 2 + 1));
    in[0][0] = packed[0];
    in[0][1] = 0.0;
    if (n > 1)
    {
        in[static_cast<std::size_t> (n / 2)][0] = packed[1];
        in[static_cast<std::size_t> (n / 2)][1] = 0.0;
    }
    for (int k = 1; k < n / 2; ++k)
    {
        in[static_cast<std::size_t> (k)][0] = packed[static_cast<std::size_t> (2 * k)];
        in[static_cast<std::size_t> (k)][1] = packed[static_cast<std::size_t> (2 * k + 1)];
    }
    std::vector<double> out (static_cast<std::size_t> (n));
    auto plan = fftw_plan_dft_c2r_1d (n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    return out;
}

/** Complex DFT of interleaved points, natural order, unscaled; sign -1 forward, +1 inverse.
    Direct sums up to 256 points, a double-precision radix-2 recursion above. */
inline std::vector<double> referenceComplexDft (const std::vector<double>& z, int sign)
{
    const std::size_t m = z.size() / 2;
    std::vector<double> out (2 * m);
    if (m <= 256)
    {
        for (std::size_t k = 0; k < m; ++k)
        {
            double re = 0.0;
            double im = 0.0;
            for (std::size_t i = 0; i < m; ++i)
            {
                const double angle = sign * 2.0 * M_PI * static_cast<double> ((k * i) % m) / static_cast<double> (m);
                re += z[2 * i] * std::cos (angle) - z[2 * i + 1] * std::sin (angle);
                im += z[2 * i] * std::sin (angle) + z[2 * i + 1] * std::cos (angle);
            }
            out[2 * k] = re;
            out[2 * k + 1] = im;
        }
        return out;
    }
    std::vector<double> even (m), odd (m);
    for (std::size_t i = 0; i < m / 2; ++i)
    {
        even[2 * i] = z[4 * i];
        even[2 * i + 1] = z[4 * i + 1];
        odd[2 * i] = z[4 * i + 2];
        odd[2 * i + 1] = z[4 * i + 3];
    }
    const auto e = referenceComplexDft (even, sign);
    const auto o = referenceComplexDft (odd, sign);
    for (std::size_t k = 0; k < m / 2; ++k)
    {
        const double angle = sign * 2.0 * M_PI * static_cast<double> (k) / static_cast<double> (m);
        const double c = std::cos (angle), s = std::sin (angle);
        const double tr = o[2 * k] * c - o[2 * k + 1] * s;
        const double ti = o[2 * k] * s + o[2 * k + 1] * c;
        out[2 * k] = e[2 * k] + tr;
        out[2 * k + 1] = e[2 * k + 1] + ti;
        out[2 * (k + m / 2)] = e[2 * k] - tr;
        out[2 * (k + m / 2) + 1] = e[2 * k + 1] - ti;
    }
    return out;
}

inline std::vector<double> referenceComplexDft (const std::vector<float>& z, int sign)
{
    return referenceComplexDft (std::vector<double> (z.begin(), z.end()), sign);
}

/** Root-mean-square of (actual - expected) over the root-mean-square of expected. */
template <typename Expected>
double relativeRmsError (const float* actual, const Expected& expected, std::size_t count)
{
    double error = 0.0;
    double energy = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double d = static_cast<double> (actual[i]) - static_cast<double> (expected[i]);
        error += d * d;
        energy += static_cast<double> (expected[i]) * static_cast<double> (expected[i]);
    }
    if (energy == 0.0)
        return std::sqrt (error);
    return std::sqrt (error / energy);
}

inline double toleranceForOrder (int order)
{
    if (order <= 12)
        return 1e-6;
    if (order <= 22)
        return 3e-6;
    return 1e-5;
}

inline std::uint32_t bitsOf (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, 4);
    return bits;
}

inline bool sameBits (const float* a, const float* b, std::size_t floats) { return std::memcmp (a, b, 4 * floats) == 0; }

inline void fill (GuardedBuffer& buffer, const float* values, std::size_t count)
{
    std::memcpy (buffer.floats(), values, 4 * count);
}

/** Split arrays (real parts, imaginary parts) as interleaved pairs. */
inline std::vector<float> interleave (const float* re, const float* im, std::size_t points)
{
    std::vector<float> pairs (2 * points);
    for (std::size_t k = 0; k < points; ++k)
    {
        pairs[2 * k] = re[k];
        pairs[2 * k + 1] = im[k];
    }
    return pairs;
}

/** Split arrays, each starting its own offset past a 64-byte boundary, and whether the result overwrites the source. */
struct SplitLayout
{
    std::size_t srcRe, srcIm, dstRe, dstIm;
    bool inPlace;
};

inline std::string layoutName (const SplitLayout& l)
{
    return "offsets " + std::to_string (l.srcRe) + "/" + std::to_string (l.srcIm) + "/" + std::to_string (l.dstRe) + "/"
           + std::to_string (l.dstIm) + (l.inPlace ? " in place" : "");
}

/** A built plan in guarded memory, with its work buffer. */
struct BuiltPlan
{
    std::int32_t specBytes = 0;
    std::int32_t initBytes = 0;
    std::int32_t workBytes = 0;
    std::vector<std::uint8_t> specStorage;
    RealFftSpec* spec = nullptr;
    VectorStatus status = ok;

    BuiltPlan (const RealFftClass& c, int order, int flag)
    {
        status = c.getSize (order, flag, 0, &specBytes, &initBytes, &workBytes);
        if (status != ok)
            return;
        specStorage.assign (static_cast<std::size_t> (specBytes), 0);
        std::vector<std::uint8_t> init (static_cast<std::size_t> (initBytes > 0 ? initBytes : 1));
        status = c.init (&spec, order, flag, 0, specStorage.data(), initBytes > 0 ? init.data() : nullptr);
    }
};
/** Runs one plan per class from four threads at once, each transforming its own seeded input back
    and forth (with its own work buffer or none): every forward result must equal the one-thread
    result bit for bit. */
inline void expectOnePlanServesSeveralThreads (int orderClass0, int orderOthers, std::uint32_t seedBase, int rounds)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        const int order = c.cls == 0 ? orderClass0 : orderOthers;
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        const std::size_t n = std::size_t { 1 } << order;
        std::vector<std::vector<float>> inputs;
        std::vector<std::vector<float>> expected;
        for (std::uint32_t t = 0; t < 4; ++t)
        {
            inputs.push_back (seededNoise (n, seedBase + t));
            std::vector<float> spectrum (n);
            ASSERT_EQ (c.forward (inputs.back().data(), spectrum.data(), plan.spec, nullptr), ok);
            expected.push_back (spectrum);
        }
        std::vector<int> mismatches (4, 0);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < 4; ++t)
            threads.emplace_back ([&, t] {
                std::vector<float> spectrum (n), back (n);
                std::vector<std::uint8_t> work (static_cast<std::size_t> (plan.workBytes) + 64);
                for (int round = 0; round < rounds; ++round)
                {
                    c.forward (inputs[t].data(), spectrum.data(), plan.spec, round % 2 == 0 ? work.data() : nullptr);
                    if (std::memcmp (spectrum.data(), expected[t].data(), 4 * n) != 0)
                        ++mismatches[t];
                    c.inverse (spectrum.data(), back.data(), plan.spec, work.data());
                }
            });
        for (auto& thread : threads)
            thread.join();
        for (std::size_t t = 0; t < 4; ++t)
            EXPECT_EQ (mismatches[t], 0) << c.name << " thread " << t;
    }
}

/** Complex DFT of `points` interleaved points in double precision by FFTW; sign FFTW_FORWARD or FFTW_BACKWARD. */
inline std::vector<double> fftwComplex (const float* z, std::size_t points, int sign)
{
    std::vector<fftw_complex> in (points), out (points);
    for (std::size_t i = 0; i < points; ++i)
    {
        in[i][0] = z[2 * i];
        in[i][1] = z[2 * i + 1];
    }
    auto plan = fftw_plan_dft_1d (static_cast<int> (points), in.data(), out.data(), sign, FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> result (2 * points);
    for (std::size_t i = 0; i < points; ++i)
    {
        result[2 * i] = out[i][0];
        result[2 * i + 1] = out[i][1];
    }
    return result;
}
} // namespace tmvtest::fft
