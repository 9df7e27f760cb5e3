/*
 * Exercises the route from a published audio block to a level display, and the registry that joins
 * the two. A broadcaster is added to a set's registry, a listener is connected through that
 * registry, publish takes the block's peaks, and the listener's timerCallback, called directly
 * here, fetches them and reports through levelsChanged. The later tests cover lifetimes, with
 * listeners, broadcasters and the registry going away in different orders, and the analysers that
 * the same registry starts, queries and stops by their code.
 */
#include "audio/path/LevelBroadcaster.h"
#include "state/ParameterSet.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct RecordingLevels : LevelListener
{
    void levelsChanged() override
    {
        ++calls;
        left = getLevel (0);
        right = getLevel (1);
    }
    int calls = 0;
    // A peak is never negative, so -1 still standing here would show that no notification arrived.
    float left = -1.0f, right = -1.0f;
};

juce::AudioBuffer<float> block (float left, float right)
{
    // A single non-zero sample for each channel, at different positions in silence, makes the
    // expected peak the magnitude of the value passed in.
    juce::AudioBuffer<float> b (2, 32);
    b.clear();
    b.setSample (0, 7, left);
    b.setSample (1, 9, right);
    return b;
}

struct Analyser : MeteringSignalListener
{
    explicit Analyser (std::int32_t code) : id (code) {}
    void start() override
    {
        ++starts;
        running = true;
    }
    std::int32_t getId() const override { return id; }
    bool isRunning() const override { return running; }
    bool isWaitingForSignal() const override { return waiting; }
    void stop() override
    {
        ++stops;
        running = false;
    }
    std::int32_t id;
    int starts = 0, stops = 0;
    bool running = false, waiting = false;
};
} // namespace

TEST (LevelBroadcaster, PublishesNothingWhileNobodyListens)
{
    ParameterSet set;
    LevelBroadcaster levels;
    set.getMeteringRegistry().addBroadcaster (&levels);
    EXPECT_EQ (levels.getName(), "OLev");

    auto b = block (0.5f, -0.75f);
    // With no listener connected the block is dropped: no new data is flagged and the value stays
    // 0 in spite of the 0.5 peak.
    levels.publish (b, 32);
    EXPECT_FALSE (levels.hasNewData());
    EXPECT_EQ (levels.getValue (0), 0.0f);
    EXPECT_FALSE (levels.isListened());
    // The broadcaster is destroyed before the set, so it is taken out first and the registry is
    // not left pointing at it.
    set.getMeteringRegistry().removeBroadcaster (&levels);
}

TEST (LevelBroadcaster, ListenerSeesPeaksAndZeroAfterATickWithoutBlocks)
{
    ParameterSet set;
    LevelBroadcaster levels;
    auto& registry = set.getMeteringRegistry();
    registry.addBroadcaster (&levels);
    RecordingLevels listener;
    registry.connectListener (&listener);
    ASSERT_TRUE (listener.isConnected());
    EXPECT_TRUE (levels.isListened());

    auto b = block (0.5f, -0.75f);
    levels.publish (b, 32);
    EXPECT_TRUE (levels.hasNewData());
    listener.timerCallback();
    EXPECT_EQ (listener.left, 0.5f);
    // The right channel holds only -0.75 and zeros, so its maximum is 0 and the peak has to come
    // from the minimum.
    EXPECT_EQ (listener.right, 0.75f) << "the larger of |min| and |max|";
    EXPECT_FALSE (levels.hasNewData()) << "taken by the tick";

    // The host stopped: the next 120 ms tick finds no new block.
    listener.timerCallback();
    EXPECT_TRUE (listener.isStale());
    EXPECT_EQ (listener.left, 0.0f);
    EXPECT_EQ (listener.right, 0.0f);
    // The tick that found no block notified too, which is how a display learns that it should fall
    // to 0.
    EXPECT_EQ (listener.calls, 2);

    // A block marked clear publishes 0.
    juce::AudioBuffer<float> cleared (2, 32);
    cleared.clear();
    levels.publish (cleared, 32);
    listener.timerCallback();
    // Silence and a missing block both read 0. Only the stale flag separates them: a cleared
    // buffer still counts as a new block.
    EXPECT_FALSE (listener.isStale());
    EXPECT_EQ (listener.left, 0.0f);
    registry.removeBroadcaster (&levels);
}

TEST (LevelBroadcaster, EveryListenerSeesEachBlockWhateverTheOthersTook)
{
    ParameterSet set;
    LevelBroadcaster levels;
    auto& registry = set.getMeteringRegistry();
    registry.addBroadcaster (&levels);
    RecordingLevels first, second;
    registry.connectListener (&first);
    registry.connectListener (&second);

    // Two displays of one instance tick a few ms apart, with no block in between.
    auto b = block (0.5f, -0.25f);

    for (int round = 0; round < 3; ++round)
    {
        // One publish serves two ticks. If the first tick used up a mark shared by all listeners,
        // the second would see no new block and fall to 0.
        levels.publish (b, 32);
        first.timerCallback();
        second.timerCallback();
        EXPECT_FALSE (first.isStale()) << "round " << round;
        EXPECT_FALSE (second.isStale()) << "round " << round;
        EXPECT_EQ (second.left, 0.5f) << "round " << round;
    }

    // No block for either: both fall.
    first.timerCallback();
    second.timerCallback();
    EXPECT_TRUE (first.isStale());
    EXPECT_TRUE (second.isStale());
    EXPECT_EQ (second.left, 0.0f);

    // A listener connected later waits for the next block.
    RecordingLevels late;
    registry.connectListener (&late);
    // Three blocks were published before this listener connected, yet its first tick is stale:
    // older blocks do not count for it.
    late.timerCallback();
    EXPECT_TRUE (late.isStale());
    levels.publish (b, 32);
    late.timerCallback();
    EXPECT_FALSE (late.isStale());
    registry.removeBroadcaster (&levels);
}

TEST (MeteringRegistry, SecondListenerKeepsTheBroadcasterListened)
{
    ParameterSet set;
    LevelBroadcaster levels;
    auto& registry = set.getMeteringRegistry();
    registry.addBroadcaster (&levels);
    {
        auto first = std::make_unique<RecordingLevels>();
        auto second = std::make_unique<RecordingLevels>();
        registry.connectListener (first.get());
        registry.connectListener (second.get());
        EXPECT_EQ (registry.getNumListeners(), 2);
        // Destroying a listener also disconnects it. The broadcaster must stay listened until the
        // last one is gone, otherwise the remaining display would stop receiving levels.
        first.reset();
        EXPECT_TRUE (levels.isListened());
        second.reset();
        EXPECT_FALSE (levels.isListened());
        EXPECT_EQ (registry.getNumListeners(), 0);
    }

    // Nothing of that name: stays unconnected and reads 0, its ticks do nothing.
    ParameterSet empty;
    RecordingLevels lonely;
    empty.getMeteringRegistry().connectListener (&lonely);
    EXPECT_FALSE (lonely.isConnected());
    lonely.timerCallback();
    EXPECT_EQ (lonely.calls, 0);
    EXPECT_EQ (lonely.getLevel (0), 0.0f);
    registry.removeBroadcaster (&levels);
}

TEST (MeteringRegistry, ListenersOutliveBroadcasterAndRegistrySafely)
{
    RecordingLevels listener;
    {
        ParameterSet set;
        auto levels = std::make_unique<LevelBroadcaster>();
        set.getMeteringRegistry().addBroadcaster (levels.get());
        set.getMeteringRegistry().connectListener (&listener);
        set.getMeteringRegistry().removeBroadcaster (levels.get());
        EXPECT_FALSE (listener.isConnected());
        levels.reset();
        // The broadcaster is already destroyed, so this tick must not reach for it. Removal had
        // cut the listener's connection beforehand, and no call is counted.
        listener.timerCallback();
        EXPECT_EQ (listener.calls, 0);

        auto again = std::make_unique<LevelBroadcaster>();
        set.getMeteringRegistry().addBroadcaster (again.get());
        // The same listener can be connected again after losing its first broadcaster.
        set.getMeteringRegistry().connectListener (&listener);
        EXPECT_TRUE (listener.isConnected());
    }
    EXPECT_FALSE (listener.isConnected()) << "the registry went with its set";
}

TEST (MeteringRegistry, StartsOnlyInputOffsetAnalysers)
{
    ParameterSet set;
    // Two analysers share one code and the third has another, which shows that starting goes by
    // code and reaches every match, not just the first.
    Analyser detector (fourCharCode ("IODe")), other (fourCharCode ("Othr")), second (fourCharCode ("IODe"));
    auto& registry = set.getMeteringRegistry();
    for (auto* a : { &detector, &other, &second })
        registry.addSignalListener (a);
    registry.startSignalListeners();
    EXPECT_EQ (detector.starts, 1);
    EXPECT_EQ (second.starts, 1);
    EXPECT_EQ (other.starts, 0);

    registry.removeSignalListener (&second);
    registry.startSignalListeners();
    // A second start call reaches an analyser that is already running, so its count goes to 2,
    // while the removed one stays at 1.
    EXPECT_EQ (detector.starts, 2);
    EXPECT_EQ (second.starts, 1);
    EXPECT_EQ (registry.getNumSignalListeners(), 2);
}

TEST (MeteringRegistry, ReportsAndStopsAnalysersByCode)
{
    ParameterSet set;
    const auto code = fourCharCode ("IODe");
    Analyser detector (code), other (fourCharCode ("Othr"));
    auto& registry = set.getMeteringRegistry();
    EXPECT_FALSE (registry.isSignalListenerRunning (code)) << "no analyser at all";

    for (auto* a : { &detector, &other })
        registry.addSignalListener (a);
    // Both flags are raised on the analyser with the other code, so a query that ignored the code
    // would wrongly answer true.
    other.running = other.waiting = true;
    EXPECT_FALSE (registry.isSignalListenerRunning (code)) << "another code does not count";
    EXPECT_FALSE (registry.isSignalListenerWaiting (code));

    registry.startSignalListeners();
    EXPECT_TRUE (registry.isSignalListenerRunning (code));
    EXPECT_FALSE (registry.isSignalListenerWaiting (code));
    detector.waiting = true;
    EXPECT_TRUE (registry.isSignalListenerWaiting (code));

    registry.stopSignalListeners (code);
    EXPECT_EQ (detector.stops, 1);
    EXPECT_EQ (other.stops, 0);
    EXPECT_FALSE (registry.isSignalListenerRunning (code));
    // The detector's waiting flag is still set, as stop clears only the running flag. The false
    // answer therefore comes from the registry combining the two.
    EXPECT_FALSE (registry.isSignalListenerWaiting (code)) << "waiting counts only while running";
    for (auto* a : { &detector, &other })
        registry.removeSignalListener (a);
}
