/*
 * Picks the bytes a scene value decodes from, bounds record counts and moves vectors in and out of
 * streams.
 */
#include "stage/sources/SceneBlob.h"

namespace tmv
{
bool isEmptySceneValue (const juce::var& value)
{
    return value == juce::var();
}

const juce::MemoryBlock* blobToDecode (const juce::var& value)
{
    if (isEmptySceneValue (value))
        return nullptr;
    // The block stays inside the var, so the pointer is good only while value lives.
    return value.getBinaryData();
}

int boundedRecordCount (std::int32_t declaredCount, juce::MemoryInputStream& input, int recordBytes) noexcept
{
    if (declaredCount <= 0 || recordBytes <= 0)
        return 0;

    const auto remaining = input.getTotalLength() - input.getPosition();
    const auto wholeRecords = remaining > 0 ? remaining / recordBytes : 0;
    // With 60 bytes left and records of 28 bytes, a declared 10 becomes 2.
    return (int) juce::jmin ((juce::int64) declaredCount, wholeRecords);
}

juce::var blobVar (const juce::MemoryOutputStream& output)
{
    return juce::var (juce::MemoryBlock (output.getData(), output.getDataSize()));
}
Vector3 readVector (juce::InputStream& in)
{
    // Separate statements fix the order x, y, z, which function arguments would not.
    Vector3 v;
    v.x = in.readFloat();
    v.y = in.readFloat();
    v.z = in.readFloat();
    return v;
}

void writeVector (juce::OutputStream& out, Vector3 v)
{
    out.writeFloat (v.x);
    out.writeFloat (v.y);
    out.writeFloat (v.z);
}
} // namespace tmv
