#pragma once

#include "support/TestSupport.h"

#include "core/PresetFile.h"
#include "core/PresetManager.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

namespace presettest
{
/** A fresh presets folder under the test home, removed again afterwards. */
struct PresetTree
{
    PresetTree()
    {
        tmv::defineParameters();    // a test may write presets before any processor exists
        root.deleteRecursively();
        root.createDirectory();
    }

    ~PresetTree() { root.deleteRecursively(); }

    /** Writes a preset at the path below the presets folder whose data sets "Output Gain". */
    juce::File add (const juce::String& relativePath, double outputGain = 0.0, const juce::String& library = {}) const
    {
        tmv::ParameterSet set;
        set.addParameter (tmv::Parameters::outputGain);
        set.setValue (tmv::Parameters::outputGain, outputGain, false);
        juce::MemoryOutputStream stream;
        set.writeLocked (stream);

        tmv::PresetFile record;
        record.setFileExtension (tmv::PresetManager::presetExtension);
        record.setData (stream.getMemoryBlock());
        record.setInstrument ("Instrument of " + relativePath);
        record.setLibrary (library);
        auto file = root.getChildFile (relativePath);
        record.save (file);
        return file;
    }

    const juce::File root = tmv::PresetManager::getPresetsFolder();
};

/** The record a preset file holds now, with the "Output Gain" its data sets. */
struct ReadBack
{
    explicit ReadBack (const juce::File& file)
    {
        record.setFileExtension (tmv::PresetManager::presetExtension);
        ok = record.load (file).wasOk();

        if (ok)
        {
            tmv::ParameterSet set;
            set.addParameter (tmv::Parameters::outputGain);
            set.readLocked (record.getData().getData(), record.getData().getSize(), tmv::ParameterReadMode::preset);
            outputGain = set.getDouble (tmv::Parameters::outputGain);
        }
    }

    tmv::PresetFile record;
    bool ok = false;
    double outputGain = 0.0;
};
} // namespace presettest
