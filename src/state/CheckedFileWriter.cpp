#include "state/CheckedFileWriter.h"

#include "state/RegularFileReader.h"

#include <cstdio>

namespace tmv
{
bool replaceWithCheckedCopy (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.isDirectory() || target.getParentDirectory().createDirectory().failed())
        return false;

    const auto copy = getCheckedCopyFileFor (target);

    if (copy.exists() && ! copy.deleteFile())
        return false;

    bool written = false;

    {
        juce::FileOutputStream output (copy);

        if (output.openedOk())
        {
            written = output.write (bytes.getData(), bytes.getSize());
            output.flush();
            written = written && output.getStatus().wasOk();
        }
    }

    // A short write (full disk, file-size limit) leaves the stream's status as it was: only
    // reading back tells.
    juce::MemoryBlock readBack;
    written = written && readRegularFile (copy, bytes.getSize(), readBack) == RegularFileRead::ok
              && readBack == bytes;

#if JUCE_WINDOWS
    // ReplaceFileW keeps the target until the new file stands in its place.
    const bool replaced = written && copy.replaceFileIn (target);
#else
    // rename() replaces atomically within one file system; the framework's move deletes the
    // target first.
    const bool replaced = written
                          && std::rename (copy.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif

    if (! replaced && copy.existsAsFile())
        copy.deleteFile();

    return replaced;
}

juce::File getCheckedCopyFileFor (const juce::File& target)
{
    // Counted in bytes, which is what file systems limit (255 for most), and cut only between
    // characters.
    const auto name = target.getFileName();
    const auto* utf8 = name.toRawUTF8();
    auto kept = juce::jmax<std::size_t> (2, name.getNumBytesAsUTF8()) - 2;

    while (kept > 0 && ((juce::uint8) utf8[kept] & 0xc0) == 0x80)
        --kept;

    return target.getSiblingFile ("." + juce::String::fromUTF8 (utf8, (int) kept) + "~");
}
} // namespace tmv
