/*
 * Checks where the global settings live on disk, when they are read, reset and saved, and what
 * happens with unusual files and failing writes. The helpers read and write the settings file
 * without TmvGlobalSettings, so a test can prepare a file, create the object and compare the file
 * afterwards. A save can happen at three moments: in the constructor when the file is new, old or
 * unreadable, in the timer callback after a change, and on destruction if a change is still
 * waiting. The tests share one path under the test home, which the fixture clears before each of
 * them.
 */
#include "core/CoreTestHelpers.h"
#include "support/BlockingFifo.h"
#include "support/TestSupport.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "state/TmvGlobalSettings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tmv;

namespace
{
juce::File settingsFile()
{
    // Spelled out instead of asked from TmvGlobalSettings, so that a wrong location there makes
    // the tests fail.
    return tmvtest::testHome().getChildFile (".config/wendmark-audio/Tamvira2.settings");
}

juce::File makerFolder()
{
    return tmvtest::testHome().getChildFile ("Documents/wendmark-audio");
}

/** Key -> value as the file on disk holds it, read without the framework's PropertiesFile. */
juce::StringPairArray readSettingsXml()
{
    juce::StringPairArray values;
    auto xml = juce::XmlDocument::parse (settingsFile());
    // A missing file, broken XML or another root tag gives an empty array, in which each lookup
    // returns an empty string.
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return values;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
    return values;
}

juce::MemoryBlock settingsBytes()
{
    juce::MemoryBlock bytes;
    // The result is not checked: a missing file gives an empty block, which then differs from the
    // expected bytes.
    settingsFile().loadFileAsData (bytes);
    return bytes;
}

void writeSettingsXml (const juce::StringPairArray& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (auto& key : values.getAllKeys())
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", values[key]);
    }
    settingsFile().getParentDirectory().createDirectory();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE (root.writeTo (settingsFile()));
}

/** Writes a settings file of the two keys as the plug-in writes it; returns its bytes. */
juce::MemoryBlock writeVersionAndMorphing (const char* version, const char* morphing)
{
    juce::StringPairArray values;
    values.set ("PluginVersion", version);
    values.set ("ER-Morphing", morphing);
    writeSettingsXml (values);
    return settingsBytes();
}

// Stores the text as it stands, so a test can use content that an XML writer would not produce,
// such as tags that are never closed.
void writeSettingsText (const std::string& text)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithData (text.data(), text.size()));
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

/** Holds the process's file-size limit at the given number of bytes while it lives: a write that
    crosses the limit comes back short, as on a nearly full disk, and one at the limit fails
    (EFBIG). Counts the refused writes (each raises SIGXFSZ). */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        // The handler has to be in place before the limit drops, because SIGXFSZ ends the process
        // by default. Only the soft limit is lowered, so the destructor can raise it again without
        // special rights.
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limit = previous;
        limit.rlim_cur = bytes;
        refusedWrites = 0;
        previousHandler = std::signal (SIGXFSZ, countRefusedWrite);
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        // The limit goes first, so that no refused write can raise SIGXFSZ once the previous
        // handler is back.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    static int getRefusedWrites() noexcept { return refusedWrites; }

private:
    static void countRefusedWrite (int) { refusedWrites = refusedWrites + 1; }

    // Static because a signal handler is given no object, and of the type that a handler may write
    // to. All instances share it and each new one clears it, so a nested limit would lose the
    // outer count.
    static inline volatile std::sig_atomic_t refusedWrites = 0;
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

class TmvGlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A plug-in instance still alive would hold settings of its own, which could save to the
        // file after it is deleted here.
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
        settingsFile().deleteFile();
        makerFolder().deleteRecursively();
    }
};
} // namespace

TEST_F (TmvGlobalSettingsTest, FileAndFoldersFollowTheUsersXdgFolders)
{
    EXPECT_EQ (TmvGlobalSettings::getSettingsFileLocation(), settingsFile());

    TmvGlobalSettings settings;
    EXPECT_EQ (settings.getPropertiesFile()->getFile(), settingsFile());
    EXPECT_EQ (settings.getMakerDocumentsFolder(), makerFolder());
    EXPECT_EQ (settings.getPresetsFolder(), makerFolder().getChildFile ("Presets"));
    // The first run creates the maker folder, but not the presets folder inside it.
    EXPECT_FALSE (settings.getPresetsFolder().exists());

    const auto options = TmvGlobalSettings::getFileOptions();
    // A change waits three seconds for its save. A test further down calls timerCallback() in
    // place of that wait.
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);

    const auto elsewhere = tmvtest::testHome().getChildFile ("elsewhere");
    // The variables are read on each call, so a change of the environment takes effect at once.
    setenv ("XDG_CONFIG_HOME", elsewhere.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", elsewhere.getChildFile ("Docs").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (TmvGlobalSettings::getSettingsFileLocation(), elsewhere.getChildFile ("wendmark-audio/Tamvira2.settings"));
    EXPECT_EQ (TmvGlobalSettings::getUserDocumentsFolder(), elsewhere.getChildFile ("Docs"));
    // Without the variables the locations fall back to .config and Documents in the home folder,
    // which are the paths the other tests use.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    EXPECT_EQ (TmvGlobalSettings::getSettingsFileLocation(), settingsFile());
    EXPECT_EQ (TmvGlobalSettings::getUserDocumentsFolder(), tmvtest::testHome().getChildFile ("Documents"));
    // The environment outlives the test, so the variable is pointed at the test home again for the
    // tests that follow. The checks above are all EXPECTs, so a failed one does not skip this
    // line.
    setenv ("XDG_CONFIG_HOME", tmvtest::testHome().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

TEST_F (TmvGlobalSettingsTest, FirstRunWritesBothKeysAtOnceAndCreatesTheMakerFolder)
{
    TmvGlobalSettings settings;
    EXPECT_TRUE (settings.getErMorphing());
    EXPECT_TRUE (makerFolder().isDirectory());

    // Read while settings is still alive, so the keys must come from the constructor's own save
    // and not from one on destruction.
    const auto values = readSettingsXml();
    EXPECT_EQ (values["PluginVersion"], "2.0.0");
    EXPECT_EQ (values["ER-Morphing"], "1");
    EXPECT_FALSE (settings.getPropertiesFile()->needsToBeSaved());

    // Byte for byte what the framework's own properties file writes.
    auto options = TmvGlobalSettings::getFileOptions();
    // With doNotSave set, the reference file would not be written at all.
    options.doNotSave = false;
    const auto framework = settingsFile().getSiblingFile ("framework.settings");
    {
        juce::PropertiesFile reference (framework, options);
        reference.setValue ("PluginVersion", "2.0.0");
        reference.setValue ("ER-Morphing", true);
        ASSERT_TRUE (reference.save());
    }
    juce::MemoryBlock expected;
    ASSERT_TRUE (framework.loadFileAsData (expected));
    EXPECT_EQ (settingsBytes(), expected);
    // AShortWriteKeepsTheGoodFile counts the files in this folder and expects one, so the extra
    // file has to go.
    framework.deleteFile();
}

TEST_F (TmvGlobalSettingsTest, AnOlderVersionIsUpgradedAndItsOtherKeysKept)
{
    // A lower version, an empty one and one that merely begins with the current version. The last
    // would slip through a comparison of prefixes.
    for (auto* oldVersion : { "1.9.3", "", "2.0.0-beta" })
    {
        SCOPED_TRACE (oldVersion);
        juce::StringPairArray old;
        old.set ("PluginVersion", oldVersion);
        old.set ("ER-Morphing", "0");
        old.set ("Unrelated", "kept");
        writeSettingsXml (old);

        TmvGlobalSettings settings;
        // The stored "0" does not survive: an upgrade resets this preference to its default, while
        // keys it does not know stay.
        EXPECT_TRUE (settings.getErMorphing());
        const auto values = readSettingsXml();
        EXPECT_EQ (values["PluginVersion"], "2.0.0");
        EXPECT_EQ (values["ER-Morphing"], "1");
        EXPECT_EQ (values["Unrelated"], "kept");
    }
}

TEST_F (TmvGlobalSettingsTest, ThisVersionsFileKeepsThePreferenceAndIsNotWritten)
{
    juce::StringPairArray current;
    current.set ("PluginVersion", "2.0.0");
    current.set ("ER-Morphing", "0");
    writeSettingsXml (current);
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));
    // A time in the past reveals a rewrite even if it produced the same bytes.
    const auto past = juce::Time (2020, 0, 1, 0, 0);
    ASSERT_TRUE (settingsFile().setLastModificationTime (past));

    {
        // The scope ends before the file is read again, so a save on destruction would be noticed
        // as well.
        TmvGlobalSettings settings;
        EXPECT_FALSE (settings.getErMorphing());
        EXPECT_FALSE (makerFolder().exists());
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (before, after);
    EXPECT_EQ (settingsFile().getLastModificationTime(), past);
}

TEST_F (TmvGlobalSettingsTest, SettingTheSameValueSendsNothingAndMarksNothing)
{
    TmvGlobalSettings settings;
    ChangeCounter counter;
    settings.addChangeListener (&counter);

    // A first run has already set the value to true, so this call changes nothing.
    settings.setErMorphing (true);
    // Change messages come through the message queue. Without draining it the count would be 0
    // whether or not one had been sent.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FALSE (settings.getPropertiesFile()->needsToBeSaved());

    settings.setErMorphing (false);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (settings.getErMorphing());
    EXPECT_TRUE (settings.getPropertiesFile()->needsToBeSaved());
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "1"); // written only after the save delay
    EXPECT_TRUE (settings.isSaveScheduled());
    settings.timerCallback(); // the save delay has passed
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "0");
    EXPECT_FALSE (settings.getPropertiesFile()->needsToBeSaved());
    // counter was declared after settings and is destroyed before it, so it has to leave the
    // listener list first.
    settings.removeChangeListener (&counter);
}

TEST_F (TmvGlobalSettingsTest, AChangeJustBeforeTheLastInstanceClosesIsWritten)
{
    {
        // The first processor brings up the shared database, whose global processor holds the
        // settings. Both go when p does, and the waiting change is saved then. The settings
        // reference is dead from that point on.
        auto p = tmvtest::makeProcessor();
        auto& settings = getPluginInstanceDatabase()->getGlobalProcessor()->getSettings();
        settings.setErMorphing (false);
        EXPECT_EQ (readSettingsXml()["ER-Morphing"], "1");
    }
    EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "0");

    // The database was gone in between, so this instance can know the value only from the file.
    auto p = tmvtest::makeProcessor();
    EXPECT_FALSE (getPluginInstanceDatabase()->getGlobalProcessor()->getSettings().getErMorphing());
}

TEST_F (TmvGlobalSettingsTest, OnlyAFileOfBoundedSizeAndShapeIsReadAndAnyOtherReadsAsUnreadableAtOnce)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    // The file holds "0" while the default is true. The value read back therefore tells whether
    // the file was used (false) or replaced by the defaults (true).
    const std::string current = "<VALUE name=\"PluginVersion\" val=\"2.0.0\"/><VALUE name=\"ER-Morphing\" val=\"0\"/>";
    const auto properties = [&] (const std::string& values) { return header + "<PROPERTIES>" + current + values + "</PROPERTIES>\n"; };

    // 40,000 different keys make about 1.4 MB of text.
    std::string manyKeys;
    for (int i = 0; i < 40000; ++i)
        manyKeys += "<VALUE name=\"Key" + std::to_string (i) + "\" val=\"value\"/>";

    // The rows vary depth, number of tags and length of text separately. Forty extra keys pass but
    // a hundred are refused, although that text is only about 2.5 KB, and a single value of 5,000
    // characters is refused with just three keys in the file.
    const struct
    {
        const char* name;
        std::string text; // empty: a FIFO
        bool readable;
    } rows[] = {
        { "the file as the plug-in writes it", {}, true },
        { "forty more keys added by hand", properties (repeated ("<VALUE name=\"Hand-added\" val=\"x\"/>", 40)), true },
        { "a value held as an element", properties ("<VALUE name=\"Window\"><BOUNDS x=\"10\" y=\"20\"/></VALUE>"), true },
        { "no declaration, CRLF, UTF-8", "<PROPERTIES>\r\n" + current + "<VALUE name=\"Room\" val=\"B\xc3\xbchne\"/>\r\n</PROPERTIES>\r\n", true },
        { "100,000 nested elements", properties ("<VALUE name=\"Deep\">" + repeated ("<a>", 100000) + "</VALUE>"), false },
        { "40,000 keys", properties (manyKeys), false },
        { "a hundred keys in 3 KB", properties (repeated ("<VALUE name=\"k\" val=\"\"/>", 100)), false },
        { "a 5 KB value", properties ("<VALUE name=\"Long\" val=\"" + std::string (5000, 'x') + "\"/>"), false },
        { "a FIFO", {}, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        settingsFile().deleteFile();
        std::optional<tmvtest::BlockingFifo> fifo;

        // An empty text selects one of two special rows: the file written by the helper if it is
        // readable, a FIFO at the settings path if not.
        if (row.text.empty() && row.readable)
        {
            writeVersionAndMorphing ("2.0.0", "0");
        }
        else if (row.text.empty())
        {
            fifo.emplace (settingsFile());
            ASSERT_TRUE (fifo->isMade());
        }
        else
        {
            writeSettingsText (row.text);
        }

        // Loading the FIFO here would block the test itself, and the unreadable rows have no use
        // for the old bytes.
        const auto before = row.readable ? settingsBytes() : juce::MemoryBlock();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The temporary is created, asked and destroyed within this statement, so the measured
        // time includes opening the file and saving the defaults.
        const bool morphing = TmvGlobalSettings().getErMorphing();
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_LT (elapsedMs, 1000.0);
        EXPECT_FALSE (fifo.has_value() && fifo->wasReleased()) << "opening the settings blocked";
        EXPECT_TRUE (settingsFile().existsAsFile());
        EXPECT_EQ (morphing, ! row.readable) << "the file holds false";

        if (row.readable)
        {
            EXPECT_EQ (settingsBytes(), before) << "nothing is written";
        }
        else
        {
            // Unreadable: the defaults, written and saved at once.
            const auto values = readSettingsXml();
            // Just the two keys: nothing is carried over from a refused file, unlike in the
            // upgrade of a readable one.
            EXPECT_EQ (values.size(), 2);
            EXPECT_EQ (values["PluginVersion"], "2.0.0");
            EXPECT_EQ (values["ER-Morphing"], "1");
        }
    }
}

TEST_F (TmvGlobalSettingsTest, AnInstanceIsCreatedOverADeeplyNestedSettingsFile)
{
    writeSettingsText ("<PROPERTIES><VALUE name=\"PluginVersion\" val=\"2.0.0\"/><VALUE name=\"ER-Morphing\" val=\"0\"/>"
                       "<VALUE name=\"Deep\">"
                       + repeated ("<a>", 100000) + "</VALUE></PROPERTIES>");

    // The same fallback seen through a whole plug-in instance: creating it has to succeed, with
    // the default true in place of the stored "0".
    auto p = tmvtest::makeProcessor();
    ASSERT_NE (getPluginInstanceDatabase(), nullptr);
    EXPECT_TRUE (getPluginInstanceDatabase()->getGlobalProcessor()->getSettings().getErMorphing());
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "1");
}

TEST_F (TmvGlobalSettingsTest, AShortWriteKeepsTheGoodFile)
{
    const auto before = writeVersionAndMorphing ("2.0.0", "1");
    // Replacing "1" by "0" keeps the length, so the save below needs more than 120 bytes too. If
    // it fitted into the limit of 100, the write would not fall short.
    ASSERT_GT (before.getSize(), 120u);

    // Held by pointer so that it can be destroyed, and thus saved, while the limit is in force.
    auto settings = std::make_unique<TmvGlobalSettings>();
    settings->setErMorphing (false);

    {
        const FileSizeLimit nearlyFull (100);
        settings.reset(); // saves the change; its one write comes back short
    }

    EXPECT_EQ (settingsBytes(), before);
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";

    // The lost change is not remembered: the old file still says "1", and as its version is
    // current nothing is written.
    TmvGlobalSettings next;
    EXPECT_TRUE (next.getErMorphing());
    EXPECT_EQ (settingsBytes(), before);
}

TEST_F (TmvGlobalSettingsTest, AFailedSaveIsNotTriedAgainInTheProcessUntilTheValuesOrTheFileChange)
{
    // The old version makes each constructor below want to save the defaults, without a setter
    // being called.
    const auto before = writeVersionAndMorphing ("1.9.3", "0");

    {
        // With a limit of 0 an attempt to save ends at its first write, so the number of refused
        // writes equals the number of attempts.
        const FileSizeLimit full (0); // every write is refused
        {
            TmvGlobalSettings settings;
        }
        EXPECT_EQ (FileSizeLimit::getRefusedWrites(), 1) << "the defaults, once";
        {
            TmvGlobalSettings settings;
        }
        EXPECT_EQ (FileSizeLimit::getRefusedWrites(), 1) << "the same defaults again, not tried";
        // chmod() leaves the content and the modification time alone and updates only the file's
        // status, yet this has to count as a changed file.
        ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
        {
            TmvGlobalSettings settings;
        }
        EXPECT_EQ (FileSizeLimit::getRefusedWrites(), 2) << "the file changed: tried";
        {
            // The constructor's save repeats the one that just failed and is skipped. Only the
            // change to false is tried, on destruction, which makes one more refusal and not two.
            TmvGlobalSettings settings;
            settings.setErMorphing (false);
        }
        EXPECT_EQ (FileSizeLimit::getRefusedWrites(), 3) << "a changed value is tried";
    }

    EXPECT_EQ (settingsBytes(), before);

    // Other content than the one that failed is written as soon as the disk takes it.
    {
        // The last failed attempt held "0" for the preference and the defaults hold "1", so this
        // save is no repeat.
        TmvGlobalSettings settings;
    }
    EXPECT_EQ (readSettingsXml()["PluginVersion"], "2.0.0");
}
