/*
 * Drives the room simulator through its life: silent without a frame, faded in by the first one,
 * updated in place or faded out and rebuilt by later ones. Frames come either from a queue in
 * SimulatorRig or from a real render pipeline, and timer callbacks are called by hand so that each
 * step happens at a known point. Audio blocks run between these ticks and move the fades along.
 * Further tests cover gains, stored values, locking between threads, separate buffers and the
 * reported tail.
 */
#include "audio/room/RoomSimulator.h"
#include "RoomSimulatorFixtures.h"
#include "stage/render/RoomRenderPipeline.h"
#include "state/TmvGlobalSettings.h"
#include "support/AudioThreadGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <thread>

using namespace tmv;

namespace
{
constexpr int blockSize = 256;
constexpr int rate = 48000;
// Rounded up: 9600 samples of fade are 37.5 blocks of 256, so 38 blocks are needed to reach its
// end.
constexpr int fadeBlocks = (rate / 5 + blockSize - 1) / blockSize; // blocks that cover the 0.2 s fade

/** A room simulator without a render pipeline, fed by a frame manager of the test's own. */
struct SimulatorRig
{
    // The null pipeline leaves the simulator without a source of its own, so the frames come from
    // the rig's manager, which pulls them with take() and applies them to the simulator.
    SimulatorRig()
        : simulator (sets.instance, sets.global, nullptr),
          manager ([this] { return take(); }, simulator)
    {
        // Both timers are stopped so that a frame can arrive only when a test calls timerCallback
        // itself.
        simulator.getFrameManager().stopTimer();
        manager.stopTimer();
        // Two mixer channels, hard left and hard right, match the two capsules of stereoPaths.
        sets.setPans ({ 0.0f, 1.0f });
        simulator.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
        simulator.reset();
    }

    std::unique_ptr<RenderFrame> take()
    {
        // Null tells the manager that this tick brings no new frame.
        if (queue.empty())
            return nullptr;
        auto f = std::move (queue.front());
        queue.pop_front();
        return f;
    }

    // Queues a frame without applying it; the simulator sees it at a later tick of the manager,
    // oldest first.
    void offer (const tmvtest::FrameLayout& layout) { queue.push_back (tmvtest::makeFrame (layout)); }

    /** Processes one block of seeded noise in place under the audio-thread guard; returns its peak. */
    float processNoise (int seed)
    {
        // The same seed gives the same block, with samples from -0.5 up to 0.5.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        // The guard spans the process call alone: the buffer is allocated before it, and it is
        // disarmed before the expectation, which may allocate for its message.
        tmvtest::AudioThreadGuard guard;
        simulator.process (buffer, buffer, blockSize);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
        return buffer.getMagnitude (0, blockSize);
    }

    // Declaration order matters: the simulator refers to the sets, and the manager to the queue
    // and the simulator, so each must be built after what it uses and destroyed before it.
    tmvtest::RoomParameterSets sets;
    std::deque<std::unique_ptr<RenderFrame>> queue;
    RoomSimulator simulator;
    RenderFrameManager manager;
};

// The left input feeds capsule 0 and the right input capsule 1, whose path is 2 m longer:
// stereoPaths (3) gives 3 m and 5 m.
tmvtest::FrameLayout stereoPaths (float nearDistance, bool reflections = true)
{
    tmvtest::FrameLayout layout;
    layout.paths = { { 1.0f, 0.0f, nearDistance }, { 0.0f, 1.0f, nearDistance + 2.0f } };
    layout.reflectionsOn = reflections;
    return layout;
}
} // namespace

// There is no generator before the first frame, and noise must still come out as exact zeros, not
// merely quiet.
TEST (RoomSimulator, OutputIsSilentUntilTheFirstFrame)
{
    SimulatorRig rig;
    EXPECT_TRUE (rig.simulator.isMuted());
    EXPECT_EQ (rig.simulator.getSignalPath().getDirectSignal().getGenerator(), nullptr);

    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (rig.processNoise (b), 0.0f) << b;

    // The queue is empty, so this tick finds nothing and must not unmute the simulator.
    rig.manager.timerCallback();
    EXPECT_EQ (rig.processNoise (9), 0.0f);
}

TEST (RoomSimulator, InPlaceUpdateKeepsPlayingStructuralChangeFadesOutRebuildsAndFadesIn)
{
    SimulatorRig rig;
    // A muted simulator has nothing to fade out, so the first frame is applied within this one
    // tick and the fade-in starts.
    rig.offer (stereoPaths (3.0f));
    rig.manager.timerCallback();
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::fadingIn);
    // Kept to tell an in-place update, which leaves this object alone, from a rebuild.
    auto* generator = rig.simulator.getSignalPath().getDirectSignal().getGenerator();
    ASSERT_NE (generator, nullptr);

    float peak = 0.0f;
    for (int b = 0; b < fadeBlocks + 2; ++b)
        peak = juce::jmax (peak, rig.processNoise (100 + b));
    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::passing);

    // Moving the source: applied in place, same generator, no fade.
    auto moved = stereoPaths (5.0f);
    // Capsule 0 is now 5 m away, where a gain of 4 / 5 = 0.8 is expected. Its pattern is
    // omnidirectional (polar 0), so turning it to a cosine of 0.2 must cost no level.
    moved.paths[0].cosMic = 0.2f;
    rig.offer (moved);
    rig.manager.timerCallback();
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::passing);
    EXPECT_EQ (rig.simulator.getSignalPath().getDirectSignal().getGenerator(), generator);
    // A cast to a reference throws if the generator has another type, so a wrong type fails the
    // test instead of leading to a null access.
    auto& basic = dynamic_cast<BasicDirectSignalGenerator&> (*generator);
    EXPECT_NEAR (basic.getChannel (0).getDistanceGain(), 4.0f / 5.0f * 1.0f, 1e-6);
    EXPECT_GT (rig.processNoise (200), 0.0f);

    // Switching the reflections off: fade out first, rebuild only at a following tick.
    rig.offer (stereoPaths (5.0f, false));
    // The structural frame is held back while the old one plays out, which is why the current
    // frame still has its reflections on.
    rig.manager.timerCallback();
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::fadingOut);
    EXPECT_TRUE (rig.manager.getCurrentFrame()->getRoomSimulatorSetup().isReflectionsOn());

    for (int b = 0; b < fadeBlocks; ++b)
        rig.processNoise (300 + b);
    EXPECT_TRUE (rig.simulator.isMuted());
    EXPECT_EQ (rig.processNoise (400), 0.0f);

    // The queue is empty by now: this tick applies the frame the manager kept from before, and its
    // count of waiting ticks returns to 0.
    rig.manager.timerCallback();
    EXPECT_FALSE (rig.manager.getCurrentFrame()->getRoomSimulatorSetup().isReflectionsOn());
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::fadingIn);
    EXPECT_EQ (rig.manager.getWaitCount(), 0);
    float after = 0.0f;
    for (int b = 0; b < fadeBlocks + 1; ++b)
        after = juce::jmax (after, rig.processNoise (500 + b));
    EXPECT_GT (after, 0.0f);
}

// The fade-out advances with processed blocks. When none arrive, as when the host stops calling, a
// waiting frame would never get its silence, so the manager stops waiting after a bounded number
// of ticks.
TEST (RoomSimulator, WithoutBlocksTheThirdWaitingTickForcesSilenceAndRebuilds)
{
    SimulatorRig rig;
    rig.offer (stereoPaths (3.0f));
    rig.manager.timerCallback();
    for (int b = 0; b < fadeBlocks + 1; ++b)
        rig.processNoise (b);
    ASSERT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::passing);

    rig.offer (stereoPaths (3.0f, false));
    // The first tick starts the fade-out and the second still waits; with no block in between, the
    // state cannot have moved on.
    rig.manager.timerCallback();
    rig.manager.timerCallback();
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::fadingOut);
    EXPECT_TRUE (rig.manager.getCurrentFrame()->getRoomSimulatorSetup().isReflectionsOn());

    // The third tick does without the rest of the fade: it applies the frame and starts the
    // fade-in at once.
    rig.manager.timerCallback();
    EXPECT_FALSE (rig.manager.getCurrentFrame()->getRoomSimulatorSetup().isReflectionsOn());
    EXPECT_EQ (rig.simulator.getSilence().getState(), SilenceCrossFadeBypasser::fadingIn);
}

TEST (RoomSimulator, MuteNowDoesNothingWhileTheAudioSideHoldsTheFrameLock)
{
    SimulatorRig rig;
    rig.offer (stereoPaths (3.0f));
    // The frame brings the simulator out of its initial mute; otherwise the check after the lock
    // would prove nothing.
    rig.manager.timerCallback();
    {
        // A SpinLock is not re-entrant, so a muteNow that waited for it on this same thread would
        // hang here. It has to give up when the lock is taken and leave the state as it was; the
        // second call, with the lock free, mutes.
        const juce::SpinLock::ScopedLockType held (rig.simulator.getFrameLock());
        rig.simulator.muteNow();
    }
    EXPECT_FALSE (rig.simulator.isMuted());
    rig.simulator.muteNow();
    EXPECT_TRUE (rig.simulator.isMuted());
}

TEST (RoomSimulator, LevelsFollowDryWetDirectAndReflectionLevels)
{
    // clang-format off
    struct Row { double direct, reflections, dryWet; double directGain, reflectionGain; };
    // clang-format on
    const double r3 = std::pow (10.0, 0.15); // +3 dB
    // Positive dry/wet values lower the direct sound linearly, negative ones the reflections: 50
    // leaves 0.5 of the direct sound and -50 leaves 0.5 of the reflections. The reflections also
    // gain up to 3 dB in proportion to the distance from 0, so -50 gives 0.5 * 10^0.075, about
    // 0.594. Levels of -100 dB and below are exact silence, and a NaN dry/wet counts as 0.
    const Row rows[] = {
        { 0.0, 0.0, 0.0, 1.0, 1.0 },
        { 0.0, 0.0, 100.0, 0.0, r3 },
        { 0.0, 0.0, -100.0, 1.0, 0.0 },
        { 0.0, 0.0, -50.0, 1.0, 0.5 * std::pow (10.0, 0.075) },
        { 0.0, 0.0, 50.0, 0.5, std::pow (10.0, 0.075) },
        { 6.0, -6.0, 0.0, std::pow (10.0, 0.3), std::pow (10.0, -0.3) },
        { -100.0, -100.0, 0.0, 0.0, 0.0 },
        { -130.0, -100.5, 20.0, 0.0, 0.0 },
        // Out of range: clamped to +-100, never negative.
        { 0.0, 0.0, 150.0, 0.0, r3 },
        { 0.0, 0.0, -250.0, 1.0, 0.0 },
        { 0.0, 0.0, std::nan (""), 1.0, 1.0 },
    };

    SimulatorRig rig;
    rig.offer (stereoPaths (3.0f));
    rig.manager.timerCallback();
    auto& path = rig.simulator.getSignalPath();
    auto& basic = dynamic_cast<BasicDirectSignalGenerator&> (*path.getDirectSignal().getGenerator());

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (i);
        const auto& r = rows[i];
        rig.sets.instance.setValue (Parameters::directSignalLevel, r.direct);
        rig.sets.instance.setValue (Parameters::earlyReflectionsLevel, r.reflections);
        rig.sets.global.setValue (Parameters::globalDryWet, r.dryWet);
        // A changed parameter marks the path dirty; its timerCallback then works out the gains and
        // passes them on to the reflections and the direct channels.
        EXPECT_TRUE (path.isDirty());
        path.timerCallback();

        EXPECT_NEAR (path.getDirectGain(), r.directGain, 1e-6);
        EXPECT_NEAR (path.getReflectionGain(), r.reflectionGain, 1e-6);
        EXPECT_GE (path.getReflectionGain(), 0.0f);
        EXPECT_EQ (path.getReflections().getGain(), path.getReflectionGain());
        EXPECT_EQ (basic.getChannel (1).getLevel(), path.getDirectGain());
        // The delay line's target is the product of both gains: a direct gain of 0.5 at a distance
        // gain of 0.8 makes 0.4. The target is compared because no block is processed in this
        // test.
        EXPECT_NEAR (basic.getChannel (1).getDelayLine().getGain().getTarget(),
                     path.getDirectGain() * basic.getChannel (1).getDistanceGain(), 1e-7);
    }
}

TEST (RoomSimulator, StoredLevelsReachTheGainsOnlyWithinTheirParametersRanges)
{
    // As a state chunk's instance part carries them: 'DSLe' has -100..12 dB, 'ERLe' no range of
    // its own and the -100..24 dB of every such level; a non-finite level is its 0 dB default.
    const double infinity = std::numeric_limits<double>::infinity();
    // -100 dB is the floor and means a gain of exactly 0, not 10^-5.
    auto gain = [] (double dB) { return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0; };
    // clang-format off
    struct Row { const char* what; juce::var direct, reflections; double directDb, reflectionsDb; };
    // The same 200 dB ends at 12 for the direct sound and at 24 for the reflections. The integer
    // row shows that a number of another stored type is limited in the same way: 500 becomes 12,
    // and -7 stays.
    const Row rows[] = {
        { "as written", -3.0, -6.0, -3.0, -6.0 },
        { "200 dB", 200.0, 200.0, 12.0, 24.0 },
        { "1000 dB", 1000.0, 1000.0, 12.0, 24.0 },
        { "-1000 dB", -1000.0, -1000.0, -100.0, -100.0 },
        { "+inf", infinity, infinity, 0.0, 0.0 },
        { "-inf", -infinity, -infinity, 0.0, 0.0 },
        { "NaN", std::nan (""), std::nan (""), 0.0, 0.0 },
        { "an int", 500, -7, 12.0, -7.0 },
    };
    // clang-format on

    SimulatorRig rig;
    rig.offer (stereoPaths (3.0f));
    rig.manager.timerCallback();
    auto& path = rig.simulator.getSignalPath();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::MemoryOutputStream stream;
        // Two parameters follow, each as its id and then its value.
        stream.writeInt (2);
        stream.writeInt (Parameters::directSignalLevel.id);
        ParameterSetSerializer::writeValue (stream, row.direct);
        stream.writeInt (Parameters::earlyReflectionsLevel.id);
        ParameterSetSerializer::writeValue (stream, row.reflections);
        ASSERT_TRUE (rig.sets.instance.readLocked (stream.getData(), stream.getDataSize(), ParameterReadMode::state));
        path.timerCallback();

        // The tolerance grows with the gain, because float rounding does too: 24 dB is a factor of
        // about 15.8.
        EXPECT_NEAR (path.getDirectGain(), gain (row.directDb), 1e-6 * (1.0 + gain (row.directDb)));
        EXPECT_NEAR (path.getReflectionGain(), gain (row.reflectionsDb), 1e-6 * (1.0 + gain (row.reflectionsDb)));
        EXPECT_EQ (path.getReflections().getGain(), path.getReflectionGain());

        // Bounded output: noise of peak 0.5 through two direct paths at no more than +12 dB.
        for (int b = 0; b < fadeBlocks + 2; ++b)
        {
            // 12 dB is a factor of 3.98, just under the first 4 of the limit; the second 4 leaves
            // room for the paths' other gains.
            const auto peak = rig.processNoise (b);
            ASSERT_TRUE (std::isfinite (peak));
            ASSERT_LT (peak, 0.5f * 4.0f * 4.0f);
        }
    }
}

// The concurrent loops check no result themselves; overlapping access would show as a crash or in
// a thread sanitizer. The state is examined after both have finished.
TEST (RoomSimulator, PreparationAndResetOnAnotherThreadNeverOverlapAFrameApplication)
{
    SimulatorRig rig;
    tmvtest::FrameLayout unpositioned = stereoPaths (4.0f);
    unpositioned.positioningOn = false;
    tmvtest::FrameLayout threePaths = stereoPaths (3.0f);
    threePaths.paths.push_back ({ 0.5f, 0.5f, 6.0f });
    // Built before the thread starts and kept here throughout, since rebuildFromFrame takes a
    // reference and each frame is applied many times.
    const std::unique_ptr<RenderFrame> frames[] = { tmvtest::makeFrame (threePaths), tmvtest::makeFrame (unpositioned),
                                                    tmvtest::makeFrame (stereoPaths (2.0f)) };
    constexpr int rounds = 300;

    // Each rebuild replaces the generator or resizes the mixer and the direct channels, which a
    // preparation on the initialisation thread walks at the same time unless the two are kept apart.
    std::thread initialisation ([&rig] {
        for (int i = 0; i < rounds; ++i)
        {
            rig.simulator.prepare (i % 2 == 0 ? PlaybackConfiguration (96000, 2, 2, 1024)
                                              : PlaybackConfiguration (44100, 2, 2, 128));
            rig.simulator.reset();
        }
    });

    // Going round the three frames changes the path count from 3 to 2 and switches positioning off
    // and on, while the other thread alternates between blocks of 1024 and 128 samples.
    for (int i = 0; i < rounds; ++i)
        rig.simulator.rebuildFromFrame (*frames[i % 3]);

    // No fatal assertion may stand between the thread's start and this join: it would return
    // early, and destroying a joinable std::thread terminates the program.
    initialisation.join();

    // How the two loops interleaved is unknown, so one more preparation and frame set a definite
    // state: 3 paths and blocks of 256.
    rig.simulator.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
    rig.simulator.rebuildFromFrame (*frames[0]);
    auto& path = rig.simulator.getSignalPath();
    EXPECT_EQ (path.getMixer().getNumChannels(), 3);
    EXPECT_EQ (path.getMixer().getChannelBuffer().getNumSamples(), blockSize);
    EXPECT_EQ (dynamic_cast<BasicDirectSignalGenerator&> (*path.getDirectSignal().getGenerator()).getNumChannels(), 3);
}

TEST (RoomSimulator, FramesOfTheInstanceSourceManagerReachTheStageInFreeField)
{
    tmvtest::RoomParameterSets sets;
    auto settings = std::make_unique<TmvGlobalSettings>();
    tmvtest::drainMessageQueue();
    auto pipeline = std::make_unique<RoomRenderPipeline> (sets.global, *settings);
    sets.global.setValue (Parameters::roomId, fourCharCode ("FrFi"));
    // The room manager's tick takes up the new room id, and render() then runs directly instead of
    // waiting for a timer.
    pipeline->getRoomManager().timerCallback();
    pipeline->render();

    {
        // The simulator holds a raw pointer to the pipeline, so this scope ends its life before
        // the pipeline is destroyed below.
        RoomSimulator simulator (sets.instance, sets.global, pipeline.get());
        simulator.getFrameManager().stopTimer();
        simulator.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
        simulator.reset();

        auto& source = simulator.getSourceManager();
        for (int tick = 0; tick < 4; ++tick)
        {
            // The calls follow the data: parameter changes are noted, the source renders a frame,
            // and the frame manager takes it over. Several rounds let work left by one tick finish
            // in a later one.
            source.AsyncParameterListener::timerCallback();
            source.renderTick();
            simulator.getFrameManager().timerCallback();
        }

        const auto* frame = simulator.getFrameManager().getCurrentFrame();
        ASSERT_NE (frame, nullptr);
        ASSERT_NE (frame->getRoom(), nullptr);
        EXPECT_EQ (frame->getRoom()->getId(), fourCharCode ("FrFi"));
        ASSERT_GT (frame->getNumPaths(), 0);

        auto& path = simulator.getSignalPath();
        auto& basic = dynamic_cast<BasicDirectSignalGenerator&> (*path.getDirectSignal().getGenerator());
        // Router and direct generator work per path, the mixer per capsule; the two counts differ
        // as soon as there is more than one speaker.
        EXPECT_EQ (basic.getNumChannels(), frame->getNumPaths());
        EXPECT_EQ (path.getMixer().getNumChannels(), frame->getCapsuleWeights().size());
        EXPECT_EQ (path.getRouter().getEntries().size(), frame->getNumPaths());

        juce::AudioBuffer<float> buffer (2, blockSize);
        float peak = 0.0f;
        // 78 blocks are 416 ms: the 0.2 s fade-in and enough time after it for delayed sound to
        // arrive.
        for (int b = 0; b < fadeBlocks + 40; ++b)
        {
            juce::Random random (b);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            simulator.process (buffer, buffer, blockSize);
            peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, 0)) && std::isfinite (buffer.getSample (1, blockSize - 1)));
        }
        EXPECT_GT (peak, 0.0f);
        EXPECT_EQ (simulator.getSilence().getState(), SilenceCrossFadeBypasser::passing);
    }

    pipeline.reset();
    tmvtest::drainMessageQueue();
}

TEST (RoomSimulator, SeparateInputAndOutputGiveTheInPlaceResultAndKeepTheInput)
{
    SimulatorRig inPlace, separate;
    // Both rigs get equal frames and later equal noise, so their states stay in step and the
    // outputs can be compared for exact equality.
    for (auto* rig : { &inPlace, &separate })
    {
        rig->offer (stereoPaths (3.0f));
        rig->manager.timerCallback();
    }

    // Through the fade-in, the steady state and a fade-out.
    for (int b = 0; b < 2 * fadeBlocks + 4; ++b)
    {
        SCOPED_TRACE (b);
        // Of the 80 blocks, 0 to 37 cover the fade-in and 38 and 39 the steady state. The fade-out
        // starts at block 40 and needs 38 blocks, so it is over after block 77 and the simulator
        // ends muted.
        if (b == fadeBlocks + 2)
            for (auto* rig : { &inPlace, &separate })
                rig->simulator.setMuted (true);

        juce::AudioBuffer<float> input (2, blockSize);
        juce::Random random (1000 + b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);
        // A deep copy, to show later that processing into another buffer leaves the input as it
        // was.
        const juce::AudioBuffer<float> original (input);

        juce::AudioBuffer<float> shared (input);
        inPlace.simulator.process (shared, shared, blockSize);

        juce::AudioBuffer<float> output (2, blockSize);
        // A new AudioBuffer has undefined contents, so it is cleared to start from known values.
        output.clear();
        separate.simulator.process (input, output, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_EQ (output.getSample (c, i), shared.getSample (c, i)) << c << " " << i;
                ASSERT_EQ (input.getSample (c, i), original.getSample (c, i)) << c << " " << i;
            }
    }
    EXPECT_TRUE (separate.simulator.isMuted());
}

TEST (RoomSimulator, ApplyingTheCurrentStatePlaysTheSceneFromTheFirstBlockWithoutTicks)
{
    tmvtest::RoomParameterSets sets;
    auto settings = std::make_unique<TmvGlobalSettings>();
    tmvtest::drainMessageQueue();
    auto pipeline = std::make_unique<RoomRenderPipeline> (sets.global, *settings);
    // A room chosen after the pipeline rendered its first: no tick has seen it yet.
    sets.global.setValue (Parameters::roomId, fourCharCode ("FrFi"));

    {
        RoomSimulator simulator (sets.instance, sets.global, pipeline.get());
        simulator.getFrameManager().stopTimer();
        simulator.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
        simulator.reset();
        ASSERT_TRUE (simulator.isMuted());

        // Does in one call what the ticks otherwise do in steps: it takes up the chosen room,
        // renders and applies a frame, and goes straight to passing.
        simulator.applyCurrentState();
        const auto* frame = simulator.getFrameManager().getCurrentFrame();
        ASSERT_NE (frame, nullptr);
        ASSERT_NE (frame->getRoom(), nullptr);
        EXPECT_EQ (frame->getRoom()->getId(), fourCharCode ("FrFi"));
        EXPECT_EQ (simulator.getSilence().getState(), SilenceCrossFadeBypasser::passing) << "no fade-in";
        EXPECT_FALSE (simulator.getSourceManager().isRenderRequested()) << "nothing left for the timers";

        // A constant input: the direct sound is in the output from the first block it can reach.
        juce::AudioBuffer<float> buffer (2, blockSize);
        bool heard = false;
        // 20 blocks are 5120 samples, about 107 ms, which is longer than the direct lines' maximum
        // delay of 100 ms.
        for (int b = 0; b < 20 && ! heard; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, blockSize);
            simulator.process (buffer, buffer, blockSize);
            heard = buffer.getMagnitude (0, blockSize) > 0.0f;
        }
        EXPECT_TRUE (heard);
    }

    pipeline.reset();
    tmvtest::drainMessageQueue();
}

TEST (RoomSimulator, TailIsTheLongestDirectDelayPlusTheReflectionsReach)
{
    // Paths at 3 m and 37.3 m: the far one's direct sound lags by 34.3 m / 343 m/s = 100 ms.
    const auto& hall = getRoom (fourCharCode ("CoHA"));
    const auto hallTail = hall.getReflectionTail();
    // Guards the access to element 0 in the next statement.
    ASSERT_FALSE (hallTail.maxTapDelaysMs.isEmpty());
    // The reach is the longest tap delay of the first entry plus 512 samples at 48 kHz, about
    // 10.67 ms.
    const double hallReachMs = hallTail.maxTapDelaysMs[0] + 512.0 * 1000.0 / 48000.0;

    // clang-format off
    struct Row { const char* name; float farDistance; bool positioning, reflections; std::int32_t room; double expectedMs; };
    // Just the lag behind the nearest path counts: 3 m and 23 m give 20 / 343 s, about 58.3 ms,
    // and equal distances give 0. A lag of 100 m would be 291.5 ms and is cut to 100. Free field
    // adds nothing even with reflections on, while the hall adds its reach when they are on.
    const Row rows[] = {
        { "free field, one distance", 3.0f, true, true, fourCharCode ("FrFi"), 0.0 },
        { "free field, 20 m further", 23.0f, true, true, fourCharCode ("FrFi"), 20.0 / 343.0 * 1000.0 },
        { "capped at the lines' 100 ms", 103.0f, true, false, fourCharCode ("FrFi"), 100.0 },
        { "unpositioned: no direct delays", 23.0f, false, false, fourCharCode ("FrFi"), 0.0 },
        { "hall with reflections", 23.0f, true, true, fourCharCode ("CoHA"), 20.0 / 343.0 * 1000.0 + hallReachMs },
        { "hall without reflections", 23.0f, true, false, fourCharCode ("CoHA"), 20.0 / 343.0 * 1000.0 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        tmvtest::FrameLayout layout;
        layout.paths = { { 1.0f, 0.0f, 3.0f }, { 0.0f, 1.0f, row.farDistance } };
        layout.positioningOn = row.positioning;
        layout.reflectionsOn = row.reflections;
        layout.room = row.room;
        const auto frame = tmvtest::makeFrame (layout);
        // Static, so the tail can be worked out from a frame without a simulator; 0.01 ms is about
        // half a sample at 48 kHz.
        EXPECT_NEAR (RoomSimulator::tailSecondsOf (*frame) * 1000.0, row.expectedMs, 0.01);
    }
}

TEST (RoomSimulator, TheTailFollowsTheFrameInForce)
{
    SimulatorRig rig;
    EXPECT_DOUBLE_EQ (rig.simulator.getTailSeconds(), 0.1) << "before a frame: the direct lines' longest";
    auto layout = stereoPaths (3.0f, false);
    // The far path is now 10 m longer than the near one, so the tail must shrink from 100 ms to
    // about 29.2 ms once the frame is applied.
    layout.paths[1].distance = 13.0f;
    rig.offer (layout);
    rig.manager.timerCallback();
    EXPECT_NEAR (rig.simulator.getTailSeconds(), 10.0 / 343.0, 1.0e-5);
}
