/*
 * Checks that listener lists stay correct when listeners come and go in the middle of a
 * notification, on one thread or several. Most tests build a list, add fake listeners that count
 * their calls or run an action from inside the callback, notify, and compare the counts with the
 * list's entries and placeholders. The threaded tests use spin gates and events to bring about the
 * overlap they need. The last three drive the asynchronous listener, where a notification only
 * marks it dirty and the timer callback does the handling.
 */
#include "core/CoreTestHelpers.h"
#include "support/TestSupport.h"

#include "state/AsyncParameterListener.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tmv;
using tmvtest::CountingListener;

namespace
{
/** Runs an action from inside its own callback. */
class ActingListener : public ParameterListener
{
public:
    // The action may be empty; the callback then only counts.
    explicit ActingListener (std::function<void()> a) : action (std::move (a)) {}
    // Leaves the lists here and not in a base destructor, which would run only after the action is
    // destroyed, when a pass on another thread could still reach it.
    ~ActingListener() override { leaveAllLists(); }

    void parametersChanged() override
    {
        // Counted before the action runs, so an action can test for calls == 1 to act on the first
        // call only.
        ++calls;
        if (action != nullptr)
            action();
    }

    std::function<void()> action;
    int calls = 0;
};

constexpr std::int32_t idA = fourCharCode ("TsA1");
constexpr std::int32_t idB = fourCharCode ("TsB1");
} // namespace

TEST (ParameterListenerList, SelfRemovalDuringPassKeepsLaterListenersAndPurgesAfter)
{
    // Both ways of notifying get the same script, each with a fresh list and fresh counts.
    for (const bool all : { true, false })
    {
        SCOPED_TRACE (all ? "notifyAll" : "notifyParameter");
        ParameterListenerList list;
        CountingListener before { idA }, after1 { idA }, after2 { idA };
        ActingListener self ([] {});
        self.addParameterId (idA);
        // Set after construction because the action needs the address of the listener that owns
        // it.
        self.action = [&] { list.removeListener (&self); };

        list.addListener (&before);
        list.addListener (&self);
        list.addListener (&after1);
        list.addListener (&after2);

        all ? list.notifyAll() : list.notifyParameter (idA);

        EXPECT_EQ (before.calls, 1);
        EXPECT_EQ (self.calls, 1);
        EXPECT_EQ (after1.calls, 1);
        EXPECT_EQ (after2.calls, 1);
        // Four were added and one left, so three entries without a placeholder show that the purge
        // ran when the pass ended.
        EXPECT_EQ (list.getNumEntries(), 3);
        EXPECT_EQ (list.getNumPlaceholders(), 0);

        all ? list.notifyAll() : list.notifyParameter (idA);
        EXPECT_EQ (self.calls, 1);
        EXPECT_EQ (after2.calls, 2);
    }
}

TEST (ParameterListenerList, DestroyingANeighbourDuringPassSkipsIt)
{
    ParameterListenerList list;
    auto victim = std::make_unique<CountingListener> (std::initializer_list<std::int32_t> { idA });
    ActingListener killer ([&] { victim.reset(); });
    CountingListener last;

    // The killer stands before its victim, so the victim's entry is still to come when it is
    // destroyed. The pass must step over that entry or it would call a dead object.
    list.addListener (&killer);
    list.addListener (victim.get());
    list.addListener (&last);
    list.notifyAll();

    EXPECT_EQ (killer.calls, 1);
    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (list.getNumEntries(), 2);
}

TEST (ParameterListenerList, DuplicateRegistrationIsCalledTwice)
{
    ParameterListenerList list;
    CountingListener twice { idA };
    // Registrations are not merged: each makes an entry of its own. The count goes to 2 with
    // notifyAll, to 4 with idA, and stays at 4 with idB.
    list.addListener (&twice);
    list.addListener (&twice);

    list.notifyAll();
    EXPECT_EQ (twice.calls, 2);
    list.notifyParameter (idA);
    EXPECT_EQ (twice.calls, 4);
    list.notifyParameter (idB);
    EXPECT_EQ (twice.calls, 4);
}

TEST (ParameterListenerList, ListenerOfTwoIdsIsCalledOncePerMatchingNotification)
{
    ParameterListenerList list;
    CountingListener both { idA, idB };
    list.addListener (&both);

    list.notifyParameter (idA);
    list.notifyParameter (idB);
    list.notifyParameter (fourCharCode ("None"));
    EXPECT_EQ (both.calls, 2);
}

TEST (ParameterListenerList, ListenerAddedDuringPassIsCalledInThatPass)
{
    ParameterListenerList list;
    CountingListener late;
    // The new entry lands behind the one being called, so the pass must look at the list's current
    // length and not the length it started with.
    ActingListener adder ([&] { if (adder.calls == 1) list.addListener (&late); });
    list.addListener (&adder);
    list.notifyAll();
    EXPECT_EQ (late.calls, 1);
}

TEST (ParameterListenerList, NestedPassDefersThePurgeToTheOuterPass)
{
    // The removed entry sits before the one being called: purging it inside the nested pass
    // would shift the outer pass past its next listener.
    ParameterListenerList list;
    CountingListener removed, next;
    ActingListener nester ([&] {
        if (nester.calls == 1)
        {
            // With the entries at 0, 1 and 2, a purge at this moment would move next to index 1,
            // and the outer pass would go on at index 2 and miss it.
            list.removeListener (&removed);
            // No listener here has an id, so this pass calls nobody. It matters only for its end,
            // where a purge must not happen yet.
            list.notifyParameter (idB); // a write from inside a listener
        }
    });
    list.addListener (&removed);
    list.addListener (&nester);
    list.addListener (&next);

    list.notifyAll();
    EXPECT_EQ (removed.calls, 1);
    EXPECT_EQ (next.calls, 1);
    EXPECT_EQ (list.getNumPlaceholders(), 0);
    EXPECT_EQ (list.getNumEntries(), 2);
}

TEST (ParameterListenerList, SetDestroyedBeforeItsListenersDetachesThem)
{
    auto set = std::make_unique<ParameterSet>();
    auto second = std::make_unique<ParameterSet>();
    auto listener = std::make_unique<CountingListener> (std::initializer_list<std::int32_t> { idA });
    set->getListeners().addListener (listener.get());
    second->getListeners().addListener (listener.get());

    set.reset();                 // detaches; the listener keeps its registration with the second set
    second->getListeners().notifyParameter (idA);
    EXPECT_EQ (listener->calls, 1);

    listener.reset();            // must leave only the live list
    // Outside a pass, a removal leaves its placeholder until somebody purges. Placeholders count
    // as entries, so the entry count drops to zero only after the next call.
    EXPECT_EQ (second->getListeners().getNumPlaceholders(), 1);
    second->getListeners().purgeRemovedIfFlagged();
    EXPECT_EQ (second->getListeners().getNumEntries(), 0);
}

TEST (ParameterListenerList, ASetAndItsListenerGoingOnTwoThreadsAtOnceLeaveNothingBehind)
{
    // A host destroys an instance (and its set) on its own thread while an editor's listener of
    // that set goes on the message thread; either may come first, in any interleaving.
    for (int round = 0; round < 200; ++round)
    {
        auto set = std::make_unique<ParameterSet>();
        auto other = std::make_unique<ParameterSet>();
        auto listener = std::make_unique<ActingListener> (nullptr);
        listener->addParameterId (idA);
        set->getListeners().addListener (listener.get());
        other->getListeners().addListener (listener.get());
        // Both threads count up and spin until they see 2, so the two destructors start close
        // together. Without this gate, the time a thread takes to start could keep them from
        // overlapping.
        std::atomic<int> ready { 0 };

        std::thread host ([&] {
            ++ready;
            while (ready.load() < 2) {}
            set.reset();
        });

        ++ready;
        while (ready.load() < 2) {}
        listener.reset();
        host.join();

        // Read after the join, when both sides are done. A leftover placeholder is allowed, so
        // only the difference, the live registrations, must be zero.
        EXPECT_EQ (other->getListeners().getNumEntries() - other->getListeners().getNumPlaceholders(), 0) << round;
    }
}

TEST (ParameterListenerList, RemovalWaitsForACallRunningOnAnotherThread)
{
    ParameterListenerList list;
    juce::WaitableEvent inside, release;
    std::atomic<bool> callReturned { false };

    struct Blocking : ParameterListener
    {
        std::function<void()> body;
        ~Blocking() override { leaveAllLists(); }
        void parametersChanged() override { body(); }
    } blocking;
    // Set before registration, because the callback calls body without testing it for empty.
    blocking.body = [&] {
        inside.signal();
        release.wait (10000);
        // The callback's last step, so a remover that sees true returned after the callback had
        // done its work.
        callReturned = true;
    };
    list.addListener (&blocking);

    std::thread notifier ([&] { list.notifyAll(); });
    // Removal may start only once the callback is running, or there would be nothing for it to
    // wait for.
    ASSERT_TRUE (inside.wait (10000));

    std::atomic<bool> returnedWhenRemoved { false };
    std::thread remover ([&] {
        list.removeListener (&blocking);
        returnedWhenRemoved = callReturned.load();
    });

    // The placeholder is in place once the remover is inside removeListener, waiting.
    while (list.getNumPlaceholders() == 0)
        std::this_thread::yield();

    release.signal();
    remover.join();
    notifier.join();
    EXPECT_TRUE (returnedWhenRemoved);
}

TEST (ParameterListenerList, ConcurrentNotifyAndRegistrationChurnIsSafe)
{
    ParameterListenerList list;
    CountingListener anchor;
    list.addListener (&anchor);
    std::atomic<bool> stop { false };

    std::thread notifier ([&] {
        while (! stop)
            list.notifyAll();
    });

    // The fixed seed gives the same mix of explicit and destructor-only removals on every run.
    juce::Random random (1234);
    for (int i = 0; i < 2000; ++i)
    {
        auto listener = std::make_unique<CountingListener>();
        list.addListener (listener.get());
        if (random.nextBool())
            list.removeListener (listener.get());
        listener.reset(); // destructor removes it (again) and waits for any running call
    }

    stop = true;
    notifier.join();
    // Runs with no other thread about, so its end purges leftover placeholders and one entry
    // remains. It also guarantees the anchor one call.
    list.notifyAll();
    EXPECT_EQ (list.getNumEntries(), 1);
    EXPECT_GT (anchor.calls, 0);
}

//==============================================================================
namespace
{
class CountingAsyncListener : public AsyncParameterListener
{
public:
    void handleParameterChanges() override { ++handled; }
    int handled = 0;
};
} // namespace

TEST (AsyncParameterListener, ManyChangesWithinOneIntervalAreHandledOnce)
{
    defineParameters();
    ParameterSet set;
    set.addParameter (Parameters::outputGain);
    CountingAsyncListener listener;
    listener.addParameterId (Parameters::outputGain.id);
    set.getListeners().addListener (&listener);

    EXPECT_TRUE (listener.isTimerRunning());
    // In milliseconds. The test never starts the timer; the listener does so itself.
    EXPECT_EQ (listener.getTimerInterval(), 100);

    for (int i = 0; i < 10; ++i)
        set.setValue (Parameters::outputGain, (double) i);

    // Called directly, so the test need not wait. The first call handles all ten changes and
    // clears the mark; the second finds nothing to do.
    listener.timerCallback();
    listener.timerCallback();
    EXPECT_EQ (listener.handled, 1);

    set.setValue (Parameters::outputGain, 1.0);
    listener.timerCallback();
    EXPECT_EQ (listener.handled, 2);
}

TEST (AsyncParameterListener, ChangesFromOtherThreadsOnlyMarkItDirty)
{
    ParameterListenerList list;
    CountingAsyncListener listener;
    list.addListener (&listener);

    std::thread writer ([&] {
        for (int i = 0; i < 100; ++i)
            list.notifyAll();
    });
    writer.join();

    // Handling on the writer's thread would have made this 100.
    EXPECT_EQ (listener.handled, 0);
    EXPECT_TRUE (listener.isDirty());
    listener.timerCallback();
    EXPECT_EQ (listener.handled, 1);
    EXPECT_FALSE (listener.isDirty());
}

TEST (AsyncParameterListener, TimerOnTheMessageThreadHandlesTheChange)
{
    ParameterListenerList list;
    CountingAsyncListener listener;
    list.addListener (&listener);
    list.notifyAll();
    // Nothing calls timerCallback by hand here, so the tick has to arrive through the pumped
    // messages.
    EXPECT_TRUE (tmvtest::pumpMessagesUntil ([&] { return listener.handled == 1; }, 2000));
}
