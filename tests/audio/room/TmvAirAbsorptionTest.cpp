#include "audio/room/TmvAirAbsorption.h"

#include "audio/ConvolutionTestSupport.h"
#include "stage/render/RenderFrame.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace tmv;

namespace
{
constexpr int latency = TmvAirAbsorption::latencySamples;
constexpr int taps = AirAbsorptionFilter::taps;
const double pi = juce::MathConstants<double>::pi;

/** A frame whose paths hold only their direct sound, at the given distances (m). */
std::unique_ptr<RenderFrame> frameAt (std::initializer_list<float> metres, double amount, bool off)
{
    auto frame = std::make_unique<RenderFrame>();
    for (const float d : metres)
    {
        auto path = std::make_unique<SourceCapsulePath>();
        ImageSourceReflection direct;
        direct.distance = d;
        path->reflections.add (direct);
        frame->addPath (std::move (path));
    }

    AirAbsorptionSetting setting;
    setting.setAmount (amount);
    setting.setOff (off);
    frame->setAirAbsorption (setting);
    return frame;
}

/** The nearest path's distance as the filter uses it: its delay in samples at 330 m/s (m). */
double baseDistance (const RenderFrame& frame, int rate)
{
    return (double) frame.minimumDelaySamples (rate) / rate * 330.0;
}

struct Output
{
    std::vector<float> left, right;
};

/** Both channels through the stage in blocks of the given length, each under the audio-thread guard. */
Output run (TmvAirAbsorption& air, const std::vector<float>& left, const std::vector<float>& right, int block)
{
    Output out;
    juce::AudioBuffer<float> buffer (2, block);
    for (size_t start = 0; start < left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - start);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, left[start + (size_t) i]);
            buffer.setSample (1, i, right[start + (size_t) i]);
        }

        tmvtest::AudioThreadGuard guard;
        air.process (buffer, n);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();

        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

std::vector<double> delayed (const std::vector<float>& x, int by, double gain = 1.0)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = (size_t) by; i < x.size(); ++i)
        y[i] = gain * x[i - (size_t) by];
    return y;
}

/** The kernel's convolution with the input, behind the convolver's hop of 128 samples. */
std::vector<double> filtered (const std::vector<float>& x, const float* kernel)
{
    const auto y = convtest::directConvolution (x, convtest::toDouble (kernel, taps));
    std::vector<double> out (x.size(), 0.0);
    for (size_t i = 128; i < x.size(); ++i)
        out[i] = y[i - 128];
    return out;
}

double largestError (const std::vector<float>& y, const std::vector<double>& expected, size_t from = 0,
                     size_t to = std::numeric_limits<size_t>::max())
{
    double e = 0.0;
    for (size_t i = from; i < std::min (to, y.size()); ++i)
        e = std::max (e, std::abs ((double) y[i] - expected[i]));
    return e;
}

struct Stage
{
    Stage (int rate, int block) : configuration (rate, 2, 2, block)
    {
        air.prepare (configuration);
        air.reset();
    }

    PlaybackConfiguration configuration;
    TmvAirAbsorption air;
};
} // namespace

TEST (TmvAirAbsorption, AtDistanceZeroTheInputComesBack192SamplesLateTimesTheWindowCentre)
{
    convtest::SelectedClassScope scope;
    // clang-format off
    struct Row { int rate, block; };
    const Row rows[] = { { 48000, 1 }, { 44100, 7 }, { 48000, 64 }, { 48000, 128 }, { 96000, 129 },
                         { 44100, 500 }, { 48000, 1024 } };
    // clang-format on
    const double centreWeight = 0.54 - 0.46 * std::cos (2.0 * pi * 64.0 / 127.0);
    const auto left = convtest::noise (3000, 11), right = convtest::noise (3000, 12);

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.rate << " Hz, blocks of " << r.block);
        Stage stage (r.rate, r.block);
        // An amount that brings the effective distance to zero for a source 3 m away.
        auto frame = frameAt ({ 3.0f, 8.0f }, 0.0, false);
        const double toZero = 6.0 - baseDistance (*frame, r.rate);
        frame = frameAt ({ 3.0f, 8.0f }, toZero >= 0.0 ? toZero / 0.8 : toZero / 0.4, false);
        stage.air.rebuildFromFrame (*frame);
        ASSERT_LT (std::abs (stage.air.getFilter (0).getDesignedDistance()), 1e-12);

        const auto out = run (stage.air, left, right, r.block);
        EXPECT_LT (largestError (out.left, delayed (left, latency, centreWeight)), 1e-5);
        EXPECT_LT (largestError (out.right, delayed (right, latency, centreWeight)), 1e-5);
    }
}

TEST (TmvAirAbsorption, SwitchedOffTheStageIsAnExactDelayOf192Samples)
{
    // clang-format off
    struct Row { int rate, block; };
    const Row rows[] = { { 48000, 1 }, { 44100, 100 }, { 48000, 192 }, { 96000, 193 }, { 48000, 2048 } };
    // clang-format on
    const auto left = convtest::noise (5000, 21), right = convtest::noise (5000, 22);

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.rate << " Hz, blocks of " << r.block);
        Stage stage (r.rate, r.block);
        stage.air.rebuildFromFrame (*frameAt ({ 30.0f }, 40.0, true));
        const auto out = run (stage.air, left, right, r.block);
        EXPECT_EQ (largestError (out.left, delayed (left, latency)), 0.0);
        EXPECT_EQ (largestError (out.right, delayed (right, latency)), 0.0);
    }
}

TEST (TmvAirAbsorption, TheNearestSourceAndTheAmountSetTheDistanceTheKernelIsDesignedFor)
{
    convtest::SelectedClassScope scope;
    // clang-format off
    struct Row { double amount; double shift; }; // shift in m on top of base - 6
    const Row rows[] = { { 0.0, 0.0 }, { 50.0, 40.0 }, { -50.0, -20.0 }, { 100.0, 80.0 }, { -100.0, -40.0 }, { 12.5, 10.0 } };
    // clang-format on
    const auto left = convtest::noise (2000, 31), right = convtest::noise (2000, 32);

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "amount " << r.amount);
        Stage stage (48000, 256);
        // The nearest of three paths counts, whatever their order.
        const auto frame = frameAt ({ 31.0f, 17.0f, 24.0f }, r.amount, false);
        stage.air.rebuildFromFrame (*frame);

        const double expected = std::round (17.0 / 343.0 * 48000.0) / 48000.0 * 330.0 - 6.0 + r.shift;
        EXPECT_NEAR (stage.air.getFilter (0).getDesignedDistance(), expected, 1e-3);
        EXPECT_EQ (stage.air.getFilter (1).getDesignedDistance(), stage.air.getFilter (0).getDesignedDistance());

        // Both channels play that kernel: its convolution with the input, 128 + 64 samples late.
        const auto out = run (stage.air, left, right, 256);
        EXPECT_LT (largestError (out.left, filtered (left, stage.air.getFilter (0).getKernel())), 2e-5);
        EXPECT_LT (largestError (out.right, filtered (right, stage.air.getFilter (1).getKernel())), 2e-5);
    }
}

TEST (TmvAirAbsorption, AnAmountOutsidePlusMinus100IsClampedAndANonFiniteOneCountsAsZero)
{
    convtest::SelectedClassScope scope;
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    struct Row { double stored; double shift; }; // shift in m on top of base - 6
    const Row rows[] = { { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { 1e30, 80.0 }, { -1e30, -40.0 },
                         { inf, 0.0 }, { -inf, 0.0 }, { 100.5, 80.0 }, { -100.0, -40.0 }, { 25.0, 20.0 } };
    // clang-format on

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "stored amount " << r.stored);
        // Through the 'AirA' record, as a state chunk or preset delivers it; the stored value stays.
        AirAbsorptionSetting stored;
        stored.setAmount (r.stored);
        AirAbsorptionSetting read;
        read.fromVar (stored.toVar());
        auto frame = frameAt ({ 10.0f }, 0.0, false);
        frame->setAirAbsorption (read);
        ASSERT_TRUE (std::isnan (r.stored) ? std::isnan (frame->getAirAbsorption().getAmount())
                                           : frame->getAirAbsorption().getAmount() == r.stored);

        Stage stage (48000, 256);
        stage.air.rebuildFromFrame (*frame);
        const double expected = baseDistance (*frame, 48000) - 6.0 + r.shift;
        EXPECT_NEAR (stage.air.getFilter (0).getDesignedDistance(), expected, 1e-9);

        const auto* kernel = stage.air.getFilter (0).getKernel();
        float largest = 0.0f;
        for (int n = 0; n < taps; ++n)
        {
            ASSERT_TRUE (std::isfinite (kernel[n])) << n;
            largest = std::max (largest, std::abs (kernel[n]));
        }
        EXPECT_LT (largest, 50.0f);
    }
}

TEST (TmvAirAbsorption, SwitchingCrossFadesOverPointTwoSecondsWithoutAJumpInTiming)
{
    convtest::SelectedClassScope scope;
    constexpr int rate = 48000, block = 256, lead = 20 * block, fade = rate / 5;
    const double amplitude = 0.5;
    // 10 kHz from a source 40 m away: the filter passes only part of it, so wet and dry differ.
    std::vector<float> x (lead + fade + 4 * block);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * pi * 10000.0 * (double) i / rate));

    // On again: the stage was on, filtering something else and much louder, then off for longer
    // than a fade, before it is switched on.
    enum class Switch
    {
        on,
        off,
        onAgain
    };
    for (const auto mode : { Switch::off, Switch::on, Switch::onAgain })
    {
        const bool switchOn = mode != Switch::off;
        SCOPED_TRACE (mode == Switch::off ? "on to off" : (mode == Switch::on ? "off to on" : "on, off, on again"));
        Stage stage (rate, block);
        // The kernel is designed for 40 m also when the stage starts off (off keeps the last kernel).
        stage.air.rebuildFromFrame (*frameAt ({ 40.0f }, 0.0, false));
        if (mode == Switch::on)
            stage.air.rebuildFromFrame (*frameAt ({ 40.0f }, 0.0, true));
        if (mode == Switch::onAgain)
        {
            // The tone goes on through the fade, in which the filters still take it, then two
            // blocks of silence go through the delays alone.
            std::vector<float> loud (lead + fade + 2 * block);
            for (size_t i = 0; i < loud.size(); ++i)
                loud[i] = (float) (40.0 * amplitude * std::sin (2.0 * pi * 700.0 * (double) i / rate));
            const std::vector<float> on (loud.begin(), loud.begin() + lead), fading (loud.begin() + lead, loud.end());
            run (stage.air, on, on, block);
            stage.air.updateFromFrame (*frameAt ({ 40.0f }, 0.0, true));
            run (stage.air, fading, fading, block);
            ASSERT_TRUE (stage.air.getBypasser (0).isBypassed());
            const std::vector<float> silence (2 * block, 0.0f);
            run (stage.air, silence, silence, block);
        }

        const std::vector<float> first (x.begin(), x.begin() + lead), second (x.begin() + lead, x.end());
        const auto before = run (stage.air, first, first, block);
        stage.air.updateFromFrame (*frameAt ({ 40.0f }, 0.0, ! switchOn));
        const auto after = run (stage.air, second, second, block);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (stage.air.getBypasser (c).isProcessing(), switchOn) << "the fade ends within 0.2 s";
            EXPECT_EQ (stage.air.getBypasser (c).isBypassed(), ! switchOn);
        }

        std::vector<float> y (before.left);
        y.insert (y.end(), after.left.begin(), after.left.end());
        const auto wet = filtered (x, stage.air.getFilter (0).getKernel());
        const auto dry = delayed (x, latency);
        std::vector<double> expected (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Ramps of 9600 samples whose first sample already carries one step.
            const double k = i < (size_t) lead ? 0.0 : std::min (1.0, (double) (i - lead + 1) / fade);
            const double w = switchOn ? k : 1.0 - k;
            expected[i] = w * wet[i] + (1.0 - w) * dry[i];
        }

        const double filteredAmplitude = convtest::peak (std::vector<double> (wet.begin() + lead - 1000, wet.begin() + lead));
        ASSERT_LT (filteredAmplitude, 0.8 * amplitude) << "the test needs wet and dry to differ";
        EXPECT_LT (largestError (y, expected, 0, lead), 1e-5);
        // Switched on, the filter that was idle starts from silence (cleared by the rebuild, or
        // on again after being off): for its first 256 samples (its hop and taps) it is
        // incomplete, at a gain below 320 / 9600. What it held of the loud tone would cost far
        // more than that bound.
        // Switched off, the delay has taken the input all along: the dry side is whole at once.
        EXPECT_LT (largestError (y, expected, lead, lead + 320), switchOn ? 2.0 * amplitude * 320.0 / fade : 2e-4);
        // The ramps add their step in single precision: a drift of about 1e-4 is theirs; a timing
        // jump of one sample would cost more than 0.1 here.
        EXPECT_LT (largestError (y, expected, lead + 320, x.size()), 2e-4);
        // After the fade: exactly the delay when off.
        if (! switchOn)
        {
            EXPECT_EQ (largestError (y, dry, lead + fade, x.size()), 0.0);
        }
    }
}

TEST (TmvAirAbsorption, AnUpdateMorphsToTheNewKernelARebuildTakesItAtOnceOffKeepsTheLastOne)
{
    convtest::SelectedClassScope scope;
    Stage stage (48000, 256);
    auto& kernel = stage.air.getFilter (0).getConvolver().getKernel();

    stage.air.rebuildFromFrame (*frameAt ({ 10.0f }, 0.0, false));
    EXPECT_EQ (kernel.getRemainingHops(), -1);

    stage.air.updateFromFrame (*frameAt ({ 20.0f }, 0.0, false));
    EXPECT_EQ (kernel.getRemainingHops(), 50);
    const double twentyMetres = stage.air.getFilter (0).getDesignedDistance();
    EXPECT_GT (twentyMetres, 10.0);

    stage.air.updateFromFrame (*frameAt ({ 60.0f }, 0.0, true));
    EXPECT_EQ (stage.air.getFilter (0).getDesignedDistance(), twentyMetres);
    EXPECT_EQ (stage.air.getFilter (1).getDesignedDistance(), twentyMetres);
}

TEST (TmvAirAbsorption, FramesBeforePreparationChangeNothing)
{
    TmvAirAbsorption air;
    air.updateFromFrame (*frameAt ({ 10.0f }, 0.0, false));
    EXPECT_EQ (air.getSampleRate(), 0);
    EXPECT_FALSE (air.getFilter (0).hasKernel());
    EXPECT_FALSE (air.getFilter (1).hasKernel());
}
