/*
 * Checks how a container swaps its content when the plug-in instance selection changes. The test
 * container overrides the factory method and records how often, for which instance and on which
 * thread it was called, while its content objects keep a live count. Together these numbers show
 * the order of building and deleting, whether a returned component is kept, and whether a removal
 * from another thread leads to a single rebuild on the message thread. In each test the first
 * content comes from an explicit selectionChanged call, since construction alone builds none.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/PluginInstanceSelection.h"
#include "core/TmvAudioProcessor.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/base/SelectionBasedPluginInstanceComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;

namespace
{
/** A content that counts how many of its kind are alive. */
struct CountedContent : PluginInstanceComponent
{
    CountedContent (PluginInstance& instance, int& alive, int& aliveAtBirth)
        : PluginInstanceComponent (instance), living (alive)
    {
        // Counts itself before storing the total, so 2 means the previous content was still alive
        // and 1 means it was already gone or never existed.
        aliveAtBirth = ++living;
    }
    ~CountedContent() override { --living; }
    int& living;
};

// Counts builds and can hand back the current content instead of a new one, which lets the tests
// cover both outcomes of the factory call.
struct CountingContainer : SelectionBasedPluginInstanceComponent
{
    using SelectionBasedPluginInstanceComponent::SelectionBasedPluginInstanceComponent;

    juce::Component* createContentComponent (PluginInstance& instance) override
    {
        ++builds;
        // Once a build has run off the message thread this stays false, so one check at the end
        // covers the whole test.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        lastInstance = &instance;

        // With reuse set, the container gets back the pointer it already holds and must not delete
        // it as old content.
        if (reuse && getContentComponent() != nullptr)
            return getContentComponent();

        return new CountedContent (instance, alive, aliveAtBirth);
    }

    int builds = 0, alive = 0, aliveAtBirth = 0;
    bool reuse = false, onMessageThread = true;
    PluginInstance* lastInstance = nullptr;
};

PluginInstance& instanceOf (tmvtest::EditorFixture& f, int i)
{
    return f.processor (i).getPluginInstance();
}

TEST (SelectionBasedPluginInstanceComponent, BuildsTheNewContentBeforeDeletingTheOld)
{
    tmvtest::EditorFixture fixture (2, false);
    PluginInstanceSelection selection (*getPluginInstanceDatabase(), instanceOf (fixture, 0));
    CountingContainer container (selection);
    container.setSize (300, 200);
    EXPECT_EQ (container.getContentComponent(), nullptr) << "no content until the owner asks";

    container.selectionChanged();
    ASSERT_NE (container.getContentComponent(), nullptr);
    EXPECT_EQ (container.getContentComponent()->getBounds(), container.getLocalBounds());
    EXPECT_TRUE (container.getContentComponent()->isVisible());
    EXPECT_EQ (container.lastInstance, &instanceOf (fixture, 0));

    selection.select (&instanceOf (fixture, 1));
    EXPECT_EQ (container.builds, 2);
    EXPECT_EQ (container.aliveAtBirth, 2) << "the old content still existed while the new one was built";
    EXPECT_EQ (container.alive, 1);
    EXPECT_EQ (container.getNumChildComponents(), 1);
    // The cast is valid because reuse is off here, so the content came from the new CountedContent
    // branch.
    EXPECT_EQ (&static_cast<CountedContent*> (container.getContentComponent())->instance, &instanceOf (fixture, 1));

    selection.select (&instanceOf (fixture, 1));
    EXPECT_EQ (container.builds, 2) << "re-selecting the current instance rebuilds nothing";
}

TEST (SelectionBasedPluginInstanceComponent, KeepsAContentThatIsReturnedAgain)
{
    tmvtest::EditorFixture fixture (2, false);
    PluginInstanceSelection selection (*getPluginInstanceDatabase(), instanceOf (fixture, 0));
    CountingContainer container (selection);
    container.selectionChanged();
    auto* first = container.getContentComponent();
    container.reuse = true;
    // Resizing before the selection changes lets the bounds check below show that kept content
    // still fills the container.
    container.setSize (120, 80);

    selection.select (&instanceOf (fixture, 1));
    EXPECT_EQ (container.getContentComponent(), first);
    EXPECT_EQ (container.alive, 1);
    EXPECT_EQ (container.getNumChildComponents(), 1);
    EXPECT_EQ (first->getParentComponent(), &container);
    EXPECT_EQ (first->getBounds(), container.getLocalBounds());
}

TEST (SelectionBasedPluginInstanceComponent, RemovingTheSelectedInstanceOffThreadRebuildsOnceOnTheMessageThread)
{
    tmvtest::EditorFixture fixture (3, false);
    auto& own = instanceOf (fixture, 0);
    PluginInstanceSelection selection (*getPluginInstanceDatabase(), own);
    CountingContainer container (selection);
    container.selectionChanged();
    selection.select (&instanceOf (fixture, 2));
    ASSERT_EQ (container.builds, 2);

    // Ownership leaves the fixture so that the processor's destructor can run on the host thread
    // rather than here.
    auto leaving = fixture.takeProcessor (2);
    std::atomic<bool> done { false };
    std::thread host ([&] {
        leaving.reset();
        done = true;
    });
    // The processor's destruction holds the message thread between two messages: keep it running.
    EXPECT_TRUE (tmvtest::pumpMessagesUntil ([&] { return done.load(); }, 5000));
    host.join();
    // The fallback to the remaining instance is checked before the queue is drained, because the
    // container's rebuild may still be waiting there. Its counters are read after the drain.
    EXPECT_EQ (selection.getCurrentInstance(), &own);
    tmvtest::drainMessageQueue();

    // Two builds came before the removal, so 3 rules out both a missed rebuild and a doubled one.
    EXPECT_EQ (container.builds, 3) << "one rebuild";
    EXPECT_TRUE (container.onMessageThread);
    EXPECT_EQ (container.lastInstance, &own);
}
} // namespace
