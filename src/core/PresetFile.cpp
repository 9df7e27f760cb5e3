/*
 * Saves and loads a preset as a single XML element packed into a zlib stream, with the parameter
 * data as base-64 text in an attribute. Saving builds the XML, compresses it and replaces the
 * target file. Loading runs the same path backwards, with a size, checksum or format check at each
 * stage before the next one gets the bytes. The members change only after the last check, so a
 * failed load leaves the preset as it was.
 */
#include "core/PresetFile.h"

#include "state/CheckedFileWriter.h"
#include "state/ParameterSetSerializer.h"
#include "state/RegularFileReader.h"
#include "state/XmlTextCheck.h"

namespace tmv
{
namespace
{
// Both are zlib's own parameters: 15 bits mean a 32 KiB window with a zlib header, and -1 selects
// the library's default level.
constexpr int zlibWindowBits = 15;
constexpr int defaultCompressionLevel = -1;

/** Value of one character of JUCE's base-64 table ".A-Za-z0-9+", or -1. */
int base64Value (juce::juce_wchar c) noexcept
{
    // clang-format off
    if (c == '.')              return 0;
    if (c >= 'A' && c <= 'Z')  return 1 + (int) (c - 'A');
    if (c >= 'a' && c <= 'z')  return 27 + (int) (c - 'a');
    if (c >= '0' && c <= '9')  return 53 + (int) (c - '0');
    if (c == '+')              return 63;
    // clang-format on
    return -1;
}

juce::uint32 adler32 (const juce::uint8* bytes, std::size_t numBytes) noexcept
{
    // The largest prime below 65536. Reducing at each step keeps both sums within 16 bits, so they
    // fit the packed result. The single byte 97 gives a = 98 and b = 98, hence 0x00620062; no
    // bytes at all give 1.
    constexpr juce::uint32 modulus = 65521;
    juce::uint32 a = 1, b = 0;

    for (std::size_t i = 0; i < numBytes; ++i)
    {
        a = (a + bytes[i]) % modulus;
        b = (b + a) % modulus;
    }

    return (b << 16) | a;
}

/** RFC 1950 header: deflate, window up to 32 KiB, check bits, no preset dictionary. */
bool isZlibHeader (const juce::uint8* bytes) noexcept
{
    const auto cmf = bytes[0], flg = bytes[1];
    // The common header 0x78 0x9c passes: the low four bits are 8, the high four are 7, bit 0x20
    // is clear, and 0x789c = 30876 = 31 * 996.
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0 && ((cmf << 8) | flg) % 31 == 0;
}

/** Inflates a whole zlib stream of at most maxBytes. The Adler-32 in the last four bytes must be
    that of the inflated text: a stream cut short, followed by other bytes or damaged inside ends
    with something else there. */
bool inflateWhole (const juce::uint8* bytes, std::size_t numBytes, std::size_t maxBytes, juce::MemoryBlock& out)
{
    // Two header bytes and four checksum bytes are the least a stream can have; testing this first
    // keeps the header test and the trailer read inside the buffer.
    if (numBytes < 6 || ! isZlibHeader (bytes))
        return false;

    juce::MemoryInputStream source (bytes, numBytes, false);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream text;
    char chunk[8192];

    for (;;)
    {
        const auto n = inflater.read (chunk, (int) sizeof (chunk));

        if (n <= 0)
            break;

        // Tested before the chunk is stored, so a small file that expands enormously is given up
        // at the limit instead of filling memory.
        if (text.getDataSize() + (std::size_t) n > maxBytes)
            return false;

        text.write (chunk, (std::size_t) n);
    }

    const auto* inflated = static_cast<const juce::uint8*> (text.getData());
    // zlib stores the checksum with its most significant byte first, whatever the machine's byte
    // order.
    const auto trailer = juce::ByteOrder::bigEndianInt (bytes + numBytes - 4);

    if (adler32 (inflated, text.getDataSize()) != trailer)
        return false;

    out = text.getMemoryBlock();
    return true;
}
} // namespace

PresetFile::PresetFile() = default;

void PresetFile::setFileExtension (const juce::String& newExtension)
{
    if (newExtension.isEmpty())
        return;

    // Dots and spaces are dropped, so ".My Ext" becomes "myext"; the dot is added back when a file
    // name is built.
    const auto legal = juce::File::createLegalFileName (newExtension.removeCharacters (". ").toLowerCase());

    // An extension of nothing would match every file without one.
    if (legal.isNotEmpty())
        extension = legal;
}

juce::MemoryBlock PresetFile::createFileData() const
{
    juce::MemoryOutputStream compressed;

    {
        juce::GZIPCompressorOutputStream zlib (compressed, defaultCompressionLevel, zlibWindowBits);
        toXml()->writeTo (zlib, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        // Flushing a JUCE compressor also ends the zlib stream and writes its checksum, so it has
        // to happen before the memory is copied out.
        zlib.flush();
    }

    return compressed.getMemoryBlock();
}

juce::Result PresetFile::save (juce::File& target)
{
    if (target == juce::File())
        return juce::Result::fail (noWritePermission);

    // The caller's File is changed too, so it learns the name with the extension, even if writing
    // then fails.
    target = getSaveTarget (target);

    if (! replaceWithCheckedCopy (target, createFileData()))
        return juce::Result::fail (noWritePermission);

    file = target;
    return juce::Result::ok();
}

juce::File PresetFile::getSaveTarget (const juce::File& target) const
{
    // Appended, not swapped: "Strings v1.2" must not become "Strings v1.<extension>".
    if (target == juce::File() || target.hasFileExtension (extension))
        return target;

    return target.getSiblingFile (target.getFileName() + "." + extension);
}

bool PresetFile::hasReadableName (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    return juce::CharPointer_UTF8::isValidString (path.toRawUTF8(), (int) path.getNumBytesAsUTF8());
}

juce::Result PresetFile::load (const juce::File& source)
{
    if (! hasReadableName (source))
        return juce::Result::fail (unreadableName);

    if (! source.hasFileExtension (extension))
        return juce::Result::fail (notAPresetFile);

    // A FIFO or device with a preset's name is refused unopened: opening one could block the
    // message thread until another program writes to it.
    juce::MemoryBlock bytes;
    const auto read = readRegularFile (source, maxFileBytes, bytes);

    if (read == RegularFileRead::tooLarge)
        return juce::Result::fail (notAPresetFile);

    if (read != RegularFileRead::ok)
        return juce::Result::fail (cannotOpen);

    const auto result = restoreFromFileData (bytes.getData(), bytes.getSize());

    // Stored on success only, so after a failed load the display name still belongs to the preset
    // that is held.
    if (result.wasOk())
        file = source;

    return result;
}

juce::Result PresetFile::restoreFromFileData (const void* bytes, std::size_t numBytes)
{
    juce::MemoryBlock text;

    // The cheap tests come first, so that neither a null pointer nor an oversized block reaches
    // the inflater.
    if (bytes == nullptr || numBytes > maxFileBytes
        || ! inflateWhole (static_cast<const juce::uint8*> (bytes), numBytes, maxTextBytes, text))
        return juce::Result::fail (notAPresetFile);

    const auto* chars = static_cast<const char*> (text.getData());

    // Checked on the raw text, before the parser builds a tree from it.
    if (! isAcceptableXmlText (chars, text.getSize(), maxTags))
        return juce::Result::fail (notAPresetFile);

    const auto element = juce::parseXML (juce::String::fromUTF8 (chars, (int) text.getSize()));

    if (element == nullptr)
        return juce::Result::fail (notAPresetFile);

    return fromXml (*element);
}

juce::String PresetFile::getDisplayName() const
{
    return file.hasFileExtension (extension) ? file.getFileNameWithoutExtension() : juce::String ("Default");
}

std::unique_ptr<juce::XmlElement> PresetFile::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("Preset");
    // JUCE writes the byte count in decimal, a dot and then the characters, which is the form
    // decodeBase64Block reads.
    element->setAttribute ("PresetData", data.toBase64Encoding());
    element->setAttribute ("Instrument", instrument);
    element->setAttribute ("Library", library);
    element->setAttribute ("Microphone-Position", microphonePosition);
    return element;
}

juce::Result PresetFile::fromXml (const juce::XmlElement& element)
{
    juce::MemoryBlock block;

    if (element.getTagName() != "Preset" || ! element.hasAttribute ("PresetData")
        || ! decodeBase64Block (element.getStringAttribute ("PresetData"), maxDataBytes, block))
        return juce::Result::fail (notAPresetFile);

    const auto parsed = ParameterSetSerializer::parse (block.getData(), block.getSize());

    // The parser must use up the whole block, so leftover bytes are refused as well as incomplete
    // data.
    if (! parsed.complete || parsed.bytesUsed != block.getSize())
        return juce::Result::fail (notAPresetFile);

    data = std::move (block);
    // A missing attribute is no error here and gives an empty string.
    instrument = element.getStringAttribute ("Instrument");
    library = element.getStringAttribute ("Library");
    microphonePosition = element.getStringAttribute ("Microphone-Position");
    return juce::Result::ok();
}

bool PresetFile::decodeBase64Block (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out)
{
    auto p = text.getCharPointer();
    juce::uint64 size = 0;
    int digits = 0;

    // At most ten digits: enough for any 32-bit size, and no overflow of the sum below.
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        if (++digits > 10)
            return false;

        size = size * 10 + (juce::uint64) (*p - '0');
    }

    // The size is limited before it is multiplied or used for the allocation. A size of 0 is
    // accepted and gives an empty block.
    if (digits == 0 || *p != '.' || size > maxBytes)
        return false;

    ++p;
    const auto numBits = (std::size_t) size * 8;
    // Rounds up to whole characters of six bits: 3 bytes are 24 bits and need 4 characters, 4
    // bytes are 32 bits and need 6.
    const auto numChars = (numBits + 5) / 6;
    // Zero-filled, because the loop below only sets bits and does not clear any.
    juce::MemoryBlock block ((std::size_t) size, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    for (std::size_t i = 0; i < numChars; ++i)
    {
        // Text that ends too early yields the terminating null, which is not in the table, so the
        // loop stops there and does not read past the end.
        const auto value = base64Value (p.getAndAdvance());

        if (value < 0)
            return false;

        // Bits fill each byte from the lowest up, and jmin drops those beyond the last byte. In
        // "1.AA" both characters have the value 1: the first sets bit 0 and the second bit 6, so
        // the byte is 65.
        for (std::size_t bit = i * 6, end = juce::jmin (bit + 6, numBits); bit < end; ++bit)
            if (((value >> (bit - i * 6)) & 1) != 0)
                bytes[bit >> 3] = (juce::uint8) (bytes[bit >> 3] | (1u << (bit & 7)));
    }

    // Characters left over mean that the stated size does not match the text.
    if (! p.isEmpty())
        return false;

    out = std::move (block);
    return true;
}
} // namespace tmv
