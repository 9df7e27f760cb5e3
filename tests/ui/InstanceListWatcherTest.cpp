/*
 * Checks how the editor's watcher carries changes of the instance database to its subscribers. A
 * recording subscriber notes each list it is given and the thread it came on, and the tests
 * compare that with the database's own list. One test changes the instances from a second thread
 * while messages are pumped; the other removes one on the test's thread and calls update() itself,
 * to separate the moment of removal from the moment subscribers hear.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/CoreTestHelpers.h"
#include "core/TmvAudioProcessor.h"
#include "ui/TmvUserInterface.h"
#include "ui/base/InstanceListWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;

namespace
{
/** Records what the message thread was told. */
struct RecordingSubscriber : InstanceListWatcher::Subscriber
{
    void instanceListChanged (const juce::Array<PluginInstance*>& instances) override
    {
        // Once false it stays false, so a single call on a wrong thread is still visible at the
        // end of the test.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        last = instances;
        ++calls;
    }

    juce::Array<PluginInstance*> last;
    int calls = 0;
    bool onMessageThread = true;
};

juce::Array<PluginInstance*> databaseList()
{
    juce::Array<PluginInstance*> list;
    auto* database = getPluginInstanceDatabase();
    // Held across the count and the reads, so that another thread cannot shrink the list between
    // them. The pointers outlive the lock and serve for comparison.
    const juce::ScopedLock sl (PluginInstanceDatabase::getLock());

    for (int i = 0; i < database->getNumInstances(); ++i)
        list.add (database->getInstance (i));

    return list;
}

TEST (InstanceListWatcher, CallbacksOnTheHostThreadTouchNoComponentAndTheMessageThreadReconciles)
{
    tmvtest::EditorFixture fixture (2);
    auto& editor = *fixture.editor();
    RecordingSubscriber subscriber;
    editor.getWatcher().addSubscriber (&subscriber);
    EXPECT_EQ (editor.getWatcher().getInstances(), databaseList());

    std::atomic<bool> done { false };
    std::vector<std::unique_ptr<TmvAudioProcessor>> kept;
    std::thread host ([&] {
        // The host adds and removes instances on a thread of its own; one of them stays.
        std::vector<std::unique_ptr<TmvAudioProcessor>> made;

        // The rounds leave one, two, then three processors; the two erasures after the loop leave
        // one. With the fixture's two instances the final list has three.
        for (int round = 0; round < 3; ++round)
        {
            made.push_back (tmvtest::makeProcessor());
            made.push_back (tmvtest::makeProcessor());
            made.erase (made.begin());
        }

        made.erase (made.begin());
        made.erase (made.begin());
        kept = std::move (made);
        done = true;
    });

    // Keep the message thread running (timers, posted updates) while the host works.
    EXPECT_TRUE (tmvtest::pumpMessagesUntil ([&] { return done.load(); }, 10000));
    // The wait above is an EXPECT, so a timeout still gets here: destroying a joinable std::thread
    // would terminate the process.
    host.join();
    tmvtest::drainMessageQueue();

    EXPECT_GT (subscriber.calls, 0);
    EXPECT_TRUE (subscriber.onMessageThread);
    EXPECT_EQ (subscriber.last, databaseList());
    EXPECT_EQ (editor.getWatcher().getInstances(), databaseList());
    EXPECT_EQ (subscriber.last.size(), 3);
    EXPECT_TRUE (subscriber.last.contains (&kept.front()->getPluginInstance()));
    // The subscriber is a local that dies before the fixture's editor, so it has to be
    // unregistered first.
    editor.getWatcher().removeSubscriber (&subscriber);
    kept.clear();
}

TEST (InstanceListWatcher, ARemovedInstanceIsGoneBeforeTheMessageThreadHears)
{
    tmvtest::EditorFixture fixture (3);
    auto& watcher = fixture.editor()->getWatcher();
    auto& leaving = fixture.processor (2).getPluginInstance();
    // Taken before the removal and read after it: from then on the reference leaving dangles, and
    // the flag still tells the instance's state.
    const auto alive = watcher.getLiveness (leaving);
    EXPECT_TRUE (alive->load());
    EXPECT_FALSE (watcher.isGone (leaving));
    RecordingSubscriber subscriber;
    watcher.addSubscriber (&subscriber);

    fixture.takeProcessor (2).reset();
    EXPECT_FALSE (alive->load()) << "marked before the instance was freed";
    EXPECT_EQ (subscriber.calls, 0) << "nothing reaches a component from the callback";

    // Stands in for the message thread's turn, as no messages are run after the removal.
    watcher.update();
    EXPECT_EQ (subscriber.calls, 1);
    EXPECT_EQ (subscriber.last, databaseList());
    EXPECT_EQ (subscriber.last.size(), 2);
    watcher.removeSubscriber (&subscriber);
}
} // namespace
