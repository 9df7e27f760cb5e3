#include "StateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Marks the end of the private data the JUCE VST3 wrapper appends to the plug-in's own chunk:
// ... chunk, int64 0, private ValueTree, int64 size of that tree, this identifier.
constexpr const char* vst3PrivateDataIdentifier = "JUCEPrivateData";

void stripVst3PrivateData (juce::MemoryBlock& stream)
{
    const auto identifierSize = std::strlen (vst3PrivateDataIdentifier);
    const auto size = stream.getSize();

    if (size < identifierSize + 2 * sizeof (juce::int64))
        return;

    const auto* bytes = static_cast<const char*> (stream.getData());

    if (std::memcmp (bytes + size - identifierSize, vst3PrivateDataIdentifier, identifierSize) != 0)
        return;

    juce::int64 privateSize = 0;
    std::memcpy (&privateSize, bytes + size - identifierSize - sizeof (juce::int64), sizeof (privateSize));
    privateSize = (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) privateSize);
    const auto trailer = (juce::uint64) privateSize + identifierSize + 2 * sizeof (juce::int64);

    if (privateSize >= 0 && trailer <= size)
        stream.setSize (size - (size_t) trailer);
}

bool extractVst3Chunk (const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
        return false;

    const auto* component = xml->getChildByName ("IComponent");

    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return false;

    stripVst3PrivateData (chunk);
    return true;
}

bool extractLv2Chunk (const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    // The wrapper stores its chunk as one Turtle string literal in JUCE's own base-64 form, an
    // alphabet without quotes, under "<plug-in URI>:StateString".
    const auto text = hostState.toString();
    const auto property = text.indexOf ("StateString>");

    if (property < 0)
        return false;

    const auto open = text.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');

    if (close < 0)
        return false;

    return chunk.fromBase64Encoding (text.substring (open + 1, close));
}
} // namespace

bool extractPluginChunk (PluginFormatKind format, const juce::MemoryBlock& hostState, juce::MemoryBlock& chunk)
{
    chunk.reset();
    return format == PluginFormatKind::vst3 ? extractVst3Chunk (hostState, chunk)
                                            : extractLv2Chunk (hostState, chunk);
}

juce::String hexHead (const juce::MemoryBlock& data, int maxBytes)
{
    juce::StringArray bytes;
    const auto count = juce::jmin ((size_t) juce::jmax (0, maxBytes), data.getSize());

    for (size_t i = 0; i < count; ++i)
        bytes.add (juce::String::toHexString ((int) static_cast<const juce::uint8*> (data.getData())[i]).paddedLeft ('0', 2));

    return bytes.joinIntoString (" ");
}
