/*
 * Tests a filter of 128 taps that imitates the loss of high frequencies over a distance in air.
 * Kernels are designed for several distances and rates, then examined directly or through their
 * magnitude response. The order matters: prepare sets the rate, buildAirAbsorptionKernel designs
 * for a distance, and a later prepare repeats the design for that same distance. The last two
 * tests cover this order, including the delay of the convolver that plays the kernel.
 */
#include "audio/room/AirAbsorptionFilter.h"

#include "audio/ConvolutionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tmv::AirAbsorptionFilter;
using tmv::PlaybackConfiguration;

namespace
{
constexpr int taps = AirAbsorptionFilter::taps;
const double pi = juce::MathConstants<double>::pi;

// Copies the taps, so the result outlives the filter. A kernel must have been designed already, as
// getKernel returns null before that.
std::vector<float> kernelOf (const AirAbsorptionFilter& filter)
{
    return std::vector<float> (filter.getKernel(), filter.getKernel() + taps);
}

/** |H(f)| of 128 taps by a direct sum in double; f and the rate in Hz. */
double magnitudeAt (const std::vector<float>& kernel, double f, int rate)
{
    double re = 0.0, im = 0.0;
    for (int n = 0; n < taps; ++n)
    {
        re += kernel[(size_t) n] * std::cos (2.0 * pi * f * n / rate);
        im -= kernel[(size_t) n] * std::sin (2.0 * pi * f * n / rate);
    }
    return std::hypot (re, im);
}

// Uses a new filter for each design, so no earlier distance or rate can influence the kernel.
std::vector<float> designed (double metres, int rate, int blockSize = 256)
{
    AirAbsorptionFilter filter;
    filter.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
    filter.buildAirAbsorptionKernel (metres);
    return kernelOf (filter);
}
} // namespace

TEST (AirAbsorptionFilter, AtDistanceZeroTheKernelIsOneTapAtTheCentreScaledByTheWindow)
{
    convtest::SelectedClassScope scope;
    // This is the Hamming window at tap 64 of 0 to 127. The window's middle is at 63.5, so the
    // weight is about 0.99986 and not exactly 1.
    const double centreWeight = 0.54 - 0.46 * std::cos (2.0 * pi * 64.0 / 127.0);

    for (const int rate : { 32000, 44100, 48000, 96000, 192000 })
    {
        const auto kernel = designed (0.0, rate);
        EXPECT_NEAR (kernel[64], centreWeight, 1e-6) << rate << " Hz";
        for (int n = 0; n < taps; ++n)
        {
            // At distance zero the gain is 1 at each frequency, whose impulse response is a single
            // tap. The others must vanish whatever the rate.
            if (n != 64)
            {
                EXPECT_LT (std::abs (kernel[(size_t) n]), 1e-6f) << rate << " Hz, tap " << n;
            }
        }
    }
}

TEST (AirAbsorptionFilter, FartherDistancesCutHighFrequenciesMonotonicallyMoreAndLeaveTheBassAlone)
{
    convtest::SelectedClassScope scope;
    // clang-format off
    struct Row { int rate; double nearMetres, farMetres; };
    // The last row starts from a negative distance, which boosts the highs, so the ratio between
    // far and near must still fall.
    const Row rows[] = { { 44100, 2.0, 20.0 }, { 48000, 5.0, 40.0 }, { 48000, 0.0, 10.0 }, { 96000, 2.0, 20.0 },
                         { 48000, -6.0, 5.0 } };
    // clang-format on

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.rate << " Hz, " << r.nearMetres << " m vs " << r.farMetres << " m");
        const auto nearKernel = designed (r.nearMetres, r.rate);
        const auto farKernel = designed (r.farMetres, r.rate);

        // The starting values let the first step at 0 Hz pass: both gains are close to 1 there,
        // and 2 is well above the far gain.
        double previousRatio = 1.0 + 1e-6, previousFar = 2.0;
        for (int k = 0; k <= 128; ++k)
        {
            // The 129 frequencies run from 0 Hz to half the rate. At 48000 Hz they are 187.5 Hz
            // apart and end at 24000 Hz.
            const double f = 0.5 * r.rate * k / 128.0;
            const double nearGain = magnitudeAt (nearKernel, f, r.rate);
            const double farGain = magnitudeAt (farKernel, f, r.rate);
            const double ratio = farGain / nearGain;
            EXPECT_LE (ratio, previousRatio + 1e-6) << f << " Hz";
            EXPECT_LE (farGain, previousFar + 1e-6) << f << " Hz";
            previousRatio = ratio;
            previousFar = farGain;
        }

        // Air hardly absorbs below 1 kHz; the window's smoothing costs little more than 1 %.
        EXPECT_NEAR (magnitudeAt (farKernel, 0.0, r.rate), 1.0, 0.012);
        // After the loop previousRatio holds the value at half the rate, so the far kernel must be
        // more than 6 dB below the near one there.
        EXPECT_LT (previousRatio, 0.5) << "the far source's top octave is clearly darker";
    }
}

TEST (AirAbsorptionFilter, RePreparationDesignsTheLastDistanceAgainForTheNewRate)
{
    convtest::SelectedClassScope scope;
    AirAbsorptionFilter filter;
    filter.prepare (PlaybackConfiguration (48000, 2, 2, 256));
    EXPECT_FALSE (filter.hasKernel());
    filter.buildAirAbsorptionKernel (25.0);
    ASSERT_TRUE (filter.hasKernel());

    // Neither the new prepare nor the reset may forget the distance or the kernel. The result must
    // equal, tap for tap, that of a filter prepared at 96000 Hz from the start.
    filter.prepare (PlaybackConfiguration (96000, 2, 2, 1024));
    filter.reset();
    EXPECT_EQ (filter.getDesignedDistance(), 25.0);
    const auto kernel = kernelOf (filter);
    EXPECT_EQ (kernel, designed (25.0, 96000, 1024));

    // The convolver plays that kernel at once (not the silence of a fresh one): an impulse comes
    // back as the kernel, 128 samples late.
    std::vector<float> x (512, 0.0f);
    x[0] = 1.0f;
    filter.process (x.data(), (int) x.size());
    for (int n = 0; n < (int) x.size(); ++n)
    {
        // The impulse at sample 0 returns as the kernel in samples 128 to 255, with tap 64 at
        // sample 192. Outside that range the output must be silent.
        const float expected = n >= 128 && n < 128 + taps ? kernel[(size_t) (n - 128)] : 0.0f;
        EXPECT_NEAR (x[(size_t) n], expected, 1e-6f) << n;
    }
}

TEST (AirAbsorptionFilter, DesignBeforePrepareDoesNothing)
{
    AirAbsorptionFilter filter;
    // Without a prepared rate there is nothing to design for, so the call must leave the filter
    // without a kernel and the pointer null.
    filter.buildAirAbsorptionKernel (10.0);
    EXPECT_FALSE (filter.hasKernel());
    EXPECT_EQ (filter.getKernel(), nullptr);
}
