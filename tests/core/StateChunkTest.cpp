/*
 * Exercises the state chunk that getStateInformation writes and setStateInformation reads: four
 * magic bytes, the instance's parameter set, then the ensemble's global set. The helpers turn
 * either set into its stream bytes, so whole states can be compared as byte vectors, and Observed
 * counts the notifications a restore causes. The tests go from the plain layout and round trip to
 * cut, damaged and random input. Because living processors share one global set, several tests let
 * the source processor die before they build the target, which then starts from default values.
 */
#include "CoreTestHelpers.h"
#include "support/BlockingFifo.h"
#include "support/TestSupport.h"

#include "core/PluginInstanceDatabase.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tmv;
using Bytes = std::vector<juce::uint8>;

namespace
{
juce::MemoryBlock chunkOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

void restore (juce::AudioProcessor& p, const Bytes& chunk)
{
    p.setStateInformation (chunk.data(), (int) chunk.size());
}

// The set belongs to the ensemble and not to p: processors alive at the same time yield the same
// one, so an edit through one shows in the others.
ParameterSet& globalSetOf (TmvAudioProcessor& p)
{
    return p.getGlobalProcessor()->getGlobalParameters();
}

/** Values that differ from every default. */
void makeStateA (TmvAudioProcessor& p)
{
    // The values here are a string, a boolean, a double and a binary block, and the global set
    // adds an integer and an array, so a round trip of this state passes through six kinds of
    // stored value.
    auto& set = p.getInstanceParameters();
    set.setValue (Parameters::pluginInstanceName, "Violins I");
    set.setValue (Parameters::bypass, true);
    set.setValue (Parameters::outputGain, -6.5);
    // The length 5 leaves out the literal's terminating zero, which would otherwise become a sixth
    // byte of the record.
    set.setValue (Parameters::soundSourceSetup, juce::MemoryBlock ("\x96\xF2\xA4\x1B\x01", 5));
    auto& global = globalSetOf (p);
    global.setValue (Parameters::roomId, fourCharCode ("Cath"));
    global.setValue (Parameters::uiViewPosition, juce::Array<juce::var> { 12, 34 });
}

/** Every value of both sets, in stream form, for comparing states. */
Bytes snapshot (TmvAudioProcessor& p)
{
    // Instance set first, then global set, as in the chunk. For the same state the result equals
    // the chunk without its four magic bytes.
    juce::MemoryOutputStream out;
    p.getInstanceParameters().writeLocked (out);
    globalSetOf (p).writeLocked (out);
    return tmvtest::toBytes (out);
}

Bytes instanceSnapshot (TmvAudioProcessor& p)
{
    juce::MemoryOutputStream out;
    p.getInstanceParameters().writeLocked (out);
    return tmvtest::toBytes (out);
}

Bytes globalSnapshot (TmvAudioProcessor& p)
{
    juce::MemoryOutputStream out;
    globalSetOf (p).writeLocked (out);
    return tmvtest::toBytes (out);
}

/** Processor with listeners on both sets. */
struct Observed
{
    Observed()
    {
        // The member initialisers have run before this body, so p is already built and registered,
        // and whatever its construction changed is not counted.
        p->getInstanceParameters().getListeners().addListener (&instanceListener);
        globalSetOf (*p).getListeners().addListener (&globalListener);
    }

    std::unique_ptr<TmvAudioProcessor> p = tmvtest::makeProcessor();
    tmvtest::CountingListener instanceListener;
    tmvtest::CountingListener globalListener;
};
} // namespace

TEST (StateChunk, LayoutIsMagicInstanceSetGlobalSet)
{
    auto p = tmvtest::makeProcessor();
    makeStateA (*p);
    const auto chunk = tmvtest::toBytes (chunkOf (*p));

    const Bytes magic { 0x67, 0x20, 0x59, 0x38 };
    // Twelve bytes are the magic and the two four-byte counts, the least a chunk with two written
    // sets can have. Asserted, because the comparisons below index into the chunk.
    ASSERT_GE (chunk.size(), 12u);
    EXPECT_TRUE (std::equal (magic.begin(), magic.end(), chunk.begin()));

    const auto instance = instanceSnapshot (*p);
    const auto global = globalSnapshot (*p);
    EXPECT_EQ (chunk.size(), 4 + instance.size() + global.size());
    EXPECT_TRUE (std::equal (instance.begin(), instance.end(), chunk.begin() + 4));
    EXPECT_TRUE (std::equal (global.begin(), global.end(), chunk.begin() + 4 + (long) instance.size()));

    // 19 and 9 pairs; the 'PiBy' pair is the seven bytes of its id, size and marker.
    EXPECT_EQ (instance[0], 19);
    // A count is stored in four bytes, low byte first, so for a count below 256 the first byte
    // holds the whole number.
    EXPECT_EQ (global[0], 9);
    // After the four bytes of the id, the size 1 takes two bytes in JUCE's compressed form: how
    // many bytes the number has, then the number itself. The last byte is the marker for true.
    const Bytes bypassPair { 0x79, 0x42, 0x69, 0x50, 0x01, 0x01, 0x02 };
    EXPECT_NE (std::search (instance.begin(), instance.end(), bypassPair.begin(), bypassPair.end()), instance.end());
}

TEST (StateChunk, RoundTripRestoresBothPartsWithOneWholeSetNotification)
{
    auto source = tmvtest::makeProcessor();
    makeStateA (*source);
    const auto chunk = chunkOf (*source);
    const auto expected = snapshot (*source);

    // Put the ensemble back to other values, then restore.
    source->getInstanceParameters().setValue (Parameters::pluginInstanceName, "Other");
    globalSetOf (*source).setValue (Parameters::roomId, 0);
    // The source is still alive, so the target joins the same ensemble as its second instance. Its
    // listeners are attached after the edits above and therefore count only what the restore does.
    Observed target;
    restore (*target.p, chunk);

    // The restored position index 0 equals the source's, so the target is sorted after it and
    // renumbered to 1, silently.
    auto& restored = target.p->getInstanceParameters();
    EXPECT_EQ (restored.getInt (Parameters::positionIndex), 1);
    EXPECT_EQ (target.p->getPluginInstance().getPositionIndex(), 1);
    // Puts back the index the source had, or the snapshots would differ in this one value. The
    // false keeps the write silent, so the listener count below stays that of the restore.
    restored.setValue (Parameters::positionIndex, 0, false);

    EXPECT_EQ (snapshot (*target.p), expected);
    EXPECT_EQ (target.instanceListener.calls, 1);
    EXPECT_EQ (target.globalListener.calls, 1);
    EXPECT_EQ (target.p->getInstanceParameters().getString (Parameters::pluginInstanceName), "Violins I");
    EXPECT_TRUE (target.p->getInstanceParameters().getValue (Parameters::soundSourceSetup).isBinaryData());
}

TEST (StateChunk, GlobalPartEqualToTheLastAppliedIsSkippedUntilAGlobalValueChanges)
{
    struct Row
    {
        const char* what;
        std::function<void (ParameterSet&)> edit;
        // Whether the second restore writes the global part. The last row edits the room twice and
        // ends on the chunk's own room, so it expects a skip: what counts is the content in force,
        // not that something was written in between.
        bool appliedAgain;
    };
    // clang-format off
    const Row rows[] = {
        { "no edit", [] (ParameterSet&) {}, false },
        { "room edited in the editor", [] (ParameterSet& g) { g.setValue (Parameters::roomId, fourCharCode ("Stdi")); }, true },
        { "room edited silently", [] (ParameterSet& g) { g.setValue (Parameters::roomId, fourCharCode ("Stdi"), false); }, true },
        { "dry/wet edited", [] (ParameterSet& g) { g.setValue (Parameters::globalDryWet, 40.0); }, true },
        { "room edited and undone", [] (ParameterSet& g) {
              g.setValue (Parameters::roomId, fourCharCode ("Stdi"));
              g.setValue (Parameters::roomId, fourCharCode ("Cath"));
          }, false },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Built anew for every row. The previous row's processor was the last instance, so its
        // global processor went with it and no record of an applied part is carried over.
        Observed o;
        makeStateA (*o.p);
        const auto chunk = chunkOf (*o.p);
        const auto restoredGlobal = globalSnapshot (*o.p);
        // makeStateA has already notified both listeners through its own writes, so the counts
        // start again here.
        o.instanceListener.calls = 0;
        o.globalListener.calls = 0;

        restore (*o.p, chunk); // differs from the last read (none yet): applied
        EXPECT_EQ (o.globalListener.calls, 1);

        // An edit, then the same chunk again (a host's undo or revert): the chunk is in force again.
        row.edit (globalSetOf (*o.p));
        const auto edited = globalSnapshot (*o.p);
        o.globalListener.calls = 0;
        restore (*o.p, chunk);
        // The instance part has no such skip: it is applied by both restores, and this count was
        // not set back in between, hence 1 + 1 = 2.
        EXPECT_EQ (o.instanceListener.calls, 2);
        EXPECT_EQ (o.globalListener.calls, row.appliedAgain ? 1 : 0);
        // If the part was applied, the edit is gone. If it was skipped, the set is exactly as the
        // edit left it.
        EXPECT_EQ (globalSnapshot (*o.p), row.appliedAgain ? restoredGlobal : edited);
        EXPECT_EQ (globalSetOf (*o.p).getInt (Parameters::roomId), fourCharCode ("Cath"));
    }
}

TEST (StateChunk, TwoInstancesRestoringTheSameGlobalPartApplyItOnce)
{
    juce::MemoryBlock chunk1, chunk2;
    {
        auto a = tmvtest::makeProcessor();
        auto b = tmvtest::makeProcessor();
        makeStateA (*a);
        b->getInstanceParameters().setValue (Parameters::pluginInstanceName, "Cellos");
        // Both chunks are taken while both processors live, so they carry the same global part,
        // with a's room in it, and differ only in their instance parts.
        chunk1 = chunkOf (*a);
        chunk2 = chunkOf (*b);
    }

    // A new session: the ensemble is built again and both chunks come back.
    Observed first, second;
    restore (*first.p, chunk1);
    restore (*second.p, chunk2);

    // One application reaches two listeners, which makes 2. If the second chunk's equal global
    // part were applied again, the sum would be 4.
    EXPECT_EQ (first.globalListener.calls + second.globalListener.calls, 2); // both listen to the one set
    EXPECT_EQ (first.instanceListener.calls, 1);
    EXPECT_EQ (second.instanceListener.calls, 1);
    EXPECT_EQ (second.p->getInstanceParameters().getString (Parameters::pluginInstanceName), "Cellos");
    EXPECT_EQ (globalSetOf (*first.p).getInt (Parameters::roomId), fourCharCode ("Cath"));
}

TEST (StateChunk, FourByteChunkReadsEmptySetsAndStillTellsListeners)
{
    Observed o;
    const auto before = snapshot (*o.p);
    // Nothing follows the magic, and zero remaining bytes read as a complete set without pairs. A
    // value that a chunk does not mention keeps what it had, so the snapshot stays equal although
    // both listeners are called.
    restore (*o.p, Bytes { 0x67, 0x20, 0x59, 0x38 });
    EXPECT_EQ (snapshot (*o.p), before);
    EXPECT_EQ (o.instanceListener.calls, 1);
    EXPECT_EQ (o.globalListener.calls, 1);
}

TEST (StateChunk, WrongMagicChangesNothingAndTellsNobody)
{
    auto source = tmvtest::makeProcessor();
    makeStateA (*source);
    auto chunk = tmvtest::toBytes (chunkOf (*source));
    // Ends the source's ensemble, so that the observed processor starts with a global set of
    // defaults and not with state A.
    source.reset();

    Observed o;
    const auto before = snapshot (*o.p);
    // One differs from the right magic in a single byte, one has the right bytes in reverse order,
    // and one is all zeros.
    for (auto& magic : { Bytes { 0x68, 0x20, 0x59, 0x38 }, Bytes { 0x38, 0x59, 0x20, 0x67 }, Bytes { 0, 0, 0, 0 } })
    {
        // Only the first four bytes are replaced. The two sets behind them stay well formed, so
        // the magic alone decides the refusal.
        std::copy (magic.begin(), magic.end(), chunk.begin());
        restore (*o.p, chunk);
    }
    // Three bytes are too short for a magic, even though they match its beginning. The next two
    // calls pass a null pointer with a positive size and a valid pointer with a negative size.
    restore (*o.p, Bytes { 0x67, 0x20, 0x59 });
    o.p->setStateInformation (nullptr, 100);
    o.p->setStateInformation (chunk.data(), -5);

    EXPECT_EQ (snapshot (*o.p), before);
    EXPECT_EQ (o.instanceListener.calls, 0);
    EXPECT_EQ (o.globalListener.calls, 0);
}

TEST (StateChunk, ChunkCutAtEveryByteAppliesOnlyWholeParts)
{
    Bytes chunk, instancePartA;
    {
        // The source dies at the end of this scope. Each target below is then the only instance
        // and keeps the restored position index 0, so the byte comparison needs no correction for
        // renumbering.
        auto source = tmvtest::makeProcessor();
        makeStateA (*source);
        chunk = tmvtest::toBytes (chunkOf (*source));
        instancePartA = instanceSnapshot (*source);
    }
    // The offset at which the instance part ends and the global part begins. A chunk cut here
    // holds a whole instance set and an empty global one.
    const auto boundary = 4 + instancePartA.size();

    for (std::size_t cut = 0; cut < chunk.size(); ++cut)
    {
        SCOPED_TRACE ("cut at " + std::to_string (cut));
        Observed o;
        const auto instanceBefore = instanceSnapshot (*o.p);
        const auto globalBefore = globalSnapshot (*o.p);

        // A copy of exactly the cut length, so a read past it is a heap overflow.
        std::unique_ptr<juce::uint8[]> exact (new juce::uint8[cut + 1]);
        std::copy (chunk.begin(), chunk.begin() + (long) cut, exact.get());
        o.p->setStateInformation (exact.get(), (int) cut);

        // Cut at 4, the instance part is empty and counts as whole: the listener is called, yet no
        // value changes. At the boundary the values of state A arrive as well. Every other cut
        // falls inside a part and must have no effect at all, even if the instance part before it
        // is complete.
        const bool wholeInstancePart = cut == 4 || cut == boundary;
        EXPECT_EQ (instanceSnapshot (*o.p), cut == boundary ? instancePartA : instanceBefore);
        EXPECT_EQ (globalSnapshot (*o.p), globalBefore);
        EXPECT_EQ (o.instanceListener.calls, wholeInstancePart ? 1 : 0);
    }
}

TEST (StateChunk, HostileChunksChangeNothing)
{
    Bytes valid;
    {
        auto source = tmvtest::makeProcessor();
        makeStateA (*source);
        valid = tmvtest::toBytes (chunkOf (*source));
    }
    // Overwrites bytes in a copy of the valid chunk. Offset 4 is the instance count and offset 12
    // the first value's size, after 4 bytes of magic, 4 of count and 4 of id. The count 0x14 is
    // 20, one more than the 19 instance parameters.
    auto patched = [&valid] (std::size_t at, Bytes bytes) {
        auto c = valid;
        std::copy (bytes.begin(), bytes.end(), c.begin() + (long) at);
        return c;
    };
    const Bytes magic { 0x67, 0x20, 0x59, 0x38 };
    auto withMagic = [&magic] (Bytes rest) {
        Bytes c = magic;
        c.insert (c.end(), rest.begin(), rest.end());
        return c;
    };

    // These eight rows must stay first and stay eight, because the loop below tells the groups
    // apart by index. In the last one the size bytes 0x02, 0x10, 0x27 mean a two-byte number,
    // 0x2710 = 10000, while only two bytes follow.
    std::vector<std::pair<std::string, Bytes>> rows = {
        { "negative instance count", patched (4, { 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "instance count too large", patched (4, { 0x14, 0, 0, 0 }) },
        { "huge instance count", patched (4, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "huge first value size", patched (12, { 0x04, 0xFF, 0xFF, 0xFF }) },
        { "value size with five length bytes", patched (12, { 0x05 }) },
        { "empty instance part, negative global count", withMagic ({ 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }) },
        { "global count cut", withMagic ({ 0, 0, 0, 0, 0x09, 0x00 }) },
        { "one pair, size beyond the end", withMagic ({ 1, 0, 0, 0, 0x61, 0x4E, 0x69, 0x50, 0x02, 0x10, 0x27, 0x05, 'a' }) },
    };

    // The constant seed gives the same rows in every run, so a failing row can be found again by
    // the name in its trace.
    juce::Random random (20261226);
    for (int r = 0; r < 300; ++r)
    {
        Bytes noise ((std::size_t) random.nextInt (200));
        for (auto& b : noise)
            b = (juce::uint8) random.nextInt (256);
        rows.push_back ({ "random " + std::to_string (r), withMagic (noise) });
    }
    for (int r = 0; r < 200; ++r)
    {
        // Between one and four bytes behind the magic get a random value. If only the content of a
        // value is hit, the chunk may still be well formed, so these rows are not expected to be
        // refused as a group.
        auto c = valid;
        for (int flips = 1 + random.nextInt (4); --flips >= 0;)
            c[4 + (std::size_t) random.nextInt ((int) c.size() - 4)] = (juce::uint8) random.nextInt (256);
        rows.push_back ({ "flipped " + std::to_string (r), c });
    }

    // One processor takes all the rows. A well-formed row may change it, which is why the state to
    // compare with is taken again before each restore.
    Observed o;
    int refusedNoise = 0;
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        auto& [what, chunk] = rows[row];
        SCOPED_TRACE (what);
        const auto before = snapshot (*o.p);
        const auto instanceCalls = o.instanceListener.calls.load();
        restore (*o.p, chunk);

        // Only a chunk whose both parts are well formed may change anything.
        const auto instancePart = ParameterSetSerializer::parse (chunk.data() + 4, chunk.size() - 4);
        // The global part starts where the parser stopped reading the instance part, and it is
        // parsed only if that first part was complete.
        const bool wellFormed = instancePart.complete
                                && ParameterSetSerializer::parse (chunk.data() + 4 + instancePart.bytesUsed,
                                                                  chunk.size() - 4 - instancePart.bytesUsed)
                                       .complete;
        if (row < 8)
            EXPECT_FALSE (wellFormed);
        else if (row < 8 + 300 && ! wellFormed)
            ++refusedNoise;

        if (! wellFormed)
        {
            EXPECT_EQ (snapshot (*o.p), before);
            EXPECT_EQ (o.instanceListener.calls.load(), instanceCalls);
        }
    }
    // Not all 300 have to be refused: noise of length 0, for instance, leaves only the magic,
    // which reads as two empty sets. The bound makes sure that the noise mostly takes the path of
    // refusal.
    EXPECT_GE (refusedNoise, 290);
}

TEST (StateChunk, AnInstanceNameThatIsNotUtf8CostsOneCharacterNotTheState)
{
    // A chunk written by another program with a Latin-1 name: "Pr", E4 ("ä"), "sent".
    Bytes chunk, expectedInstance, expectedGlobal;
    {
        auto source = tmvtest::makeProcessor();
        makeStateA (*source);
        // The question mark holds the place of the one byte that is exchanged below. Since one
        // byte replaces one byte, the sizes stored in the chunk stay right.
        source->getInstanceParameters().setValue (Parameters::pluginInstanceName, "Pr?sent");
        chunk = tmvtest::toBytes (chunkOf (*source));
        // The expected state has U+FFFD in the name, three bytes in UTF-8. It is set only after
        // the chunk was taken, so the chunk itself still holds the question mark.
        source->getInstanceParameters().setValue (Parameters::pluginInstanceName, juce::String::fromUTF8 ("Pr\xEF\xBF\xBDsent"));
        expectedInstance = instanceSnapshot (*source);
        expectedGlobal = globalSnapshot (*source);
    }
    const std::string name = "Pr?sent";
    auto at = std::search (chunk.begin(), chunk.end(), name.begin(), name.end());
    ASSERT_NE (at, chunk.end());
    at[2] = 0xE4;

    Observed o;
    restore (*o.p, chunk);

    auto& restored = o.p->getInstanceParameters();
    EXPECT_EQ (restored.getString (Parameters::pluginInstanceName), juce::String::fromUTF8 ("Pr\xEF\xBF\xBDsent"));
    EXPECT_TRUE (restored.getBool (Parameters::bypass));
    EXPECT_EQ (globalSetOf (*o.p).getInt (Parameters::roomId), fourCharCode ("Cath"));
    EXPECT_EQ (o.instanceListener.calls, 1);
    EXPECT_EQ (o.globalListener.calls, 1);
    // Everything else as the source had it (the position index aside: the ensemble renumbers it).
    restored.setValue (Parameters::positionIndex, 0, false);
    EXPECT_EQ (instanceSnapshot (*o.p), expectedInstance);
    EXPECT_EQ (globalSnapshot (*o.p), expectedGlobal);
}

TEST (StateChunk, ARestoredPresetPathNamingAFifoIsNotOpened)
{
    const auto folder = tmvtest::testHome().getChildFile ("state-chunk-fifo");
    // Clears what an interrupted earlier run may have left, so the pipe can be created anew.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const tmvtest::BlockingFifo fifo (folder.getChildFile ("Strings.tmv2preset"));
    ASSERT_TRUE (fifo.isMade());

    juce::MemoryBlock chunk;
    {
        auto source = tmvtest::makeProcessor();
        makeStateA (*source);
        source->getInstanceParameters().setValue (Parameters::preset, fifo.getFile().getFullPathName());
        chunk = chunkOf (*source);
    }

    // Opening a named pipe for reading normally blocks until a writer appears, so an attempt to
    // open it would show up as lost time. The measured scope includes the target's destruction.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        auto target = tmvtest::makeProcessor();
        restore (*target, chunk);
        // The preset manager follows "Preset" on its timer; its tick, as the message thread runs it.
        ASSERT_TRUE (target->getPresetManager().isDirty());
        target->getPresetManager().timerCallback();

        EXPECT_EQ (target->getInstanceParameters().getString (Parameters::preset), fifo.getFile().getFullPathName());
        // The parameter keeps the path as text, while the preset manager has no file as its
        // current preset.
        EXPECT_EQ (target->getPresetManager().getCurrentPreset().getFile(), juce::File());
        EXPECT_TRUE (target->getInstanceParameters().getBool (Parameters::bypass));
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_FALSE (fifo.wasReleased());
    folder.deleteRecursively();
}

TEST (StateChunk, SceneRecordsWithDamagedCountsKeepTheValueInForce)
{
    SoundSourceSetup stereo;
    stereo.setStereoPair (1.0f, 0.25f);
    SoundSourceSetup manySpeakers = stereo;
    manySpeakers.resize (2000);
    SoundSourceSetup noSpeakers = stereo;
    noSpeakers.resize (0);
    // Writes another speaker count, low byte first, into the four bytes at offset 29 and leaves
    // the rest of the record as it was. A count of 3 becomes 03 00 00 00, with the data of two
    // speakers still behind it.
    auto claimingSpeakers = [&stereo] (std::int32_t count) {
        auto bytes = tmvtest::toBytes (*stereo.toVar().getBinaryData());
        for (int i = 0; i < 4; ++i)
            bytes[29 + (size_t) i] = (juce::uint8) ((juce::uint32) count >> (8 * i));
        return juce::var (juce::MemoryBlock (bytes.data(), bytes.size()));
    };
    MicrophoneArray ebs;
    getMicrophoneSetup (5).getCapsules (ebs);
    MicrophoneArray manyCapsules = ebs;
    manyCapsules.resize (2000);
    RoomSimulatorRouting routing;
    routing.setDefaults (ebs, stereo);
    RoomSimulatorRouting manyWeights = routing;
    manyWeights.getCapsuleWeights().resize (1000);
    MicrophoneMixerSettings mixer;
    mixer.resize (2);
    MicrophoneMixerSettings manyChannels;
    manyChannels.resize (100);

    // inForce is the good value that must survive the restore, damaged the one the chunk carries.
    // global selects the set the parameter lives in.
    struct Row
    {
        const char* what;
        bool global;
        const ParameterDescriptor* parameter;
        juce::var inForce;
        juce::var damaged;
    };
    const Row rows[] = {
        { "'SSSe' claiming 2^31-1 speakers", false, &Parameters::soundSourceSetup, stereo.toVar(), claimingSpeakers (0x7FFFFFFF) },
        { "'SSSe' claiming 3 speakers, holding 2", false, &Parameters::soundSourceSetup, stereo.toVar(), claimingSpeakers (3) },
        { "'SSSe' with 2000 speakers", false, &Parameters::soundSourceSetup, stereo.toVar(), manySpeakers.toVar() },
        { "'SSSe' without speakers", false, &Parameters::soundSourceSetup, stereo.toVar(), noSpeakers.toVar() },
        { "'RSRo' with 1000 capsule weights", false, &Parameters::roomSimulatorRouting, routing.toVar(), manyWeights.toVar() },
        { "'MiSe' with 2000 capsules", true, &Parameters::microphoneSetup, ebs.toVar(), manyCapsules.toVar() },
        { "'MMPa' with 100 channels", true, &Parameters::microphoneMixerParameters, mixer.toVar(), manyChannels.toVar() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto p = tmvtest::makeProcessor();
        auto& set = row.global ? globalSetOf (*p) : p->getInstanceParameters();
        // Compares through the stream form, so binary records are compared byte by byte, and reads
        // the set anew at each call.
        auto encoded = [&set, &row] {
            juce::MemoryOutputStream out;
            ParameterSetSerializer::writeValue (out, set.getValue (*row.parameter));
            return tmvtest::toBytes (out);
        };

        // A damaged chunk: the damaged record, and a name and dry/wet of its own.
        set.setValue (*row.parameter, row.damaged, false);
        p->getInstanceParameters().setValue (Parameters::pluginInstanceName, "Damaged");
        globalSetOf (*p).setValue (Parameters::globalDryWet, 25.0);
        const auto chunk = chunkOf (*p);

        // Brings back the good record and gives the name and the dry/wet other values, so that
        // what the chunk changes can be told from what it leaves alone.
        set.setValue (*row.parameter, row.inForce, false);
        p->getInstanceParameters().setValue (Parameters::pluginInstanceName, "Before");
        globalSetOf (*p).setValue (Parameters::globalDryWet, 0.0);
        const auto before = encoded();
        restore (*p, chunk);

        // The damaged record is dropped by itself and its neighbours in the same chunk are
        // applied. A set whose counts or sizes do not parse is refused as a whole instead.
        EXPECT_EQ (encoded(), before);
        EXPECT_EQ (p->getInstanceParameters().getString (Parameters::pluginInstanceName), "Damaged");
        EXPECT_EQ (globalSetOf (*p).getDouble (Parameters::globalDryWet), 25.0);
    }
}
