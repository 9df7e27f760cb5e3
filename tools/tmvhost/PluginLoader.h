#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Finds a plug-in in a built VST3 or LV2 bundle and creates instances of it; message thread.
    LV2 plug-ins are looked up by URI in the format manager's own LV2 format object, whose lilv
    world must have loaded the bundle's folder first; every instance comes from that one object. */
class PluginLoader
{
public:
    /** Holds only the one format asked for: an LV2 format object alone scans the system's LV2
        folders and unpacks its bundled LV2 vocabulary (.ttl) files into the temporary folder. */
    explicit PluginLoader (PluginFormatKind format);

    /** Locates the plug-in: a VST3 bundle path, an LV2 bundle folder or an LV2 URI. */
    bool findDescription (const juce::String& location, juce::PluginDescription& description, juce::String& error);

    /** Creates one instance at the given sample rate in Hz and largest block in samples. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize,
                                                               juce::String& error);

private:
    bool findVst3 (const juce::String& location, juce::PluginDescription& description, juce::String& error);
    bool findLv2 (const juce::String& location, juce::PluginDescription& description, juce::String& error);

    PluginFormatKind kind;
    juce::AudioPluginFormatManager formats;
};

/** Reads the URI of the first plug-in an LV2 bundle's manifest.ttl declares; empty when none. */
juce::String findLv2UriInBundle (const juce::File& bundle);
