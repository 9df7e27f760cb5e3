/*
 * Drives the ensemble's solo manager by hand and checks when its answer changes and when it tells
 * its listeners. Writing an instance's solo value marks the manager dirty, a timer tick recomputes
 * the answer, and a change message is posted if the answer flipped and somebody listens. Removing
 * an instance skips the tick and recomputes at once. The last test turns to the global processor
 * that owns the manager and to its part of the state chunk.
 */
#include "CoreTestHelpers.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "vector/base/ProcessorClass.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct CountingSoloListener : SoloManager::Listener
{
    void soloStateChanged() override { ++calls; }
    int calls = 0;
};

// Usable only while a processor is alive: the database pointer is null before the first instance
// and after the last one.
SoloManager& soloManager()
{
    return getPluginInstanceDatabase()->getGlobalProcessor()->getSoloManager();
}

void setSolo (TmvAudioProcessor& p, bool on)
{
    p.getInstanceParameters().setValue (Parameters::solo, on);
}

/** The 100 ms tick and the message loop's delivery, driven directly. */
void tick()
{
    // The callback comes first because it recomputes and posts; delivering before it would leave
    // the listener's count one step behind.
    soloManager().timerCallback();
    soloManager().deliverPendingChangeMessage();
}
} // namespace

TEST (SoloManager, ChangeMessagesOnlyWhenTheAnswerFlips)
{
    auto a = tmvtest::makeProcessor();
    auto b = tmvtest::makeProcessor();
    CountingSoloListener listener;
    soloManager().addListener (&listener);
    EXPECT_FALSE (soloManager().isAnySoloed());

    // clang-format off
    struct Step { int who; bool solo; bool anyAfter; int messagesAfter; };
    const Step steps[] = {
        { 0, true, true, 1 },
        { 1, true, true, 1 },   // already soloed: no message
        { 0, false, true, 1 },  // one still soloed: no message
        { 1, false, false, 2 },
        { 1, false, false, 2 }, // nothing changed
    };
    // clang-format on

    for (const auto& step : steps)
    {
        setSolo (step.who == 0 ? *a : *b, step.solo);
        // Holds for the last step too, which writes the value already there: a write marks the
        // manager dirty even if nothing changes.
        EXPECT_TRUE (soloManager().isDirty());
        tick();
        EXPECT_EQ (soloManager().isAnySoloed(), step.anyAfter);
        EXPECT_EQ (listener.calls, step.messagesAfter);
    }

    // The listener is destroyed before the processors, which were declared earlier, so the manager
    // would still point to it without this call.
    soloManager().removeListener (&listener);
}

TEST (SoloManager, RemovingTheOnlySoloedInstanceSendsOneMessage)
{
    auto a = tmvtest::makeProcessor();
    auto b = tmvtest::makeProcessor();
    CountingSoloListener listener;
    soloManager().addListener (&listener);

    setSolo (*a, true);
    tick();
    ASSERT_TRUE (soloManager().isAnySoloed());
    const auto posted = soloManager().getNumChangeMessagesPosted();

    a.reset();   // recomputed at once, on the destroying thread
    EXPECT_FALSE (soloManager().isAnySoloed());
    EXPECT_EQ (soloManager().getNumChangeMessagesPosted(), posted + 1);
    // No timer callback is needed here. The two calls are one for switching solo on and one for
    // the removal.
    soloManager().deliverPendingChangeMessage();
    EXPECT_EQ (listener.calls, 2);

    // The departed instance's set is no longer followed.
    EXPECT_FALSE (soloManager().isDirty());
    soloManager().removeListener (&listener);
}

TEST (SoloManager, NoMessageWithoutListeners)
{
    defineParameters();
    PluginInstanceDatabase db;
    auto& solo = db.getGlobalProcessor()->getSoloManager();
    ParameterSet set;
    tmvtest::BareProcessor processor;
    PlaybackConfiguration configuration;
    set.addParameter (Parameters::solo);
    PluginInstance instance (set, processor, configuration);
    db.registerInstance (instance);

    set.setValue (Parameters::solo, true);
    solo.timerCallback();
    EXPECT_TRUE (solo.isAnySoloed());
    EXPECT_EQ (solo.getNumChangeMessagesPosted(), 0);
    EXPECT_FALSE (solo.isChangeMessagePending());
    // Unregistering also recomputes without a tick. The instance is destroyed before the database,
    // so it has to be taken out first.
    db.unregisterInstance (instance);
    EXPECT_FALSE (solo.isAnySoloed());
}

TEST (TmvGlobalProcessor, MembersAndProcessorClassExistAfterConstruction)
{
    auto p = tmvtest::makeProcessor();
    auto* global = getPluginInstanceDatabase()->getGlobalProcessor();
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (global->getGlobalParameters().size(), 9);
    EXPECT_EQ (global->getGlobalParameters().getIdsInOrder().size(), 9);

    // The class chosen last in the constructor is one this processor runs.
    EXPECT_TRUE (vector::testing::processorSupports (vector::currentProcessorClass()));

    // The chunk's global part is the global processor's own stream of its set.
    juce::MemoryBlock chunk;
    p->getStateInformation (chunk);
    juce::MemoryOutputStream instancePart, globalPart;
    p->getInstanceParameters().writeLocked (instancePart);
    global->writeState (globalPart);
    // The 4 is the chunk's leading magic. The size is asserted first, so the comparison below
    // cannot read past the chunk's end.
    ASSERT_EQ (chunk.getSize(), 4 + instancePart.getDataSize() + globalPart.getDataSize());
    EXPECT_EQ (std::memcmp (static_cast<const char*> (chunk.getData()) + 4 + instancePart.getDataSize(),
                            globalPart.getData(), globalPart.getDataSize()),
               0);
}
