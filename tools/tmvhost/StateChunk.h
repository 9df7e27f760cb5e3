#pragma once

#include "HostOptions.h"

#include <juce_core/juce_core.h>

/** Unwraps the plug-in's own state chunk (what its getStateInformation wrote) from the state blob
    a JUCE host gives for the format: for VST3 the IComponent stream inside the host's
    "VST3PluginState" XML, less the JUCE wrapper's private trailer; for LV2 the wrapper's
    "StateString" property inside the host's Turtle text. False when the blob has neither form. */
bool extractPluginChunk (PluginFormatKind format, const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk);

/** The inverse of extractPluginChunk: hostState becomes frame (a host-level state of the same
    plug-in in the same format, such as an instance's current one) with its chunk replaced by
    chunk; for VST3 the wrapper's private trailer of frame is kept. False when frame has neither form. */
bool wrapPluginChunk (PluginFormatKind format, const juce::MemoryBlock& frame, const juce::MemoryBlock& chunk,
                      juce::MemoryBlock& hostState);

/** Where the global part of a plug-in chunk starts: after the 4-byte magic and the instance
    part's set stream (int32 count, then count times an int32 id and a value in juce::var's
    stream form). False when the instance part is cut short or its count is negative. */
bool findGlobalPart (const juce::MemoryBlock& chunk, size_t& offset);

/** The first maxBytes bytes as two-digit lower-case hex separated by spaces. */
juce::String hexHead (const juce::MemoryBlock& data, int maxBytes);
