/*
 * Tests the preset record and its file format: a set stream is written as Base64 into an attribute
 * of one XML element, together with descriptive texts, and the XML is compressed with zlib. Saving
 * and loading run this path in both directions, and the tests also enter it halfway, with
 * hand-made XML or bare Base64 text. Two rules recur: refused input leaves the record or output
 * block as it was, and the file extension decides whether a file is accepted at all.
 */
#include "core/PresetFile.h"
#include "state/CheckedFileWriter.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
juce::String inflate (const juce::MemoryBlock& zlib)
{
    // The stream reads the block in place, without a copy, and the inflater does not own the
    // stream. Both locals therefore live until the text has been read.
    juce::MemoryInputStream source (zlib, false);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return inflater.readEntireStreamAsString();
}

/** A set stream of a few parameters, as a preset holds it. */
juce::MemoryBlock presetData()
{
    defineParameters();
    ParameterSet set;
    set.addParameter (Parameters::pluginInstanceName);
    set.addParameter (Parameters::outputGain);
    set.addParameter (Parameters::soundSourceSetup);
    set.storeValue (Parameters::pluginInstanceName.id, "Celli");
    set.storeValue (Parameters::outputGain.id, -4.5);
    // The length is given because the data ends in a zero byte: 6 keeps that byte and leaves out
    // the literal's own terminator.
    set.storeValue (Parameters::soundSourceSetup.id, juce::MemoryBlock ("\x96\xF2\xA4\x1B\x02\x00", 6));

    juce::MemoryOutputStream out;
    set.writeIdsLocked (out, set.getIdsInOrder());
    return out.getMemoryBlock();
}

// Gives each test a folder named after it, so files of different tests cannot meet. The folder is
// emptied first, in case an interrupted run left something behind, and removed afterwards.
class PresetFileTest : public ::testing::Test
{
protected:
    PresetFileTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // clang-format off
        folder = tmvtest::testHome().getChildFile ("preset-file-tests")
                     .getChildFile (juce::File::createLegalFileName (juce::String (info->name()).replaceCharacter ('/', '-')));
        // clang-format on
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~PresetFileTest() override { folder.deleteRecursively(); }

    // The texts contain an ampersand, quotes, angle brackets and a non-ASCII letter, so writing
    // them exercises XML escaping and UTF-8.
    static PresetFile describedRecord()
    {
        PresetFile record;
        record.setFileExtension ("tmv2preset");
        record.setData (presetData());
        record.setInstrument ("Celli & Basses");
        record.setLibrary ("Lib \"X\" <1>");
        record.setMicrophonePosition (juce::String::fromUTF8 ("B\xc3\xbchne"));
        return record;
    }

    juce::File folder;
};
} // namespace

TEST_F (PresetFileTest, ANewRecordHasNoFileAndThePlainExtension)
{
    const PresetFile record;
    EXPECT_EQ (record.getFile(), juce::File());
    EXPECT_EQ (record.getData().getSize(), 0u);
    EXPECT_EQ (record.getFileExtension(), "preset");
    EXPECT_EQ (record.getDisplayName(), "Default");
    EXPECT_TRUE (record.getInstrument().isEmpty());
    EXPECT_TRUE (record.getLibrary().isEmpty());
    EXPECT_TRUE (record.getMicrophonePosition().isEmpty());
}

TEST_F (PresetFileTest, ExtensionsLoseDotsAndSpacesAndBecomeLowerCaseLegalNames)
{
    // clang-format off
    struct Row { const char* given; const char* expected; };
    const Row rows[] = {
        { "tmv2preset", "tmv2preset" },
        { " .TMV 2.Preset ", "tmv2preset" },
        { "my/ext:x", "myextx" },
        { "", "preset" },     // empty text: unchanged
        { ". . .", "preset" } // nothing left: unchanged
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.given);
        PresetFile record;
        // Cleaning comes before the check for emptiness: " .TMV 2.Preset " loses its dots and
        // spaces and turns to lower case, while ". . ." has nothing left and so keeps the default.
        record.setFileExtension (row.given);
        EXPECT_EQ (record.getFileExtension(), row.expected);
    }
}

TEST_F (PresetFileTest, FileDataIsZlibOfTheOneXmlLineInAttributeOrder)
{
    const auto record = describedRecord();
    const auto bytes = record.createFileData();

    ASSERT_GT (bytes.getSize(), 6u);
    EXPECT_EQ ((juce::uint8) bytes[0], 0x78); // deflate, 32 KiB window
    EXPECT_EQ ((juce::uint8) bytes[1], 0x9c); // default level, header check bits

    // The attribute order and the escapes are part of the comparison: the umlaut is written as the
    // numeric reference 252, not as UTF-8 bytes.
    const juce::String expected = "<Preset PresetData=\"" + record.getData().toBase64Encoding()
                                  + "\" Instrument=\"Celli &amp; Basses\" Library=\"Lib &quot;X&quot; &lt;1&gt;\""
                                    " Microphone-Position=\"B&#252;hne\"/>";
    EXPECT_EQ (inflate (bytes), expected);
    // JUCE's Base64 text starts with the decoded size in bytes and a dot, followed by the
    // characters.
    EXPECT_TRUE (record.getData().toBase64Encoding().startsWith (juce::String ((int) record.getData().getSize()) + "."));
}

TEST_F (PresetFileTest, SavedFileLoadsBackIntoAFreshRecord)
{
    auto written = describedRecord();
    auto target = folder.getChildFile ("Celli.tmv2preset");
    ASSERT_TRUE (written.save (target).wasOk());
    EXPECT_EQ (written.getFile(), target);

    PresetFile read;
    // A new record expects "preset", so the extension must be set before the load or the file
    // would be refused.
    read.setFileExtension ("tmv2preset");
    ASSERT_TRUE (read.load (target).wasOk());
    EXPECT_EQ (read.getFile(), target);
    EXPECT_EQ (read.getData(), written.getData());
    EXPECT_EQ (read.getInstrument(), written.getInstrument());
    EXPECT_EQ (read.getLibrary(), written.getLibrary());
    EXPECT_EQ (read.getMicrophonePosition(), written.getMicrophonePosition());
    // The checked copy used for saving must not remain beside the finished file.
    EXPECT_FALSE (getCheckedCopyFileFor (target).exists());
}

TEST_F (PresetFileTest, AFileIsLoadedWhateverTheCaseOfItsExtension)
{
    auto written = describedRecord();
    auto target = folder.getChildFile ("Horns.tmv2preset");
    ASSERT_TRUE (written.save (target).wasOk());
    const auto upper = folder.getChildFile ("Horns.TMV2PRESET");
    ASSERT_TRUE (target.moveFileTo (upper));

    PresetFile read;
    read.setFileExtension ("tmv2preset");
    EXPECT_TRUE (read.load (upper).wasOk());
    // The extension is also stripped from the name without regard to case.
    EXPECT_EQ (read.getDisplayName(), "Horns");
}

TEST_F (PresetFileTest, DisplayNameIsTheFileNameWithoutItsExtension)
{
    // clang-format off
    struct Row { const char* fileName; const char* expected; };
    const Row rows[] = {
        { "Horns.tmv2preset", "Horns" },
        { "Violins 1.2.tmv2preset", "Violins 1.2" },
        { "Strings.txt", "Strings.txt" },   // saved as Strings.txt.tmv2preset
        { "Strings v1.2", "Strings v1.2" }, // the extension is appended, the ".2" stays
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        auto record = describedRecord();
        // The fixture does not create "sub", so the first save has to make the missing parent
        // folder itself.
        auto target = folder.getChildFile ("sub").getChildFile (row.fileName);
        ASSERT_TRUE (record.save (target).wasOk());
        EXPECT_EQ (record.getDisplayName(), row.expected);
    }
}

TEST_F (PresetFileTest, StrictBase64AgreesWithTheFrameworkOnItsOwnEncoding)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (0x5eed);

    // The sizes cover each remainder modulo 3, where the last character group is partly filled, as
    // well as 0, whose text is just "0.".
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 1000 })
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock block ((std::size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        const auto text = block.toBase64Encoding();

        juce::MemoryBlock reference;
        ASSERT_TRUE (reference.fromBase64Encoding (text));
        juce::MemoryBlock decoded;
        // The limit is inclusive: the largest block has exactly 1000 bytes.
        ASSERT_TRUE (PresetFile::decodeBase64Block (text, 1000, decoded));
        EXPECT_EQ (decoded, reference);
        EXPECT_EQ (decoded, block);
    }
}

TEST_F (PresetFileTest, StrictBase64RefusesWhatTheFrameworkWouldMisread)
{
    // A text needs a plain decimal size, a dot and exactly as many characters as the size demands.
    // 4294967296 is 2 to the power of 32: cut to 32 bits it would be 0, and the text would pass
    // for an empty block.
    const char* rows[] = {
        "", ".", "ABCD", "12", "-1.", "+3.AAAA", " 3.AAAA", "3 .AAAA",
        "2000000000.", "4294967296.", "99999999999.", "00000000001.A",
        "3.AAA",   // three bytes need four characters
        "3.AAAAA", // one too many
        "3.AA!A", "3.AA=A", "3.AA A",
        "9.AAAAAAAAAAAA", // above the limit of this call (8 bytes)
    };

    for (const auto* text : rows)
    {
        SCOPED_TRACE (text);
        // Known content makes it visible if a refused text has already resized or overwritten the
        // output.
        juce::MemoryBlock untouched ("keep", 4);
        EXPECT_FALSE (PresetFile::decodeBase64Block (text, 8, untouched));
        EXPECT_EQ (untouched, juce::MemoryBlock ("keep", 4));
    }

    juce::MemoryBlock atLimit;
    // Eight bytes are 64 bits, which need 11 characters of 6 bits each; size and limit are equal
    // here, and that is allowed.
    EXPECT_TRUE (PresetFile::decodeBase64Block ("8.AAAAAAAAAAA", 8, atLimit));
    EXPECT_EQ (atLimit.getSize(), 8u);
}

TEST_F (PresetFileTest, LoadRefusesOtherExtensionsAndUnreadableFiles)
{
    auto written = describedRecord();
    auto target = folder.getChildFile ("Good.tmv2preset");
    ASSERT_TRUE (written.save (target).wasOk());
    const auto renamed = folder.getChildFile ("Good.txt");
    // The copy has valid content, so its refusal can come from the extension alone.
    ASSERT_TRUE (target.copyFileTo (renamed));
    folder.getChildFile ("Folder.tmv2preset").createDirectory();

    // clang-format off
    struct Row { const char* what; juce::File file; const char* message; };
    // The extension is checked before the file is opened. An empty File therefore fails on its
    // extension, while a folder with the right one gets as far as the opening.
    const Row rows[] = {
        { "other extension", renamed, "Not a PresetFile" },
        { "no file at all", juce::File(), "Not a PresetFile" },
        { "missing file", folder.getChildFile ("Missing.tmv2preset"), "File could not be opened" },
        { "a folder", folder.getChildFile ("Folder.tmv2preset"), "File could not be opened" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The copy starts with the file and data of the saved record; after the failed load both
        // must still be there.
        PresetFile record = written;
        const auto result = record.load (row.file);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), row.message);
        EXPECT_EQ (record.getFile(), target);
        EXPECT_EQ (record.getData(), written.getData());
    }
}

TEST_F (PresetFileTest, HandWrittenFilesOfTheFormatLoad)
{
    const auto data = presetData();
    const auto b64 = data.toBase64Encoding();

    // clang-format off
    struct Row { const char* what; juce::String text; const char* instrument; const char* library; };
    // The reader must go by attribute names and not by the exact text the writer produces. Missing
    // texts become empty, and numeric references are decoded.
    const Row rows[] = {
        { "with an XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset PresetData=\"" + b64 + "\" Instrument=\"Tuba\"/>", "Tuba", "" },
        { "attributes in another order", "<Preset Library=\"L &amp; M\" Instrument=\"Tuba\" PresetData=\"" + b64 + "\"/>", "Tuba", "L & M" },
        { "texts missing", "<Preset PresetData=\"" + b64 + "\"/>", "", "" },
        { "pretty-printed", "<Preset\n  PresetData=\"" + b64 + "\"\n  Instrument=\"B&#252;hne\" >\n</Preset>\n", "B\xc3\xbchne", "" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::MemoryOutputStream zlib;
        {
            // Window bits of 15 select the zlib format. The inner scope destroys the compressor,
            // which flushes the rest of the data, before the buffer is read.
            juce::GZIPCompressorOutputStream compressor (zlib, 9, 15);
            compressor.write (row.text.toRawUTF8(), row.text.getNumBytesAsUTF8());
        }

        PresetFile record;
        const auto result = record.restoreFromFileData (zlib.getData(), zlib.getDataSize());
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (record.getData(), data);
        EXPECT_EQ (record.getInstrument(), juce::String::fromUTF8 (row.instrument));
        EXPECT_EQ (record.getLibrary(), row.library);
        EXPECT_TRUE (record.getMicrophonePosition().isEmpty());
        EXPECT_EQ (record.getFile(), juce::File()); // content alone names no file
    }
}
