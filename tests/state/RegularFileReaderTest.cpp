/*
 * Checks that readRegularFile() returns a regular file of up to the given size whole, and turns
 * down other paths with the matching result, without blocking and without touching the output.
 * scratch() gives each case a cleared path in one folder under the test home, and bytesOf() makes
 * the content. The output block starts out as a copy of untouched, so a refusal that writes to it
 * shows up. The FIFO outlives the whole loop, so one check at the end covers both rows that lead
 * to it.
 */
#include "support/BlockingFifo.h"
#include "support/TestSupport.h"

#include "state/RegularFileReader.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
juce::File scratch (const char* name)
{
    auto folder = tmvtest::testHome().getChildFile ("regular-file-reader");
    folder.createDirectory();
    auto file = folder.getChildFile (name);
    // Clears what an earlier size or run left at this path. A second call with the same name
    // therefore deletes the first caller's file.
    file.deleteRecursively();
    return file;
}

juce::MemoryBlock bytesOf (std::size_t size)
{
    juce::MemoryBlock block (size);
    for (std::size_t i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) ('a' + i % 26);
    return block;
}

const juce::MemoryBlock untouched ("untouched", 9);
} // namespace

TEST (RegularFileReaderTest, ReadsARegularFileOfAtMostTheLimitWhole)
{
    constexpr std::size_t limit = 4096;

    for (const std::size_t size : { (std::size_t) 0, (std::size_t) 1, (std::size_t) 155, limit - 1, limit })
    {
        SCOPED_TRACE (size);
        const auto file = scratch ("regular");
        const auto content = bytesOf (size);
        // replaceWithData() with zero bytes deletes the file instead of leaving an empty one, so
        // size 0 needs create().
        if (size == 0)
        {
            ASSERT_TRUE (file.create());
        }
        else
        {
            ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
        }

        // Starts with old bytes in it, so a read that appended instead of replacing would fail.
        juce::MemoryBlock out (untouched);
        EXPECT_EQ (readRegularFile (file, limit, out), RegularFileRead::ok);
        EXPECT_EQ (out, content);

        const auto link = scratch ("link-to-regular");
        ASSERT_TRUE (file.createSymbolicLink (link, true));
        juce::MemoryBlock viaLink;
        EXPECT_EQ (readRegularFile (link, limit, viaLink), RegularFileRead::ok);
        EXPECT_EQ (viaLink, content);
    }
}

TEST (RegularFileReaderTest, RefusesAnythingElseAtOnceAndLeavesTheOutputAlone)
{
    constexpr std::size_t limit = 4096;

    const auto tooLarge = scratch ("too-large");
    // 4097 bytes, the smallest size that has to be refused.
    const auto large = bytesOf (limit + 1);
    ASSERT_TRUE (tooLarge.replaceWithData (large.getData(), large.getSize()));

    const tmvtest::BlockingFifo fifo (scratch ("fifo"));
    ASSERT_TRUE (fifo.isMade());
    const auto linkToFifo = scratch ("link-to-fifo");
    ASSERT_TRUE (fifo.getFile().createSymbolicLink (linkToFifo, true));

    const auto folder = scratch ("folder");
    ASSERT_TRUE (folder.createDirectory());

    const auto regular = scratch ("regular-parent");
    ASSERT_TRUE (regular.replaceWithText ("x"));

    // Links are judged by their target, so the link to the FIFO gets the same result as the FIFO.
    // A path below a regular file and an empty File count as missing, not as errors of their own.
    const struct
    {
        const char* name;
        juce::File file;
        RegularFileRead expected;
    } rows[] = {
        { "one byte over the limit", tooLarge, RegularFileRead::tooLarge },
        { "a FIFO", fifo.getFile(), RegularFileRead::notRegular },
        { "a link to a FIFO", linkToFifo, RegularFileRead::notRegular },
        { "a directory", folder, RegularFileRead::notRegular },
        { "a character device", juce::File ("/dev/null"), RegularFileRead::notRegular },
        { "an endless device", juce::File ("/dev/zero"), RegularFileRead::notRegular },
        { "nothing there", scratch ("missing"), RegularFileRead::missing },
        { "below a regular file", regular.getChildFile ("child"), RegularFileRead::missing },
        { "no path", juce::File(), RegularFileRead::missing },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::MemoryBlock out (untouched);
        EXPECT_EQ (readRegularFile (row.file, limit, out), row.expected);
        EXPECT_EQ (out, untouched);
    }

    EXPECT_FALSE (fifo.wasReleased()) << "a read blocked on the FIFO";
}
