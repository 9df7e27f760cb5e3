#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace tmv
{
/** The user's settings of the whole program: the settings file "Tamvira2.settings" (XML) in the
    folder "wendmark-audio" of the user's application data, with "PluginVersion" and
    "ER-Morphing", and the maker's folders in the user's documents. Owned by the global
    processor; message thread. Changes are saved 3000 ms after they were made, or at the latest
    when the object is destroyed. Editors hear of a change through the change broadcaster (its
    listeners join and leave on the message thread); parts built on a host's thread poll
    getChangeCount instead, which needs no message-manager lock.
    The file is read only when it is a regular file of at most maxFileBytes with at most maxTags
    tags; anything else reads as unreadable. It is written here, not by the framework: a save
    replaces the file only with a copy read back whole, and a save that failed is not tried again
    in this process until the content to write, the file or its folder is different. */
class TmvGlobalSettings : public juce::ChangeBroadcaster,
                          private juce::Timer
{
public:
    TmvGlobalSettings();
    ~TmvGlobalSettings() override;

    /** Opens (and loads) the settings file; writes the defaults when it is not this version's or
        cannot be read. */
    void openSettingsFile();

    /** Creates the maker's documents folder and saves this version's defaults at once. */
    void writeDefaults();

    /** The stored preference; any thread. */
    bool getErMorphing() const noexcept { return erMorphing.load(); }

    /** Stores the preference, counts the change, broadcasts it and schedules a save; the same
        value changes nothing. Message thread. */
    void setErMorphing (bool shouldMorph);

    /** Number of changes of a preference so far; any thread, lock-free. */
    juce::uint32 getChangeCount() const noexcept { return changeCount.load(); }

    /** Whether a change waits for the timed save. */
    bool isSaveScheduled() const noexcept { return isTimerRunning(); }

    /** The timed save, saveDelayMs after the last change: writes what is not saved yet. Message
        thread. */
    void timerCallback() override;

    /** "wendmark-audio" in the user's documents (not created here). */
    juce::File getMakerDocumentsFolder() const;

    /** "Presets" in the maker's documents folder (not created here). */
    juce::File getPresetsFolder() const;

    /** The settings object; null only before openSettingsFile. Its file is the settings file, or
        none when the file there was refused as unreadable; it never writes it itself. */
    juce::PropertiesFile* getPropertiesFile() const noexcept { return file.get(); }

    /** The options the settings object is made with (the framework's own saving off). */
    static juce::PropertiesFile::Options getFileOptions();

    /** The settings file: $XDG_CONFIG_HOME (or ~/.config)/wendmark-audio/Tamvira2.settings. */
    static juce::File getSettingsFileLocation();

    /** The user's documents: $XDG_DOCUMENTS_DIR, or ~/Documents. */
    static juce::File getUserDocumentsFolder();

    static constexpr const char* versionKey = "PluginVersion";
    static constexpr const char* erMorphingKey = "ER-Morphing";
    static constexpr const char* currentVersion = "2.0.0";
    static constexpr int saveDelayMs = 3000;
    /** Largest settings file read, in bytes; the program writes about 155. */
    static constexpr std::size_t maxFileBytes = 4096;
    /** Most tags ('<') a settings file read may have. */
    static constexpr int maxTags = 64;

private:
    /** Writes the file now, unless this content already failed to be written to it as it is. */
    bool save();
    juce::MemoryBlock createFileData() const;

    juce::File location;
    std::unique_ptr<juce::PropertiesFile> file;
    std::atomic<bool> erMorphing { false };
    std::atomic<juce::uint32> changeCount { 0 };
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<juce::uint32>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (TmvGlobalSettings)
};
} // namespace tmv
