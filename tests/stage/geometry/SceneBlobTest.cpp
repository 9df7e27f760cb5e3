/*
 * Tests the checks that stand between stored scene data and the code that decodes it.
 * isEmptySceneValue and blobToDecode decide whether a value holds a blob at all,
 * readSaneRecordCount accepts a record count if it fits its bounds and the bytes left in the
 * stream, and finiteOr and directionOr replace unusable numbers with a default. Each test runs a
 * table of cases, with the row's label in the trace.
 */
#include "stage/geometry/SceneBlob.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tmv;

TEST (SceneBlob, EmptyValueTable)
{
    // clang-format off
    struct Row { const char* name; juce::var value; bool empty; };
    // Zero, false and empty text count as empty, but the text "0" and a blob without bytes do not:
    // the type decides as well as the content.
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
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isEmptySceneValue (row.value), row.empty);
        if (row.empty)
        {
            EXPECT_EQ (blobToDecode (row.value), nullptr);
        }
    }
    // Not being empty is not enough. Text and numbers have no bytes to decode, whereas a blob of
    // four zero bytes is accepted.
    EXPECT_EQ (blobToDecode (juce::var ("text")), nullptr);
    EXPECT_EQ (blobToDecode (juce::var (7)), nullptr);
    EXPECT_NE (blobToDecode (juce::var (juce::MemoryBlock (4, true))), nullptr);
}

TEST (SceneBlob, RecordCountsBeyondTheirBytesOrBoundsAreRefused)
{
    // 100 bytes: the count at the given offset, then what is left as records.
    // clang-format off
    struct Row { const char* what; std::int32_t declared; int at; int recordBytes; int minimum; int maximum; bool sane; int count; };
    // The count takes 4 bytes, so 96 remain behind offset 0 and 92 behind offset 4. Hence 3 x 32 =
    // 96 and 4 x 23 = 92 just fit, while 4 x 25 = 100 does not. 0x10000000 x 16 is 2^32, which
    // would wrap to 0 in 32 bits and seem to fit.
    const Row rows[] = {
        { "all records there", 3, 0, 32, 0, 64, true, 3 },
        { "one record more than the bytes", 4, 0, 25, 0, 64, false, 0 },
        { "exactly the bytes", 4, 4, 23, 0, 64, true, 4 },
        { "huge", 0x7FFFFFFF, 0, 28, 0, 64, false, 0 },
        { "huge times the record size overflows int32", 0x10000000, 0, 16, 0, 0x7FFFFFFF, false, 0 },
        { "negative", -5, 0, 28, 0, 64, false, 0 },
        { "most negative", (std::int32_t) 0x80000000, 0, 28, 0, 64, false, 0 },
        { "zero allowed", 0, 0, 28, 0, 64, true, 0 },
        { "zero below the minimum", 0, 0, 28, 1, 64, false, 0 },
        { "above the cap though the bytes would hold it", 3, 0, 8, 0, 2, false, 0 },
        { "at the cap", 2, 0, 8, 0, 2, true, 2 },
        { "count cut short", 1, 97, 1, 0, 64, false, 0 },
        { "no bytes for the count", 1, 100, 1, 0, 64, false, 0 },
        { "no record size", 1, 0, 0, 0, 64, false, 0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::MemoryBlock bytes (100, true);
        // Writes the count with its low byte first, the order in which JUCE streams read an int; 3
        // becomes 3, 0, 0, 0. The second condition keeps the write inside the block for the rows
        // at 97 and 100, whose count is cut short or absent.
        for (int i = 0; i < 4 && row.at + i < 100; ++i)
            static_cast<juce::uint8*> (bytes.getData())[row.at + i] = (juce::uint8) ((std::uint32_t) row.declared >> (8 * i));
        // The stream reads the block in place, without a copy, so the block has to stay alive
        // beside it.
        juce::MemoryInputStream in (bytes, false);
        in.skipNextBytes (row.at);
        // Starting at -1 shows that the count is written in either case: a refused row has to
        // leave 0, not the old value.
        int count = -1;
        EXPECT_EQ (readSaneRecordCount (in, row.recordBytes, row.minimum, row.maximum, count), row.sane);
        EXPECT_EQ (count, row.count);
    }
}

TEST (SceneBlob, NonFiniteFieldsReadAsTheirDefaults)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 fallback { 1.0f, 2.0f, 3.0f };
    // clang-format off
    struct Row { const char* what; Vector3 value; bool finite; bool direction; };
    // A vector can be finite and still be useless as a direction. In float the square of 1e-30
    // underflows to 0 and that of 1e30 overflows to infinity, so neither length can be used for
    // normalising.
    const Row rows[] = {
        { "plain", { 0.0f, 3.0f, 1.5f }, true, true },
        { "NaN x", { nan, 3.0f, 1.5f }, false, false },
        { "inf x", { inf, 3.0f, 1.5f }, false, false },
        { "-inf z", { 0.0f, 0.0f, -inf }, false, false },
        { "zero", { 0.0f, 0.0f, 0.0f }, true, false },
        { "too short to normalise in float", { 1.0e-30f, 0.0f, 0.0f }, true, false },
        { "too long to normalise in float", { 1.0e30f, 1.0e30f, 0.0f }, true, false },
        { "largest finite", { std::numeric_limits<float>::max(), 0.0f, 0.0f }, true, false },
        { "unit", { 0.0f, -1.0f, 0.0f }, true, true },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto f = finiteOr (row.value, fallback);
        const auto d = directionOr (row.value, fallback);
        // One bad component replaces the whole vector: for "inf x" z becomes 3 although 1.5 was
        // finite.
        EXPECT_EQ (f.x, row.finite ? row.value.x : fallback.x);
        EXPECT_EQ (f.z, row.finite ? row.value.z : fallback.z);
        // A usable direction comes back as it was, not normalised: (0, 3, 1.5) keeps its y of 3.
        EXPECT_EQ (d.x, row.direction ? row.value.x : fallback.x);
        EXPECT_EQ (d.y, row.direction ? row.value.y : fallback.y);
    }
    EXPECT_EQ (finiteOr (nan, 0.5f), 0.5f);
    EXPECT_EQ (finiteOr (-inf, 0.5f), 0.5f);
    // Negative values pass unchanged, since the check concerns finiteness and not range.
    EXPECT_EQ (finiteOr (-7.0f, 0.5f), -7.0f);
}
