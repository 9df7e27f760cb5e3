/*
 * Checks the FFT convolver against a convolution computed directly in double precision and shifted
 * by the 128 samples the convolver delays. The stagger seed is given before preparing, since
 * preparing picks the starting hop position; then a kernel is set, and a reset makes it current at
 * once. Where a kernel is set without a reset, the convolver morphs to it over 50 hops of 128
 * samples. The tests vary how the input is cut into blocks, because neither the cut nor the
 * stagger may change the delay or the result.
 */
#include "audio/dsp/FftConvolver.h"

#include "audio/ConvolutionTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using tmv::FftConvolver;

namespace
{
constexpr int taps = 128;
constexpr int latency = 128;

/** Runs the input through in blocks whose lengths cycle through the list. */
std::vector<float> run (FftConvolver& convolver, const std::vector<float>& input, const std::vector<int>& blocks)
{
    // The fill value makes samples that the convolver never writes stand out, even where silence
    // is expected.
    std::vector<float> output (input.size(), -7.0f);
    for (size_t start = 0, b = 0; start < input.size(); ++b)
    {
        const auto length = std::min ((size_t) blocks[b % blocks.size()], input.size() - start);
        convolver.process (input.data() + start, output.data() + start, (int) length);
        start += length;
    }
    return output;
}

std::vector<float> unitImpulse()
{
    std::vector<float> kernel (taps, 0.0f);
    // All the weight on tap 0 makes the convolution an identity, which leaves only the latency
    // visible in the output.
    kernel[0] = 1.0f;
    return kernel;
}

/** Direct convolution with the kernel, delayed by the convolver's latency. */
std::vector<double> delayedReference (const std::vector<float>& input, const std::vector<float>& kernel)
{
    const auto y = convtest::directConvolution (input, convtest::toDouble (kernel.data(), taps));
    std::vector<double> delayed (input.size(), 0.0);
    // The first 128 outputs stay 0 whatever the kernel, because the first hop has not come out
    // yet.
    for (size_t i = latency; i < input.size(); ++i)
        delayed[i] = y[i - latency];
    return delayed;
}
} // namespace

TEST (FftConvolver, UnitImpulseDelaysByExactly128SamplesForEveryBlockSizeAndStagger)
{
    convtest::SelectedClassScope scope;
    // Block size and stagger step are equal except in the last row, where calls of 3 samples do
    // not line up with the step of 32.
    struct Row
    {
        int blockSize, staggerStep;
    };
    // clang-format off
    const Row rows[] = { { 1, 1 },     { 7, 7 },     { 16, 16 },     { 32, 32 },   { 64, 64 }, { 100, 100 },
                         { 128, 128 }, { 129, 129 }, { 512, 512 }, { 1000, 1000 }, { 3, 32 } };
    // clang-format on
    const auto input = convtest::noise (3000, 99);
    const auto kernel = unitImpulse();
    std::vector<int> positions;

    for (const auto& row : rows)
        for (juce::int64 seed = 0; seed < 4; ++seed)
        {
            FftConvolver convolver;
            convolver.setStaggerSeed (convtest::spreadSeed (seed + row.blockSize));
            convolver.prepare (row.staggerStep);
            convolver.setKernel (kernel.data());
            convolver.reset();

            const auto position = convolver.getHopPosition();
            positions.push_back (position);
            EXPECT_TRUE (position >= 0 && position < 128) << "block " << row.blockSize;
            // Below 128 the position has to be a multiple of the step: a step of 100 allows only 0
            // and 100. From 128 on, just the range is checked.
            if (row.staggerStep < 128)
            {
                EXPECT_EQ (position % row.staggerStep, 0) << "block " << row.blockSize;
            }

            const auto output = run (convolver, input, { row.blockSize });
            for (size_t i = 0; i < input.size(); ++i)
            {
                // The starting position does not enter here: a stagger may move the moment a hop
                // is computed but not the output.
                const float expected = i >= (size_t) latency ? input[i - latency] : 0.0f;
                ASSERT_NEAR (output[i], expected, 1e-6f)
                    << "block " << row.blockSize << ", stagger position " << position << ", sample " << i;
            }
        }

    // Counts the distinct positions of all 44 convolvers; unique only drops neighbouring
    // duplicates, hence the sort. Without this check the test would also pass if every stagger
    // were 0.
    std::sort (positions.begin(), positions.end());
    EXPECT_GT (std::unique (positions.begin(), positions.end()) - positions.begin(), 4) << "staggers were tried";
}

TEST (FftConvolver, StaggerSpreadsStartingPositions)
{
    convtest::SelectedClassScope scope;
    std::vector<int> seen;
    for (juce::int64 seed = 0; seed < 40; ++seed)
    {
        FftConvolver convolver;
        convolver.setStaggerSeed (convtest::spreadSeed (seed));
        // A step of 16 leaves eight possible positions, 0 to 112, and the 40 seeds have to reach
        // at least two. Preparing alone sets the position, without a kernel or a reset.
        convolver.prepare (16);
        seen.push_back (convolver.getHopPosition());
    }
    std::sort (seen.begin(), seen.end());
    seen.erase (std::unique (seen.begin(), seen.end()), seen.end());
    EXPECT_GT (seen.size(), 1u);
    for (auto p : seen)
        EXPECT_TRUE (p % 16 == 0 && p < 128) << p;
}

TEST (FftConvolver, IsSilentBeforeAKernelIsSet)
{
    convtest::SelectedClassScope scope;
    FftConvolver convolver;
    convolver.prepare (64);
    const auto output = run (convolver, convtest::noise (2000, 5), { 64 });
    // The output was prefilled with -7, so zeros here were written by the convolver.
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f) << i;
}

TEST (FftConvolver, WholePerSampleSplitAndInPlaceRunsAgreeWithADirectConvolution)
{
    convtest::SelectedClassScope scope;
    const auto input = convtest::noise (2500, 61);
    const auto kernel = convtest::noise (taps, 62);
    const auto reference = delayedReference (input, kernel);
    // Rounding error in the transforms grows with the signal level, so the tolerance is tied to
    // the peak of the reference.
    const double tolerance = 2e-5 * convtest::peak (reference);

    // The same seed and step give all four convolvers the same hop boundaries, without which exact
    // equality between them could not be expected.
    auto make = [&kernel] (FftConvolver& c) {
        c.setStaggerSeed (3);
        c.prepare (0);
        c.setKernel (kernel.data());
        c.reset();
    };

    FftConvolver whole, perSample, split, inPlace;
    make (whole);
    make (perSample);
    make (split);
    make (inPlace);

    const auto a = run (whole, input, { 2500 });
    const auto b = run (perSample, input, { 1 });
    const auto c = run (split, input, { 5, 128, 1, 300, 77 });
    auto d = input;
    // Input and output share one buffer, so each input sample must be taken before its slot is
    // overwritten.
    for (size_t start = 0; start < d.size(); start += 200)
        inPlace.process (d.data() + start, d.data() + start, (int) std::min<size_t> (200, d.size() - start));

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (a[i], reference[i], tolerance) << "sample " << i;
        // The runs must agree to the bit, since only the cut into calls differs; the reference
        // comes from other arithmetic and gets a tolerance.
        ASSERT_EQ (a[i], b[i]) << "per sample, sample " << i;
        ASSERT_EQ (a[i], c[i]) << "split, sample " << i;
        ASSERT_EQ (a[i], d[i]) << "in place, sample " << i;
    }
}

TEST (FftConvolver, HopKOfAMorphConvolvesWithTheKernelKFiftiethsOfTheWay)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (taps, 71), b = convtest::noise (taps, 72);
    FftConvolver convolver;
    convolver.prepare (0);
    convolver.setKernel (a.data());
    convolver.reset();
    // Position 0 puts the hop boundaries at multiples of 128, so the kernel change after two hops
    // falls exactly between hops and the reference can number them.
    ASSERT_EQ (convolver.getHopPosition(), 0);

    const int hops = 60;
    const auto input = convtest::noise (taps * hops, 73);
    std::vector<float> output (input.size());
    convolver.process (input.data(), output.data(), taps * 2);
    convolver.setKernel (b.data());
    convolver.process (input.data() + taps * 2, output.data() + taps * 2, taps * (hops - 2));

    // Hop h (128 input samples) is convolved with the kernel its transform used and lands 128
    // samples later: hops 0 and 1 with a, hop 1 + k with a + min (k, 50) / 50 (b - a).
    std::vector<double> reference (input.size(), 0.0);
    for (int h = 0; h < hops; ++h)
    {
        // Hop 2 has w = 0.02, hop 26 has 0.5, and from hop 51 on b is used alone.
        const double w = h < 2 ? 0.0 : std::min (h - 1, 50) / 50.0;
        std::vector<double> kernel (taps);
        for (int t = 0; t < taps; ++t)
            kernel[(size_t) t] = a[(size_t) t] + w * ((double) b[(size_t) t] - a[(size_t) t]);
        for (int j = 0; j < taps; ++j)
            for (int t = 0; t < taps; ++t)
            {
                // The convolution of one hop is 255 samples long and reaches into the output of
                // the next, where the contributions add up. What falls past the end is dropped,
                // which includes everything from the last hop.
                const auto at = (size_t) (h * taps + j + t + latency);
                if (at < reference.size())
                    reference[at] += kernel[(size_t) t] * input[(size_t) (h * taps + j)];
            }
    }

    const double tolerance = 3e-5 * convtest::peak (reference);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], reference[i], tolerance) << "sample " << i << ", hop " << i / taps;
}

TEST (FftConvolver, ResetDuringAMorphJumpsToTheNewKernelAtOnce)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (taps, 81), b = convtest::noise (taps, 82);
    FftConvolver convolver;
    convolver.prepare (0);
    convolver.setKernel (a.data());
    convolver.reset();
    auto warmUp = convtest::noise (taps * 10, 83);
    convolver.setKernel (b.data());
    // 1280 samples make ten hops, a fifth of the morph, so the reset finds it unfinished.
    convolver.process (warmUp.data(), warmUp.data(), (int) warmUp.size());
    convolver.reset();

    const auto input = convtest::noise (1500, 84);
    const auto output = run (convolver, input, { 100 });
    // This reference starts from silence, so the reset must also drop the warm-up samples still
    // held back by the overlap and the latency.
    const auto reference = delayedReference (input, b);
    const double tolerance = 2e-5 * convtest::peak (reference);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], reference[i], tolerance) << "sample " << i;
}

TEST (FftConvolver, ProcessAllocatesNothingAndTakesNoWaitingLock)
{
    convtest::SelectedClassScope scope;
    // A guard that cannot count would report a clean run whatever happened, so that is ruled out
    // first.
    ASSERT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
    const auto kernel = convtest::noise (taps, 91);
    FftConvolver convolver;
    convolver.prepare (64);
    // No reset follows, so the morph away from silence is still to run when the guard starts.
    convolver.setKernel (kernel.data());
    // 7680 samples are 60 hops, enough for the 50 morph steps and the swap to the exact spectrum
    // after them.
    auto buffer = convtest::noise (64 * 120, 92);

    // The setup that may allocate comes before the guard, and the guard is disarmed before the
    // expectations, whose messages may allocate too.
    tmvtest::AudioThreadGuard guard;
    for (size_t start = 0; start < buffer.size(); start += 64)
        convolver.process (buffer.data() + start, buffer.data() + start, 64);
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
    EXPECT_EQ (convolver.getKernel().getRemainingHops(), -1) << "the morph, swap included, ran under the guard";
}

TEST (FftConvolver, KernelChangesFromAnotherThreadWhileProcessingEndOnTheLastKernel)
{
    convtest::SelectedClassScope scope;
    const auto a = convtest::noise (taps, 101), b = convtest::noise (taps, 102);
    FftConvolver convolver;
    convolver.prepare (0);
    convolver.setKernel (a.data());
    convolver.reset();

    std::atomic<int> changes { 0 };
    std::atomic<bool> stop { false };
    // Lock-free flags keep the test itself from making the two threads wait for each other.
    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    // The message thread's part: kernel changes as fast as it can, while the test thread processes.
    std::thread messageThread ([&] {
        for (int i = 0; i < 400 && ! stop.load(); ++i)
        {
            // Even i sets b and odd i sets a. The count is stored after the kernel, so it never
            // runs ahead of the change it stands for.
            convolver.setKernel ((i % 2) == 0 ? b.data() : a.data());
            changes.store (i + 1);
        }
    });

    auto buffer = convtest::noise (taps * 4, 103);
    float largest = 0.0f;
    // Ends after 400 changes or 2000 blocks, whichever comes first, so a slow second thread cannot
    // keep the test running.
    for (int block = 0; block < 2000 && changes.load() < 400; ++block)
    {
        convolver.process (buffer.data(), buffer.data(), (int) buffer.size());
        for (auto x : buffer)
            largest = std::max (largest, std::abs (x));
        // Processing was in place and left output in the buffer; fresh noise keeps that output
        // from being fed back in.
        buffer = convtest::noise (taps * 4, 104 + block);
    }
    stop.store (true);
    // Only after the join is the count final and the kernel no longer changing.
    messageThread.join();

    // An odd count ends on b and an even one on a; 0 also gives a, the kernel set before the
    // thread started.
    const auto last = changes.load() % 2 == 1 ? b : a;
    convolver.reset();
    const auto input = convtest::noise (1000, 105);
    const auto output = run (convolver, input, { 64 });
    const auto reference = delayedReference (input, last);
    const double tolerance = 2e-5 * convtest::peak (reference);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], reference[i], tolerance) << "sample " << i << " after " << changes.load() << " changes";
    // A coarse bound of 256 for 128 taps, meant for output that grows out of hand during the
    // changes rather than for small errors.
    EXPECT_LT (largest, 2.0f * taps);
}
