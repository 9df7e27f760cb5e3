/*
 * Checks the decisions taken before the fields of a scene blob are read: whether a value counts as
 * empty, whether it offers a blob to decode, and how many records a declared count may yield from
 * the bytes left in the stream.
 */
#include "stage/sources/SceneBlob.h"

#include <gtest/gtest.h>

using namespace tmv;

TEST (SceneBlob, EmptyValueTable)
{
    struct Row { const char* name; juce::var value; bool empty; };
    const Row rows[] = {
        { "void", juce::var(), true },
        { "undefined", juce::var::undefined(), true },
        { "int 0", juce::var (0), true },
        { "int64 0", juce::var ((juce::int64) 0), true },
        { "false", juce::var (false), true },
        { "0.0", juce::var (0.0), true },
        { "empty text", juce::var (juce::String()), true },
        { "int 1", juce::var (1), false },
        { "true", juce::var (true), false },
        { "text 0", juce::var ("0"), false },
        { "empty blob", juce::var (juce::MemoryBlock()), false },
        { "blob", juce::var (juce::MemoryBlock (4, true)), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isEmptySceneValue (row.value), row.empty);
        // Checked in one direction only, because a value can be non-empty and still offer no blob,
        // as the text and the number 7 below do.
        if (row.empty)
        {
            EXPECT_EQ (blobToDecode (row.value), nullptr);
        }
    }
    EXPECT_EQ (blobToDecode (juce::var ("text")), nullptr);
    EXPECT_EQ (blobToDecode (juce::var (7)), nullptr);
    EXPECT_NE (blobToDecode (juce::var (juce::MemoryBlock (4, true))), nullptr);
}

TEST (SceneBlob, RecordCountsAreBoundedByWholeRecordsLeft)
{
    const juce::MemoryBlock bytes (100, true);
    struct Row { std::int32_t declared; int skip; int recordBytes; int expected; };
    // 100 bytes hold 3 records of 28. Skipping 80 leaves 20 bytes, so 2 records of 8; skipping 93
    // leaves 7, so none. A record size of 0 must give 0 and not a division by zero.
    const Row rows[] = {
        { 3, 0, 28, 3 }, { 4, 0, 28, 3 }, { 0x7FFFFFFF, 0, 28, 3 }, { -5, 0, 28, 0 }, { 0, 0, 28, 0 },
        { 10, 80, 8, 2 }, { 10, 100, 8, 0 }, { 10, 93, 8, 0 }, { 1, 0, 0, 0 },
    };
    for (const auto& row : rows)
    {
        // With false the stream refers to the block without copying it, so bytes has to outlive
        // it.
        juce::MemoryInputStream in (bytes, false);
        in.skipNextBytes (row.skip);
        EXPECT_EQ (boundedRecordCount (row.declared, in, row.recordBytes), row.expected)
            << row.declared << " after " << row.skip << " of " << row.recordBytes;
    }
}
