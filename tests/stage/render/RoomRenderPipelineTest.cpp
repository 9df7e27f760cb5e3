/*
 * Drives the chain that turns parameter changes into a rendered room and microphone state and then
 * wakes the listeners. A change is written to the parameter set, the room or microphone manager
 * polls it and marks itself dirty, the pipeline's tick renders what is dirty and leaves a request
 * with the listeners, and a listener acts on its own later tick. The tests call these steps by
 * hand in that order, so each stage can be checked alone. Some tests add a second thread for
 * creation, registration or reading.
 */
#include "stage/render/RoomRenderPipeline.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/SoundSourceManager.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "state/TmvGlobalSettings.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;

namespace
{
class CountingListener final : public RoomSetupRenderListener
{
public:
    // Reached from renderTick() when a request is pending and the listener is not busy, so this
    // counts renders carried out, not wake-ups.
    void handleRoomSetupChange() override { ++renders; }
    int renders = 0;
};

class RoomRenderPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parameters must exist, the settings must have a known value and queued messages must
        // be delivered before the pipeline is built, because construction already renders.
        defineParameters();
        settings = std::make_unique<TmvGlobalSettings>();
        settings->setErMorphing (false);
        tmvtest::drainMessageQueue();
        pipeline = std::make_unique<RoomRenderPipeline> (globalSet, *settings);
    }

    void TearDown() override
    {
        // The pipeline goes first, so that resetting the flag and draining the queue no longer
        // reach it.
        pipeline.reset();
        settings->setErMorphing (false);
        tmvtest::drainMessageQueue();
    }

    // The array reference takes literals of four characters plus the terminator; another length
    // does not compile. The poll merely marks the room dirty, and rendering waits for the
    // pipeline's tick.
    void setRoom (const char (&code)[5])
    {
        globalSet.setValue (Parameters::roomId, fourCharCode (code));
        pipeline->getRoomManager().timerCallback();
    }

    void setMicrophones (int typeId)
    {
        MicrophoneArray array;
        getMicrophoneSetup (typeId).getCapsules (array);
        array.writeToParameters (globalSet);
        pipeline->getMicrophoneManager().timerCallback();
    }

    const RoomRenderState& state() const { return pipeline->getRenderState(); }

    ParameterSet globalSet;
    std::unique_ptr<TmvGlobalSettings> settings;
    std::unique_ptr<RoomRenderPipeline> pipeline;
};
} // namespace

TEST_F (RoomRenderPipelineTest, ConstructionRendersConcertHallAAndTheEbsCapsulesOnce)
{
    EXPECT_EQ (state().getRoom(), &getRoom (fourCharCode ("CoHA")));
    EXPECT_EQ (state().getMaxOrder(), 2);
    ASSERT_NE (state().getImageTreeRoot(), nullptr);
    EXPECT_EQ (state().getImageTreeRoot()->getChildCount(), 6);
    ASSERT_NE (state().getMicrophoneArray(), nullptr);
    EXPECT_EQ (state().getMicrophoneArray()->getTypeId(), 5);
    ASSERT_NE (state().getMirroredCapsules(), nullptr);
    // The grid has one row for each capsule and one column for each image node, so it depends on
    // both the microphones and the room.
    EXPECT_EQ (state().getMirroredCapsules()->getNumRows(), 2);
    EXPECT_EQ (state().getMirroredCapsules()->getNumColumns(), state().getImageNodeCount());
    // A root, 6 first-order images and up to 6 children for each make at most 43 nodes; more than
    // 7 proves that second-order images were built.
    EXPECT_GT (state().getImageNodeCount(), 1 + 6);
    EXPECT_LE (state().getImageNodeCount(), 1 + 6 + 36);
    EXPECT_FALSE (pipeline->getRoomManager().isRoomDirty());
    EXPECT_FALSE (pipeline->getMicrophoneManager().isMicrophoneDirty());
    EXPECT_EQ (globalSet.size(), 9);
}

TEST_F (RoomRenderPipelineTest, NothingChangedRendersNothingAndWakesNoListener)
{
    CountingListener listener;
    pipeline->addSoundSourceManager (&listener);
    // An unchanged address shows that the tree was left in place rather than rebuilt with equal
    // contents.
    const auto* root = state().getImageTreeRoot();
    const auto* grid = state().getMirroredCapsules();

    pipeline->timerCallback();
    EXPECT_FALSE (listener.isRenderRequested());
    EXPECT_EQ (state().getImageTreeRoot(), root);
    EXPECT_EQ (state().getMirroredCapsules(), grid);

    // An unknown code maps to Concert Hall A, the room already rendered.
    setRoom ("Xyzw");
    EXPECT_FALSE (pipeline->getRoomManager().isRoomDirty());
    pipeline->timerCallback();
    EXPECT_FALSE (listener.isRenderRequested());
    EXPECT_EQ (state().getImageTreeRoot(), root);
}

TEST_F (RoomRenderPipelineTest, RoomChangeRendersRoomThenMicrophonesAndWakesEachListenerOnce)
{
    CountingListener first, second;
    pipeline->addSoundSourceManager (&first);
    pipeline->addSoundSourceManager (&second);
    const auto* oldRoot = state().getImageTreeRoot();

    setRoom ("Chur");
    EXPECT_TRUE (pipeline->getRoomManager().isRoomDirty());
    EXPECT_FALSE (first.isRenderRequested()); // not before the pipeline's tick
    pipeline->timerCallback();

    EXPECT_EQ (state().getRoom(), &getRoom (fourCharCode ("Chur")));
    EXPECT_NE (state().getImageTreeRoot(), oldRoot);
    EXPECT_EQ (state().getImageTreeRoot()->getChildCount(), 18);
    // The grid is sized by the new tree, so the room has to be rendered before the microphones;
    // otherwise the columns would still count the old room's nodes.
    EXPECT_EQ (state().getMirroredCapsules()->getNumColumns(), state().getImageNodeCount());
    for (auto* listener : { &first, &second })
    {
        EXPECT_TRUE (listener->isRenderRequested());
        listener->renderTick();
        listener->renderTick();
        EXPECT_EQ (listener->renders, 1);
    }
}

TEST_F (RoomRenderPipelineTest, MicrophoneChangeRendersOnlyTheMicrophones)
{
    CountingListener listener;
    pipeline->addSoundSourceManager (&listener);
    const auto* root = state().getImageTreeRoot();
    const int nodes = state().getImageNodeCount();

    setMicrophones (1); // Decca Tree: three capsules
    EXPECT_FALSE (pipeline->getRoomManager().isRoomDirty());
    EXPECT_TRUE (pipeline->getMicrophoneManager().isMicrophoneDirty());
    pipeline->timerCallback();

    EXPECT_EQ (state().getImageTreeRoot(), root);
    EXPECT_EQ (state().getImageNodeCount(), nodes);
    EXPECT_EQ (state().getMicrophoneArray()->getTypeId(), 1);
    EXPECT_EQ (state().getMirroredCapsules()->getNumRows(), 3);
    EXPECT_TRUE (listener.isRenderRequested());
}

TEST_F (RoomRenderPipelineTest, ErMorphingToggleRerendersMicrophonesAndWakesListeners)
{
    CountingListener listener;
    pipeline->addSoundSourceManager (&listener);
    EXPECT_FALSE (state().getErMorphing());

    settings->setErMorphing (true);
    // The change may arrive as a message, so the queue is emptied before the flag is checked.
    tmvtest::drainMessageQueue();
    EXPECT_TRUE (pipeline->getMicrophoneManager().isMicrophoneDirty());
    pipeline->timerCallback();
    EXPECT_TRUE (state().getErMorphing());
    EXPECT_TRUE (listener.isRenderRequested());
}

TEST_F (RoomRenderPipelineTest, BuiltAndDestroyedOnAHostThreadItAssertsNothingAndFollowsTheSettings)
{
    // A host creates the first instance, and so the pipeline, on a thread of its own that holds
    // no message-manager lock.
    tmvtest::AssertionFailingLogger logger;
    // The logger is already in place, so assertions raised while this pipeline is destroyed count
    // as well.
    pipeline.reset();
    std::thread ([&] { pipeline = std::make_unique<RoomRenderPipeline> (globalSet, *settings); }).join();
    EXPECT_FALSE (pipeline->getMicrophoneManager().isMicrophoneDirty());

    settings->setErMorphing (true);
    EXPECT_TRUE (pipeline->getMicrophoneManager().isMicrophoneDirty()) << "seen without a message";
    pipeline->timerCallback();
    EXPECT_TRUE (state().getErMorphing());
    EXPECT_FALSE (pipeline->getMicrophoneManager().isMicrophoneDirty());

    std::thread ([&] { pipeline.reset(); }).join();
    // A message still queued after the destruction would be delivered here, before the assertions
    // are counted.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (logger.getNumAssertions(), 0);
}

TEST_F (RoomRenderPipelineTest, MixerPansFollowOnlyCapsulesWhoseChannelChanged)
{
    MicrophoneMixerSettings mixer;
    mixer.readFromParameters (globalSet);
    ASSERT_EQ (mixer.getNumChannels(), 2); // EBS: left, right
    EXPECT_FLOAT_EQ (mixer.getChannel (0).pan, 0.0f);
    EXPECT_FLOAT_EQ (mixer.getChannel (1).pan, 1.0f);

    // 0.3 and 0.8 differ from the defaults 0, 0.5 and 1, so a kept pan cannot be mistaken for a
    // reset one.
    mixer.setPan (0, 0.3f);
    mixer.setPan (1, 0.8f);
    mixer.writeToParameters (globalSet);

    // Decca Tree: left (unchanged channel, pan kept), centre (was right: 0.5), right (new: 1.0).
    setMicrophones (1);
    pipeline->timerCallback();
    mixer.readFromParameters (globalSet);
    ASSERT_EQ (mixer.getNumChannels(), 3);
    EXPECT_FLOAT_EQ (mixer.getChannel (0).pan, 0.3f);
    EXPECT_FLOAT_EQ (mixer.getChannel (1).pan, 0.5f);
    EXPECT_FLOAT_EQ (mixer.getChannel (2).pan, 1.0f);
}

TEST_F (RoomRenderPipelineTest, BusyListenerKeepsItsRequestForALaterTick)
{
    CountingListener listener;
    pipeline->addSoundSourceManager (&listener);
    listener.setBusy (true);
    pipeline->wakeListeners();
    // This tick must leave the request standing, since a pipeline with nothing new to render would
    // not wake the listener again.
    listener.renderTick();
    EXPECT_EQ (listener.renders, 0);
    EXPECT_TRUE (listener.isRenderRequested());

    listener.setBusy (false);
    listener.renderTick();
    EXPECT_EQ (listener.renders, 1);
    EXPECT_FALSE (listener.isRenderRequested());
}

TEST_F (RoomRenderPipelineTest, RegistrationIsOnceAndListenersLeaveInEitherOrder)
{
    auto listener = std::make_unique<CountingListener>();
    pipeline->addSoundSourceManager (listener.get());
    pipeline->addSoundSourceManager (listener.get());
    EXPECT_EQ (pipeline->getNumListeners(), 1);
    EXPECT_EQ (listener->getRenderState(), &pipeline->getRenderState());

    pipeline->removeSoundSourceManager (listener.get());
    EXPECT_EQ (pipeline->getNumListeners(), 0);
    EXPECT_EQ (listener->getRenderState(), nullptr);

    // A destroyed listener leaves the pipeline by itself.
    pipeline->addSoundSourceManager (listener.get());
    listener.reset();
    EXPECT_EQ (pipeline->getNumListeners(), 0);

    // A pipeline destroyed first detaches the listeners still registered.
    CountingListener survivor;
    pipeline->addSoundSourceManager (&survivor);
    // The survivor outlives the pipeline, so its pointers have to be cleared now; otherwise it
    // would be left pointing at an object that is gone.
    pipeline.reset();
    EXPECT_EQ (survivor.getRenderState(), nullptr);
    EXPECT_EQ (survivor.getPipeline(), nullptr);
}

TEST_F (RoomRenderPipelineTest, ListenersMayRegisterFromAnotherThreadWhileThePipelineWakesThem)
{
    constexpr int rounds = 200;
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int i = 0; i < 8; ++i)
        listeners.push_back (std::make_unique<CountingListener>());

    std::thread other ([&] {
        // Even rounds just add. Odd rounds add again, which changes nothing, and then remove. The
        // last round is 199, which is odd, so the list ends up empty however the wake-ups
        // interleave.
        for (int round = 0; round < rounds; ++round)
            for (auto& l : listeners)
            {
                pipeline->addSoundSourceManager (l.get());
                if (round % 2 == 1)
                    pipeline->removeSoundSourceManager (l.get());
            }
    });
    for (int round = 0; round < rounds; ++round)
        pipeline->wakeListeners();
    other.join();

    EXPECT_EQ (pipeline->getNumListeners(), 0);
    pipeline->addSoundSourceManager (listeners[0].get());
    pipeline->wakeListeners();
    EXPECT_TRUE (listeners[0]->isRenderRequested());
}

TEST_F (RoomRenderPipelineTest, ReadersSeeWholeRenderingsWhileRoomsChange)
{
    // A reader on another thread computes paths under the read lock while the message thread
    // swaps rooms; every frame must belong wholly to one of the two rooms.
    SoundSourceSetup source;
    source.setSingle (0.5f);
    RoomSimulatorRouting routing;
    // The routing is filled before the reader starts and is not changed afterwards, so it needs no
    // lock of its own.
    routing.setDefaults (*state().getMicrophoneArray(), source);

    const auto* hall = &getRoom (fourCharCode ("CoHA"));
    const auto* church = &getRoom (fourCharCode ("Chur"));
    std::atomic<bool> done { false };
    std::atomic<int> frames { 0 }, bad { 0 };

    std::thread reader ([&] {
        // Runs until the swaps are over and at least 10 frames are done, so a thread that starts
        // late cannot leave the test with nothing checked.
        while (! done.load() || frames.load() < 10)
        {
            RenderFrame frame;
            frame.copyRouting (routing);
            computeSourceCapsulePaths (frame, state(), source, -1);
            // A reflection of order n carries n surface indices. An index from 6 to 17 in a frame
            // labelled Concert Hall A can only have come from the church, which is how a mixed
            // state shows up.
            const int surfaces = frame.getRoom() == church ? 18 : 6;
            for (int p = 0; p < frame.getNumPaths(); ++p)
                for (const auto& r : frame.getPath (p)->reflections)
                    for (int k = 0; k < r.order; ++k)
                        if (r.surfaces[k] >= surfaces)
                            bad.fetch_add (1);
            if (frame.getRoom() != hall && frame.getRoom() != church)
                bad.fetch_add (1);
            frames.fetch_add (1);
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        // The fixture starts in Concert Hall A, so beginning with the church makes each of the 20
        // passes a real change. Both literals have the same length, so the conditional keeps the
        // array type that setRoom() needs.
        setRoom (i % 2 == 0 ? "Chur" : "CoHA");
        pipeline->timerCallback();
    }
    done.store (true);
    reader.join();
    EXPECT_EQ (bad.load(), 0);
    EXPECT_GE (frames.load(), 10);
}
