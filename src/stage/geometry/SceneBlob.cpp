/*
 * Moves scene records between binary values and plain fields, and screens what is read. A decoder
 * first picks its bytes with blobToDecode, then checks the record count, and passes each field
 * through finiteOr or directionOr.
 */
#include "stage/geometry/SceneBlob.h"

#include <cmath>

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
    return value.getBinaryData();
}

const juce::MemoryBlock* blobToDecode (const juce::var& value, int minimumBytes)
{
    const auto* blob = blobToDecode (value);
    // minimumBytes must not be negative: the cast would make it huge and refuse every blob.
    return blob == nullptr || blob->getSize() < (size_t) minimumBytes ? nullptr : blob;
}

bool readSaneRecordCount (juce::MemoryInputStream& input, int recordBytes, int minimum, int maximum,
                          int& count) noexcept
{
    count = 0;
    if (input.getNumBytesRemaining() < 4 || recordBytes <= 0)
        return false;

    const auto declared = (std::int32_t) input.readInt();
    if (declared < minimum || declared > maximum)
        return false;

    // The product is formed in 64 bits: 134217728 records of 32 bytes make 4294967296, which an
    // int cannot hold. Bytes left over after the last record are accepted.
    if ((juce::int64) declared * recordBytes > input.getNumBytesRemaining())
        return false;

    count = (int) declared;
    return true;
}

juce::var blobVar (const juce::MemoryOutputStream& output)
{
    return juce::var (juce::MemoryBlock (output.getData(), output.getDataSize()));
}
Vector3 readVector (juce::InputStream& in)
{
    Vector3 v;
    // Separate statements fix the read order x, y, z.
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

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

Vector3 finiteOr (Vector3 value, Vector3 fallback) noexcept
{
    // One bad component replaces the whole vector, so stored and fallback values never mix.
    return std::isfinite (value.x) && std::isfinite (value.y) && std::isfinite (value.z) ? value : fallback;
}

Vector3 directionOr (Vector3 value, Vector3 fallback) noexcept
{
    // In float, as the stage normalises it: a squared length that underflows or overflows would
    // give NaN or a zero vector there.
    const float lengthSquared = value.x * value.x + value.y * value.y + value.z * value.z;
    // (1e-20, 0, 0) squares to about 1e-40, a subnormal float, and gives the fallback.
    return std::isnormal (lengthSquared) ? value : fallback;
}
} // namespace tmv
