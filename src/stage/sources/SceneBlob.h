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

/** The declared count of records of recordBytes each, bounded by the whole records left in the
    stream, so damaged counts never size an array beyond the blob; 0 for a negative count. */
int boundedRecordCount (std::int32_t declaredCount, juce::MemoryInputStream& input, int recordBytes) noexcept;

/** Three little-endian floats x, y, z, as every scene record stores a position or direction. */
Vector3 readVector (juce::InputStream& in);
void writeVector (juce::OutputStream& out, Vector3 v);

/** A binary var holding exactly the stream's bytes. */
juce::var blobVar (const juce::MemoryOutputStream& output);
} // namespace tmv
