#include "state/TmvGlobalSettings.h"

#include <cstdlib>

namespace tmv
{
namespace
{
juce::File folderFromEnvironment (const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv (variable);

    if (value != nullptr && *value != 0 && juce::File::isAbsolutePath (value))
        return juce::File (juce::String::fromUTF8 (value));

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}
} // namespace

TmvGlobalSettings::TmvGlobalSettings()
{
    openSettingsFile();
}

TmvGlobalSettings::~TmvGlobalSettings()
{
    if (file != nullptr)
    {
        const juce::ScopedLock sl (file->getLock());
        file->saveIfNeeded();
    }

    file.reset();
}

juce::PropertiesFile::Options TmvGlobalSettings::getFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tamvira2";
    options.filenameSuffix = "settings";
    options.folderName = "wendmark-audio";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = saveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File TmvGlobalSettings::getSettingsFileLocation()
{
    return folderFromEnvironment ("XDG_CONFIG_HOME", ".config")
        .getChildFile ("wendmark-audio")
        .getChildFile ("Tamvira2.settings");
}

juce::File TmvGlobalSettings::getUserDocumentsFolder()
{
    return folderFromEnvironment ("XDG_DOCUMENTS_DIR", "Documents");
}

void TmvGlobalSettings::openSettingsFile()
{
    const auto location = getSettingsFileLocation();
    location.getParentDirectory().createDirectory();
    file = std::make_unique<juce::PropertiesFile> (location, getFileOptions());

    if (file->getValue (versionKey, {}) != currentVersion)
        writeDefaults();

    erMorphing = file->getBoolValue (erMorphingKey, true);
}

void TmvGlobalSettings::writeDefaults()
{
    getMakerDocumentsFolder().createDirectory();
    file->setValue (versionKey, currentVersion);
    file->setValue (erMorphingKey, true);
    file->save();
}

void TmvGlobalSettings::setErMorphing (bool shouldMorph)
{
    if (shouldMorph == erMorphing.load())
        return;

    erMorphing.store (shouldMorph);
    changeCount.fetch_add (1);
    sendChangeMessage();
    file->setValue (erMorphingKey, shouldMorph);
    file->setNeedsToBeSaved (true);
}

juce::File TmvGlobalSettings::getMakerDocumentsFolder() const
{
    return getUserDocumentsFolder().getChildFile ("wendmark-audio");
}

juce::File TmvGlobalSettings::getPresetsFolder() const
{
    return getMakerDocumentsFolder().getChildFile ("Presets");
}
} // namespace tmv
