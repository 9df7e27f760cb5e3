// Feeds arbitrary bytes to the preset reader as the content of a preset file. An input whose first
// byte is odd is taken as the inflated text instead and compressed here, so that mutations reach
// the XML, base-64 and set-stream layers past the zlib checksum. Invariants checked per input: nothing crashes or reads outside the input (AddressSanitizer), a refused input leaves
// the record as it was, and an accepted one holds a complete set stream and is written back as a
// file that reads again to the same record, byte for byte.

#include "core/PresetFile.h"
#include "state/ParameterSetSerializer.h"

#include <cstdint>
#include <cstdlib>

namespace
{
tmv::PresetFile makeRecord()
{
    tmv::PresetFile record;
    record.setFileExtension ("tmv2preset");
    record.setData (juce::MemoryBlock ("\x00\x00\x00\x00", 4));
    record.setInstrument ("Before");
    record.setLibrary ("Library");
    record.setMicrophonePosition ("Close");
    return record;
}

bool sameRecord (const tmv::PresetFile& a, const tmv::PresetFile& b)
{
    return a.getData() == b.getData() && a.getInstrument() == b.getInstrument() && a.getLibrary() == b.getLibrary()
           && a.getMicrophonePosition() == b.getMicrophonePosition() && a.getFile() == b.getFile();
}

juce::MemoryBlock compress (const void* data, std::size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zlib (out, -1, 15);
        zlib.write (data, size);
    }
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock content (data, size);

    if (size > 0 && (data[0] & 1) != 0)
        content = compress (data + 1, size - 1);

    const auto before = makeRecord();
    auto record = before;

    if (record.restoreFromFileData (content.getData(), content.getSize()).failed())
    {
        if (! sameRecord (record, before))
            std::abort(); // a refused input changed the record

        return 0;
    }

    const auto parsed = tmv::ParameterSetSerializer::parse (record.getData().getData(), record.getData().getSize());

    if (! parsed.complete || parsed.bytesUsed != record.getData().getSize()
        || record.getData().getSize() > tmv::PresetFile::maxDataBytes)
        std::abort();

    const auto written = record.createFileData();
    auto again = makeRecord();

    if (again.restoreFromFileData (written.getData(), written.getSize()).failed() || ! sameRecord (again, record)
        || again.createFileData() != written)
        std::abort();

    return 0;
}
