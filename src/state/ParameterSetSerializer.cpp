/*
 * Converts a parameter set to and from bytes: a 32-bit count, then for each pair a 32-bit id and a
 * value record made of a compressed size, a marker byte and a payload. Reading has two stages:
 * parse decodes the whole stream without touching the set, then apply stores the pairs and
 * notifies, which is why a damaged stream changes nothing. With skipUnchanged on, read also
 * remembers the digest and the resulting values of the last good stream to recognise a repeat. The
 * set's lock is not taken here; the caller must hold it for the whole call.
 */
#include "state/ParameterSetSerializer.h"

#include "state/ParameterSet.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>
#include <limits>

namespace tmv
{
namespace
{
// These numbers are stored in the value records, so changing one makes existing streams decode as
// another kind or as void. Each boolean has its own marker and needs no payload.
enum ValueMarker : juce::uint8
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerText = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

/** Reads little-endian fields from a byte range and never past its end. */
class BoundedReader
{
public:
    BoundedReader (const juce::uint8* begin, std::size_t size) noexcept : data (begin), size (size) {}

    std::size_t remaining() const noexcept { return size - position; }
    std::size_t getPosition() const noexcept { return position; }

    bool readByte (juce::uint8& out) noexcept
    {
        if (remaining() < 1)
            return false;

        out = data[position++];
        return true;
    }

    bool readInt32 (std::int32_t& out) noexcept
    {
        const juce::uint8* p;

        if (! take (4, p))
            return false;

        out = (std::int32_t) juce::ByteOrder::littleEndianInt (p);
        return true;
    }

    bool readInt64 (juce::int64& out) noexcept
    {
        const juce::uint8* p;

        if (! take (8, p))
            return false;

        out = (juce::int64) juce::ByteOrder::littleEndianInt64 (p);
        return true;
    }

    bool readDouble (double& out) noexcept
    {
        juce::int64 bits;

        if (! readInt64 (bits))
            return false;

        std::memcpy (&out, &bits, sizeof (out));
        return true;
    }

    /** The var stream's compressed integer: a length byte (bit 7 = negative, low bits = 0..4
        magnitude bytes), then the magnitude, least significant byte first. */
    bool readCompressedInt (juce::int64& out) noexcept
    {
        juce::uint8 lengthByte;

        if (! readByte (lengthByte))
            return false;

        const int numBytes = lengthByte & 0x7f;

        // At most four bytes keep the magnitude within 4294967295, so neither the shifts nor the
        // negation below can overflow 64 bits.
        if (numBytes > 4)
            return false;

        const juce::uint8* p;

        if (! take ((std::size_t) numBytes, p))
            return false;

        juce::int64 magnitude = 0;

        // Runs from the most significant byte down: 300 is stored as 0x02, 0x2c, 0x01 and is built
        // as 1, then 1 * 256 + 44.
        for (int i = numBytes; --i >= 0;)
            magnitude = (magnitude << 8) | p[i];

        out = (lengthByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    // Hands out a pointer into the source bytes, not a copy, so it is valid only as long as they
    // are. On failure neither out nor the position changes; taking 0 bytes succeeds even at the
    // end.
    bool take (std::size_t numBytes, const juce::uint8*& out) noexcept
    {
        if (remaining() < numBytes)
            return false;

        out = data + position;
        position += numBytes;
        return true;
    }

private:
    const juce::uint8* data;
    std::size_t size;
    std::size_t position = 0;
};

/** Text from bytes that are not all UTF-8 (a Latin-1 name written by another program): every
    sequence that is UTF-8 is kept, every other one becomes one U+FFFD, so one stray byte costs
    one character instead of the whole stream. */
juce::String decodeUtf8Leniently (const char* text, std::size_t numBytes)
{
    static const char replacement[] = "\xef\xbf\xbd";
    juce::MemoryOutputStream cleaned (numBytes + 16);

    for (std::size_t i = 0; i < numBytes;)
    {
        const auto lead = (juce::uint8) text[i];
        // clang-format off
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xc0 && lead < 0xe0 ? 2
                                 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf8 ? 4 : 0;
        // clang-format on
        std::size_t continuations = 0;

        // Counts only the continuation bytes that are present, so a sequence cut short stops where
        // it breaks off. For 0xe9 followed by 't', length is 3 and continuations 0: 0xe9 alone is
        // replaced and 't' is read next.
        while (length > 1 && continuations < length - 1 && i + 1 + continuations < numBytes
               && ((juce::uint8) text[i + 1 + continuations] & 0xc0) == 0x80)
            ++continuations;

        // Length is 0 for a stray continuation byte or a lead byte of 0xf8 and above; such a byte
        // is replaced on its own.
        if (length != 0 && continuations + 1 == length
            && juce::CharPointer_UTF8::isValidString (text + i, (int) length))
        {
            cleaned.write (text + i, length);
            i += length;
        }
        else
        {
            // The lead byte and the continuation bytes it began stand for one character.
            cleaned.write (replacement, sizeof (replacement) - 1);
            i += 1 + continuations;
        }
    }

    return juce::String::fromUTF8 (static_cast<const char*> (cleaned.getData()), (int) cleaned.getDataSize());
}

bool readValue (BoundedReader& reader, juce::var& out, int depth);

// The payload gets a reader of its own, so a damaged field cannot run into the next record, and
// bytes beyond what the kind needs are ignored. False means damage and makes parse drop the whole
// stream; an unknown marker does not count as damage.
bool decodePayload (juce::uint8 marker, const juce::uint8* payload, std::size_t payloadSize, juce::var& out, int depth)
{
    BoundedReader reader (payload, payloadSize);

    switch (marker)
    {
        case markerInt:
        {
            std::int32_t v;
            if (! reader.readInt32 (v))
                return false;
            out = (int) v;
            return true;
        }
        // clang-format off
        case markerBoolTrue:  out = true; return true;
        case markerBoolFalse: out = false; return true;
        // clang-format on
        case markerDouble:
        {
            double v;
            if (! reader.readDouble (v))
                return false;
            out = v;
            return true;
        }
        case markerText:
        {
            const auto* text = reinterpret_cast<const char*> (payload);
            const auto* end = static_cast<const char*> (std::memchr (text, 0, payloadSize));
            // Text ends at the first zero byte, or with the payload when there is none; anything
            // after the zero is dropped.
            const auto length = end != nullptr ? (std::size_t) (end - text) : payloadSize;

            if (length > (std::size_t) std::numeric_limits<int>::max())
                return false;

            if (juce::CharPointer_UTF8::isValidString (text, (int) length))
                out = juce::String::fromUTF8 (text, (int) length);
            else
                out = decodeUtf8Leniently (text, length);

            return true;
        }
        case markerInt64:
        {
            juce::int64 v;
            if (! reader.readInt64 (v))
                return false;
            out = v;
            return true;
        }
        case markerArray:
        {
            juce::int64 count;

            // Every element takes at least one byte, so a count beyond the payload is damage.
            if (depth >= ParameterSetSerializer::maxArrayDepth || ! reader.readCompressedInt (count)
                || count < 0 || (juce::uint64) count > reader.remaining())
                return false;

            // Filled apart from out, which is assigned only once the last element has decoded.
            juce::Array<juce::var> elements;
            elements.ensureStorageAllocated ((int) count);

            for (juce::int64 i = 0; i < count; ++i)
            {
                juce::var element;

                if (! readValue (reader, element, depth + 1))
                    return false;

                elements.add (std::move (element));
            }

            out = std::move (elements);
            return true;
        }
        case markerBinary:
            out = juce::MemoryBlock (payload, payloadSize);
            return true;
        default:
            // A kind this program does not know: skipped, read as void.
            out = juce::var();
            return true;
    }
}

bool readValue (BoundedReader& reader, juce::var& out, int depth)
{
    juce::int64 size;

    if (! reader.readCompressedInt (size) || size < 0 || (juce::uint64) size > reader.remaining())
        return false;

    if (size == 0)
    {
        out = juce::var();
        return true;
    }

    const juce::uint8* bytes;
    // Cannot fail, since size was checked against the remaining bytes; size is at least 1 here, so
    // bytes[0] exists.
    reader.take ((std::size_t) size, bytes);
    return decodePayload (bytes[0], bytes + 1, (std::size_t) size - 1, out, depth);
}
} // namespace

//==============================================================================
ParameterSetSerializer::ParameterSetSerializer (ParameterSet& owner, ParameterListenerList& listenerList)
    : set (owner), listeners (listenerList)
{
}

// Each branch writes the size first, counting the marker and the payload but not the size field
// itself: an int gives 5 for 1 + 4 bytes. A kind without a branch is written as size 0 and comes
// back as void.
void ParameterSetSerializer::writeValue (juce::OutputStream& output, const juce::var& value)
{
    if (value.isInt())
    {
        output.writeCompressedInt (5);
        output.writeByte ((char) markerInt);
        output.writeInt ((int) value);
    }
    else if (value.isBool())
    {
        output.writeCompressedInt (1);
        output.writeByte ((char) ((bool) value ? markerBoolTrue : markerBoolFalse));
    }
    else if (value.isDouble())
    {
        output.writeCompressedInt (9);
        output.writeByte ((char) markerDouble);
        output.writeDouble ((double) value);
    }
    else if (value.isInt64())
    {
        output.writeCompressedInt (9);
        output.writeByte ((char) markerInt64);
        output.writeInt64 ((juce::int64) value);
    }
    else if (value.isString())
    {
        // Re-encoded, not copied: a text read from non-shortest UTF-8 keeps those bytes inside,
        // and its size must match what is written.
        const auto text = value.toString();
        const auto numBytes = text.getNumBytesAsUTF8();
        juce::HeapBlock<char> utf8 (numBytes + 1);
        text.copyToUTF8 (utf8.get(), numBytes + 1);
        // The 2 stands for the marker and the closing zero: the text ab gives size 4, then marker,
        // a, b, 0.
        output.writeCompressedInt ((int) numBytes + 2);
        output.writeByte ((char) markerText);
        output.write (utf8.get(), numBytes + 1);
    }
    else if (auto* block = value.getBinaryData())
    {
        output.writeCompressedInt ((int) block->getSize() + 1);
        output.writeByte ((char) markerBinary);
        output.write (block->getData(), block->getSize());
    }
    else if (auto* array = value.getArray())
    {
        // The elements go to a stream of their own because the size comes first and depends on
        // their encoding. An array holding just true takes 2 bytes for the count and 3 for the
        // element, so the size written is 6.
        juce::MemoryOutputStream elements;
        elements.writeCompressedInt (array->size());

        for (auto& element : *array)
            writeValue (elements, element);

        output.writeCompressedInt ((int) elements.getDataSize() + 1);
        output.writeByte ((char) markerArray);
        output.write (elements.getData(), elements.getDataSize());
    }
    else
    {
        output.writeCompressedInt (0);
    }
}

void ParameterSetSerializer::write (juce::OutputStream& output) const
{
    output.writeInt (set.size());

    set.forEachValue ([&output] (std::int32_t id, const juce::var& value) {
        output.writeInt (id);
        writeValue (output, value);
    });
}

void ParameterSetSerializer::writeIds (juce::OutputStream& output, const juce::Array<std::int32_t>& ids) const
{
    // The count comes first in the output but is known only after absent ids are skipped, so the
    // pairs are gathered here. An id listed twice is written twice.
    juce::MemoryOutputStream pairs;
    int count = 0;

    for (auto id : ids)
    {
        if (! set.contains (id))
            continue;

        pairs.writeInt (id);
        writeValue (pairs, set.findValue (id));
        ++count;
    }

    output.writeInt (count);
    output.write (pairs.getData(), pairs.getDataSize());
}

ParsedParameterStream ParameterSetSerializer::parse (const void* data, std::size_t numBytes)
{
    ParsedParameterStream parsed;

    // No data is a complete stream without pairs, not damage: in state mode apply then stores
    // nothing but still calls the listeners.
    if (data == nullptr || numBytes == 0)
    {
        parsed.complete = true;
        return parsed;
    }

    BoundedReader reader (static_cast<const juce::uint8*> (data), numBytes);
    std::int32_t count;

    if (! reader.readInt32 (count) || count < 0)
        return parsed;

    // Each pair takes at least five bytes; the loop ends with the bytes, whatever the count says.
    parsed.pairs.ensureStorageAllocated ((int) juce::jmin ((std::size_t) count, reader.remaining() / 5));

    for (std::int32_t i = 0; i < count; ++i)
    {
        std::int32_t id;
        juce::var value;

        if (! reader.readInt32 (id) || ! readValue (reader, value, 0))
        {
            parsed.pairs.clear();
            return parsed;
        }

        parsed.pairs.add ({ id, std::move (value) });
    }

    // Bytes after the last counted pair are not an error; bytesUsed tells where they begin.
    parsed.bytesUsed = reader.getPosition();
    parsed.complete = true;
    return parsed;
}

void ParameterSetSerializer::setStoredValueCheck (std::int32_t id, StoredValueCheck check)
{
    // Removing first keeps at most one check per id, so accepts can stop at its first match; a
    // null check just removes. The loop runs backwards because remove shifts later entries down.
    for (int i = storedValueChecks.size(); --i >= 0;)
        if (storedValueChecks.getReference (i).first == id)
            storedValueChecks.remove (i);

    if (check != nullptr)
        storedValueChecks.add ({ id, check });
}

bool ParameterSetSerializer::accepts (std::int32_t id, const juce::var& value) const
{
    for (const auto& entry : storedValueChecks)
        if (entry.first == id)
            return entry.second (value);
    return true;
}

// Compares as encoded bytes, so a change of type counts as a change even when the number is the
// same.
juce::MemoryBlock ParameterSetSerializer::valuesInForce (const juce::Array<std::int32_t>& ids) const
{
    juce::MemoryOutputStream out;
    writeIds (out, ids);
    return out.getMemoryBlock();
}

// Ids the set does not hold are skipped, so a stream cannot add parameters; of repeated ids the
// last accepted value stays. In preset mode the listeners of an id run right after its pair is
// stored, while later pairs still have their old values; in state mode everything is stored before
// the listeners run.
void ParameterSetSerializer::apply (const ParsedParameterStream& parsed, ParameterReadMode mode)
{
    if (! parsed.complete)
        return;

    for (auto& pair : parsed.pairs)
    {
        if (! set.contains (pair.first) || ! accepts (pair.first, pair.second))
            continue;

        set.storeValue (pair.first, pair.second);

        if (mode == ParameterReadMode::preset)
            listeners.notifyParameter (pair.first);
    }

    if (mode == ParameterReadMode::state)
    {
        listeners.notifyAll();
        listeners.purgeRemovedIfFlagged();
    }
}

bool ParameterSetSerializer::read (const void* data, std::size_t numBytes, ParameterReadMode mode)
{
    if (skipUnchanged)
    {
        // A null pointer is hashed as empty data, since parse treats the two alike.
        const auto digest = data != nullptr ? juce::MD5 (data, numBytes).getRawChecksumData()
                                            : juce::MD5 (juce::MemoryBlock()).getRawChecksumData();

        // Equal bytes are skipped only while what they put in force still is: an edit since then
        // must not survive a restore of the same state.
        if (std::memcmp (digest.getData(), lastDigest, sizeof (lastDigest)) == 0 && valuesInForce (lastIds) == lastValues)
            return true;

        const auto parsed = parse (data, numBytes);

        // Leaves the digest, ids and values of the last good stream in place, so a repeat of that
        // one can still be skipped.
        if (! parsed.complete)
            return false;

        std::memcpy (lastDigest, digest.getData(), sizeof (lastDigest));
        apply (parsed, mode);

        lastIds.clearQuick();
        for (const auto& pair : parsed.pairs)
            if (set.contains (pair.first))
                lastIds.addIfNotAlreadyThere (pair.first);
        // Read back from the set rather than taken from the stream, because a check may have
        // refused a value or a repeated id replaced it.
        lastValues = valuesInForce (lastIds);
        return true;
    }

    const auto parsed = parse (data, numBytes);
    apply (parsed, mode);
    return parsed.complete;
}
} // namespace tmv
