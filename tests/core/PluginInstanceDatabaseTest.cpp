/*
 * Tests the ordered list of plug-in instances, the selection that depends on it, and the lifetime
 * of the process-wide database. Registering an instance sorts it in by its 'PoSi' value and
 * renumbers its neighbours silently, while a notified write of that value moves an instance
 * already in the list. The list tests use a private database with bare records; the lifetime tests
 * create real processors, which share one reference-counted database and global processor. Those
 * tests need the process-wide database to be absent when they start, so each processor must be
 * gone before its test ends.
 */
#include "CoreTestHelpers.h"

#include "audio/dsp/PlaybackConfiguration.h"
#include "core/PluginInstanceDatabase.h"
#include "core/PluginInstanceSelection.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace tmv;

namespace
{
constexpr auto positionId = fourCharCode ("PoSi");

/** An instance record with its own set, as a processor holds one. */
struct Record
{
    // A preset of -1 leaves 'PoSi' unwritten, as in a new instance. Other values are stored before
    // the listener joins, so the counter starts at 0 and shows just what happens from registration
    // on.
    explicit Record (std::int32_t preset)
    {
        defineParameters();
        if (preset != -1)
            set.setValue (positionId, preset);
        set.getListeners().addListener (&positionListener);
    }

    // The order of the members matters. The instance is built from references to the three members
    // above it, and positionListener, declared last, is destroyed first and leaves the set's list
    // while the set still exists.
    ParameterSet set;
    tmvtest::BareProcessor processor;
    PlaybackConfiguration configuration;
    PluginInstance instance { set, processor, configuration };
    tmvtest::CountingListener positionListener { positionId };
};

struct CountingDatabaseListener : PluginInstanceDatabase::Listener
{
    void instanceAdded (PluginInstance&) override { ++added; }
    void instanceRemoved (PluginInstance&) override { ++removed; }
    void instancesReordered() override { ++reordered; }
    int added = 0, removed = 0, reordered = 0;
};

// Reads the indices in list order, so one comparison checks both the sorting and the numbering.
std::vector<std::int32_t> indicesInOrder (const PluginInstanceDatabase& db)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < db.getNumInstances(); ++i)
        out.push_back (db.getInstance (i)->getPositionIndex());
    return out;
}

/** A database of its own (not the process-wide one) with instances registered in order. */
struct ListRig
{
    explicit ListRig (std::vector<std::int32_t> presets)
    {
        defineParameters();
        for (auto p : presets)
        {
            // The database refers to the instance by address. Holding the records by pointer keeps
            // that address fixed when the vector grows.
            records.push_back (std::make_unique<Record> (p));
            db.registerInstance (records.back()->instance);
        }
    }

    ~ListRig()
    {
        // The instances must leave the database before their records are destroyed. A test may
        // have unregistered some of them already; unregistering an absent instance is allowed.
        for (auto& r : records)
            db.unregisterInstance (r->instance);
    }

    PluginInstanceDatabase db;
    std::vector<std::unique_ptr<Record>> records;
};
} // namespace

TEST (PluginInstanceDatabase, NewInstancesAreNumberedInOrderOfCreation)
{
    ListRig rig ({ -1, -1, -1 });
    EXPECT_EQ (indicesInOrder (rig.db), (std::vector<std::int32_t> { 0, 1, 2 }));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rig.db.getInstance (i), &rig.records[(size_t) i]->instance);
        // Written silently: the stored value follows, nobody was told.
        EXPECT_EQ (rig.records[(size_t) i]->set.getInt (positionId), i);
        // The count of 0 tells a silent write from a notified one, which the stored value alone
        // could not do.
        EXPECT_EQ (rig.records[(size_t) i]->positionListener.calls, 0);
    }
}

TEST (PluginInstanceDatabase, InsertionAndRenumberingOfPositionIndex)
{
    constexpr auto top = SortedPluginInstanceList::maxPositionIndex;
    // One registration: the presets already in the list, the preset added, the resulting indices
    // in list order, and the zero-based place of the added instance.
    struct Row
    {
        const char* name;
        std::vector<std::int32_t> existing;
        std::int32_t added;
        std::vector<std::int32_t> expected;
        int expectedPlace;
    };
    // First row: the new 1 goes behind the existing 1, collides with it and becomes 2, which
    // pushes the old 2 to 3. In the second row the push ends at once, because 5 differs from 2.
    // The highest index limits what an instance may ask for, not what numbering may give: two
    // largest int32 values become top and top + 1, and a new instance after them gets top + 2.
    const Row rows[] = {
        { "equal index goes after and cascades", { 0, 1, 2 }, 1, { 0, 1, 2, 3 }, 2 },
        { "pass stops at the first entry that differs", { 0, 1, 5 }, 1, { 0, 1, 2, 5 }, 2 },
        { "-2 goes first and pushes a collision run", { 0, 1, 2 }, -2, { 0, 1, 2, 3 }, 0 },
        { "-2 pushes only while indices collide", { 0, 5 }, -2, { 0, 1, 5 }, 0 },
        { "smaller than all goes first untouched", { 8, 9, 12 }, 7, { 7, 8, 9, 12 }, 0 },
        { "larger than all is appended", { 0, 1, 2 }, 7, { 0, 1, 2, 7 }, 3 },
        { "other negatives append after the last", { 0, 4 }, -5, { 0, 4, 5 }, 2 },
        { "first into an empty list keeps a given index", {}, 3, { 3 }, 0 },
        { "-2 into an empty list becomes 0", {}, -2, { 0 }, 0 },
        { "gap left as it is", { 0, 2 }, 0, { 0, 1, 2 }, 1 },
        { "largest int32 lowered to the highest index", { 0, 1 }, 0x7FFFFFFF, { 0, 1, top }, 2 },
        { "above the highest index lowered to it", {}, top + 1, { top }, 0 },
        { "the highest index kept", { 0 }, top, { 0, top }, 1 },
        { "a second largest int32 numbered on", { 0x7FFFFFFF }, 0x7FFFFFFF, { top, top + 1 }, 1 },
        { "a new instance after the largest int32", { 0x7FFFFFFF, 0x7FFFFFFF }, -1, { top, top + 1, top + 2 }, 2 },
        { "most negative appended", { 0x7FFFFFFF }, (std::int32_t) 0x80000000, { top, top + 1 }, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ListRig rig (row.existing);
        // Declared after the rig, so it is destroyed before it and has to be unregistered at the
        // end of the loop body. The checks in between are EXPECTs, which do not leave the body
        // early.
        Record added (row.added);
        rig.db.registerInstance (added.instance);

        EXPECT_EQ (indicesInOrder (rig.db), row.expected);
        EXPECT_EQ (rig.db.indexOf (&added.instance), row.expectedPlace);

        for (int i = 0; i < rig.db.getNumInstances(); ++i)
        {
            auto* instance = rig.db.getInstance (i);
            // The index in the record and the value in its set must agree, also for neighbours
            // that were pushed up.
            EXPECT_EQ (instance->getParameterSet().getInt (positionId), instance->getPositionIndex()) << "entry " << i;
        }

        // Renumbering is silent: no listener of 'PoSi' heard of it.
        for (auto& r : rig.records)
            EXPECT_EQ (r->positionListener.calls, 0);

        rig.db.unregisterInstance (added.instance);
    }
}

TEST (PluginInstanceDatabase, NotifiedPositionWriteReordersAndTellsListeners)
{
    ListRig rig ({ -1, -1, -1, -1 });
    CountingDatabaseListener listener;
    rig.db.addListener (&listener);

    // The fourth (index 3) is restored with index 1: after the existing 1, the old third pushed up.
    auto& moved = rig.records[3]->instance;
    // This write notifies, unlike the renumbering, and so the database hears of it. The order by
    // old index becomes 0, 1, 3, 2: the moved instance ends with index 2 and the old third with 3.
    rig.records[3]->set.setValue (positionId, 1);

    EXPECT_EQ (listener.reordered, 1);
    EXPECT_EQ (indicesInOrder (rig.db), (std::vector<std::int32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ (rig.db.indexOf (&moved), 2);
    EXPECT_EQ (rig.db.getInstance (3), &rig.records[2]->instance);
    EXPECT_EQ (rig.records[2]->set.getInt (positionId), 3);

    // The same value again changes nothing.
    rig.records[3]->set.setValue (positionId, 2);
    // The moved instance already has index 2 from the renumbering, so writing 2 causes no second
    // reordering.
    EXPECT_EQ (listener.reordered, 1);
    // The listener is destroyed before the rig, whose destructor still unregisters instances and
    // would tell it.
    rig.db.removeListener (&listener);
}

TEST (PluginInstanceDatabase, ListenersHearAddAndRemoveAlsoOfAbsentInstances)
{
    ListRig rig ({});
    CountingDatabaseListener first, second;
    rig.db.addListener (&first);
    rig.db.addListener (&second);

    Record a (-1);
    rig.db.registerInstance (a.instance);
    EXPECT_EQ (a.instance.getList(), a.instance.getList());
    EXPECT_NE (a.instance.getList(), nullptr);
    rig.db.unregisterInstance (a.instance);
    // The instance is already gone from the list, yet the listeners are told again, so a listener
    // must cope with a removal that has no matching addition.
    rig.db.unregisterInstance (a.instance);

    for (auto* l : { &first, &second })
    {
        EXPECT_EQ (l->added, 1);
        EXPECT_EQ (l->removed, 2);
    }
    EXPECT_EQ (rig.db.getNumInstances(), 0);
    EXPECT_EQ (rig.db.getInstance (0), nullptr);
    EXPECT_EQ (rig.db.indexOf (&a.instance), -1);

    rig.db.removeListener (&first);
    // Removing a listener that is no longer registered has no effect.
    rig.db.removeListener (&first);
    rig.db.registerInstance (a.instance);
    // The first listener stays at 1 because it left before this second registration; the other one
    // counts it.
    EXPECT_EQ (first.added, 1);
    EXPECT_EQ (second.added, 2);
    rig.db.unregisterInstance (a.instance);
    rig.db.removeListener (&second);
}

namespace
{
struct CountingSelectionListener : PluginInstanceSelection::Listener
{
    void selectionChanged() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (PluginInstanceSelection, FallsBackToTheDefaultInstance)
{
    ListRig rig ({ -1, -1, -1 });
    auto& own = rig.records[0]->instance;
    auto& other = rig.records[1]->instance;
    PluginInstanceSelection selection (rig.db, own);
    CountingSelectionListener listener;
    selection.addListener (&listener);
    // Adding the same listener twice must not double its calls; the count of 1 after the next
    // selection shows this.
    selection.addListener (&listener);
    EXPECT_EQ (selection.getCurrentInstance(), &own);

    selection.select (&other);
    EXPECT_EQ (selection.getCurrentInstance(), &other);
    EXPECT_EQ (listener.calls, 1) << "added once only";

    selection.select (&other);
    EXPECT_EQ (listener.calls, 1) << "already current";

    // Removing another instance changes nothing; removing the current one falls back.
    rig.db.unregisterInstance (rig.records[2]->instance);
    EXPECT_EQ (listener.calls, 1);
    // The removal splits the work: the current instance changes within this call, while the
    // notification is posted. Code that reads the selection right after a removal therefore sees
    // the fallback before its listeners do.
    rig.db.unregisterInstance (other);
    EXPECT_EQ (selection.getCurrentInstance(), &own) << "the fallback is stored at once";
    EXPECT_EQ (listener.calls, 1) << "the listeners hear of it on the message thread, later";
    // Runs the pending messages, and with them the postponed notification.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (listener.calls, 2);

    // An instance not in the database selects the default, told even when it was current.
    selection.select (&other);
    // The other instance was unregistered above, so the request ends at the default. It was
    // current already, but the count still rises from 2 to 3; this differs from selecting a
    // registered instance twice.
    EXPECT_EQ (selection.getCurrentInstance(), &own);
    EXPECT_EQ (listener.calls, 3);
    // Null is handled like an absent instance: the default stays selected and the listeners are
    // told once more.
    selection.select (nullptr);
    EXPECT_EQ (listener.calls, 4);

    rig.db.registerInstance (other);
    rig.db.registerInstance (rig.records[2]->instance);
    // The listener is destroyed before the selection and the rig, so it leaves while it is still
    // valid.
    selection.removeListener (&listener);
}

TEST (PluginInstanceDatabase, DestructionInAnyOrderEndsTheGlobalProcessorOnceAndANewOneFollows)
{
    // next_permutation steps through the orders in ascending sequence and stops after the last
    // one. Starting from the sorted 0, 1, 2 therefore covers all six orders.
    std::vector<int> order { 0, 1, 2 };
    do
    {
        SCOPED_TRACE (::testing::Message() << order[0] << order[1] << order[2]);
        // Nothing may survive from the previous round; a leftover ensemble would spoil the counts
        // below.
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);

        std::unique_ptr<TmvAudioProcessor> p[3];
        for (auto& q : p)
            q = tmvtest::makeProcessor();

        auto* db = getPluginInstanceDatabase();
        ASSERT_NE (db, nullptr);
        auto* global = db->getGlobalProcessor();
        EXPECT_EQ (db->getReferenceCount(), 3);
        EXPECT_EQ (indicesInOrder (*db), (std::vector<std::int32_t> { 0, 1, 2 }));
        // Leaves a mark in the shared parameters. A later ensemble that reads 0 here must have
        // been built anew and cannot be the old one kept alive.
        global->getGlobalParameters().setValue (Parameters::roomId, fourCharCode ("Stdi"));

        for (size_t k = 0; k < 3; ++k)
        {
            p[order[k]].reset();
            // With k = 0 two processors remain, with k = 1 one. After the last reset the ensemble
            // has ended, so db and global must not be used any more and just the accessor is
            // asked.
            if (k < 2)
            {
                ASSERT_EQ (getPluginInstanceDatabase(), db);
                EXPECT_EQ (db->getGlobalProcessor(), global);
                EXPECT_EQ (db->getReferenceCount(), 2 - (int) k);
                EXPECT_EQ (db->getNumInstances(), 2 - (int) k);
            }
        }
        EXPECT_EQ (getPluginInstanceDatabase(), nullptr);

        // A later instance builds a new ensemble with fresh global parameters.
        auto later = tmvtest::makeProcessor();
        ASSERT_NE (getPluginInstanceDatabase(), nullptr);
        // This processor lives until the end of the loop body, so the ensemble it started is gone
        // before the next round checks for null.
        EXPECT_EQ (getPluginInstanceDatabase()->getReferenceCount(), 1);
        EXPECT_EQ (later->getGlobalProcessor()->getGlobalParameters().getInt (Parameters::roomId), 0);
        EXPECT_EQ (later->getPluginInstance().getPositionIndex(), 0);
    } while (std::next_permutation (order.begin(), order.end()));
}

TEST (PluginInstanceDatabase, EnsureFromAnEditorAloneHasCountZeroUntilAProcessorJoins)
{
    ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
    // Creates the database without taking a reference; a second call returns the same one.
    auto* db = ensurePluginInstanceDatabase();
    ASSERT_NE (db, nullptr);
    EXPECT_EQ (ensurePluginInstanceDatabase(), db);
    EXPECT_EQ (db->getReferenceCount(), 0);
    {
        auto p = tmvtest::makeProcessor();
        EXPECT_EQ (getPluginInstanceDatabase(), db);
        EXPECT_EQ (db->getReferenceCount(), 1);
    }
    // The one processor took the count from 0 to 1 and back. Falling back to 0 ends the database,
    // although it was first created by the ensure call, so db is invalid from here on.
    EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
}

TEST (PluginInstanceDatabase, InstancesCreatedAndDestroyedOnSeveralThreadsAtOnce)
{
    // Without an anchor the count can drop to 0 while another thread is creating a processor, so
    // teardown and creation meet. With the anchor the count stays at 1 or more, and the threads
    // compete just for registration in a living database.
    for (const bool keepOneAlive : { false, true })
    {
        SCOPED_TRACE (keepOneAlive ? "an instance lives throughout" : "the ensemble comes and goes");
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
        auto anchor = keepOneAlive ? tmvtest::makeProcessor() : nullptr;

        constexpr int numThreads = 4;
        constexpr int rounds = 6;
        std::atomic<int> ready { 0 };
        std::atomic<int> failures { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
        {
            threads.emplace_back ([&, t] {
                // A start gate: each thread reports itself and spins until all four are there, so
                // that their rounds overlap.
                ready.fetch_add (1);
                while (ready.load() < numThreads)
                    std::this_thread::yield();

                for (int r = 0; r < rounds; ++r)
                {
                    auto a = tmvtest::makeProcessor();
                    auto b = tmvtest::makeProcessor();
                    // Both processors are alive here, so the ensemble cannot end between them and
                    // they must share one global processor. Mismatches are counted atomically and
                    // checked after the join.
                    if (a->getGlobalProcessor() == nullptr || a->getGlobalProcessor() != b->getGlobalProcessor())
                        failures.fetch_add (1);
                    // Destroyed in an order that differs between threads.
                    if ((t + r) % 2 == 0)
                        a.reset();
                    // For an odd t + r, a is still alive here and goes at the end of the scope,
                    // after b. For an even sum it went before b.
                    b.reset();
                }
            });
        }

        for (auto& th : threads)
            th.join();

        EXPECT_EQ (failures.load(), 0);

        if (keepOneAlive)
        {
            auto* db = getPluginInstanceDatabase();
            ASSERT_NE (db, nullptr);
            // Just the anchor is left, so each creation in the threads was matched by one removal.
            EXPECT_EQ (db->getReferenceCount(), 1);
            EXPECT_EQ (db->getNumInstances(), 1);
            EXPECT_EQ (db->getInstance (0), &anchor->getPluginInstance());
            // The anchor holds the last reference and must go before the check for null below.
            anchor.reset();
        }

        EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
    }
}

TEST (PluginInstance, AProcessorsRecordReachesItsParts)
{
    auto p = tmvtest::makeProcessor();
    auto& record = p->getPluginInstance();
    // Addresses are compared, not values: the record has to refer to the processor's own objects,
    // so that a change made through one is seen through the other.
    EXPECT_EQ (&record.getParameterSet(), &p->getInstanceParameters());
    EXPECT_EQ (&record.getProcessor(), p.get());
    EXPECT_EQ (record.getPresetManager(), &p->getPresetManager());
    EXPECT_EQ (&record.getPlaybackConfiguration(), &p->getWantedConfiguration());
    ASSERT_NE (getPluginInstanceDatabase(), nullptr);
    EXPECT_EQ (getPluginInstanceDatabase()->getInstance (0), &record);
    EXPECT_NE (record.getList(), nullptr);
}

TEST (PluginInstanceDatabase, ARestoredLargestPositionIndexLeavesRoomForTheNextInstances)
{
    // Chunks made by the plug-in with a hand-edited 'PoSi', restored into a running ensemble.
    for (const std::int32_t stored : { 0x7FFFFFFF, 0x7FFFFFFE, SortedPluginInstanceList::maxPositionIndex + 1 })
    {
        SCOPED_TRACE (stored);
        juce::MemoryBlock chunk;
        {
            // The source is the sole processor at this point, so its ensemble ends with this
            // block. The instances below are numbered in a fresh one.
            auto source = tmvtest::makeProcessor();
            source->getInstanceParameters().setValue (Parameters::positionIndex, stored, false);
            source->getStateInformation (chunk);
        }

        auto first = tmvtest::makeProcessor();
        auto restored = tmvtest::makeProcessor();
        restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
        auto again = tmvtest::makeProcessor();
        again->setStateInformation (chunk.getData(), (int) chunk.getSize());
        auto next = tmvtest::makeProcessor();

        const auto top = SortedPluginInstanceList::maxPositionIndex;
        EXPECT_EQ (restored->getPluginInstance().getPositionIndex(), top);
        EXPECT_EQ (restored->getInstanceParameters().getInt (Parameters::positionIndex), top);
        // Both chunks ask for the same index. The first is lowered to top; the second is lowered
        // too, collides with it and moves on to top + 1. The new instance then follows with top +
        // 2, where counting on from 0x7FFFFFFF would have overflowed.
        EXPECT_EQ (again->getPluginInstance().getPositionIndex(), top + 1);
        EXPECT_EQ (next->getPluginInstance().getPositionIndex(), top + 2);

        auto* db = getPluginInstanceDatabase();
        ASSERT_NE (db, nullptr);
        // The first instance keeps place 0 with index 0; restored and again take places 1 and 2,
        // which leaves place 3 for the newest.
        EXPECT_EQ (db->indexOf (&first->getPluginInstance()), 0);
        EXPECT_EQ (db->indexOf (&next->getPluginInstance()), 3);
    }
}
