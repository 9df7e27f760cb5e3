#include "vector/xcorr/CrossCorrelationTestSupport.h"

// The lag kernels of classes 1-2 and the FFT path's private transforms and helpers, driven directly.

namespace tmvtest::vector::xcorr
{
namespace
{
using LagKernel = void (*) (const float*, const float*, std::int32_t, float*, std::int32_t) noexcept;

struct KernelSet
{
    ProcessorClass cls;
    LagKernel leading, trailing, fullSecond, fullFirst;
};

std::vector<KernelSet> kernelSets()
{
    std::vector<KernelSet> sets;
    if (tmv::vector::testing::processorSupports (sse3))
        sets.push_back ({ sse3, class1::crossCorrelateLeadingLags, class1::crossCorrelateTrailingLags,
                          class1::crossCorrelateFullLagsSecondLonger, class1::crossCorrelateFullLagsFirstLonger });
    if (tmv::vector::testing::processorSupports (ssse3))
        sets.push_back ({ ssse3, class2::crossCorrelateLeadingLags, class2::crossCorrelateTrailingLags,
                          class2::crossCorrelateFullLagsSecondLonger, class2::crossCorrelateFullLagsFirstLonger });
    return sets;
}

TEST (CrossCorrelationKernels, ContractsAtEveryOutputOffset)
{
    struct Row
    {
        int overlap, count;
    };
    const Row rows[] = { { 1, 1 }, { 6, 6 }, { 6, 3 }, { 7, 6 }, { 7, 7 }, { 8, 6 }, { 9, 9 }, { 13, 11 },
                         { 16, 16 }, { 33, 20 }, { 100, 99 }, { 129, 5 }, { 200, 37 } };
    for (const auto& set : kernelSets())
        for (const auto& row : rows)
            for (const int offset : { 0, 1, 2, 3 })
            {
                const auto window = seededSignal (row.overlap + row.count + 8, 11);
                const auto taps = seededSignal (row.overlap, 12);
                const std::string name = "class " + std::to_string (set.cls) + " overlap " + std::to_string (row.overlap)
                                         + " count " + std::to_string (row.count) + " offset " + std::to_string (offset);
                auto check = [&] (const char* kernel, const GuardedOutput& out, auto expectedAt) {
                    EXPECT_EQ (out.damage(), "") << kernel << " " << name;
                    for (int k = 0; k < row.count; ++k)
                    {
                        double ref = 0.0, mag = 0.0;
                        expectedAt (k, ref, mag);
                        EXPECT_NEAR (out.data[k], ref, 16.0 * FLT_EPSILON * mag + 1e-30) << kernel << " " << name << " k " << k;
                    }
                };
                const float* w = window.data() + 4;
                {
                    GuardedOutput out (row.count, offset);
                    set.trailing (w, taps.data(), row.overlap, out.data, row.count);
                    check ("trailing", out, [&] (int k, double& r, double& m) {
                        for (int i = 0; i < row.overlap - k; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[k + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[k + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    set.leading (w, taps.data(), row.overlap, out.data + row.count - 1, row.count);
                    check ("leading", out, [&] (int k, double& r, double& m) {
                        const int j = row.count - 1 - k;
                        for (int i = 0; i < row.overlap - j; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[j + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[j + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    set.fullSecond (w, taps.data(), row.overlap, out.data, row.count);
                    check ("full second longer", out, [&] (int k, double& r, double& m) {
                        for (int i = 0; i < row.overlap; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[k + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[k + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    const float* wf = w + row.count;
                    set.fullFirst (wf, taps.data(), row.overlap, out.data, row.count);
                    check ("full first longer", out, [&] (int k, double& r, double& m) {
                        for (int i = 0; i < row.overlap; ++i)
                        {
                            r += static_cast<double> (taps[i]) * wf[i - k];
                            m += std::fabs (static_cast<double> (taps[i]) * wf[i - k]);
                        }
                    });
                }
            }
}

TEST (CrossCorrelationFft, NyquistLastLayoutAndRoundTrip)
{
    struct ClassTransforms
    {
        ProcessorClass cls;
        decltype (&class0::crossCorrelateForwardFft) forward, inverse;
        decltype (&class0::realFftForward) plainForward;
        decltype (&class0::realFftGetSize) getSize;
        decltype (&class0::realFftInit) init;
    };
    const ClassTransforms sets[] = {
        { sse2, class0::crossCorrelateForwardFft, class0::crossCorrelateInverseFft, class0::realFftForward,
          class0::realFftGetSize, class0::realFftInit },
        { sse3, class1::crossCorrelateForwardFft, class1::crossCorrelateInverseFft, class1::realFftForward,
          class1::realFftGetSize, class1::realFftInit },
        { ssse3, class2::crossCorrelateForwardFft, class2::crossCorrelateInverseFft, class1::realFftForward,
          class1::realFftGetSize, class1::realFftInit },
    };
    for (const auto& set : sets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const int order : { 0, 1, 2, 3, 5, 6, 7, 11 })
        {
            const std::string name = "class " + std::to_string (set.cls) + " order " + std::to_string (order);
            std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
            ASSERT_EQ (set.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok) << name;
            std::vector<std::uint8_t> specMem (static_cast<std::size_t> (specBytes) + 64), initMem (static_cast<std::size_t> (initBytes) + 64),
                work (static_cast<std::size_t> (workBytes) + 64);
            RealFftSpec* spec = nullptr;
            ASSERT_EQ (set.init (&spec, order, 2, 0, specMem.data(), initMem.data()), ok) << name;
            const int n = 1 << order;
            const auto x = seededSignal (n, 99);
            std::vector<float> packed (static_cast<std::size_t> (n)), nyquistLast (packed.size()), back (packed.size());
            ASSERT_EQ (set.plainForward (x.data(), packed.data(), spec, work.data()), ok) << name;
            ASSERT_EQ (set.forward (x.data(), nyquistLast.data(), spec, work.data()), ok) << name;
            if (n > 2)
            {
                EXPECT_EQ (nyquistLast[static_cast<std::size_t> (n - 1)], packed[1]) << name;
                for (int i = 1; i < n - 1; ++i)
                    EXPECT_EQ (nyquistLast[static_cast<std::size_t> (i)], packed[static_cast<std::size_t> (i + 1)]) << name << " i " << i;
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ (nyquistLast[static_cast<std::size_t> (i)], packed[static_cast<std::size_t> (i)]) << name;
            }
            EXPECT_EQ (nyquistLast[0], packed[0]) << name;
            ASSERT_EQ (set.inverse (nyquistLast.data(), back.data(), spec, work.data()), ok) << name;
            auto inPlace = nyquistLast;
            ASSERT_EQ (set.inverse (inPlace.data(), inPlace.data(), spec, work.data()), ok) << name;
            for (int i = 0; i < n; ++i)
            {
                EXPECT_NEAR (back[static_cast<std::size_t> (i)], x[static_cast<std::size_t> (i)], 1e-5) << name << " i " << i;
                EXPECT_EQ (inPlace[static_cast<std::size_t> (i)], back[static_cast<std::size_t> (i)]) << name << " in place, i " << i;
            }
            EXPECT_EQ (set.forward (x.data(), back.data(), nullptr, work.data()), nullPointer) << name;
            EXPECT_EQ (set.inverse (x.data(), back.data(), nullptr, work.data()), nullPointer) << name;
            EXPECT_EQ (set.inverse (nullptr, back.data(), spec, work.data()), nullPointer) << name;
            const std::uint32_t kind = spec->kind;
            spec->kind = 0;
            EXPECT_EQ (set.inverse (x.data(), back.data(), spec, work.data()), specMismatch) << name;
            EXPECT_EQ (set.forward (x.data(), back.data(), spec, work.data()), specMismatch) << name;
            spec->kind = kind;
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
    };
    for (const auto& set : sets)
    {
        if (! tmv::vector::testing::processorSupports (set.cls))
            continue;
        for (const int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 64, 1003 })
        {
            const std::string name = "class " + std::to_string (set.cls) + " n " + std::to_string (n);
            const auto a = smallIntegers (n, 1), b = smallIntegers (n, 2);
            GuardedOutput out (n, 1);
            set.multiply (a.data(), b.data(), out.data, n);
            EXPECT_EQ (out.damage(), "") << name;
            auto inPlace = b;
            EXPECT_EQ (set.multiplyInPlace (a.data(), inPlace.data(), n), ok) << name;
            for (int i = 0; i < n; ++i)
            {
                double expected;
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
} // namespace
} // namespace tmvtest::vector::xcorr
