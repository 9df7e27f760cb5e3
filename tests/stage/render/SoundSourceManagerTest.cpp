/*
 * Drives the source manager by hand through its timer callbacks and checks the frames it renders
 * against worked geometry. A parameter change passes through a listener tick, which requests a
 * render, and then a render tick, which places a frame in a one-frame slot for the test to take.
 * Room and microphone changes go through their own manager and the pipeline first, which then
 * wakes the source manager. Nothing is rendered until the playback configuration has been set.
 */
#include "stage/render/SoundSourceManager.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/RoomRenderPipeline.h"
#include "stage/render/RoomSimulatorSetup.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "state/TmvGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tmv;

namespace
{
// The default scene, worked out by hand: the EBS capsules sit at (-0.125, -3, 2.5) (left, axis
// 45 degrees to the left) and (0.125, -3, 2.5) (right); the default source's one speaker sits at
// (0, 3, 1.5) facing -y. Concert Hall A's stage spans y in [-8.5, 14.5] m, its floor is z = -1.748 m.
constexpr double capsuleX[] = { -0.125, 0.125 };
constexpr double capsuleY = -3.0, capsuleZ = 2.5;
constexpr double hallFloorZ = -1.748;
constexpr double hallStageBack = 14.5;

// Takes coordinate differences; their signs do not matter because each is squared.
double distance3 (double dx, double dy, double dz)
{
    return std::sqrt (dx * dx + dy * dy + dz * dz);
}

class SoundSourceManagerTest : public ::testing::Test
{
protected:
    // The message queue is drained before the pipeline exists, so messages posted by the settings
    // up to here are not left to arrive in the middle of a test.
    void SetUp() override
    {
        defineParameters();
        settings = std::make_unique<TmvGlobalSettings>();
        settings->setErMorphing (false);
        tmvtest::drainMessageQueue();
        pipeline = std::make_unique<RoomRenderPipeline> (globalSet, *settings);
        // The instance set holds the parameters that belong to one source, while the room and the
        // microphones are read from the global set.
        for (auto* d : { &Parameters::roomSimulatorSetup, &Parameters::roomSimulatorRouting, &Parameters::airAbsorption,
                         &Parameters::removeTransients, &Parameters::soundSourceSetup })
            instanceSet.addParameter (*d);
        manager = std::make_unique<SoundSourceManager> (instanceSet, pipeline.get());
    }

    void TearDown() override
    {
        // The manager goes before the pipeline whose pointer it was given. Morphing is then
        // switched off again, so a test that turns it on does not leave it on.
        manager.reset();
        pipeline.reset();
        settings->setErMorphing (false);
        tmvtest::drainMessageQueue();
    }

    void prepare()
    {
        manager->setPlaybackConfiguration (48000, 2, 2, 512);
    }

    /** One 100 ms listener tick, then one 250 ms render tick. */
    std::unique_ptr<RenderFrame> tick()
    {
        // The order matters: the listener tick turns a changed parameter into a render request,
        // and the render tick serves it. The other way round, the change would wait for the next
        // render tick.
        manager->AsyncParameterListener::timerCallback();
        manager->renderTick();
        return manager->takeNewestFrame();
    }

    /** Ticks until nothing is pending (the routing write-back asks for one more frame). */
    std::unique_ptr<RenderFrame> settle()
    {
        // Keeps the last frame that any of the four ticks produced. The result is null only if
        // none of them rendered.
        std::unique_ptr<RenderFrame> newest;
        for (int i = 0; i < 4; ++i)
            if (auto frame = tick())
                newest = std::move (frame);
        return newest;
    }

    // Reads the stored source first, so that writing it back changes the position and keeps the
    // other fields. The move stays unseen by the manager until its listener ticks.
    void moveSource (Vector3 position)
    {
        SoundSourceSetup source;
        source.readFromParameters (instanceSet);
        source.setPosition (position);
        source.writeToParameters (instanceSet);
    }

    // The array reference accepts exactly four characters and the terminator, so a code of another
    // length does not compile. The room manager must tick before the pipeline, which passes the
    // new room on.
    void setRoom (const char (&code)[5])
    {
        globalSet.setValue (Parameters::roomId, fourCharCode (code));
        pipeline->getRoomManager().timerCallback();
        pipeline->timerCallback();
    }

    // Members are destroyed in reverse order, so the manager and the pipeline go before the
    // settings and parameter sets they were built from.
    ParameterSet globalSet;
    ParameterSet instanceSet;
    std::unique_ptr<TmvGlobalSettings> settings;
    std::unique_ptr<RoomRenderPipeline> pipeline;
    std::unique_ptr<SoundSourceManager> manager;
};
} // namespace

TEST_F (SoundSourceManagerTest, NothingIsRenderedBeforeThePathIsPrepared)
{
    manager->requestRender();
    manager->renderTick();
    EXPECT_EQ (manager->takeNewestFrame(), nullptr);
    EXPECT_FALSE (manager->isRenderRequested()); // the request is dropped, not kept
}

TEST_F (SoundSourceManagerTest, FrameHoldsOnePathPerRoutingEntryWithTheHandCheckedDirectSound)
{
    prepare();
    auto frame = tick();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getRoom(), &getRoom (fourCharCode ("CoHA")));
    ASSERT_EQ (frame->getNumPaths(), 2);
    ASSERT_EQ (frame->getRoutingEntries().size(), 2);

    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE (testing::Message() << "path " << p);
        const auto* path = frame->getPath (p);
        const int capsule = frame->getRoutingEntries()[p].capsuleIndex;
        ASSERT_GT (path->reflections.size(), 1);
        const auto& direct = path->reflections[0];
        // Vector from speaker to capsule: (-0.125, -6, 1) for the left capsule, which makes the
        // distance sqrt(37.015625), about 6.084 m.
        const double dx = capsuleX[capsule], dy = capsuleY - 3.0, dz = capsuleZ - 1.5;
        const double d = distance3 (dx, dy, dz);
        EXPECT_EQ (direct.order, 0);
        EXPECT_NEAR (direct.distance, d, 1.0e-5);
        // The speaker faces -y, so its cosine is the y part of the path over the distance: 6 /
        // 6.084, about 0.986.
        EXPECT_NEAR (direct.cosSrc, -dy / d, 1.0e-6);
        // Capsule axis (-+sin 45, cos 45, 0): left capsule turned left, right one right.
        const double axisX = (capsule == 0 ? -1.0 : 1.0) * std::sqrt (0.5), axisY = std::sqrt (0.5);
        // The microphone cosine uses the direction back towards the speaker, hence the minus sign.
        // Both capsules give about 0.683, since x and the axis change sign together.
        EXPECT_NEAR (direct.cosMic, -(dx * axisX + dy * axisY) / d, 1.0e-5);
        EXPECT_FLOAT_EQ (path->capsule.getPolarPattern(), 0.5f);
        EXPECT_FLOAT_EQ (path->speaker.directivity, 0.25f);

        for (int i = 1; i < path->reflections.size(); ++i)
            EXPECT_GE (path->reflections[i].order, path->reflections[i - 1].order);
    }

    // Dividing metres by 0.343 m per ms gives about 17.74 ms, or 851.4 samples at 48 kHz. The half
    // sample of tolerance leaves room for rounding to a whole sample.
    const double shortestMs = distance3 (0.125, 6.0, 1.0) / 0.343;
    EXPECT_NEAR (frame->minimumDelaySamples (48000), shortestMs * 48.0, 0.5 + 1.0e-6);
}

TEST_F (SoundSourceManagerTest, SourceMoveProducesANewFrameAtTheNextTickOnly)
{
    prepare();
    // Settling first uses up the initial request and the routing write-back, so any later frame
    // must come from the move.
    ASSERT_NE (settle(), nullptr);
    EXPECT_EQ (tick(), nullptr); // nothing changed, nothing rendered

    moveSource ({ 2.0f, 5.0f, 1.5f });
    manager->renderTick();
    EXPECT_EQ (manager->takeNewestFrame(), nullptr); // the listener has not ticked yet

    auto frame = tick();
    ASSERT_NE (frame, nullptr);
    for (int p = 0; p < frame->getNumPaths(); ++p)
    {
        const int capsule = frame->getRoutingEntries()[p].capsuleIndex;
        EXPECT_NEAR (frame->getPath (p)->reflections[0].distance,
                     distance3 (capsuleX[capsule] - 2.0, capsuleY - 5.0, capsuleZ - 1.5), 1.0e-5);
    }
    EXPECT_EQ (tick(), nullptr);
}

TEST_F (SoundSourceManagerTest, DistancesAreMeasuredFromTheConstrainedSourcePosition)
{
    prepare();
    settle();
    moveSource ({ 0.0f, 100.0f, 1.5f }); // far behind the stage: the source is moved to y = 14.5 m
    auto frame = settle();
    ASSERT_NE (frame, nullptr);
    for (int p = 0; p < frame->getNumPaths(); ++p)
    {
        SCOPED_TRACE (testing::Message() << "path " << p);
        const auto* path = frame->getPath (p);
        const int capsule = frame->getRoutingEntries()[p].capsuleIndex;
        // The constrained source lies 17.5 m from the capsules in y. Using the requested 100 m
        // would give 103 m.
        const double dy = capsuleY - hallStageBack;
        EXPECT_NEAR (path->reflections[0].distance, distance3 (capsuleX[capsule], dy, capsuleZ - 1.5), 1.0e-4);

        const ImageSourceReflection* floor = nullptr;
        // Looks for the first-order image whose only surface is number 5, the floor.
        for (const auto& r : path->reflections)
            if (r.order == 1 && r.surfaces[0] == 5)
                floor = &r;
        ASSERT_NE (floor, nullptr);
        // Mirroring the capsule in the floor puts it at z = 2 * -1.748 - 2.5 = -5.996, which is
        // 7.496 m below the speaker. The reflected path is then about 19.04 m, against 17.53 m for
        // the direct one.
        EXPECT_NEAR (floor->distance, distance3 (capsuleX[capsule], dy, (2.0 * hallFloorZ - capsuleZ) - 1.5), 1.0e-4);
    }
}

TEST_F (SoundSourceManagerTest, ReflectionsOffAndFreeFieldGiveTheDirectSoundOnly)
{
    prepare();
    settle();

    RoomSimulatorSetup setup;
    setup.setReflectionsOn (false);
    setup.writeToParameters (instanceSet);
    auto withoutReflections = settle();
    ASSERT_NE (withoutReflections, nullptr);
    EXPECT_FALSE (withoutReflections->getRoomSimulatorSetup().isReflectionsOn());
    for (int p = 0; p < withoutReflections->getNumPaths(); ++p)
    {
        ASSERT_EQ (withoutReflections->getPath (p)->reflections.size(), 1);
        EXPECT_EQ (withoutReflections->getPath (p)->reflections[0].order, 0);
    }

    // Reflections are switched on again, so the single image per path found below is due to the
    // free field and not to the switch.
    setup.setReflectionsOn (true);
    setup.writeToParameters (instanceSet);
    settle();
    setRoom ("FrFi");
    EXPECT_TRUE (manager->isRenderRequested()); // woken by the pipeline
    auto freeField = settle();
    ASSERT_NE (freeField, nullptr);
    EXPECT_EQ (freeField->getRoom(), &getRoom (fourCharCode ("FrFi")));
    for (int p = 0; p < freeField->getNumPaths(); ++p)
        EXPECT_EQ (freeField->getPath (p)->reflections.size(), 1);
}

TEST_F (SoundSourceManagerTest, TheSlotKeepsOnlyTheNewestFrame)
{
    prepare();
    settle();
    moveSource ({ 1.0f, 4.0f, 1.5f });
    manager->AsyncParameterListener::timerCallback();
    manager->renderTick();
    // The first frame has not been taken when the second is rendered, so the second one replaces
    // it in the slot.
    moveSource ({ -3.0f, 6.0f, 1.5f });
    manager->AsyncParameterListener::timerCallback();
    manager->renderTick();

    auto newest = manager->takeNewestFrame();
    ASSERT_NE (newest, nullptr);
    const int capsule = newest->getRoutingEntries()[0].capsuleIndex;
    EXPECT_NEAR (newest->getPath (0)->reflections[0].distance,
                 distance3 (capsuleX[capsule] + 3.0, capsuleY - 6.0, capsuleZ - 1.5), 1.0e-5);
    // Taking a frame hands over ownership and empties the slot.
    EXPECT_EQ (manager->takeNewestFrame(), nullptr);
}

TEST_F (SoundSourceManagerTest, BusyManagerRendersAtALaterTick)
{
    prepare();
    manager->setBusy (true);
    manager->renderTick();
    EXPECT_EQ (manager->takeNewestFrame(), nullptr);
    // A busy manager keeps its request for a later tick, unlike an unprepared one, which drops it.
    // The request itself came from preparing, as nothing here asks for a render.
    EXPECT_TRUE (manager->isRenderRequested());

    manager->setBusy (false);
    manager->renderTick();
    EXPECT_NE (manager->takeNewestFrame(), nullptr);
    EXPECT_FALSE (manager->isBusy());
}

TEST_F (SoundSourceManagerTest, FrameCarriesTheSettingsOfTheInstanceAndOfTheEnsemble)
{
    prepare();
    settle();
    instanceSet.setValue (Parameters::removeTransients, true);
    AirAbsorptionSetting air;
    air.setAmount (25.0);
    air.setOff (true);
    air.writeToParameters (instanceSet);
    settings->setErMorphing (true);
    // The morphing change must be delivered through the message queue before the pipeline ticks,
    // and the pipeline must tick before the manager renders, for the new frame to carry it.
    tmvtest::drainMessageQueue();
    pipeline->timerCallback();

    auto frame = settle();
    ASSERT_NE (frame, nullptr);
    EXPECT_TRUE (frame->getRemoveTransients());
    EXPECT_TRUE (frame->getErMorphing());
    EXPECT_TRUE (frame->getAirAbsorption().isOff());
    EXPECT_DOUBLE_EQ (frame->getAirAbsorption().getAmount(), 25.0);
}

TEST_F (SoundSourceManagerTest, StereoSourceWithDeccaTreeRendersFourPaths)
{
    prepare();
    SoundSourceSetup source;
    source.readFromParameters (instanceSet);
    source.setStereoPair (1.0f, 0.5f);
    source.writeToParameters (instanceSet);
    MicrophoneArray array;
    array.readFromParameters (globalSet);
    getMicrophoneSetup (1).getCapsules (array);
    array.writeToParameters (globalSet);
    // As with a room change, the microphone manager takes in the new array before the pipeline
    // passes it on.
    pipeline->getMicrophoneManager().timerCallback();
    pipeline->timerCallback();

    auto frame = settle();
    ASSERT_NE (frame, nullptr);
    // Left speaker to left and centre capsules, right speaker to right and centre ones.
    EXPECT_EQ (frame->getNumPaths(), frame->getRoutingEntries().size());
    EXPECT_EQ (frame->getCapsuleWeights().size(), 3);
    EXPECT_EQ (frame->getSourceWeights().size(), 2);
    // Of the 3 * 2 = 6 pairs, the two joining a speaker to the capsule of the opposite side are
    // silent, so they have neither an entry nor a path.
    EXPECT_EQ (frame->getNumPaths(), 4);
}

TEST_F (SoundSourceManagerTest, ManagerOutlivingThePipelineRendersNothing)
{
    prepare();
    pipeline.reset();
    // The manager notices that the pipeline is gone and reports no render state, instead of using
    // the pointer it was constructed with.
    EXPECT_EQ (manager->getRenderState(), nullptr);
    manager->requestRender();
    manager->renderTick();
    EXPECT_EQ (manager->takeNewestFrame(), nullptr);
}

TEST_F (SoundSourceManagerTest, PathsKeepOnlyImagesOfFiniteDistanceAndGain)
{
    // A set-up made through the setters, not the decoder, can still hold non-finite fields.
    prepare();
    ASSERT_NE (settle(), nullptr);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    struct Row
    {
        const char* what;
        float directivity;
        Vector3 speakerPosition;
        // True if each path of the row is expected to end up without a single image.
        bool silent;
    };
    const Row rows[] = {
        { "intact", 0.25f, {}, false },
        { "directivity NaN", notANumber, {}, true },
        { "directivity inf", std::numeric_limits<float>::infinity(), {}, true },
        { "speaker position NaN", 0.25f, { notANumber, 0.0f, 0.0f }, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SoundSourceSetup source;
        source.setSingle (row.directivity);
        source.getSpeaker (0).position = row.speakerPosition;
        RoomSimulatorRouting routing;
        routing.setDefaults (*pipeline->getRenderState().getMicrophoneArray(), source);
        RenderFrame frame;
        // The routing goes in before the paths are computed, because there is one path for each of
        // its entries.
        frame.copyRouting (routing);
        computeSourceCapsulePaths (frame, pipeline->getRenderState(), source, 2);

        // A path that loses its images still keeps its place, so path p goes on matching routing
        // entry p.
        ASSERT_EQ (frame.getNumPaths(), frame.getRoutingEntries().size());
        for (int p = 0; p < frame.getNumPaths(); ++p)
        {
            const auto* path = frame.getPath (p);
            EXPECT_EQ (path->reflections.isEmpty(), row.silent) << "path " << p;
            for (int i = 0; i < path->reflections.size(); ++i)
            {
                const auto image = path->reflectionDistanceAndGain (i);
                EXPECT_TRUE (std::isfinite (image.distance) && std::isfinite (image.gain)) << "path " << p << " image " << i;
            }
            if (! row.silent)
            {
                EXPECT_EQ (path->reflections[0].order, 0);
            }
        }
    }
}
