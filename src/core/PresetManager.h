#pragma once

#include "core/PresetFile.h"
#include "state/AsyncParameterListener.h"
#include "state/ParameterSet.h"

#include <cstdint>

namespace tmv
{
/** Saves and loads the presets of one instance and keeps the record of its current preset,
    whose full path is the instance's "Preset" parameter. Follows "Preset" on its 100 ms timer.
    Message thread only. A failed save or load changes no parameter and not the record. */
class PresetManager : public AsyncParameterListener
{
public:
    /** Registers "Preset" with the set and follows it; construct while the owner builds the set. */
    explicit PresetManager (ParameterSet& instanceParameters);
    ~PresetManager() override;

    /** Writes the preset parameters and the current texts to the file (the preset extension
        appended when its name does not end in it: the caller's object changes) and sets "Preset" to its path. */
    juce::Result savePreset (juce::File& file);

    /** Saves under a name typed by the user: the name made a legal file name, dots kept, plus
        ".tmv2preset", in the presets folder. A name that leaves no file name is refused. */
    juce::Result savePresetNamed (const juce::String& name);

    /** Reads the file into the record and applies its parameters, except "Preset" and
        "PositionIndex"; a named or coloured instance keeps its name or colour. */
    juce::Result loadPreset (const juce::File& file);

    /** "Preset" changed: follow it. */
    void handleParameterChanges() override;

    /** Reloads the record when "Preset" names another file than the record's (paths compared as
        the file system does); the parameters are not touched, a failed load is ignored. A path
        that is not absolute here (a project from another system) names no file. */
    void refreshCurrentPreset();

    /** Reads the record again from the file "Preset" names, even when it is the record's file
        already (its texts were rewritten elsewhere); the parameters are not touched and a failed
        read keeps the record. */
    void reloadCurrentPreset();

    /** Every id of the set but "Preset" and "PositionIndex", in the set's iteration order. */
    void collectPresetParameterIds();

    const PresetFile& getCurrentPreset() const noexcept { return currentPreset; }
    const juce::Array<std::int32_t>& getPresetParameterIds() const noexcept { return presetIds; }

    /** The file a preset of this name is saved as, or no file when the name leaves none. */
    static juce::File getPresetFileForName (const juce::String& name);

    /** "Presets" in "wendmark-audio" in the user's documents (not created here). */
    static juce::File getPresetsFolder();

    static constexpr const char* presetExtension = "tmv2preset";

private:
    ParameterSet& parameters;
    PresetFile currentPreset;
    juce::Array<std::int32_t> presetIds;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace tmv
