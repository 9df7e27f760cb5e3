#pragma once

#include "HostOptions.h"

#include <juce_core/juce_core.h>

/** Unwraps the plug-in's own state chunk (what its getStateInformation wrote) from the state blob
    a JUCE host gives for the format: for VST3 the IComponent stream inside the host's
    "VST3PluginState" XML, less the JUCE wrapper's private trailer; for LV2 the wrapper's
    "StateString" property inside the host's Turtle text. False when the blob has neither form. */
bool extractPluginChunk (PluginFormatKind format, const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk);

/** The first maxBytes bytes as two-digit lower-case hex separated by spaces. */
juce::String hexHead (const juce::MemoryBlock& data, int maxBytes);
