/*
 * Drives the complete audio signal path block by block and compares its output with a reference
 * worked out from the input: delayed by the path's latency, raised by 4.5 dB and, where a test
 * asks for it, offset or faded. Most tests build a path without an ensemble inside a small test
 * processor, so the expected samples can be computed directly; the later ones use a full processor
 * whose room simulator must settle before anything is measured. Parameter changes reach a running
 * path through timer callbacks, called by hand or by pumping messages, while audio blocks run
 * under the processor's callback lock. The same runs also check that processing neither allocates
 * nor locks.
 */
#include "audio/path/TmvAudioSignalPath.h"
#include "InstanceRoomSupport.h"
#include "SignalPathTestProcessor.h"
#include "core/TmvAudioProcessor.h"
#include "stage/sources/SoundSourceSetup.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace tmv;

namespace
{
constexpr auto bypassId = fourCharCode ("PiBy");
constexpr auto prelistenId = fourCharCode ("IOPr");

// A path without an ensemble, installed in a test processor with two outputs. The holder takes
// ownership of the path; `path` is a plain pointer for the tests to reach it and is valid only
// while the holder keeps that path.
struct PathRig
{
    explicit PathRig (int numInputs)
        : processor (std::make_unique<tmvtest::SignalPathTestProcessor> (numInputs, 2))
    {
        auto newPath = std::make_unique<TmvAudioSignalPath> (parameters, nullptr);
        // The pointer must be read before the move in the next statement, which leaves newPath
        // without the object.
        path = newPath.get();
        processor->holder.setSignalPath (std::move (newPath));
    }

    // The path was built on `parameters`, so the processor that holds it has to go while they
    // still exist. The member order secures the same thing: `parameters` is declared first and
    // therefore destroyed last.
    ~PathRig() { processor.reset(); }

    ParameterSet parameters;
    std::unique_ptr<tmvtest::SignalPathTestProcessor> processor;
    TmvAudioSignalPath* path = nullptr;
};

// Keeps the larger level of the first two channels as of the latest notification. Each call
// overwrites the peak, so it is not a maximum over time.
struct RecordingLevels : LevelListener
{
    void levelsChanged() override { peak = juce::jmax (getLevel (0), getLevel (1)); }
    float peak = 0.0f;
};

juce::AudioBuffer<float> noiseBlock (int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    tmvtest::fillNoise (buffer, seed);
    return buffer;
}
} // namespace

// The order decides what each stage hears: the converter has made the signal stereo before the
// bypass takes its dry copy, the offset comes after that copy, and prelisten still lies ahead of
// the output gain. Index 4 is the room stage, which is covered by the null check at the end
// instead of by a pointer comparison.
TEST (TmvAudioSignalPath, ChainHoldsItsStagesInProcessingOrder)
{
    PathRig rig (2);
    const auto& children = rig.path->getChildren();
    ASSERT_EQ (children.size(), 6);
    EXPECT_NE (dynamic_cast<StereoChannelConverter*> (children[0]), nullptr);
    EXPECT_EQ (children[1], &rig.path->getBypass());
    EXPECT_EQ (children[2], &rig.path->getInputOffset());
    EXPECT_EQ (children[3], &rig.path->getPrelisten());
    EXPECT_EQ (children[5], &rig.path->getOutputGain());
    // Without an ensemble the room stage is the latency-only one.
    EXPECT_EQ (rig.path->getRoomSimulator(), nullptr);
}

TEST (TmvAudioSignalPath, MonoInputIsDuplicatedStereoKeepsItsChannels)
{
    // 10^(4.5 / 20) is about 1.679.
    const auto gain = (float) std::pow (10.0, 4.5 / 20.0);

    for (const int numInputs : { 1, 2 })
    {
        SCOPED_TRACE (numInputs);
        PathRig rig (numInputs);
        rig.processor->prepareToPlay (48000.0, 256);
        ASSERT_EQ (rig.processor->holder.getConfiguration().getNumInputs(), numInputs);

        auto buffer = noiseBlock (256, 4);
        // Processing works in place, so the input has to be copied first to serve as the
        // reference.
        const juce::AudioBuffer<float> input (buffer);
        bool processed = false;
        {
            // The lock is taken before the guard exists, so the test's own locking is not part of
            // what is measured.
            const juce::ScopedLock sl (rig.processor->getCallbackLock());
            tmvtest::AudioThreadGuard guard;
            processed = rig.processor->holder.processBlock (buffer);
            // Disarmed before the expectation, because building a failure message allocates.
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();
        }
        ASSERT_TRUE (processed);

        // Delayed by the path's latency and raised by +4.5 dB.
        const int latency = TmvAudioSignalPath::latencySamples;
        for (int i = 0; i < 256; ++i)
        {
            const float left = i < latency ? 0.0f : input.getSample (0, i - latency);
            // With one input both outputs must come from channel 0. The buffer also carries
            // different noise in channel 1, which would show up here if the converter let it
            // through.
            const float right = i < latency ? 0.0f : input.getSample (numInputs == 1 ? 0 : 1, i - latency);
            ASSERT_NEAR (buffer.getSample (0, i), left * gain, 1.0e-6f) << i;
            ASSERT_NEAR (buffer.getSample (1, i), right * gain, 1.0e-6f) << i;
            if (numInputs == 1)
            {
                // Exact equality, unlike the tolerance above: a duplicated channel passes through
                // the same arithmetic on both sides, so not even rounding may differ.
                ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << i;
            }
        }
    }
}

TEST (TmvAudioSignalPath, WholeAndSplitHostBlocksAgree)
{
    for (const int numInputs : { 1, 2 })
    {
        const int n = 1024;
        const auto input = noiseBlock (n, 8);

        // Renders the same input with a fresh rig, so no state carries over between block lengths.
        // Every run is prepared for n samples; only the size of the calls changes. The block
        // length must divide n, since the last block is not shortened: with 100, the block
        // starting at 1000 would read up to 1100 of 1024 samples.
        auto run = [&] (int blockLength) {
            PathRig rig (numInputs);
            rig.processor->prepareToPlay (44100.0, n);
            juce::AudioBuffer<float> out (2, n);

            for (int start = 0; start < n; start += blockLength)
            {
                juce::AudioBuffer<float> block (2, blockLength);

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, input, c, start, blockLength);

                EXPECT_TRUE (rig.processor->hostBlock (block));

                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, start, block, c, 0, blockLength);
            }

            return out;
        };

        const auto whole = run (n);

        // Bit-identical rather than close: any state that depends on where a block ends would
        // show, down to blocks of a single sample.
        for (const int blockLength : { 1, 64, 256 })
            EXPECT_TRUE (tmvtest::bitIdentical (whole, run (blockLength))) << numInputs << " inputs, blocks of " << blockLength;
    }
}

// Checks the two ways a value arrives: one set before the path exists is read by the constructor,
// while later changes leave the path dirty until the timer callback applies them. One callback
// takes up both changes.
TEST (TmvAudioSignalPath, FollowsBypassAndPrelistenOnTheMessageThread)
{
    ParameterSet parameters;
    parameters.setValue (bypassId, true, false);

    TmvAudioSignalPath path (parameters, nullptr);
    EXPECT_TRUE (path.isBypassOn()) << "current values are applied at construction";
    EXPECT_FALSE (path.isPrelistenOn());

    parameters.setValue (prelistenId, true);
    parameters.setValue (bypassId, false);
    EXPECT_TRUE (path.isDirty());
    path.timerCallback();
    EXPECT_FALSE (path.isDirty());
    EXPECT_FALSE (path.isBypassOn());
    EXPECT_TRUE (path.isPrelistenOn());
}

// The path is prepared for stereo output but handed a single channel, with the same buffer as
// input and output. It must return without touching it: no gain, no delay, no access to a second
// channel.
TEST (TmvAudioSignalPath, BufferWithOneChannelIsLeftAlone)
{
    ParameterSet parameters;
    TmvAudioSignalPath path (parameters, nullptr);
    path.prepare (PlaybackConfiguration (48000, 1, 2, 32));
    juce::AudioBuffer<float> mono (1, 32);
    tmvtest::fillNoise (mono, 2);
    const juce::AudioBuffer<float> input (mono);
    path.process (mono, mono, 32);
    EXPECT_TRUE (tmvtest::bitIdentical (mono, input));
}

namespace
{
/** Runs an impulse train through the rig's path in host blocks; switches a parameter at a time. */
std::vector<float> runImpulses (PathRig& rig, const std::vector<int>& impulses, int total, int blockSize,
                                int switchAt, std::int32_t switchedId)
{
    std::vector<float> out;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        // The switch happens only if a block starts exactly at switchAt, so switchAt has to be a
        // multiple of blockSize; 4800 is the start of the eleventh block of 480. The callback
        // applies the change before that block is rendered, which makes the fade begin at its
        // first sample.
        if (start == switchAt)
        {
            rig.parameters.setValue (switchedId, true);
            rig.path->timerCallback();
        }

        block.clear();
        // Converts absolute times into positions in this block: an impulse at 4900 lands at index
        // 100 of the block starting at 4800. Both channels get the same impulse, so keeping the
        // left one is enough for the result.
        for (auto t : impulses)
            if (t >= start && t < start + blockSize)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, t - start, 1.0f);

        EXPECT_TRUE (rig.processor->hostBlock (block));
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    return out;
}
} // namespace

TEST (TmvAudioSignalPath, BypassAndPrelistenStaySampleAlignedWithProcessing)
{
    // Impulses while processing, during the 0.2 s fade and after it: each must leave exactly at
    // +latency as one sample (a dry copy ahead of the processed one would give two).
    const auto gain = (float) std::pow (10.0, 4.5 / 20.0);
    const int latency = TmvAudioSignalPath::latencySamples;
    const int rate = 48000, blockSize = 480, fade = 9600, switchAt = 4800;
    // The fade covers 0.2 s * 48000 = 9600 samples, from 4800 to 14400. The impulses enter at 1000
    // before it, at 4900, 9800 and 13800 within it, and at 16400 after it. The total of 19200
    // leaves the last one 2800 samples to come out.
    const std::vector<int> impulses { 1000, switchAt + 100, switchAt + 5000, switchAt + 9000, switchAt + fade + 2000 };
    const int total = switchAt + fade + 4800;

    for (const auto id : { bypassId, prelistenId })
    {
        SCOPED_TRACE (id == bypassId ? "Bypass" : "Input Offset Prelisten");
        PathRig rig (2);
        rig.processor->prepareToPlay (rate, blockSize);
        const auto out = runImpulses (rig, impulses, total, blockSize, switchAt, id);

        for (int i = 0; i < total; ++i)
        {
            // Negative during the first `latency` samples, which matches no impulse, so silence is
            // expected there too.
            const auto source = i - latency;
            const bool isImpulse = std::find (impulses.begin(), impulses.end(), source) != impulses.end();

            if (! isImpulse)
            {
                // Exact zero: mixing two silent signals gives silence at any fade position, so any
                // other value is a copy that left at the wrong time.
                ASSERT_EQ (out[(size_t) i], 0.0f) << "sample " << i;
                continue;
            }

            // Bypass mixes the dry input with the gained output; prelisten sits before the gain.
            const auto k = (float) juce::jlimit (0, fade, i - switchAt + 1) / (float) fade;
            // k reaches 1 / 9600 on the first sample of the switch and 0.5 at sample 9599, where
            // the bypass is expected to give 1.679 * 0.5 + 0.5 = 1.339. Prelisten fades between
            // two signals that are equal here, as no offset is set, and both still pass the gain,
            // so its level stays at 1.679 throughout.
            const auto expected = id == bypassId ? gain * (1.0f - k) + k : gain;
            // The 9600-step ramps accumulate float rounding; the timing is what is exact.
            EXPECT_NEAR (out[(size_t) i], expected, 1.0e-3f) << "sample " << i;
        }
    }
}

TEST (TmvAudioSignalPath, ChainWithFadesAndListenedMetersAllocatesAndLocksNothing)
{
    PathRig rig (2);
    rig.processor->prepareToPlay (48000.0, 512);
    RecordingLevels levels;
    rig.parameters.getMeteringRegistry().connectListener (&levels);
    ASSERT_TRUE (levels.isConnected());
    // Both switches are applied after prepareToPlay, so their fades run inside the guarded blocks.
    rig.parameters.setValue (bypassId, true);
    rig.parameters.setValue (prelistenId, true);
    rig.path->timerCallback();

    auto buffer = noiseBlock (512, 21);
    {
        const juce::ScopedLock sl (rig.processor->getCallbackLock());
        tmvtest::AudioThreadGuard guard;
        // 40 blocks of 512 are 20480 samples, more than twice the 9600 of a fade at 48 kHz, so
        // both fades start and finish under the guard. The buffer is not refilled: each block
        // processes the output of the one before.
        for (int i = 0; i < 40; ++i)
            rig.processor->holder.processBlock (buffer);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }
    // A clean guard proves something only if the guard does notice allocations and locks, hence
    // this check.
    EXPECT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());

    // The listener learns of the levels through its timer callback, so the peak can be read only
    // after this call.
    levels.timerCallback();
    EXPECT_GT (levels.peak, 0.0f);
    EXPECT_EQ (rig.path->getBypass().getState(), Bypasser::bypassed);
    EXPECT_EQ (rig.path->getPrelisten().getState(), Bypasser::bypassed);
}

TEST (TmvAudioSignalPath, ImpulseThroughABypassedInstanceArrivesAtTheReportedLatency)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processed");
        auto p = createTmvAudioProcessor();
        auto& path = tmvtest::instancePath (*p);
        ASSERT_NE (path.getRoomSimulator(), nullptr) << "an instance of the ensemble simulates the room";
        // Set and applied before prepareToPlay, so that no fade is running when the impulse
        // arrives. The bypassed case depends on it: a dry and wet mixture would give more than one
        // nonzero sample.
        p->getInstanceParameters().setValue (bypassId, bypassed);
        path.timerCallback();
        p->prepareToPlay (44100.0, 256);
        // The impulse may be sent only once the room has settled; until then the output need not
        // contain its direct sound.
        ASSERT_TRUE (tmvtest::settleRoomSimulator (*p, 256));

        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int block = 0; block < 16; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            // The impulse goes into the left channel alone, at an uneven position inside the
            // block, so its time cannot be mistaken for a block boundary.
            if (block == 0)
                buffer.setSample (0, 17, 1.0f);
            p->processBlock (buffer, midi);
            // Merges both outputs into one series of magnitudes, so the arrival is found whichever
            // channel carries it and whatever its sign.
            for (int i = 0; i < 256; ++i)
                out.push_back (std::max (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i))));
        }

        // The nearest path's direct sound leaves at the reported latency. The air absorption's
        // linear-phase kernel may ring up to 64 samples ahead of it, weaker; nothing comes earlier.
        const int arrival = 17 + p->getLatencySamples();
        const auto first = std::find_if (out.begin(), out.end(), [] (float v) { return v > 1.0e-6f; });
        EXPECT_GE ((int) (first - out.begin()), arrival - 64);
        // Has to be an assertion and come before the search below: with 16 * 256 = 4096 samples,
        // an arrival of at most 4095 keeps the end of the searched range inside the vector.
        ASSERT_LT (arrival, (int) out.size());
        // The search ends at the arrival itself, so louder reflections afterwards do not matter.
        // On equal values the first one is returned, so an equally strong earlier sample would
        // fail the test.
        const auto strongest = std::max_element (out.begin(), out.begin() + arrival + 1);
        EXPECT_EQ ((int) (strongest - out.begin()), arrival);
        EXPECT_GT (*strongest, 0.01f);

        if (bypassed)
        {
            // The dry path must deliver one delayed sample and nothing else; even a trace of the
            // room's output would raise the count.
            EXPECT_EQ (std::count_if (out.begin(), out.end(), [] (float v) { return v != 0.0f; }), 1);
        }
    }
}

TEST (TmvAudioSignalPath, InputOffsetActsBetweenTheDryCopyAndTheRoomSimulator)
{
    // 'GoLR' +6 dB and 'DoLR' -1 ms: the left is attenuated, the right held back by 48 samples.
    const auto gain = std::pow (10.0, 4.5 / 20.0);
    const int latency = TmvAudioSignalPath::latencySamples;
    PathRig rig (2);
    // Both offsets are in place before prepareToPlay and the reference below has no ramp, so they
    // must act in full from the first sample.
    rig.parameters.setValue (fourCharCode ("GoLR"), 6.0);
    rig.parameters.setValue (fourCharCode ("DoLR"), -1.0);
    rig.processor->prepareToPlay (48000.0, 512);

    const auto input = noiseBlock (2048, 31);
    juce::AudioBuffer<float> out (2, 2048);
    for (int start = 0; start < 2048; start += 512)
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, 512);
        ASSERT_TRUE (rig.processor->hostBlock (block));
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, 512);
    }

    for (int i = 0; i < 2048; ++i)
    {
        // 10^-0.3 is about 0.501, the -6 dB that a positive 'GoLR' takes from the left. The right
        // keeps its level and starts 48 samples later, 1 ms at 48 kHz, so its first input sample
        // is expected at latency + 48.
        const auto left = i < latency ? 0.0 : std::pow (10.0, -0.3) * input.getSample (0, i - latency);
        const auto right = i < latency + 48 ? 0.0 : (double) input.getSample (1, i - latency - 48);
        ASSERT_NEAR (out.getSample (0, i), gain * left, 1.0e-5) << i;
        ASSERT_NEAR (out.getSample (1, i), gain * right, 1.0e-5) << i;
    }
}

TEST (TmvAudioSignalPath, DetectionCapturesTheUnoffsetInputAndItsResultReachesTheStage)
{
    ASSERT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
    PathRig rig (2);
    // An offset already in force must not change what the detector measures.
    rig.parameters.setValue (fourCharCode ("DoLR"), 4.0);
    rig.processor->prepareToPlay (48000.0, 480);
    auto& detector = rig.path->getDetector();
    // Two seconds at 48 kHz.
    EXPECT_EQ (detector.getCaptureLength(), 96000);

    // Starting the signal listeners is what sets the detector capturing; it has to follow
    // prepareToPlay, from which the capture length derives.
    rig.parameters.getMeteringRegistry().startSignalListeners();
    ASSERT_TRUE (detector.isCapturing());

    // Seeded noise whose right channel lags the left by 48 samples (1 ms at 48 kHz).
    juce::Random random (77);
    // 200 blocks of 480 fill the capture, and the loop below allows three more. Its highest index
    // is 48 + 202 * 480 + 479 = 97487, within the 97920 samples made here.
    std::vector<float> source (96000 + 480 * 4);
    for (auto& x : source)
        x = random.nextFloat() - 0.5f;

    juce::AudioBuffer<float> block (2, 480);
    {
        const juce::ScopedLock sl (rig.processor->getCallbackLock());
        tmvtest::AudioThreadGuard guard;
        for (int b = 0; b < 203 && detector.isCapturing(); ++b)
        {
            for (int i = 0; i < 480; ++i)
            {
                // Starting at 48 keeps the right channel's index, t - 48, from going below zero.
                const int t = 48 + b * 480 + i;
                block.setSample (0, i, source[(size_t) t]);
                block.setSample (1, i, source[(size_t) t - 48]);
            }
            rig.processor->holder.processBlock (block);
        }
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }
    ASSERT_EQ (detector.getPhase(), InputOffsetDetector::captured);

    // Run outside the callback lock and the guard: the analysis is not part of the audio callback.
    detector.analyse();
    // The result replaces the 4 ms in force instead of adding to it. Had that offset been captured
    // too, the left would have trailed the right by 192 - 48 = 144 samples, giving 3 ms with the
    // opposite sign.
    EXPECT_NEAR (rig.parameters.getDouble (fourCharCode ("DoLR")), 1.0, 1.0e-5);
    EXPECT_NEAR (rig.parameters.getDouble (fourCharCode ("GoLR")), 0.0, 0.05);

    auto& offset = rig.path->getInputOffset();
    // The detector writes only parameters; the offset stage takes them over in its own timer
    // callback, after which the left is held back by the 48 samples the right was late.
    offset.timerCallback();
    EXPECT_EQ (offset.getSetting().delayOffsetMs, rig.parameters.getFloat (fourCharCode ("DoLR")));
    EXPECT_EQ (offset.getDelays().left.getDelay().getTarget(), 48.0f);
    EXPECT_EQ (offset.getDelays().right.getDelay().getTarget(), 0.0f);
}

namespace
{
/** Moves the instance's source to (x, y) at 1.5 m height, as the stage editor does. */
void moveSource (TmvAudioProcessor& p, float x, float y)
{
    SoundSourceSetup source;
    // Reading the whole setup first keeps the source's other settings when it is written back;
    // only the position changes.
    source.readFromParameters (p.getInstanceParameters());
    source.setPosition ({ x, y, 1.5f });
    source.writeToParameters (p.getInstanceParameters());
}

/** One block of noise through the processor under its callback lock; false when a sample is not finite. */
bool processNoise (TmvAudioProcessor& p, int numSamples, int seed, float& peak)
{
    auto buffer = noiseBlock (numSamples, seed);
    juce::MidiBuffer midi;
    {
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }
    // The peak accumulates over calls, so callers reset it when they want a fresh reading. It
    // cannot reveal a NaN, because jmax keeps the old value when a comparison with NaN fails;
    // hence the scan of every sample below.
    peak = juce::jmax (peak, buffer.getMagnitude (0, numSamples));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
} // namespace

TEST (TmvAudioSignalPath, RoomOfTheEnsembleAllocatesAndLocksNothingWhileTheSourceMoves)
{
    auto p = createTmvAudioProcessor();
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (tmvtest::settleRoomSimulator (*p, 256));
    auto& frames = tmvtest::instancePath (*p).getRoomSimulator()->getFrameManager();
    ASSERT_GT (frames.getCurrentFrame()->getNumPaths(), 0);
    // Remembered before the first move, as the reference for showing that the moves had an effect.
    const auto firstDelayMs = frames.getCurrentFrame()->getPath (0)->directDelayMs();

    float peak = 0.0f;
    for (int step = 0; step < 8; ++step)
    {
        moveSource (*p, -2.0f + 0.5f * (float) step, 3.0f + 0.25f * (float) step);
        // Must happen before the callback lock is taken below, so the timers run while the lock is
        // free, and before the guard is armed, since preparing a frame may allocate.
        tmvtest::pumpMessages (300); // a source tick and a frame tick: the move is applied in place

        auto buffer = noiseBlock (256, 100 + step);
        juce::MidiBuffer midi;
        const juce::ScopedLock sl (p->getCallbackLock());
        tmvtest::AudioThreadGuard guard;
        for (int block = 0; block < 20; ++block)
            p->processBlock (buffer, midi);
        guard.disarm();
        ASSERT_TRUE (guard.isClean()) << "step " << step << ": " << guard.describe();
        peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
    }

    EXPECT_NE (frames.getCurrentFrame()->getPath (0)->directDelayMs(), firstDelayMs) << "the moves reached the room simulator";
    EXPECT_EQ (tmvtest::instancePath (*p).getRoomSimulator()->getSilence().getState(), SilenceCrossFadeBypasser::passing)
        << "a move changes no structure, so the stage never fell silent";
    EXPECT_GT (peak, 0.0f);
    EXPECT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
}

TEST (TmvAudioSignalPath, RePreparationsForLongerBlocksAndOtherRatesWhileFramesArrive)
{
    // Each step moves the source (a new frame is on its way), re-prepares and processes at once,
    // then lets the frames arrive while blocks run: every sample stays finite and sound returns.
    // clang-format off
    struct Step { double rate; int blockSize; };
    // Rates and block sizes go up and down in turn, so buffers have to grow as well as shrink, and
    // the 17-sample step directly follows the largest blocks.
    const Step steps[] = { { 48000.0, 128 }, { 96000.0, 512 }, { 44100.0, 1024 }, { 192000.0, 4096 }, { 88200.0, 17 },
                           { 176400.0, 2048 } };
    // clang-format on

    auto p = createTmvAudioProcessor();
    p->prepareToPlay (44100.0, 64);
    ASSERT_TRUE (tmvtest::settleRoomSimulator (*p, 64));

    int seed = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.rate) + " Hz, blocks of " + juce::String (step.blockSize));
        // The seed advances with every block processed, so the position varies from step to step,
        // with x from -1 to 1 and y from 3 to 4.5. No messages are pumped before prepareToPlay, so
        // the move is still pending when the format changes.
        moveSource (*p, (float) (seed % 3) - 1.0f, 3.0f + 0.5f * (float) (seed % 4));
        p->prepareToPlay (step.rate, step.blockSize);

        float peak = 0.0f;
        for (int round = 0; round < 10; ++round)
        {
            // Each round renders about 0.1 s of audio whatever the rate, rounded up to whole
            // blocks: 38 blocks of 128 at 48 kHz, 5 blocks of 4096 at 192 kHz. Pumping between the
            // rounds lets new frames arrive in the middle of the stream.
            for (int samples = 0; samples < (int) step.rate / 10; samples += step.blockSize)
                ASSERT_TRUE (processNoise (*p, step.blockSize, ++seed, peak));
            tmvtest::pumpMessages (40);
        }

        ASSERT_TRUE (tmvtest::settleRoomSimulator (*p, step.blockSize));
        // Cleared so that sound from before the room settled cannot satisfy the check below.
        peak = 0.0f;
        for (int block = 0; block < 8; ++block)
            ASSERT_TRUE (processNoise (*p, step.blockSize, ++seed, peak));
        EXPECT_GT (peak, 0.0f);
        EXPECT_EQ (p->getSignalPath().getConfiguration().getSampleRate(), (int) step.rate);
    }
}
