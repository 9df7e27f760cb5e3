/*
 * Follows a kernel's spectrum as it moves to a new one in equal steps, one per advance, and
 * compares it with a separately computed transform of the same taps. Setting a kernel starts a
 * morph from the spectrum reached so far, and jumping skips to the target. The remaining hop count
 * runs from 50 down to 0 and becomes -1 once the exact spectrum is swapped in. That swap parks the
 * old spectrum, which a later kernel change or an explicit release frees.
 */
#include "audio/dsp/MorphingKernel.h"
#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"

#include "audio/ConvolutionTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tmv::MorphingKernel;

namespace
{
constexpr int kernelLength = 128;
// Twice the kernel length, so that 128 samples convolved with 128 taps, 255 values, fit without
// wrapping round.
constexpr int n = 2 * kernelLength;

std::vector<float> spectrumOf (const std::vector<float>& kernel)
{
    tmv::ConvolutionFft fft;
    fft.setSize (n);
    // The buffers start zeroed, so the 128 values after the taps are the padding.
    tmv::FloatBuffer padded (n), spectrum (n);
    std::copy (kernel.begin(), kernel.begin() + kernelLength, padded.data());
    fft.forward (padded.data(), spectrum.data());
    return std::vector<float> (spectrum.data(), spectrum.data() + n);
}

std::vector<float> current (const MorphingKernel& kernel)
{
    return std::vector<float> (kernel.getSpectrum(), kernel.getSpectrum() + n);
}
} // namespace

TEST (MorphingKernel, IsSilentUntilAKernelIsSet)
{
    convtest::SelectedClassScope scope;
    MorphingKernel kernel;
    kernel.setLength (kernelLength);
    EXPECT_EQ (kernel.getKernelLength(), kernelLength);
    EXPECT_EQ (kernel.getRemainingHops(), -1);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (kernel.getSpectrum()[i], 0.0f) << i;
}

TEST (MorphingKernel, HopKIsOldPlusKStepsAndExactFromThe51stHop)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (kernelLength, 21), b = convtest::noise (kernelLength, 22);
    const auto sa = spectrumOf (a), sb = spectrumOf (b);

    MorphingKernel kernel;
    kernel.setLength (kernelLength);
    kernel.setMorphSteps (50);
    kernel.setKernel (a.data());
    kernel.jumpToTarget();
    // Exact equality requires the kernel to be padded and transformed just as the helper does it.
    ASSERT_EQ (current (kernel), sa);

    kernel.setKernel (b.data());
    EXPECT_EQ (kernel.getRemainingHops(), 50);

    for (int hop = 1; hop <= 50; ++hop)
    {
        kernel.advance();
        for (int i = 0; i < n; ++i)
        {
            const double reference = sa[(size_t) i] + hop * ((double) sb[(size_t) i] - sa[(size_t) i]) / 50.0;
            // The error allowed scales with both end values, and the added 1 keeps it above zero
            // where both are tiny.
            const double tolerance = 1e-5 * (std::abs (sa[(size_t) i]) + std::abs (sb[(size_t) i]) + 1.0);
            ASSERT_NEAR (kernel.getSpectrum()[i], reference, tolerance) << "hop " << hop << ", value " << i;
        }
    }

    // 0 is not yet the end: the stepped values are only near the target, and one more advance
    // replaces them with the exact ones.
    EXPECT_EQ (kernel.getRemainingHops(), 0);
    kernel.advance();
    EXPECT_EQ (current (kernel), sb) << "the 51st hop takes the exact spectrum";
    EXPECT_EQ (kernel.getRemainingHops(), -1);

    kernel.advance();
    EXPECT_EQ (current (kernel), sb);
}

TEST (MorphingKernel, ANewKernelDuringAMorphRestartsFromTheSpectrumReached)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (kernelLength, 31), b = convtest::noise (kernelLength, 32),
               c = convtest::noise (kernelLength, 33);
    const auto sc = spectrumOf (c);

    MorphingKernel kernel;
    kernel.setLength (kernelLength);
    kernel.setKernel (a.data());
    kernel.jumpToTarget();
    kernel.setKernel (b.data());
    // 20 of 50 steps leave the spectrum at a + 0.4 (b - a), the start of the morph to c. The step
    // count is not set here, so this also relies on a default of 50.
    for (int hop = 0; hop < 20; ++hop)
        kernel.advance();

    const auto reached = current (kernel);
    kernel.setKernel (c.data());
    for (int hop = 1; hop <= 50; ++hop)
    {
        kernel.advance();
        // One value per hop is checked, moving through the spectrum by 7: hop 50 looks at 350 %
        // 256 = 94.
        const int i = (hop * 7) % n;
        const double reference = reached[(size_t) i] + hop * ((double) sc[(size_t) i] - reached[(size_t) i]) / 50.0;
        ASSERT_NEAR (kernel.getSpectrum()[i], reference, 1e-5 * (std::abs (reference) + 1.0)) << "hop " << hop;
    }
    kernel.advance();
    EXPECT_EQ (current (kernel), sc);
}

TEST (MorphingKernel, TheAudioThreadParksTheOldSpectrumForTheMessageThreadToFree)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (kernelLength, 41);
    MorphingKernel kernel;
    kernel.setLength (kernelLength);
    kernel.setKernel (a.data());

    tmvtest::AudioThreadGuard guard;
    // These are the 50 steps, the swap and one idle advance, so the swap happens under the guard.
    for (int hop = 0; hop < 52; ++hop)
        kernel.advance();
    guard.disarm();

    EXPECT_TRUE (guard.isClean()) << guard.describe();
    EXPECT_EQ (kernel.getRemainingHops(), -1);
    EXPECT_TRUE (kernel.hasRetiredSpectrum());
    kernel.releaseRetired();
    EXPECT_FALSE (kernel.hasRetiredSpectrum());

    for (int hop = 0; hop < 51; ++hop)
        kernel.advance();
    kernel.setKernel (a.data());
    kernel.advance();
    // With the single advance before it this makes 52 again, enough to finish the morph and park a
    // spectrum a second time.
    for (int hop = 0; hop < 51; ++hop)
        kernel.advance();
    EXPECT_TRUE (kernel.hasRetiredSpectrum());
    kernel.setKernel (a.data());
    EXPECT_FALSE (kernel.hasRetiredSpectrum()) << "the next kernel change frees the parked spectrum";
}

TEST (MorphingKernel, JumpToTargetTakesThePendingSpectrumAtOnce)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (kernelLength, 51), b = convtest::noise (kernelLength, 52);
    MorphingKernel kernel;
    kernel.setLength (kernelLength);
    kernel.setKernel (a.data());
    kernel.jumpToTarget();
    kernel.setKernel (b.data());
    kernel.advance();
    kernel.advance();
    // Only two of 50 steps are done, so the match with b can come from the jump alone.
    kernel.jumpToTarget();
    EXPECT_EQ (current (kernel), spectrumOf (b));
    EXPECT_EQ (kernel.getRemainingHops(), -1);
}
