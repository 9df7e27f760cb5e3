#pragma once

#include "stage/geometry/Geometry.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** Whether a scene parameter value is the empty value. The comparison keeps the value on the left
    (value == void), so an int 0, a false bool, a 0.0 double and an empty text count as empty too,
    as they always have; the reversed comparison would not. */
bool isEmptySceneValue (const juce::var& value);

/** The bytes a scene record decodes, or nullptr when it decodes to its defaults instead: for the
    empty value and for a value of another kind than a memory block (damaged or foreign data). */
const juce::MemoryBlock* blobToDecode (const juce::var& value);
/** As above, and nullptr too for a blob shorter than minimumBytes (a record's fixed part cut short). */
const juce::MemoryBlock* blobToDecode (const juce::var& value, int minimumBytes);

/** Reads an int32 record count into count and tells whether a record may be decoded with it:
    false when the count is cut short, lies outside minimum..maximum, or promises more whole
    records of recordBytes than the stream has left. A refused record is not decoded at all. */
bool readSaneRecordCount (juce::MemoryInputStream& input, int recordBytes, int minimum, int maximum,
                          int& count) noexcept;

/** Three little-endian floats x, y, z, as every scene record stores a position or direction. */
Vector3 readVector (juce::InputStream& in);
void writeVector (juce::OutputStream& out, Vector3 v);

/** Stored fields as the signal path may use them: a field that is not a finite number (damaged
    data; nothing this program writes) gives the field's default instead. */
float finiteOr (float value, float fallback) noexcept;
Vector3 finiteOr (Vector3 value, Vector3 fallback) noexcept;
/** As above, and a vector too short or too long to normalise in float also gives the fallback. */
Vector3 directionOr (Vector3 value, Vector3 fallback) noexcept;

/** A binary var holding exactly the stream's bytes. */
juce::var blobVar (const juce::MemoryOutputStream& output);
} // namespace tmv
