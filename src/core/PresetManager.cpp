/*
 * Turns an instance's parameter values into preset files and back. Saving serialises the listed
 * ids into a copy of the current record, writes that to disk and then adopts the copy; loading
 * reads the file into the record and applies its stream to the set. Both end by storing the path
 * in "Preset", which the timer callback compares with the record's file, so a path changed
 * elsewhere brings the record along.
 */
#include "core/PresetManager.h"

#include "state/ParameterTable.h"
#include "state/TmvGlobalSettings.h"

namespace tmv
{
namespace
{
bool isPresetOnlyId (std::int32_t id) noexcept
{
    return id == Parameters::preset.id || id == Parameters::positionIndex.id;
}
} // namespace

PresetManager::PresetManager (ParameterSet& instanceParameters)
    : parameters (instanceParameters)
{
    // The extension comes first: the record refuses files without it, and the refresh below may
    // load one straight away.
    currentPreset.setFileExtension (presetExtension);
    parameters.addParameter (Parameters::preset);
    refreshCurrentPreset();
    addParameterId (Parameters::preset.id);
    parameters.getListeners().addListener (this);
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetsFolder()
{
    return TmvGlobalSettings::getUserDocumentsFolder().getChildFile ("wendmark-audio").getChildFile ("Presets");
}

juce::File PresetManager::getPresetFileForName (const juce::String& name)
{
    // The legal name has no separators, so it cannot climb out of the folder; checked anyway.
    const auto legalName = juce::File::createLegalFileName (name);
    const auto folder = getPresetsFolder();

    if (legalName.isEmpty())
        return {};

    // Appended even when the name has dots: "Hall 1.5" becomes "Hall 1.5.tmv2preset".
    const auto target = folder.getChildFile (legalName + "." + presetExtension);
    return target.getParentDirectory() == folder ? target : juce::File();
}

void PresetManager::collectPresetParameterIds()
{
    presetIds.clear();

    for (auto id : parameters.getIdsInOrder())
        if (! isPresetOnlyId (id))
            presetIds.add (id);
}

juce::Result PresetManager::savePreset (juce::File& file)
{
    // The id list is built on the first save and reused, so a parameter added to the set later is
    // not written until collectPresetParameterIds runs again.
    if (presetIds.isEmpty())
        collectPresetParameterIds();

    juce::MemoryOutputStream stream;
    parameters.writeIdsLocked (stream, presetIds);

    // Saved from a copy: a failed save leaves the record as it was.
    auto candidate = currentPreset;
    candidate.setData (stream.getMemoryBlock());
    const auto result = candidate.save (file);

    if (result.failed())
        return result;

    currentPreset = candidate;
    // Set after the record has taken over the file, so the next refresh finds equal paths and does
    // not read it again.
    parameters.setValue (Parameters::preset, file.getFullPathName());
    return result;
}

juce::Result PresetManager::savePresetNamed (const juce::String& name)
{
    auto file = getPresetFileForName (name);

    if (file == juce::File())
        return juce::Result::fail (PresetFile::noWritePermission);

    return savePreset (file);
}

juce::Result PresetManager::loadPreset (const juce::File& file)
{
    const auto result = currentPreset.load (file);

    if (result.failed())
        return result;

    // Read before the preset is applied, which may overwrite both values.
    const auto keptColour = parameters.getValue (Parameters::pluginInstanceColor);
    const auto keptName = parameters.getValue (Parameters::pluginInstanceName);

    // The record was only accepted with a complete stream; a hand-made preset must not move the
    // instance in the ensemble or point it at another preset.
    auto parsed = ParameterSetSerializer::parse (currentPreset.getData().getData(), currentPreset.getData().getSize());
    parsed.pairs.removeIf ([] (const std::pair<std::int32_t, juce::var>& pair) { return isPresetOnlyId (pair.first); });

    {
        const ScopedParameterWrite sl (parameters.getLock());
        parameters.getSerializer().apply (parsed, ParameterReadMode::preset);
    }

    parameters.setValue (Parameters::preset, file.getFullPathName());

    // A kept value equal to the default counts as not chosen, so the preset's colour stays; a
    // different one is written back over it.
    if (keptColour != Parameters::pluginInstanceColor.getDefaultValue())
        parameters.setValue (Parameters::pluginInstanceColor, keptColour);

    if (keptName != Parameters::pluginInstanceName.getDefaultValue())
        parameters.setValue (Parameters::pluginInstanceName, keptName);

    return juce::Result::ok();
}

void PresetManager::handleParameterChanges()
{
    refreshCurrentPreset();
}

namespace
{
/** The file a "Preset" text names; a path that is not absolute here names none. */
juce::File presetFileOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

void PresetManager::refreshCurrentPreset()
{
    const auto file = presetFileOf (parameters.getString (Parameters::preset));

    // With an empty or foreign path the load fails and the record keeps its last preset.
    if (file != currentPreset.getFile())
        currentPreset.load (file);
}

void PresetManager::reloadCurrentPreset()
{
    currentPreset.load (presetFileOf (parameters.getString (Parameters::preset)));
}
} // namespace tmv
