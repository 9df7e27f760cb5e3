#include "StateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Marks the end of the private data the JUCE VST3 wrapper appends to the plug-in's own chunk:
// ... chunk, int64 0, private ValueTree, int64 size of that tree, this identifier.
constexpr const char* vst3PrivateDataIdentifier = "JUCEPrivateData";

/** Bytes of the JUCE wrapper's private trailer at the end of an IComponent stream; 0 when none. */
size_t vst3PrivateDataSize (const juce::MemoryBlock& stream)
{
    const auto identifierSize = std::strlen (vst3PrivateDataIdentifier);
    const auto size = stream.getSize();

    if (size < identifierSize + 2 * sizeof (juce::int64))
        return 0;

    const auto* bytes = static_cast<const char*> (stream.getData());

    if (std::memcmp (bytes + size - identifierSize, vst3PrivateDataIdentifier, identifierSize) != 0)
        return 0;

    juce::int64 privateSize = 0;
    std::memcpy (&privateSize, bytes + size - identifierSize - sizeof (juce::int64), sizeof (privateSize));
    privateSize = (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) privateSize);
    const auto trailer = (juce::uint64) privateSize + identifierSize + 2 * sizeof (juce::int64);

    return privateSize >= 0 && trailer <= size ? (size_t) trailer : 0;
}

bool extractVst3Chunk (const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
        return false;

    const auto* component = xml->getChildByName ("IComponent");

    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return false;

    chunk.setSize (chunk.getSize() - vst3PrivateDataSize (chunk));
    return true;
}

/** The character range of the wrapper's "StateString" literal inside the host's Turtle text,
    quotes excluded; false when there is none. */
bool findLv2StateLiteral (const juce::String& text, int& begin, int& end)
{
    // The wrapper stores its chunk as one Turtle string literal in JUCE's own base-64 form, an
    // alphabet without quotes, under "<plug-in URI>:StateString".
    const auto property = text.indexOf ("StateString>");

    if (property < 0)
        return false;

    const auto open = text.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');

    if (close < 0)
        return false;

    begin = open + 1;
    end = close;
    return true;
}

bool extractLv2Chunk (const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    const auto text = hostState.toString();
    int begin = 0, end = 0;
    return findLv2StateLiteral (text, begin, end) && chunk.fromBase64Encoding (text.substring (begin, end));
}

bool wrapVst3Chunk (const juce::MemoryBlock& frame, const juce::MemoryBlock& chunk, juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (frame.getData(), (int) frame.getSize());

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
        return false;

    auto* component = xml->getChildByName ("IComponent");
    juce::MemoryBlock stream;

    if (component == nullptr || ! stream.fromBase64Encoding (component->getAllSubText()))
        return false;

    // The frame's private trailer (the wrapper's own bypass and host data) goes after the new chunk.
    const auto trailer = vst3PrivateDataSize (stream);
    juce::MemoryBlock replaced (chunk);
    replaced.append (static_cast<const char*> (stream.getData()) + stream.getSize() - trailer, trailer);

    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());
    hostState.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
    return true;
}

bool wrapLv2Chunk (const juce::MemoryBlock& frame, const juce::MemoryBlock& chunk, juce::MemoryBlock& hostState)
{
    const auto text = frame.toString();
    int begin = 0, end = 0;

    if (! findLv2StateLiteral (text, begin, end))
        return false;

    // The host reads the blob back as a C string: no terminating zero in the block itself.
    const auto replaced = text.substring (0, begin) + chunk.toBase64Encoding() + text.substring (end);
    hostState.reset();
    hostState.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return true;
}
} // namespace

bool extractPluginChunk (PluginFormatKind format, const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    chunk.reset();
    return format == PluginFormatKind::vst3 ? extractVst3Chunk (hostState, chunk)
                                            : extractLv2Chunk (hostState, chunk);
}

bool wrapPluginChunk (PluginFormatKind format, const juce::MemoryBlock& frame, const juce::MemoryBlock& chunk,
                      juce::MemoryBlock& hostState)
{
    return format == PluginFormatKind::vst3 ? wrapVst3Chunk (frame, chunk, hostState)
                                            : wrapLv2Chunk (frame, chunk, hostState);
}

bool findGlobalPart (const juce::MemoryBlock& chunk, size_t& offset)
{
    constexpr size_t magicSize = 4;
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    const auto size = chunk.getSize();
    size_t position = magicSize;

    const auto readInt32 = [&] (juce::int32& value) {
        if (size - position < sizeof (juce::int32))
            return false;

        value = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + position);
        position += sizeof (juce::int32);
        return true;
    };

    juce::int32 count = 0;

    if (size < magicSize || ! readInt32 (count) || count < 0)
        return false;

    // Each pair is an int32 id and a value in juce::var's stream form, whose leading compressed
    // integer counts the bytes after it: a low-seven-bit byte count n <= 4, sign in bit 7, then
    // n magnitude bytes, least significant first. A value that runs past the end leaves the
    // boundary unknown.
    for (juce::int32 i = 0; i < count; ++i)
    {
        juce::int32 id = 0;

        if (! readInt32 (id) || position >= size)
            return false;

        const auto head = bytes[position++];
        const auto numBytes = (size_t) (head & 0x7f);

        if (numBytes > 4 || size - position < numBytes)
            return false;

        juce::uint64 magnitude = 0;

        for (size_t b = 0; b < numBytes; ++b)
            magnitude |= (juce::uint64) bytes[position + b] << (8 * b);

        position += numBytes;
        const auto negative = (head & 0x80) != 0;

        // A negative or zero size is a void value with nothing after it.
        if (! negative && magnitude > 0)
        {
            if (size - position < magnitude)
                return false;

            position += (size_t) magnitude;
        }
    }

    offset = position;
    return true;
}

juce::String hexHead (const juce::MemoryBlock& data, int maxBytes)
{
    juce::StringArray bytes;
    const auto count = juce::jmin ((size_t) juce::jmax (0, maxBytes), data.getSize());

    for (size_t i = 0; i < count; ++i)
        bytes.add (juce::String::toHexString ((int) static_cast<const juce::uint8*> (data.getData())[i]).paddedLeft ('0', 2));

    return bytes.joinIntoString (" ");
}
