/*
 * Checks the convolution FFT against slow direct sums. Seeded noise goes through forward and is
 * compared with a direct DFT, then comes back through inverse, once from the packed layout and
 * once from a symmetric one. A last test multiplies two packed spectra and expects the circular
 * convolution of their inputs. Each test calls setSize before any transform, since that call fixes
 * the plan.
 */
#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"

#include "audio/ConvolutionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tmv::ConvolutionFft;
using tmv::FloatBuffer;

TEST (ConvolutionFft, PlanLengthIsTheLargestPowerOfTwoNotAboveTheSize)
{
    convtest::SelectedClassScope scope;
    struct Row
    {
        int size, points;
    };
    // The last two rows are sizes that are not powers of two: 4112 keeps its size but transforms
    // 4096 points, and 300 transforms 256.
    const Row rows[] = { { 256, 256 }, { 1024, 1024 }, { 2048, 2048 }, { 4096, 4096 }, { 4112, 4096 }, { 300, 256 } };

    for (const auto& row : rows)
    {
        ConvolutionFft fft;
        fft.setSize (row.size);
        EXPECT_EQ (fft.getSize(), row.size) << row.size;
        EXPECT_EQ (fft.getTransformLength(), row.points) << row.size;
        ASSERT_TRUE (fft.isReady()) << row.size;

        const auto* spec = fft.getSpec();
        fft.setSize (row.size);
        EXPECT_EQ (fft.getSpec(), spec) << "same size builds nothing new, " << row.size;
    }
}

TEST (ConvolutionFft, ForwardMatchesADirectDftAndTheInverseRestoresTheInput)
{
    convtest::SelectedClassScope scope;

    for (const int n : { 256, 1024, 2048, 4096 })
    {
        SCOPED_TRACE (n);
        ConvolutionFft fft;
        fft.setSize (n);
        const auto x = convtest::noise (n, 11 + n);
        FloatBuffer spectrum (n), back (n);

        fft.forward (x.data(), spectrum.data());
        const auto reference = convtest::directPackedDft (x.data(), n);
        // The allowed error scales with the largest reference value, because the rounding error of
        // a spectrum grows with its magnitude.
        const double tolerance = 1e-5 * convtest::peak (reference);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (spectrum.data()[i], reference[(size_t) i], tolerance) << "bin value " << i;

        fft.inverse (spectrum.data(), back.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (back.data()[i], x[(size_t) i], 1e-5) << "sample " << i;

        // The packed layout keeps the two purely real end bins in slots 0 and 1. The symmetric one
        // moves the second to slot n, so for n = 256 spectrum[1] lands in symmetric[256], and
        // slots 1 and 257 stay 0 as their imaginary parts.
        std::vector<float> symmetric ((size_t) n + 2, 0.0f);
        symmetric[0] = spectrum.data()[0];
        symmetric[(size_t) n] = spectrum.data()[1];
        for (int i = 2; i < n; ++i)
            symmetric[(size_t) i] = spectrum.data()[i];
        FloatBuffer fromSymmetric (n);
        fft.inverseFromSymmetric (symmetric.data(), fromSymmetric.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (fromSymmetric.data()[i], x[(size_t) i], 1e-5) << "symmetric, sample " << i;
    }
}

TEST (ConvolutionFft, ProductOfSpectraIsACircularConvolution)
{
    convtest::SelectedClassScope scope;
    const int n = 256;
    ConvolutionFft fft;
    fft.setSize (n);
    const auto a = convtest::noise (n, 3), b = convtest::noise (n, 4);
    FloatBuffer sa (n), sb (n), product (n), y (n);
    fft.forward (a.data(), sa.data());
    fft.forward (b.data(), sb.data());
    fft.multiplySpectra (sa.data(), sb.data(), product.data());
    fft.inverse (product.data(), y.data());

    for (int t = 0; t < n; ++t)
    {
        double reference = 0.0;
        // The index wraps into [0, n): for t = 0 and k = 1 it is 255, the last sample of b.
        for (int k = 0; k < n; ++k)
            reference += (double) a[(size_t) k] * b[(size_t) ((t - k + n) % n)];
        ASSERT_NEAR (y.data()[t], reference, 1e-4) << "sample " << t;
    }
}
