#include "state/TmvGlobalSettings.h"

#include "state/CheckedFileWriter.h"
#include "state/RegularFileReader.h"
#include "state/XmlTextCheck.h"

#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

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

/** The framework's reader recurses once per nested element, takes time growing with the square
    of the number of keys, and blocks on a FIFO: it is given only a file that was just read here
    whole and is small and plain enough. */
bool isReadableSettingsFile (const juce::File& location)
{
    juce::MemoryBlock bytes;

    switch (readRegularFile (location, TmvGlobalSettings::maxFileBytes, bytes))
    {
        case RegularFileRead::missing:
            return true;
        case RegularFileRead::ok:
            return isAcceptableXmlText (static_cast<const char*> (bytes.getData()), bytes.getSize(),
                                        TmvGlobalSettings::maxTags);
        case RegularFileRead::notRegular:
        case RegularFileRead::tooLarge:
        case RegularFileRead::failed:
            break;
    }

    return false;
}

/** The file and its folder as they stand (device, inode, status change time, size): a change of
    either (permissions, a deletion, a remount) may let a write that failed succeed. */
juce::String describeOnDisk (const juce::File& target)
{
    juce::String description;

    for (const auto& f : { target, target.getParentDirectory() })
    {
#if JUCE_WINDOWS
        description << (f.exists() ? juce::String (f.getLastModificationTime().toMilliseconds()) : "-")
                    << ':' << f.getSize() << ';';
#else
        struct stat info {};

        if (::stat (f.getFullPathName().toRawUTF8(), &info) == 0)
            description << (juce::int64) info.st_dev << ':' << (juce::int64) info.st_ino << ':'
                        << (juce::int64) info.st_ctim.tv_sec << '.' << (juce::int64) info.st_ctim.tv_nsec << ':'
                        << (juce::int64) info.st_size << ';';
        else
            description << "-;";
#endif
    }

    return description;
}

/** The last content that could not be written to a settings file, for the whole process: every
    ensemble opening an old file would otherwise try the same write again, in vain, on the thread
    that creates the first instance. */
struct FailedWrite
{
    juce::CriticalSection lock;
    juce::File target;
    juce::MemoryBlock bytes;
    juce::String onDisk; // describeOnDisk just after the attempt
};

FailedWrite& lastFailedWrite()
{
    static FailedWrite failed;
    return failed;
}
} // namespace

TmvGlobalSettings::TmvGlobalSettings()
{
    openSettingsFile();
}

TmvGlobalSettings::~TmvGlobalSettings()
{
    stopTimer();

    if (file != nullptr)
    {
        const juce::ScopedLock sl (file->getLock());

        if (file->needsToBeSaved())
            save();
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
    options.doNotSave = true; // written by save(), which checks what it wrote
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
    location = getSettingsFileLocation();
    location.getParentDirectory().createDirectory();
    file = std::make_unique<juce::PropertiesFile> (isReadableSettingsFile (location) ? location : juce::File(),
                                                   getFileOptions());

    if (file->getValue (versionKey, {}) != currentVersion)
        writeDefaults();

    erMorphing = file->getBoolValue (erMorphingKey, true);
}

void TmvGlobalSettings::writeDefaults()
{
    getMakerDocumentsFolder().createDirectory();
    file->setValue (versionKey, currentVersion);
    file->setValue (erMorphingKey, true);
    save();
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
    startTimer (saveDelayMs);
}

void TmvGlobalSettings::timerCallback()
{
    const juce::ScopedLock sl (file->getLock());

    if (file->needsToBeSaved())
        save();
}

bool TmvGlobalSettings::save()
{
    const juce::ScopedLock sl (file->getLock());
    stopTimer();
    const auto bytes = createFileData();
    auto& failed = lastFailedWrite();
    const juce::ScopedLock failedLock (failed.lock);

    if (failed.target == location && failed.bytes == bytes && failed.onDisk == describeOnDisk (location))
        return false;

    if (! replaceWithCheckedCopy (location, bytes))
    {
        failed.target = location;
        failed.bytes = bytes;
        failed.onDisk = describeOnDisk (location);
        return false;
    }

    if (failed.target == location)
    {
        failed.target = juce::File();
        failed.bytes.reset();
        failed.onDisk.clear();
    }

    file->setNeedsToBeSaved (false);
    return true;
}

juce::MemoryBlock TmvGlobalSettings::createFileData() const
{
    // As the framework writes its XML properties files, byte for byte.
    juce::XmlElement doc ("PROPERTIES");
    const auto& values = file->getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);

        if (auto element = juce::parseXML (values.getAllValues()[i]))
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", values.getAllValues()[i]);
    }

    juce::MemoryOutputStream out;
    doc.writeTo (out, {});
    return out.getMemoryBlock();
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
