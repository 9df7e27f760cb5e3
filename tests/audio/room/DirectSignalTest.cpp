/*
 * Sends impulses, a sine and random noise through the room simulator and compares the direct sound
 * with arrival times and gains worked out here. The tests before the last go through DirectRig,
 * which prepares a signal path, rebuilds it from a frame and pushes the input through block by
 * block. The nearest path's flight time is taken off all paths, so an expected arrival is the
 * fixed latency plus a difference of two flight times. The last test drives router, mixer and
 * generator by hand and compares them bit for bit with a reference that has separate rings.
 */
#include "RoomSimulatorFixtures.h"
#include "audio/dsp/RampedBlocks.h"
#include "audio/room/DirectSignalGenerators.h"
#include "audio/room/MicrophoneMixer.h"
#include "audio/room/RoomSimulatorInputRouter.h"
#include "audio/room/RoomSimulatorSignalPath.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
constexpr int latency = RoomSimulatorSignalPath::latencySamples;

/** Flight time in samples at 343 m/s, in double precision. */
int flightSamples (double metres, int sampleRate)
{
    // Rounds to the nearest whole sample: 3.43 m at 48000 Hz takes 0.01 s and gives 480. Callers
    // round each flight on its own before they subtract.
    return (int) std::lround (metres / 343.0 * sampleRate);
}

/** A signal path rebuilt from a frame, mixer channel 0 panned left and channel 1 right. */
struct DirectRig
{
    // The path is constructed from the parameter sets, so sets must stay declared before path:
    // members are initialised in declaration order, whatever this list says. prepare() precedes
    // rebuildFromFrame() so that rate and block size are known when the frame's distances arrive.
    DirectRig (const tmvtest::FrameLayout& layout, int sampleRate, int blockSize)
        : path (sets.instance, sets.global), frame (tmvtest::makeFrame (layout)), block (blockSize)
    {
        sets.setPans ({ 0.0f, 1.0f });
        path.prepare (PlaybackConfiguration (sampleRate, 2, 2, blockSize));
        path.rebuildFromFrame (*frame);
    }

    /** Runs the input (both channels) through the path in blocks under the audio-thread guard. */
    std::pair<std::vector<float>, std::vector<float>> run (const std::vector<float>& input)
    {
        // Nothing is reset here, so the path continues where the previous call ended.
        // MovingSourceGlidesWithoutAStep relies on this when it feeds one sine in three pieces.
        std::vector<float> left, right;
        juce::AudioBuffer<float> buffer (2, block);

        for (size_t start = 0; start < input.size(); start += (size_t) block)
        {
            // The last block may be short: 27520 samples in blocks of 256 are 107 full blocks and
            // one of 128. The buffer keeps its full length then, and only the first n samples are
            // written and read back.
            const int n = (int) std::min ((size_t) block, input.size() - start);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input[start + (size_t) i]);

            // The guard covers process() alone. It is disarmed before the check and the push_back
            // calls, since those may allocate.
            tmvtest::AudioThreadGuard guard;
            path.process (buffer, buffer, n);
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();

            for (int i = 0; i < n; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (1, i));
            }
        }
        return { left, right };
    }

    tmvtest::RoomParameterSets sets;
    RoomSimulatorSignalPath path;
    std::unique_ptr<RenderFrame> frame;
    int block;
};

// With the single 1 at index 0, the index of an output peak is the total delay and its height is
// the gain. The length must be at least 1.
std::vector<float> impulse (int length)
{
    std::vector<float> x ((size_t) length, 0.0f);
    x[0] = 1.0f;
    return x;
}

/** The direct sound is checked sample by sample, so the air absorption is off and the stage
    before the paths is an exact delay of latency samples. */
tmvtest::FrameLayout exactLayout()
{
    tmvtest::FrameLayout layout;
    layout.airAbsorptionOff = true;
    return layout;
}

/** Largest magnitude outside one index. */
float largestElsewhere (const std::vector<float>& x, int index)
{
    // Starting from 0 makes an empty signal, or one that holds nothing but the excluded sample,
    // count as silent.
    float m = 0.0f;
    for (int i = 0; i < (int) x.size(); ++i)
        if (i != index)
            m = std::max (m, std::abs (x[(size_t) i]));
    return m;
}
} // namespace

// Each path has its own output channel, so both arrivals can be checked separately: the left peak
// must sit at the bare latency whatever the near distance is, and the right one later by the
// difference in flight.
TEST (DirectSignal, ImpulseArrivesBehindTheNearestPathWithTheDistanceGain)
{
    // clang-format off
    struct Row { int rate; float nearMetres, farMetres; };
    // In the first row the flights are 480 and 960 samples, so the right channel peaks 480 after
    // the left. The last row has equal distances and both channels peak together.
    const Row rows[] = { { 48000, 3.43f, 6.86f }, { 44100, 2.0f, 12.0f }, { 96000, 1.5f, 5.25f }, { 48000, 17.0f, 17.0f } };
    // clang-format on

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.rate << " Hz, " << r.nearMetres << " m, " << r.farMetres << " m");
        auto layout = exactLayout();
        layout.paths = { { 1.0f, 0.0f, r.nearMetres }, { 0.0f, 1.0f, r.farMetres } };
        DirectRig rig (layout, r.rate, 256);
        const auto [left, right] = rig.run (impulse (latency + flightSamples (r.farMetres, r.rate) + 600));

        // Both flights are rounded before the subtraction, and the order matters: at 96000 Hz, 1.5
        // m and 5.25 m give 420 and 1469, a difference of 1049, whereas rounding the unrounded
        // difference of 1049.56 would give 1050.
        const int expectedFar = latency + flightSamples (r.farMetres, r.rate) - flightSamples (r.nearMetres, r.rate);
        EXPECT_EQ (tmvtest::peakIndex (left), latency) << "the nearest path plays undelayed";
        EXPECT_EQ (tmvtest::peakIndex (right), expectedFar);
        // The distance gain is 4 / metres, so it is 1 at 4 m and 2 at 2 m; the pan to one side
        // then multiplies it by sideGain().
        EXPECT_NEAR (left[(size_t) latency], 4.0 / r.nearMetres * tmvtest::sideGain(), 1e-5);
        EXPECT_NEAR (right[(size_t) expectedFar], 4.0 / r.farMetres * tmvtest::sideGain(), 1e-5);
        EXPECT_LT (largestElsewhere (left, latency), 1e-6f);
        EXPECT_LT (largestElsewhere (right, expectedFar), 1e-6f);
    }
}

TEST (DirectSignal, CapsuleDirectivityScalesTheDirectSound)
{
    // clang-format off
    struct Row { float polar, cosMic; double pickup; };
    // The pickup is (1 - polar) + polar x cosMic. For polar 0.25 and cosine -1 that is 0.75 - 0.25
    // = 0.5; for polar 1 and cosine -0.5 it is -0.5, so the sound arrives inverted.
    const Row rows[] = { { 0.0f, -1.0f, 1.0 }, { 0.5f, -1.0f, 0.0 }, { 0.5f, 0.0f, 0.5 }, { 0.5f, 1.0f, 1.0 },
                         { 0.25f, -1.0f, 0.5 }, { 1.0f, -0.5f, -0.5 } };
    // clang-format on

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "pattern " << r.polar << ", cos " << r.cosMic);
        auto layout = exactLayout();
        layout.paths = { { 1.0f, 0.0f, 2.0f, r.cosMic, r.polar } };
        DirectRig rig (layout, 48000, 128);
        const auto [left, right] = rig.run (impulse (512));
        // The sample is read at the known index, with its sign. A peak search would lose the
        // inversion of the last row and has nothing to find in the row whose pickup is 0.
        EXPECT_NEAR (left[(size_t) latency], 4.0 / 2.0 * r.pickup * tmvtest::sideGain(), 1e-5);
        EXPECT_EQ (right[(size_t) latency], 0.0f);
    }
}

TEST (DirectSignal, MovingSourceGlidesWithoutAStep)
{
    const int rate = 48000;
    tmvtest::FrameLayout layout;
    layout.paths = { { 1.0f, 0.0f, 3.0f }, { 0.0f, 1.0f, 6.0f } };
    DirectRig rig (layout, rate, 256);

    const double frequency = 500.0, amplitude = 0.5;
    std::vector<float> sine (48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate));

    // 4096 and 16384 samples are whole numbers of 256-sample blocks, so cutting the sine here adds
    // no short block before the last piece.
    const std::vector<float> lead (sine.begin(), sine.begin() + 4096);
    const auto before = rig.run (lead).second;

    layout.paths[1].distance = 7.0f;
    const auto moved = tmvtest::makeFrame (layout);
    rig.path.updateFromFrame (*moved);

    const std::vector<float> gliding (sine.begin() + 4096, sine.begin() + 20480);
    const auto during = rig.run (gliding).second;
    // The cast to a reference throws if the path holds another kind of generator. The delay is
    // kept by reference too, so the check after the last run sees its later state.
    auto& channel = dynamic_cast<BasicDirectSignalGenerator&> (*rig.path.getDirectSignal().getGenerator()).getChannel (1);
    auto& delay = channel.getDelayLine().getDelay();
    // 7 m and 6 m are 980 and 840 samples, a rise of 140. Path 0 stays the nearest at 420 samples,
    // so the new target is 980 - 420 = 560.
    const int rise = flightSamples (7.0, rate) - flightSamples (6.0, rate);
    EXPECT_NEAR (delay.getAppliedTarget(), (float) (flightSamples (7.0, rate) - flightSamples (3.0, rate)), 1.0f);
    EXPECT_TRUE (delay.isRamping()) << "about 140 x 240 samples of glide";
    // The delay moves one sample in 240, so the whole glide takes 140 x 240 = 33600 samples. After
    // 16384 of them about 17216 remain, which the 27520 samples of the last piece outlast.
    EXPECT_NEAR ((double) delay.getRemainingSamples(), rise * 240.0 - (double) gliding.size(), 300.0);

    const std::vector<float> rest (sine.begin() + 20480, sine.end());
    const auto after = rig.run (rest).second;
    EXPECT_FALSE (delay.isRamping());

    // A steady sine's first difference is bounded by amplitude x gain x 2 sin (pi f / fs); the
    // glide lowers the pitch by 1/240 and must add no step.
    const double bound = amplitude * 4.0 / 6.0 * tmvtest::sideGain() * 2.0
                         * std::sin (juce::MathConstants<double>::pi * frequency / rate);
    double largest = 0.0;
    // Starting from the last sample before the move puts the seam between the runs under the same
    // test, where a jump in delay would show first.
    float previous = before.back();
    for (const auto* part : { &during, &after })
        for (float y : *part)
        {
            largest = std::max (largest, (double) std::abs (y - previous));
            previous = y;
        }
    EXPECT_LE (largest, bound * 1.02);
    EXPECT_GT (largest, bound * 0.5) << "the far path must still be heard";
}

TEST (DirectSignal, UnpositionedPassesTheInputWithTheLevelAndDirectOffIsSilent)
{
    // clang-format off
    struct Row { bool directOn, positioningOn; double levelDb; double gain; };
    // Without positioning neither the distance nor the pan gain applies: paths at 9 m and 4 m both
    // come out at the latency with the level alone, about 0.501 for -6 dB. With the direct sound
    // off, positioning makes no difference.
    const Row rows[] = { { true, false, 0.0, 1.0 }, { true, false, -6.0, std::pow (10.0, -0.3) }, { false, true, 0.0, 0.0 },
                         { false, false, 0.0, 0.0 } };
    // clang-format on

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.directOn << r.positioningOn << " " << r.levelDb);
        auto layout = exactLayout();
        layout.paths = { { 1.0f, 0.0f, 9.0f }, { 0.0f, 1.0f, 4.0f } };
        layout.directOn = r.directOn;
        layout.positioningOn = r.positioningOn;
        DirectRig rig (layout, 48000, 200);
        rig.sets.instance.setValue (Parameters::directSignalLevel, r.levelDb);
        // The new level has to be picked up from the parameters first; the reset afterwards keeps
        // a ramp towards it from colouring the impulse.
        rig.path.handleParameterChanges();
        rig.path.reset();

        const auto [left, right] = rig.run (impulse (800));
        EXPECT_NEAR (left[(size_t) latency], r.gain, 1e-6);
        EXPECT_NEAR (right[(size_t) latency], r.gain, 1e-6);
        EXPECT_LT (largestElsewhere (left, latency), 1e-7f);
    }
}

TEST (DirectSignal, NearestPathRoundedAheadOfItselfIsClampedToNoDelay)
{
    // The nearest delay is rounded from ms in single precision, the path's from metres: find a
    // distance where the two disagree, so that delay - nearest delay would be -1.
    const int rate = 44100;
    float found = 0.0f;
    for (int k = 0; k < 400000 && found == 0.0f; ++k)
    {
        const float d = 1.0f + (float) k * 0.0001f;
        // Both lines multiply by 1/343 s per metre, but this one stays in single precision while
        // the next goes through milliseconds and ends in double. Close to half a sample that small
        // difference decides which way each rounds. The scan covers 1 m to 41 m in steps of 0.1
        // mm.
        const int own = juce::roundToInt (d * 0.002915452f * (float) rate);
        const int nearest = juce::roundToInt ((double) (d * 0.002915452f * 1000.0f) * 0.001 * (double) rate);
        if (own - nearest < 0)
            found = d;
    }
    ASSERT_NE (found, 0.0f) << "no distance rounds the two ways apart";

    auto layout = exactLayout();
    // As the only path it is also the nearest, so its delay is its own flight less the same flight
    // rounded the other way: -1 before the clamp.
    layout.paths = { { 1.0f, 0.0f, found } };
    DirectRig rig (layout, rate, 128);
    auto& channel = dynamic_cast<BasicDirectSignalGenerator&> (*rig.path.getDirectSignal().getGenerator()).getChannel (0);
    EXPECT_EQ (channel.delayTargetFor (rate), 0);
    EXPECT_EQ (channel.getDelayLine().getDelay().getAppliedTarget(), 0.0f);

    const auto [left, right] = rig.run (impulse (512));
    EXPECT_EQ (tmvtest::peakIndex (left), latency);
    EXPECT_NEAR (left[(size_t) latency], 4.0 / found * tmvtest::sideGain(), 1e-5);
}

TEST (DirectSignal, RePreparationForAnotherRateAndLongerBlockRetimesTheDelays)
{
    auto layout = exactLayout();
    layout.paths = { { 1.0f, 0.0f, 2.0f }, { 0.0f, 1.0f, 8.0f } };
    DirectRig rig (layout, 48000, 256);

    // The frame is not handed over again, so the path must work out the delays from what it kept.
    // The difference between 8 m and 2 m is 840 samples at 48000 Hz and 1679 at 96000 Hz.
    rig.path.prepare (PlaybackConfiguration (96000, 2, 2, 1024));
    rig.path.reset();
    // The rig cuts the input by its own block size, so without this line run() would go on sending
    // blocks of 256.
    rig.block = 1024;
    EXPECT_EQ (rig.path.getMixer().getChannelBuffer().getNumSamples(), 1024);
    EXPECT_EQ (rig.path.getRouter().getMixBuffer().getNumSamples(), 1024);

    const int expectedFar = latency + flightSamples (8.0, 96000) - flightSamples (2.0, 96000);
    const auto [left, right] = rig.run (impulse (4096));
    EXPECT_EQ (tmvtest::peakIndex (left), latency);
    EXPECT_EQ (tmvtest::peakIndex (right), expectedFar);
    EXPECT_NEAR (right[(size_t) expectedFar], 4.0 / 8.0 * tmvtest::sideGain(), 1e-5);
    EXPECT_LT (largestElsewhere (right, expectedFar), 1e-6f);
}

TEST (DirectSignal, PathsOfOneInputShareARingAndRenderAsWithRingsOfTheirOwn)
{
    // Paths on each input channel, on half of one, on mixes of both that differ by a factor of
    // two, and one at a factor of 0.3 (not exact, so not shared); the expectation runs every path
    // through a ring of its own fed from the router, with copies of the generator's ramps,
    // through moves, level changes and a reset.
    const int rate = 48000, blockSize = 128, blocks = 160;
    const PlaybackConfiguration config (rate, 2, 2, blockSize);
    tmvtest::FrameLayout layout = exactLayout();
    // clang-format off
    layout.paths = { { 1.0f, 0.0f, 3.0f }, { 1.0f, 0.0f, 5.0f }, { 0.5f, 0.0f, 7.0f }, { 0.0f, 1.0f, 4.0f },
                     { 0.0f, 1.0f, 9.0f }, { 0.5f, 0.5f, 6.0f }, { 0.25f, 0.25f, 8.0f }, { 0.3f, 0.0f, 2.5f } };
    // clang-format on
    const int numPaths = (int) layout.paths.size();
    tmvtest::RoomParameterSets sets;
    sets.setPans ({ 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.25f, 0.75f });
    RoomSimulatorInputRouter router;
    MicrophoneMixer mixer (sets.global);
    BasicDirectSignalGenerator generator;
    auto frame = tmvtest::makeFrame (layout);
    for (auto* component : std::initializer_list<AudioProcessingComponent*> { &router, &mixer, &generator })
        component->prepare (config);
    router.rebuildFromFrame (*frame);
    mixer.rebuildFromFrame (*frame);
    generator.rebuildFromFrame (*frame);
    generator.setLevel (1.0f);
    ASSERT_EQ (generator.getNumChannels(), numPaths);

    std::vector<DelayRing> rings ((size_t) numPaths);
    std::vector<RampedValue> delays, gains;
    for (int p = 0; p < numPaths; ++p)
    {
        auto& line = generator.getChannel (p).getDelayLine();
        rings[(size_t) p].setSize (line.getRing().getMaximumDelay() - 1, blockSize);
        // These are copies by value. From here on they advance only through the reference
        // rendering, and takeTargets() hands them new targets without touching a ramp in progress.
        delays.push_back (line.getDelay());
        gains.push_back (line.getGain());
    }
    const auto takeTargets = [&] {
        for (int p = 0; p < numPaths; ++p)
        {
            delays[(size_t) p].setTarget (generator.getChannel (p).getDelayLine().getDelay().getTarget());
            gains[(size_t) p].setTarget (generator.getChannel (p).getDelayLine().getGain().getTarget());
        }
    };
    takeTargets();

    juce::AudioBuffer<float> input (2, blockSize), unused (2, blockSize), expected (numPaths, blockSize);
    juce::Random random (21);

    for (int b = 0; b < blocks; ++b)
    {
        if (b == 30 || b == 110)
        {
            for (auto& p : layout.paths)
                p.distance += b == 30 ? 0.1f : -0.05f;
            frame = tmvtest::makeFrame (layout);
            generator.updateFromFrame (*frame);
        }
        if (b == 50 || b == 120)
            generator.setLevel (b == 50 ? 0.5f : 0.8f);
        if (b == 90)
        {
            // The reference has to follow the reset by hand. Jumping before takeTargets() is right
            // only because the last change of target was at block 50, so the copies already hold
            // the current ones.
            generator.reset();
            for (int p = 0; p < numPaths; ++p)
            {
                rings[(size_t) p].clear();
                delays[(size_t) p].jumpToTarget();
                gains[(size_t) p].jumpToTarget();
            }
        }
        takeTargets();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);

        router.buildInputs (input, blockSize);
        mixer.clearChannels (blockSize);
        generator.render (input, router, mixer, unused, blockSize);

        expected.clear();
        for (int p = 0; p < numPaths; ++p)
            addDelayedWithRamps (expected.getWritePointer (p), router.inputForPath (p), rings[(size_t) p],
                                 delays[(size_t) p], gains[(size_t) p], blockSize);

        // Exact equality is possible because scaling a float by a power of two does not round, so
        // reading a shared ring at half gain gives the same bits as a ring filled with the halved
        // input.
        for (int p = 0; p < numPaths; ++p)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (mixer.getChannelBuffer().getSample (p, i), expected.getSample (p, i))
                    << "block " << b << ", path " << p << ", sample " << i;
    }

    // The paths after the first of each input, up to a power of two, read its ring and left their own idle.
    for (const int idle : { 1, 2, 4, 6 })
        EXPECT_EQ (generator.getChannel (idle).getDelayLine().getRing().getWritePosition(), 0) << "path " << idle;
    for (const int used : { 0, 3, 5, 7 })
        EXPECT_NE (generator.getChannel (used).getDelayLine().getRing().getWritePosition(), 0) << "path " << used;
}
