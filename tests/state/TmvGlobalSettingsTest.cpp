#include "core/CoreTestHelpers.h"
#include "support/TestSupport.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "state/TmvGlobalSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tmv;

namespace
{
juce::File settingsFile()
{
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
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return values;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
    return values;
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
    ASSERT_TRUE (root.writeTo (settingsFile()));
}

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
    EXPECT_FALSE (settings.getPresetsFolder().exists());

    const auto options = TmvGlobalSettings::getFileOptions();
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);

    const auto elsewhere = tmvtest::testHome().getChildFile ("elsewhere");
    setenv ("XDG_CONFIG_HOME", elsewhere.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", elsewhere.getChildFile ("Docs").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (TmvGlobalSettings::getSettingsFileLocation(), elsewhere.getChildFile ("wendmark-audio/Tamvira2.settings"));
    EXPECT_EQ (TmvGlobalSettings::getUserDocumentsFolder(), elsewhere.getChildFile ("Docs"));
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    EXPECT_EQ (TmvGlobalSettings::getSettingsFileLocation(), settingsFile());
    EXPECT_EQ (TmvGlobalSettings::getUserDocumentsFolder(), tmvtest::testHome().getChildFile ("Documents"));
    setenv ("XDG_CONFIG_HOME", tmvtest::testHome().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

TEST_F (TmvGlobalSettingsTest, FirstRunWritesBothKeysAtOnceAndCreatesTheMakerFolder)
{
    TmvGlobalSettings settings;
    EXPECT_TRUE (settings.getErMorphing());
    EXPECT_TRUE (makerFolder().isDirectory());

    const auto values = readSettingsXml();
    EXPECT_EQ (values["PluginVersion"], "2.0.0");
    EXPECT_EQ (values["ER-Morphing"], "1");
    EXPECT_FALSE (settings.getPropertiesFile()->needsToBeSaved());
}

TEST_F (TmvGlobalSettingsTest, AnOlderVersionIsUpgradedAndItsOtherKeysKept)
{
    for (auto* oldVersion : { "1.9.3", "", "2.0.0-beta" })
    {
        SCOPED_TRACE (oldVersion);
        juce::StringPairArray old;
        old.set ("PluginVersion", oldVersion);
        old.set ("ER-Morphing", "0");
        old.set ("Unrelated", "kept");
        writeSettingsXml (old);

        TmvGlobalSettings settings;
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
    const auto past = juce::Time (2020, 0, 1, 0, 0);
    ASSERT_TRUE (settingsFile().setLastModificationTime (past));

    {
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

    settings.setErMorphing (true);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FALSE (settings.getPropertiesFile()->needsToBeSaved());

    settings.setErMorphing (false);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (settings.getErMorphing());
    EXPECT_TRUE (settings.getPropertiesFile()->needsToBeSaved());
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "1"); // written only after the save delay
    settings.removeChangeListener (&counter);
}

TEST_F (TmvGlobalSettingsTest, AChangeJustBeforeTheLastInstanceClosesIsWritten)
{
    {
        auto p = tmvtest::makeProcessor();
        auto& settings = getPluginInstanceDatabase()->getGlobalProcessor()->getSettings();
        settings.setErMorphing (false);
        EXPECT_EQ (readSettingsXml()["ER-Morphing"], "1");
    }
    EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
    EXPECT_EQ (readSettingsXml()["ER-Morphing"], "0");

    auto p = tmvtest::makeProcessor();
    EXPECT_FALSE (getPluginInstanceDatabase()->getGlobalProcessor()->getSettings().getErMorphing());
}
