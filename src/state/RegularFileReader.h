#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tmv
{
/** How a read of a whole regular file ended. */
enum class RegularFileRead
{
    ok,         // the whole file was read
    missing,    // nothing at the path
    notRegular, // a directory, FIFO, socket or device
    tooLarge,   // more bytes than the limit
    failed      // could not be opened or read
};

/** Reads the whole of a regular file of at most maxBytes into out, never blocking on it: anything
    that is not a regular file (FIFO, device, socket, directory) is refused before it is opened,
    and the file is opened non-blocking and checked again on the open descriptor, so one that took
    the place of a regular file after the first check is refused too. Symbolic links are followed.
    out is replaced only when the result is ok. Any thread. */
RegularFileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out);
} // namespace tmv
