/*
 * Checks how a preset manager carries the parameters of one plugin instance into a file and back,
 * and what stays untouched when that fails. A save turns the set into a binary stream of id and
 * value pairs, puts it as base-64 text into a single XML element and compresses that with zlib; a
 * load goes the same way backwards. Instance joins a set to its manager, and the fixture gives
 * each case an empty folder that is deleted at the end. Failure cases record the state before the
 * call and compare it afterwards. Parameter ids must be defined before a set is built.
 */
#include "CoreTestHelpers.h"

#include "core/PresetManager.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/CheckedFileWriter.h"
#include "state/ParameterTable.h"
#include "support/BlockingFifo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

using namespace tmv;
using Bytes = std::vector<juce::uint8>;

namespace
{
/** The per-instance descriptors in the order the processor registers them. */
const std::vector<const ParameterDescriptor*>& instanceDescriptors()
{
    // Built once, on the first call. It holds addresses rather than copies, so ids that
    // defineParameters fills in later are seen through it.
    static const std::vector<const ParameterDescriptor*> list {
        &Parameters::pluginInstanceName, &Parameters::pluginInstanceColor, &Parameters::bypass, &Parameters::solo,
        &Parameters::mute, &Parameters::outputGain, &Parameters::preset, &Parameters::gainOffsetLR,
        &Parameters::delayOffsetLR, &Parameters::inputOffsetBypass, &Parameters::inputOffsetPrelisten,
        &Parameters::roomSimulatorSetup, &Parameters::roomSimulatorRouting, &Parameters::directSignalLevel,
        &Parameters::airAbsorption, &Parameters::earlyReflectionsLevel, &Parameters::removeTransients,
        &Parameters::soundSourceSetup
    };
    return list;
}

// Hands the same set back, so it can run inside the initializer of the manager. That puts the
// position index in first, before the manager is constructed and before the eighteen others
// follow.
ParameterSet& withPositionIndex (ParameterSet& set)
{
    // Runs again for each Instance, so the call has to be repeatable. The ids must be filled
    // before a descriptor is registered under its id.
    defineParameters();
    set.addParameter (Parameters::positionIndex);
    return set;
}

/** An instance set built as the processor builds it: position index, the manager, the 18. */
struct Instance
{
    // The body runs after both members are built, so the manager is constructed over a set that
    // holds only the position index and must cope with parameters registered later.
    Instance()
    {
        for (auto* d : instanceDescriptors())
            set.addParameter (*d);
    }

    // Has to stay above the manager: members are built in order of declaration and destroyed in
    // reverse, so the set is there before the manager and outlives it.
    ParameterSet set;
    PresetManager manager { withPositionIndex (set) };
};

// Serializes the whole set, so comparing two snapshots covers the parameters a test did not think
// of as well as those it names.
Bytes snapshot (const ParameterSet& set)
{
    juce::MemoryOutputStream out;
    set.writeLocked (out);
    return tmvtest::toBytes (out);
}

// A missing file gives empty bytes rather than an error, so a caller comparing two results should
// first make sure that the file had content.
Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return tmvtest::toBytes (block);
}

juce::MemoryBlock deflateBytes (const void* bytes, std::size_t numBytes)
{
    // Takes raw bytes instead of a string, so content that is not valid UTF-8 can be compressed
    // too.
    juce::MemoryOutputStream out;
    {
        // Level 9 is the strongest compression, and 15 window bits select the zlib format with its
        // header and Adler-32 trailer. The inner scope matters: the destructor finishes the
        // stream, so reading the output before it would give truncated data.
        juce::GZIPCompressorOutputStream zlib (out, 9, 15);
        zlib.write (bytes, numBytes);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock deflate (const juce::String& text)
{
    // The byte count leaves out the terminating zero, which would otherwise become part of the XML
    // text.
    return deflateBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String inflate (const juce::File& file)
{
    juce::FileInputStream source (file);
    // The decompressor does not own the source (false), which lives on the stack and is declared
    // first so that it outlives it. The format must match the one the presets are written in.
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return inflater.readEntireStreamAsString();
}

/** A set stream of exactly the given pairs. */
juce::MemoryBlock streamOf (std::initializer_list<std::pair<std::int32_t, juce::var>> pairs)
{
    // The layout is the number of pairs as a little-endian int, then the id and the value of each
    // pair. Nothing is checked here, so a test can write ids that a set does not know or values
    // that it refuses.
    juce::MemoryOutputStream out;
    out.writeInt ((int) pairs.size());
    for (auto& pair : pairs)
    {
        out.writeInt (pair.first);
        ParameterSetSerializer::writeValue (out, pair.second);
    }
    return out.getMemoryBlock();
}

// Returns the file it was given, so the call can be used where a file is expected.
juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // replaceWithData would delete the file for an empty block.
    file.getParentDirectory().createDirectory();
    // appendData adds to what is there, so without this a second call for the same path would
    // leave the old bytes in front of the new ones.
    file.deleteFile();
    // For an empty block this is the step that makes the file exist, because there is nothing to
    // append.
    file.create();
    file.appendData (bytes.getData(), bytes.getSize());
    return file;
}

class PresetManagerTest : public ::testing::Test
{
protected:
    PresetManagerTest()
    {
        // Descriptor ids are filled on first use; each case may run in a process of its own.
        defineParameters();
        // The folder is named after the running case, so cases in parallel processes do not touch
        // each other's files. Deleting it first removes what an aborted run left behind.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = tmvtest::testHome().getChildFile ("preset-manager-tests").getChildFile (info->name());
        folder.deleteRecursively();
        folder.createDirectory();
    }

    // Runs even when an ASSERT has ended the test body early.
    ~PresetManagerTest() override { folder.deleteRecursively(); }

    /** A preset of a named, coloured horn section, saved by an instance of its own. */
    juce::File saveHornsPreset (const juce::String& fileName = "Horns.tmv2preset")
    {
        // A separate instance keeps the caller's set out of it. The name, the green colour, the
        // gain of -3 and the bypass are what other tests look for to tell that a value came from
        // this file.
        Instance horns;
        horns.set.setValue (Parameters::pluginInstanceName, "Horns");
        horns.set.setValue (Parameters::pluginInstanceColor, "ff00ff00");
        horns.set.setValue (Parameters::outputGain, -3.0);
        horns.set.setValue (Parameters::bypass, true);
        auto file = folder.getChildFile (fileName);
        // EXPECT is needed here: ASSERT returns without a value, which a function that returns a
        // file does not allow.
        EXPECT_TRUE (horns.manager.savePreset (file).wasOk());
        return file;
    }

    /** The same record under another name, with texts written by a record of the editor. */
    juce::File writeDescribed (const juce::String& fileName, const juce::String& instrument)
    {
        // Written through PresetFile without a manager. The only pair is an output gain of -12, so
        // a test can tell whether the parameters were loaded or only the descriptive texts.
        PresetFile record;
        record.setFileExtension ("tmv2preset");
        record.setData (streamOf ({ { Parameters::outputGain.id, -12.0 } }));
        record.setInstrument (instrument);
        record.setLibrary ("Library");
        record.setMicrophonePosition ("Close");
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (record.save (file).wasOk());
        return file;
    }

    // Compares path, raw data and the three texts, so a record that was half replaced by a failed
    // call is noticed.
    static void expectSameRecord (const PresetFile& a, const PresetFile& b)
    {
        EXPECT_EQ (a.getFile(), b.getFile());
        EXPECT_EQ (a.getData(), b.getData());
        EXPECT_EQ (a.getInstrument(), b.getInstrument());
        EXPECT_EQ (a.getLibrary(), b.getLibrary());
        EXPECT_EQ (a.getMicrophonePosition(), b.getMicrophonePosition());
    }

    juce::File folder;
};
} // namespace

TEST_F (PresetManagerTest, SavingAppendsTheExtensionAndSetsPreset)
{
    // clang-format off
    struct Row { const char* fileName; const char* expectedFileName; const char* displayName; };
    // "Strings v1.2" is the telling row: an extension swap would take ".2" for the old extension
    // and give "Strings v1.tmv2preset". The last row shows that an extension already there is not
    // added twice.
    const Row rows[] = {
        { "Strings", "Strings.tmv2preset", "Strings" },
        { "Strings v1.2", "Strings v1.2.tmv2preset", "Strings v1.2" },
        { "Strings.txt", "Strings.txt.tmv2preset", "Strings.txt" },
        { "Horns.tmv2preset", "Horns.tmv2preset", "Horns" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        Instance instance;
        // Not const, because savePreset changes the argument to the path it really wrote to.
        auto file = folder.getChildFile (row.fileName);
        const auto result = instance.manager.savePreset (file);

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto expected = folder.getChildFile (row.expectedFileName);
        EXPECT_EQ (file, expected);
        EXPECT_TRUE (expected.existsAsFile());
        // The save goes through a checked copy beside the target, which must be gone once the save
        // has succeeded.
        EXPECT_FALSE (getCheckedCopyFileFor (expected).exists());
        EXPECT_EQ (instance.set.getString (Parameters::preset), expected.getFullPathName());
        EXPECT_EQ (instance.manager.getCurrentPreset().getFile(), expected);
        EXPECT_EQ (instance.manager.getCurrentPreset().getDisplayName(), row.displayName);
    }

    // The first name would come from replacing the text after the last dot, the second from saving
    // under the name as given.
    EXPECT_FALSE (folder.getChildFile ("Strings v1.tmv2preset").exists());
    EXPECT_FALSE (folder.getChildFile ("Strings.txt").exists());
}

TEST_F (PresetManagerTest, ReloadReadsTheSameFileAgain)
{
    Instance instance;
    auto file = folder.getChildFile ("Cellos.tmv2preset");
    ASSERT_TRUE (instance.manager.savePreset (file).wasOk());

    // A second record changes the file behind the manager's back, so that the file and the
    // manager's copy differ in the library text.
    PresetFile rewritten;
    rewritten.setFileExtension (PresetManager::presetExtension);
    ASSERT_TRUE (rewritten.load (file).wasOk());
    rewritten.setLibrary ("New Library");
    ASSERT_TRUE (rewritten.save (file).wasOk());

    // Refresh goes by the path, which has not changed, so the empty library text stays. Only
    // reload reads the file regardless.
    instance.manager.refreshCurrentPreset();
    EXPECT_EQ (instance.manager.getCurrentPreset().getLibrary(), "") << "same path: refresh reads nothing";
    instance.manager.reloadCurrentPreset();
    EXPECT_EQ (instance.manager.getCurrentPreset().getLibrary(), "New Library");

    // Plain text is no zlib stream, so this reload has to fail, and the texts read before must
    // survive it.
    ASSERT_TRUE (file.replaceWithText ("not a preset"));
    instance.manager.reloadCurrentPreset();
    EXPECT_EQ (instance.manager.getCurrentPreset().getLibrary(), "New Library") << "a failed read keeps the record";
}

TEST_F (PresetManagerTest, SavedFileIsTheOneXmlLineOfTheSeventeenPairs)
{
    Instance instance;
    instance.set.setValue (Parameters::pluginInstanceName, "Violas");
    instance.set.setValue (Parameters::positionIndex, 4);
    auto file = folder.getChildFile ("Violas.tmv2preset");
    ASSERT_TRUE (instance.manager.savePreset (file).wasOk());

    // The set holds 19 parameters, the position index and the eighteen, and two of them do not
    // belong in a preset, which leaves 17. The two codes are spelled out, so a changed id in
    // either descriptor would leave 18 and fail the count.
    juce::Array<std::int32_t> expectedIds;
    for (auto id : instance.set.getIdsInOrder())
        if (id != fourCharCode ("PreN") && id != fourCharCode ("PoSi"))
            expectedIds.add (id);
    ASSERT_EQ (expectedIds.size(), 17);
    EXPECT_EQ (instance.manager.getPresetParameterIds(), expectedIds);

    const auto text = inflate (file);
    // Takes the text between the quotes of PresetData. The next check rebuilds the whole element
    // around it, so an XML declaration, a line break or another attribute order would fail.
    const auto base64 = text.fromFirstOccurrenceOf ("PresetData=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    EXPECT_EQ (text, "<Preset PresetData=\"" + base64 + "\" Instrument=\"\" Library=\"\" Microphone-Position=\"\"/>");

    juce::MemoryBlock data;
    ASSERT_TRUE (data.fromBase64Encoding (base64));
    // JUCE's base-64 form starts with the decimal size in bytes and a dot. The damaged rows
    // further down play with this prefix.
    EXPECT_TRUE (base64.startsWith (juce::String ((int) data.getSize()) + "."));
    const auto parsed = ParameterSetSerializer::parse (data.getData(), data.getSize());
    ASSERT_TRUE (parsed.complete);
    // Being complete is not enough: the pairs must also use up the data to its last byte.
    EXPECT_EQ (parsed.bytesUsed, data.getSize());
    ASSERT_EQ (parsed.pairs.size(), 17);

    for (int i = 0; i < parsed.pairs.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (parsed.pairs[i].first, expectedIds[i]);
        // The type is compared as well, so a bool that comes back as an int does not pass.
        EXPECT_TRUE (parsed.pairs[i].second.equalsWithSameType (instance.set.getValue (expectedIds[i])));
    }
}

TEST_F (PresetManagerTest, TheProcessorsInstanceSetGivesSeventeenPresetIds)
{
    auto processor = tmvtest::makeProcessor();
    // A manager of its own over the processor's real set. It ties the hand-written descriptor list
    // above to what the processor registers: both must give 17 ids.
    PresetManager manager (processor->getInstanceParameters());
    auto file = folder.getChildFile ("Processor.tmv2preset");
    ASSERT_TRUE (manager.savePreset (file).wasOk());
    EXPECT_EQ (manager.getPresetParameterIds().size(), 17);
    EXPECT_TRUE (manager.getPresetParameterIds().contains (Parameters::pluginInstanceName.id));
    EXPECT_TRUE (manager.getPresetParameterIds().contains (Parameters::pluginInstanceColor.id));
    EXPECT_FALSE (manager.getPresetParameterIds().contains (Parameters::preset.id));
    EXPECT_FALSE (manager.getPresetParameterIds().contains (Parameters::positionIndex.id));
}

TEST_F (PresetManagerTest, ANamedOrColouredInstanceKeepsItsNameOrColour)
{
    const auto preset = saveHornsPreset();

    // clang-format off
    struct Row { const char* name; const char* colour; const char* expectedName; const char* expectedColour; };
    // "Unnamed" and "ffffffff" count as not chosen, and only then does the value from the file
    // win. Name and colour are decided separately: in the third row "Violins" stays while the
    // white gives way to the green ff00ff00 of the preset.
    const Row rows[] = {
        { "Violins", "ffff0000", "Violins", "ffff0000" },
        { "Unnamed", "ffffffff", "Horns", "ff00ff00" },
        { "Violins", "ffffffff", "Violins", "ff00ff00" },
        { "Unnamed", "ffff0000", "Horns", "ffff0000" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.name) + " " + row.colour);
        Instance instance;
        instance.set.setValue (Parameters::pluginInstanceName, row.name);
        instance.set.setValue (Parameters::pluginInstanceColor, row.colour);

        ASSERT_TRUE (instance.manager.loadPreset (preset).wasOk());
        EXPECT_EQ (instance.set.getString (Parameters::pluginInstanceName), row.expectedName);
        EXPECT_EQ (instance.set.getString (Parameters::pluginInstanceColor), row.expectedColour);
        // Gain and bypass have no such protection and come from the file in each row.
        EXPECT_DOUBLE_EQ (instance.set.getDouble (Parameters::outputGain), -3.0);
        EXPECT_TRUE (instance.set.getBool (Parameters::bypass));
        EXPECT_EQ (instance.set.getString (Parameters::preset), preset.getFullPathName());
        EXPECT_EQ (instance.manager.getCurrentPreset().getFile(), preset);
    }
}

TEST_F (PresetManagerTest, LoadSkipsPositionIndexPresetAndUnknownIdsAndKeepsAbsentOnes)
{
    PresetFile handMade;
    handMade.setFileExtension ("tmv2preset");
    // Of these five pairs only mute may take effect. The position index belongs to the instance,
    // the preset path is replaced by that of the loaded file, and the last two ids on the way,
    // 'Zzzz' and the room id, are not in an instance set.
    handMade.setData (streamOf ({ { Parameters::positionIndex.id, 7 },
                                  { Parameters::preset.id, "/elsewhere/Other.tmv2preset" },
                                  { fourCharCode ("Zzzz"), 1 },
                                  { Parameters::roomId.id, fourCharCode ("Cath") },
                                  { Parameters::mute.id, true } }));
    auto file = folder.getChildFile ("HandMade.tmv2preset");
    ASSERT_TRUE (handMade.save (file).wasOk());

    Instance instance;
    instance.set.setValue (Parameters::positionIndex, 2);
    instance.set.setValue (Parameters::outputGain, -7.0);
    // The listeners show more than the values do: a position index that was overwritten and then
    // put back would still count as a call.
    tmvtest::CountingListener positionListener { Parameters::positionIndex.id };
    tmvtest::CountingListener muteListener { Parameters::mute.id };
    instance.set.getListeners().addListener (&positionListener);
    instance.set.getListeners().addListener (&muteListener);

    ASSERT_TRUE (instance.manager.loadPreset (file).wasOk());
    EXPECT_EQ (instance.set.getInt (Parameters::positionIndex), 2);
    EXPECT_EQ (positionListener.calls.load(), 0);
    EXPECT_EQ (instance.set.getString (Parameters::preset), file.getFullPathName());
    EXPECT_TRUE (instance.set.getBool (Parameters::mute));
    EXPECT_EQ (muteListener.calls.load(), 1);
    // The file has no output gain, and a parameter that is absent keeps its value instead of
    // falling back to a default.
    EXPECT_DOUBLE_EQ (instance.set.getDouble (Parameters::outputGain), -7.0);
    EXPECT_FALSE (instance.set.contains (fourCharCode ("Zzzz")));
    EXPECT_FALSE (instance.set.contains (Parameters::roomId.id));
}

TEST_F (PresetManagerTest, DamagedFilesFailAndChangeNothing)
{
    const auto good = saveHornsPreset ("Good.tmv2preset");
    const auto goodBytes = [&good] { juce::MemoryBlock b; good.loadFileAsData (b); return b; }();
    // The raw set stream of the good file, used to build rows in which everything but one detail
    // is right.
    const auto validData = [&] { PresetFile r; r.setFileExtension ("tmv2preset"); r.load (good); return r.getData(); }();
    const auto cut = [&goodBytes] (std::size_t n) { return juce::MemoryBlock (goodBytes.getData(), n); };
    const auto withData = [] (const juce::String& presetData) { return deflate ("<Preset PresetData=\"" + presetData + "\"/>"); };

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (0x7e57);
    juce::MemoryBlock noise (300);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // 78 9c is an ordinary zlib header. With it the noise gets past the header check and has to
    // fail in the compressed data.
    juce::MemoryBlock noiseBehindHeader ("\x78\x9c", 2);
    noiseBehindHeader.append (noise.getData(), noise.getSize());
    auto flipped = goodBytes;
    // A single bit in the middle is changed. If the data still inflates, the Adler-32 checksum at
    // the end no longer fits.
    flipped[(int) flipped.getSize() / 2] ^= 0x10;
    auto trailing = goodBytes;
    trailing.append ("junk", 4);
    // Kept as raw bytes, because ff and fe do not occur in valid UTF-8.
    static const char invalidUtf8[] = "<Preset PresetData=\"0.\" Instrument=\"\xff\xfe\"/>";
    auto countTooLarge = streamOf ({ { Parameters::mute.id, true } });
    // The count is little-endian, so its low byte comes first and writing that one byte turns 1
    // into 5.
    countTooLarge[0] = 5; // five pairs announced, one there
    auto dataWithTail = validData;
    // The pairs themselves still parse completely here, so only a check for unused bytes can
    // refuse this data.
    dataWithTail.append ("\x01\x02\x03", 3);

    // clang-format off
    struct Row { const char* what; juce::MemoryBlock bytes; };
    // The rows go through the layers in the order a load meets them: zlib, text encoding, XML,
    // base-64 with its size, and the set stream. "8.AB", for instance, promises 8 bytes while two
    // base-64 characters carry only 12 bits, and "2000000000." announces 2 GB with nothing behind
    // it. The last three rows are small files that grow large in use: an endless entity, deep
    // nesting, and 8 << 20 or 8388608 equal characters.
    const Row rows[] = {
        { "empty file", {} },
        { "random bytes", noise },
        { "random bytes behind a zlib header", noiseBehindHeader },
        { "truncated zlib (half)", cut (goodBytes.getSize() / 2) },
        { "truncated zlib (no Adler-32)", cut (goodBytes.getSize() - 4) },
        { "truncated zlib (one byte short)", cut (goodBytes.getSize() - 1) },
        { "bytes after the zlib stream", trailing },
        { "flipped bit in the deflate data", flipped },
        { "zlib of text that is not XML", deflate ("hello, world") },
        { "zlib of invalid UTF-8", deflateBytes (invalidUtf8, sizeof (invalidUtf8) - 1) },
        { "XML of another root", deflate ("<Program PresetData=\"" + validData.toBase64Encoding() + "\"/>") },
        { "Preset without PresetData", deflate ("<Preset Instrument=\"Horns\"/>") },
        { "bad base-64 characters", withData ("4.AB!D*F") },
        { "base-64 shorter than its size", withData ("8.AB") },
        { "base-64 without a size", withData ("ABCD") },
        { "size -1", withData ("-1.") },
        { "size 2000000000", withData ("2000000000.") },
        { "data that is no complete set stream", withData (countTooLarge.toBase64Encoding()) },
        { "data with bytes after the set stream", withData (dataWithTail.toBase64Encoding()) },
        { "entity that refers to itself", deflate ("<!DOCTYPE Preset [<!ENTITY a \"&a;\">]><Preset PresetData=\"0.\" Instrument=\"&a;\"/>") },
        { "elements nested 100000 deep", deflate ("<Preset PresetData=\"0.\">" + juce::String::repeatedString ("<a>", 100000) + "</Preset>") },
        { "zip bomb", deflate ("<Preset PresetData=\"0.\" Instrument=\"" + juce::String::repeatedString ("x", 8 << 20) + "\"/>") },
    };
    // clang-format on

    Instance instance;
    // The instance gets a name of its own and then a good preset, so the state to be kept is
    // neither empty nor equal to the defaults. The gain of -9 is replaced by the file's -3.
    instance.set.setValue (Parameters::pluginInstanceName, "Tubas");
    instance.set.setValue (Parameters::outputGain, -9.0);
    ASSERT_TRUE (instance.manager.loadPreset (good).wasOk());
    // Added after the good load, so it counts only what the damaged files cause.
    tmvtest::CountingListener everything { Parameters::pluginInstanceName.id, Parameters::preset.id, Parameters::outputGain.id };
    instance.set.getListeners().addListener (&everything);
    const auto before = snapshot (instance.set);
    const auto record = instance.manager.getCurrentPreset();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto damaged = writeFile (folder.getChildFile ("Damaged.tmv2preset"), row.bytes);
        const auto result = instance.manager.loadPreset (damaged);

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Not a PresetFile");
        EXPECT_EQ (snapshot (instance.set), before);
        expectSameRecord (instance.manager.getCurrentPreset(), record);
    }

    // No call over all the rows: a failing load must not even write values and then restore them,
    // because listeners would hear that.
    EXPECT_EQ (everything.calls.load(), 0);
}

TEST_F (PresetManagerTest, AFifoOrDeviceWithAPresetNameIsRefusedAtOnce)
{
    const auto good = saveHornsPreset ("Good.tmv2preset");
    // Opening a FIFO for reading normally waits until a writer opens it. A load that simply opened
    // this file would hang.
    const tmvtest::BlockingFifo fifo (folder.getChildFile ("Fifo.tmv2preset"));
    ASSERT_TRUE (fifo.isMade());
    // The links make sure that the kind of the target is examined and not that of the link.
    // /dev/zero would open without trouble but never reach an end.
    const auto linkToFifo = folder.getChildFile ("Link to a FIFO.tmv2preset");
    ASSERT_TRUE (fifo.getFile().createSymbolicLink (linkToFifo, true));
    const auto linkToZero = folder.getChildFile ("Link to zero.tmv2preset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    const auto aFolder = folder.getChildFile ("Folder.tmv2preset");
    ASSERT_TRUE (aFolder.createDirectory());

    Instance instance;
    ASSERT_TRUE (instance.manager.loadPreset (good).wasOk());
    const auto before = snapshot (instance.set);
    const auto record = instance.manager.getCurrentPreset();

    for (const auto& file : { fifo.getFile(), linkToFifo, linkToZero, aFolder })
    {
        SCOPED_TRACE (file.getFileName());
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto result = instance.manager.loadPreset (file);

        // The bound of one second is generous for a refusal and only has to tell it from a read
        // that waits or runs on.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ (result.getErrorMessage(), "File could not be opened");
        EXPECT_EQ (snapshot (instance.set), before);
        expectSameRecord (instance.manager.getCurrentPreset(), record);
    }

    EXPECT_FALSE (fifo.wasReleased());
}

TEST_F (PresetManagerTest, APresetWhoseNameIsNotUtf8SaysItsNameCannotBeRead)
{
    const auto good = saveHornsPreset ("Good.tmv2preset");
    juce::MemoryBlock presetBytes;
    ASSERT_TRUE (good.loadFileAsData (presetBytes));
    // Removed so that the listing below finds exactly one file, the one with the raw name.
    ASSERT_TRUE (good.deleteFile());

    // A Latin-1 "Präsent" written by another system, made from raw bytes; found as a host's
    // file chooser finds it.
    const auto raw = folder.getFullPathName().toStdString() + "/Pr\xe4sent.tmv2preset";
    // Opened through the system call, so that the byte e4 reaches the file system as it is. In
    // UTF-8 e4 opens a three-byte character, but here the letter s follows it, so the name is
    // invalid.
    const int fd = ::open (raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::write (fd, presetBytes.getData(), presetBytes.getSize()), (ssize_t) presetBytes.getSize());
    ::close (fd);
    const auto found = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (found.size(), 1);
    EXPECT_FALSE (PresetFile::hasReadableName (found[0]));
    // The same name with the umlaut as c3 a4 is readable, so the refusal concerns the encoding and
    // not the letter. This file need not exist for the question.
    EXPECT_TRUE (PresetFile::hasReadableName (folder.getChildFile (juce::String::fromUTF8 ("Pr\xc3\xa4sent.tmv2preset"))));

    Instance instance;
    const auto before = snapshot (instance.set);
    const auto result = instance.manager.loadPreset (found[0]);
    EXPECT_EQ (result.getErrorMessage(), "File name cannot be read");
    EXPECT_EQ (snapshot (instance.set), before);
}

TEST_F (PresetManagerTest, AFailedSaveKeepsTheOldFileThePresetAndTheRecord)
{
    using Attempt = std::function<juce::Result (PresetManager&, const juce::File& oldFile)>;

    // clang-format off
    struct Row { const char* what; Attempt attempt; bool oldFileIsTarget; };
    // Each attempt provokes one failure and returns the result of the save. The flag tells whether
    // it was aimed at the old file itself or at another path beside it.
    const Row rows[] = {
        { "a folder in the way of the temporary file",
          [] (PresetManager& m, const juce::File& old)
          {
              // Puts a folder where the checked copy would be written. The file inside keeps it
              // from being removed as an empty folder.
              writeFile (getCheckedCopyFileFor (old).getChildFile ("keep"), juce::MemoryBlock ("x", 1));
              auto target = old;
              return m.savePreset (target);
          }, true },
        { "a write cut short by the file-size limit",
          [] (PresetManager& m, const juce::File& old)
          {
              // Works for root too. The process ignores the signal while the limit is low.
              rlimit saved {};
              getrlimit (RLIMIT_FSIZE, &saved);
              auto lowered = saved;
              // Only the soft limit is lowered, so the process may raise it again without special
              // rights. The old file is larger than 64 bytes, so a save of similar size cannot be
              // completed.
              lowered.rlim_cur = 64;
              // By default this signal ends the process. Ignored, it lets the write fail with an
              // error that the save can report, so it must be set before the limit is lowered.
              const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
              setrlimit (RLIMIT_FSIZE, &lowered);
              auto target = old;
              const auto result = m.savePreset (target);
              // The limit holds for the whole process, test output to files included, so it goes
              // back before anything else is written, and the signal handler only after it.
              setrlimit (RLIMIT_FSIZE, &saved);
              std::signal (SIGXFSZ, previousHandler);
              return result;
          }, true },
        { "a folder where the file should be",
          [] (PresetManager& m, const juce::File& old)
          {
              auto target = old.getSiblingFile ("Folder.tmv2preset");
              // The file makes the folder non-empty, so it can be neither replaced by a file nor
              // deleted as an empty folder.
              writeFile (target.getChildFile ("keep"), juce::MemoryBlock ("x", 1));
              return m.savePreset (target);
          }, false },
        { "a file where the folder should be",
          [] (PresetManager& m, const juce::File& old)
          {
              // The parent of the target is a plain file, so the folder for the preset cannot be
              // created.
              auto target = old.getSiblingFile ("Plain").getChildFile ("Below.tmv2preset");
              writeFile (old.getSiblingFile ("Plain"), juce::MemoryBlock ("x", 1));
              return m.savePreset (target);
          }, false },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A folder for each row, because the attempts leave files and folders behind that would
        // get in the way of the next one.
        const auto rowFolder = folder.getChildFile (juce::File::createLegalFileName (row.what));
        Instance instance;
        // The long name, 20 times 14 or 280 characters, makes the file larger. The check below
        // confirms that it stays above the limit of 64 bytes even when compressed.
        instance.set.setValue (Parameters::pluginInstanceName, juce::String::repeatedString ("Contrabassoon ", 20));
        auto old = rowFolder.getChildFile ("Winds.tmv2preset");
        ASSERT_TRUE (instance.manager.savePreset (old).wasOk());
        const auto oldBytes = bytesOf (old);
        ASSERT_GT (oldBytes.size(), 64u);
        const auto record = instance.manager.getCurrentPreset();

        // Changes what a save would write. Equal bytes afterwards then mean that the old file was
        // kept and not merely written again with the same content.
        instance.set.setValue (Parameters::outputGain, -20.0);
        const auto result = row.attempt (instance.manager, old);

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "No Write Permission");
        EXPECT_EQ (bytesOf (old), oldBytes);
        EXPECT_EQ (instance.set.getString (Parameters::preset), old.getFullPathName());
        expectSameRecord (instance.manager.getCurrentPreset(), record);

        if (row.oldFileIsTarget)
        {
            // Asks for a file and not for mere existence, because in the first row a folder stands
            // at this path on purpose.
            EXPECT_FALSE (getCheckedCopyFileFor (old).existsAsFile());
        }
    }
}

TEST_F (PresetManagerTest, NamesUpToTheLongestLegalOneSave)
{
    // Stems whose file name with ".tmv2preset" is 251 to 255 bytes, in one- to three-byte characters.
    // clang-format off
    struct Row { const char* what; juce::String stem; };
    // The extension takes 11 bytes, so 240 characters give 251 bytes and 244 give 255, the usual
    // limit for a name on Linux. The last two rows also reach 244: 122 times 2, and 1 plus 81
    // times 3. A temporary name made by adding a suffix to such a name would be too long, and
    // cutting by bytes could split a character.
    const Row rows[] = {
        { "240 ASCII", juce::String::repeatedString ("x", 240) },
        { "242 ASCII", juce::String::repeatedString ("x", 242) },
        { "244 ASCII", juce::String::repeatedString ("x", 244) },
        { "122 two-byte characters", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 122) },
        { "81 three-byte characters and one ASCII", "y" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 81) },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Instance instance;
        instance.set.setValue (Parameters::outputGain, -7.0);
        auto file = folder.getChildFile (row.stem + ".tmv2preset");
        ASSERT_LE (file.getFileName().getNumBytesAsUTF8(), 255u);
        ASSERT_GE (file.getFileName().getNumBytesAsUTF8(), 251u);

        const auto result = instance.manager.savePreset (file);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        // A fresh instance reads the file, so the gain can only have come from there.
        Instance reader;
        ASSERT_TRUE (reader.manager.loadPreset (file).wasOk());
        EXPECT_DOUBLE_EQ (reader.set.getDouble (Parameters::outputGain), -7.0);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
        // The count above expects a single entry in the folder, so each row has to clear up for
        // the next.
        file.deleteFile();
    }
}

TEST_F (PresetManagerTest, SavingAgainReplacesTheFileWithoutLeftovers)
{
    Instance instance;
    auto file = folder.getChildFile ("Brass.tmv2preset");
    ASSERT_TRUE (instance.manager.savePreset (file).wasOk());
    instance.set.setValue (Parameters::outputGain, -11.0);
    ASSERT_TRUE (instance.manager.savePreset (file).wasOk());

    Instance reader;
    ASSERT_TRUE (reader.manager.loadPreset (file).wasOk());
    EXPECT_DOUBLE_EQ (reader.set.getDouble (Parameters::outputGain), -11.0);
    // Folders are counted too, so a checked copy left behind in either form would be noticed, and
    // so would a second file with a doubled extension.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

TEST_F (PresetManagerTest, NamesKeepTheirDotsAndStayInThePresetsFolder)
{
    const auto presets = tmvtest::testHome().getChildFile ("Documents").getChildFile ("wendmark-audio").getChildFile ("Presets");
    EXPECT_EQ (PresetManager::getPresetsFolder(), presets);

    // clang-format off
    struct Row { const char* name; const char* expectedFileName; };
    // Separators are taken out, not interpreted: "../../Escape" loses its two slashes and becomes
    // "....Escape", a plain name that cannot climb out of the folder. "//" has nothing left and is
    // refused just like the empty name.
    const Row rows[] = {
        { "Violins 1.2", "Violins 1.2.tmv2preset" },
        { "Strings.txt", "Strings.txt.tmv2preset" },
        { "../../Escape", "....Escape.tmv2preset" },
        { "a/b\\c:d", "abcd.tmv2preset" },
        { "", nullptr },
        { "//", nullptr },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Instance instance;
        const auto result = instance.manager.savePresetNamed (row.name);

        if (row.expectedFileName == nullptr)
        {
            EXPECT_TRUE (result.failed());
            EXPECT_EQ (result.getErrorMessage(), "No Write Permission");
            // A refused name must not leave a path in the parameter, which is empty in a new
            // instance.
            EXPECT_TRUE (instance.set.getString (Parameters::preset).isEmpty());
            continue;
        }

        ASSERT_TRUE (result.wasOk());
        const auto expected = presets.getChildFile (row.expectedFileName);
        EXPECT_EQ (expected.getParentDirectory(), presets);
        EXPECT_TRUE (expected.existsAsFile());
        EXPECT_EQ (instance.set.getString (Parameters::preset), expected.getFullPathName());
        EXPECT_EQ (instance.manager.getCurrentPreset().getDisplayName(), juce::String (row.name).removeCharacters ("/\\:"));
        // This file lies outside the fixture's folder, so the destructor does not remove it.
        expected.deleteFile();
    }
}

TEST_F (PresetManagerTest, TheRecordFollowsThePresetParameterOnItsTimer)
{
    const auto brass = writeDescribed ("Brass.tmv2preset", "Brass");
    Instance instance;
    instance.set.setValue (Parameters::outputGain, -1.0);

    // Writing the parameter only marks the manager as dirty. The file is read in the timer
    // callback, which is called by hand here so that the test need not wait for it. Only the
    // record is taken over: the -12 in the file does not reach the set.
    instance.set.setValue (Parameters::preset, brass.getFullPathName());
    EXPECT_TRUE (instance.manager.isDirty());
    instance.manager.timerCallback();

    EXPECT_FALSE (instance.manager.isDirty());
    EXPECT_EQ (instance.manager.getCurrentPreset().getFile(), brass);
    EXPECT_EQ (instance.manager.getCurrentPreset().getInstrument(), "Brass");
    EXPECT_EQ (instance.manager.getCurrentPreset().getDisplayName(), "Brass");
    EXPECT_DOUBLE_EQ (instance.set.getDouble (Parameters::outputGain), -1.0); // the parameters stay
}

TEST_F (PresetManagerTest, PathsAreComparedAsTheFileSystemDoes)
{
    // Two files whose names differ only in case. A comparison that ignored case would take the new
    // path for the current one and keep "lower".
    const auto lower = writeDescribed ("Horns.tmv2preset", "lower");
    const auto upper = writeDescribed ("HORNS.tmv2preset", "upper");
    Instance instance;
    ASSERT_TRUE (instance.manager.loadPreset (lower).wasOk());

    instance.set.setValue (Parameters::preset, upper.getFullPathName());
    instance.manager.timerCallback();

    EXPECT_EQ (instance.manager.getCurrentPreset().getFile(), upper);
    EXPECT_EQ (instance.manager.getCurrentPreset().getInstrument(), "upper");
}

TEST_F (PresetManagerTest, APresetValueThatNamesNoReadableFileHereLeavesTheRecord)
{
    const auto brass = writeDescribed ("Brass.tmv2preset", "Brass");

    // On this system the first two are not absolute paths, the third is empty, and the last is
    // absolute but leads to no file.
    const char* rows[] = {
        "C:\\Users\\Someone\\Documents\\wendmark-audio\\Presets\\Brass.tmv2preset",
        "Presets/Brass.tmv2preset",
        "",
        "/nowhere/at/all/Brass.tmv2preset",
    };

    for (const auto* value : rows)
    {
        SCOPED_TRACE (value);
        Instance instance;
        // Loaded anew for each row, so there is a real record that could be lost.
        ASSERT_TRUE (instance.manager.loadPreset (brass).wasOk());
        const auto record = instance.manager.getCurrentPreset();

        instance.set.setValue (Parameters::preset, juce::String (value));
        instance.manager.timerCallback();
        expectSameRecord (instance.manager.getCurrentPreset(), record);
    }
}

TEST_F (PresetManagerTest, TextsOfTheCurrentPresetTravelIntoTheNextSave)
{
    // The ampersand tests both directions: it must be read back as a single character and escaped
    // again when the next file is written.
    const auto brass = writeDescribed ("Brass.tmv2preset", "Brass & Co");
    Instance instance;
    ASSERT_TRUE (instance.manager.loadPreset (brass).wasOk());
    auto copy = folder.getChildFile ("Copy.tmv2preset");
    ASSERT_TRUE (instance.manager.savePreset (copy).wasOk());

    // Compares only the end of the element, since the data before it depends on the parameters.
    EXPECT_TRUE (inflate (copy).endsWith ("\" Instrument=\"Brass &amp; Co\" Library=\"Library\" Microphone-Position=\"Close\"/>"));
}

TEST_F (PresetManagerTest, APresetsSceneRecordsWithDamagedCountsKeepTheValueInForce)
{
    SoundSourceSetup stereo;
    stereo.setStereoPair (1.0f, 0.25f);
    // Overwrites the speaker count at bytes 29 to 32 of a valid record, low byte first: 0x7FFFFFFF
    // becomes ff ff ff 7f. The record keeps its real length, so the count no longer matches the
    // data behind it. The cast to unsigned makes the shifts well defined for -1 as well.
    auto claiming = [&stereo] (std::int32_t count) {
        auto bytes = tmvtest::toBytes (*stereo.toVar().getBinaryData());
        for (int i = 0; i < 4; ++i)
            bytes[29 + (size_t) i] = (juce::uint8) ((juce::uint32) count >> (8 * i));
        return juce::var (juce::MemoryBlock (bytes.data(), bytes.size()));
    };
    // Unlike the claimed counts, this record really contains its 2000 speakers. It has to be
    // refused for its size alone.
    SoundSourceSetup many = stereo;
    many.resize (2000);
    RoomSimulatorRouting routing;
    // Two weights make a value that is accepted, while the 65 below are too many.
    routing.getSourceWeights().resize (2);
    RoomSimulatorRouting tooManyWeights;
    tooManyWeights.getSourceWeights().resize (65);

    // clang-format off
    struct Row { const char* what; const ParameterDescriptor* parameter; juce::var inForce; juce::var damaged; };
    const Row rows[] = {
        { "'SSSe' claiming 2^31-1 speakers", &Parameters::soundSourceSetup, stereo.toVar(), claiming (0x7FFFFFFF) },
        { "'SSSe' claiming a negative count", &Parameters::soundSourceSetup, stereo.toVar(), claiming (-1) },
        { "'SSSe' with 2000 speakers", &Parameters::soundSourceSetup, stereo.toVar(), many.toVar() },
        { "'RSRo' with 65 speaker weights", &Parameters::roomSimulatorRouting, routing.toVar(), tooManyWeights.toVar() },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        PresetFile damaged;
        damaged.setFileExtension ("tmv2preset");
        // The gain comes after the damaged value, so it arrives only if the load goes on past the
        // refused pair.
        damaged.setData (streamOf ({ { row.parameter->id, row.damaged }, { Parameters::outputGain.id, -9.0 } }));
        auto file = folder.getChildFile ("Damaged.tmv2preset");
        ASSERT_TRUE (damaged.save (file).wasOk());

        auto p = tmvtest::makeProcessor();
        auto& set = p->getInstanceParameters();
        // Set before the listener is added, so that this change is not counted.
        set.setValue (*row.parameter, row.inForce);
        tmvtest::CountingListener recordListener { row.parameter->id };
        set.getListeners().addListener (&recordListener);

        ASSERT_TRUE (p->getPresetManager().loadPreset (file).wasOk());
        EXPECT_EQ (set.getDouble (Parameters::outputGain), -9.0); // the rest of the preset is loaded
        EXPECT_EQ (recordListener.calls.load(), 0);
        juce::MemoryOutputStream kept, expected;
        // Both values are compared in their serialized form, which covers the type as well as the
        // binary content.
        ParameterSetSerializer::writeValue (kept, set.getValue (*row.parameter));
        ParameterSetSerializer::writeValue (expected, row.inForce);
        EXPECT_EQ (tmvtest::toBytes (kept), tmvtest::toBytes (expected));
    }
}
