/*
 * Pins down the bytes in which a parameter set is stored and what reading them does to the set.
 * Helpers build streams by hand: a little-endian pair count, then for each pair a little-endian id
 * and a value, which is a size, a kind byte and a payload. The tests pass these through the
 * parser, the set's read and its write functions, and compare bytes, values and listener calls. A
 * stream with broken framing must change nothing, while an odd value within sound framing must not
 * stop the pairs after it.
 */
#include "core/CoreTestHelpers.h"

#include "state/ParameterTable.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tmv;
using Bytes = std::vector<juce::uint8>;

namespace
{
// Encodes one bare value, without pair count or id. The tests also compare values through it,
// because the == of juce::var converts between kinds, while equal bytes mean equal kind and
// content.
Bytes encode (const juce::var& value)
{
    juce::MemoryOutputStream out;
    ParameterSetSerializer::writeValue (out, value);
    return tmvtest::toBytes (out);
}

// The independent reference: here juce::var writes itself, without going through writeValue.
Bytes encodeWithFramework (const juce::var& value)
{
    juce::MemoryOutputStream out;
    value.writeToStream (out);
    return tmvtest::toBytes (out);
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    // Builds a new buffer, so a stream may be among its own parts, as when a loop appends to what
    // it has so far.
    Bytes all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

Bytes le32 (std::int32_t v)
{
    // Shifting the unsigned form puts the lowest byte first on any machine: 2 gives 02 00 00 00,
    // and -1 gives FF four times.
    const auto u = (juce::uint32) v;
    return { (juce::uint8) u, (juce::uint8) (u >> 8), (juce::uint8) (u >> 16), (juce::uint8) (u >> 24) };
}

/** A set stream of one pair (id, already encoded value). */
Bytes onePair (std::int32_t id, const Bytes& value)
{
    // Count and id take four bytes each, so a value of n bytes makes a stream of n + 8.
    return concat ({ le32 (1), le32 (id), value });
}

juce::var nestedArray (int depth)
{
    // The depth counts the arrays around the innermost 1: depth 0 is the bare number, depth 2 is
    // [[1]].
    juce::var v (1);
    for (int i = 0; i < depth; ++i)
        v = juce::Array<juce::var> { v };
    return v;
}

juce::var binary (std::initializer_list<juce::uint8> bytes)
{
    Bytes b (bytes);
    // The block copies the bytes, so the local vector may go.
    return juce::MemoryBlock (b.data(), b.size());
}

class ParameterSetSerializerTest : public ::testing::Test
{
protected:
    // Runs before each test, as the tests take their ids and defaults from the parameter table.
    void SetUp() override { defineParameters(); }
};
} // namespace

TEST_F (ParameterSetSerializerTest, ValueFormsAreByteExact)
{
    const std::string text300 (300, 'x');
    // clang-format off
    struct Row { const char* what; juce::var value; Bytes prefix; std::size_t totalSize; };
    // The first byte tells how many bytes the size takes, and the size counts the kind byte plus
    // the payload. An int has size 1 + 4 = 5, in all 1 + 1 + 5 = 7 bytes. The long text has size 1
    // + 300 + 1 = 302, or 0x012E, which needs two bytes: 02 2E 01. The array's 0x0D is 1 for the
    // kind, 2 for the count, 7 for the int and 3 for the bool. Void is a lone zero byte without
    // size or kind.
    const Row rows[] = {
        { "void", juce::var(), { 0x00 }, 1 },
        { "int -1", -1, { 0x01, 0x05, 0x01, 0xFF, 0xFF, 0xFF, 0xFF }, 7 },
        { "bool true", true, { 0x01, 0x01, 0x02 }, 3 },
        { "bool false", false, { 0x01, 0x01, 0x03 }, 3 },
        { "double 1.0", 1.0, { 0x01, 0x09, 0x04, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }, 11 },
        { "int64", (juce::int64) 0x0102030405060708LL, { 0x01, 0x09, 0x06, 8, 7, 6, 5, 4, 3, 2, 1 }, 11 },
        { "text abc", "abc", { 0x01, 0x05, 0x05, 'a', 'b', 'c', 0x00 }, 7 },
        { "empty text", juce::String(), { 0x01, 0x02, 0x05, 0x00 }, 4 },
        { "text of 300 bytes", juce::String (text300), { 0x02, 0x2E, 0x01, 0x05, 'x' }, 3 + 302 },
        { "binary", binary ({ 9, 8, 7 }), { 0x01, 0x04, 0x08, 9, 8, 7 }, 6 },
        { "empty binary", juce::MemoryBlock(), { 0x01, 0x01, 0x08 }, 3 },
        { "array [1, true]", juce::Array<juce::var> { 1, true },
          { 0x01, 0x0D, 0x07, 0x01, 0x02, 0x01, 0x05, 0x01, 1, 0, 0, 0, 0x01, 0x01, 0x02 }, 15 },
    };
    // clang-format on

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto bytes = encode (row.value);
        // Has to stop the test on a mismatch, because the comparison below reads as many bytes as
        // the prefix has without looking at the output's length.
        ASSERT_EQ (bytes.size(), row.totalSize);
        EXPECT_TRUE (std::equal (row.prefix.begin(), row.prefix.end(), bytes.begin()));
        EXPECT_EQ (bytes, encodeWithFramework (row.value));

        // Our reader and the framework's agree with the value written.
        const auto parsed = ParameterSetSerializer::parse (onePair (fourCharCode ("TsVa"), bytes).data(), bytes.size() + 8);
        // The stream was a temporary and is gone by now, so the parsed pairs must own their data.
        ASSERT_TRUE (parsed.complete);
        ASSERT_EQ (parsed.pairs.size(), 1);
        EXPECT_EQ (encode (parsed.pairs[0].second), bytes);
        // The false means the stream reads straight from bytes without a copy, so bytes has to
        // outlive it.
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        EXPECT_EQ (encode (juce::var::readFromStream (in)), bytes);
    }
}

TEST_F (ParameterSetSerializerTest, WriteIdsKeepsListOrderAndLeavesOutAbsentIds)
{
    ParameterSet set;
    set.addParameter (Parameters::bypass);
    set.addParameter (Parameters::positionIndex);
    // Differs from the default of false, so the output shows the stored value.
    set.storeValue (Parameters::bypass.id, true);

    juce::MemoryOutputStream out;
    set.writeIdsLocked (out, { Parameters::bypass.id, Parameters::roomId.id, Parameters::positionIndex.id });

    // The count is 2 and not 3: roomId was asked for but never added, so it is neither written nor
    // counted. Ids are little-endian, so their characters appear in reverse.
    const Bytes expected { 0x02, 0, 0, 0,
                           0x79, 0x42, 0x69, 0x50, 0x01, 0x01, 0x02,                    // 'PiBy' true
                           0x69, 0x53, 0x6F, 0x50, 0x01, 0x05, 0x01, 0xFF, 0xFF, 0xFF, 0xFF }; // 'PoSi' -1
    EXPECT_EQ (tmvtest::toBytes (out), expected);
}

TEST_F (ParameterSetSerializerTest, WriteListsEveryEntryInIterationOrder)
{
    ParameterSet set;
    for (auto* d : { &Parameters::roomId, &Parameters::seatingPlan, &Parameters::uiZoomPixelPerM })
        set.addParameter (*d);

    juce::MemoryOutputStream out;
    set.writeLocked (out);
    const auto bytes = tmvtest::toBytes (out);
    Bytes expected = le32 (3);
    // The order comes from the set itself, because entries are not kept in the order they were
    // added.
    for (auto id : set.getIdsInOrder())
        expected = concat ({ expected, le32 (id), encode (set.findValue (id)) });
    EXPECT_EQ (bytes, expected);
}

TEST_F (ParameterSetSerializerTest, StateModeNotifiesOnceAtTheEndPresetModePerId)
{
    for (const auto mode : { ParameterReadMode::state, ParameterReadMode::preset })
    {
        SCOPED_TRACE ((int) mode);
        ParameterSet set;
        set.addParameter (Parameters::bypass);
        set.addParameter (Parameters::mute);
        // The first listener has no ids, and the third waits for an id the set does not hold.
        // Together they tell a call to everybody from a call per stored id.
        tmvtest::CountingListener any, bypassOnly { Parameters::bypass.id }, soloOnly { Parameters::solo.id };
        for (auto* l : { &any, &bypassOnly, &soloOnly })
            set.getListeners().addListener (l);

        // 'PiBy' true, 'PiSo' (not held: dropped), 'PiMu' true
        const auto stream = concat ({ le32 (3), le32 (Parameters::bypass.id), encode (true),
                                      le32 (Parameters::solo.id), encode (true),
                                      le32 (Parameters::mute.id), encode (true) });
        // An id the set does not hold is no error: its value is parsed, dropped, and the read
        // still succeeds.
        EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), mode));

        EXPECT_TRUE (set.getBool (Parameters::bypass));
        EXPECT_TRUE (set.getBool (Parameters::mute));
        EXPECT_FALSE (set.contains (Parameters::solo.id));
        EXPECT_EQ (bypassOnly.calls, 1);
        // A listener without ids hears only notifications to everybody, which state mode sends
        // once and preset mode does not send.
        EXPECT_EQ (any.calls, mode == ParameterReadMode::state ? 1 : 0);
        // In preset mode the dropped value is not announced, although the stream contained it.
        EXPECT_EQ (soloOnly.calls, mode == ParameterReadMode::state ? 1 : 0);
    }
}

TEST_F (ParameterSetSerializerTest, NoBytesReadAsAnEmptySetAndTrailingBytesAreNotTaken)
{
    EXPECT_TRUE (ParameterSetSerializer::parse (nullptr, 0).complete);
    // The pair takes 4 + 4 + 3 = 11 bytes and two more follow, so the parser must report 11 of 13
    // bytes used and still call the stream complete.
    const auto stream = concat ({ onePair (Parameters::mute.id, encode (true)), Bytes { 0xAB, 0xCD } });
    const auto parsed = ParameterSetSerializer::parse (stream.data(), stream.size());
    EXPECT_TRUE (parsed.complete);
    EXPECT_EQ (parsed.bytesUsed, stream.size() - 2);
}

TEST_F (ParameterSetSerializerTest, DamagedStreamsChangeNothingAndTellNobody)
{
    const auto pin = fourCharCode ("PiNa");
    const Bytes unknownMarker { 0x01, 0x03, 0x63, 0x01, 0x02 }; // kind 0x63 with two payload bytes
    Bytes deep;
    {
        juce::MemoryOutputStream out;
        // Two levels past the limit. The writer has no trouble with this depth; the refusal is the
        // reader's.
        ParameterSetSerializer::writeValue (out, nestedArray (ParameterSetSerializer::maxArrayDepth + 2));
        deep = tmvtest::toBytes (out);
    }
    // Built as raw bytes in a loop, because a juce::var nested this deep would be destroyed
    // recursively and could exhaust the stack.
    Bytes pathological; // arrays nested 100 000 deep, with consistent sizes at every level
    {
        std::vector<Bytes> heads;
        std::size_t innerLength = 1; // the innermost void
        // Works from the inside out, as each head states the size of what it encloses. The
        // innermost void is 1 byte, so the first head has size 4 and is 5 bytes long. That makes 6
        // bytes, so the next head has size 9, and so on.
        for (int level = 0; level < 100000; ++level)
        {
            const auto size = innerLength + 3; // marker, count 01 01, the inner value
            // Three size bytes are enough: a head has at most 7 bytes, so 100000 levels stay near
            // 700000 bytes, well below the 16777216 where a fourth would be needed.
            Bytes head { (juce::uint8) (size < 256 ? 1 : (size < 65536 ? 2 : 3)) };
            for (auto s = size; s > 0; s >>= 8)
                head.push_back ((juce::uint8) s);
            head.insert (head.end(), { 0x07, 0x01, 0x01 });
            innerLength += head.size();
            heads.push_back (std::move (head));
        }
        Bytes value;
        value.reserve (innerLength);
        // The heads were collected innermost first, so they are written in reverse, and the void
        // closes the value.
        for (auto it = heads.rbegin(); it != heads.rend(); ++it)
            value.insert (value.end(), it->begin(), it->end());
        value.push_back (0x00);
        pathological = onePair (pin, value);
    }

    // clang-format off
    struct Row { const char* what; Bytes stream; };
    // Each row breaks one framing rule. The short int has size 3, which leaves two payload bytes
    // where four are needed. In "array count beyond payload" the outer size of 7 is right, but the
    // array claims 0x7FFFFFFF elements with one byte left for them, so a reader must not reserve
    // room by the count alone. In the last row the first pair is whole and must still not be
    // applied.
    const Row rows[] = {
        { "negative count", concat ({ le32 (-1), le32 (pin), encode ("a") }) },
        { "count larger than pairs", concat ({ le32 (2), le32 (pin), encode ("name") }) },
        { "count cut", Bytes { 0x01, 0x00 } },
        { "id cut", concat ({ le32 (1), Bytes { 0x61, 0x4E } }) },
        { "size missing", concat ({ le32 (1), le32 (pin) }) },
        { "huge declared size", onePair (pin, Bytes { 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x05, 'a', 0 }) },
        { "negative declared size", onePair (pin, Bytes { 0x81, 0x05, 0x05, 'a', 0 }) },
        { "size length byte above four", onePair (pin, Bytes { 0x05, 1, 2, 3, 4, 5, 0x05 }) },
        { "int payload too short", onePair (pin, Bytes { 0x01, 0x03, 0x01, 0xFF, 0xFF }) },
        { "double payload too short", onePair (pin, Bytes { 0x01, 0x05, 0x04, 0, 0, 0, 0 }) },
        { "array count beyond payload", onePair (pin, Bytes { 0x01, 0x07, 0x07, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00 }) },
        { "array negative count", onePair (pin, Bytes { 0x01, 0x04, 0x07, 0x81, 0x01, 0x00 }) },
        { "array nested too deep", onePair (pin, deep) },
        { "array nesting pathological", pathological },
        { "second pair cut", concat ({ le32 (2), le32 (pin), encode ("ok"), le32 (fourCharCode ("PiBy")), Bytes { 0x01 } }) },
    };
    // clang-format on

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Holds both ids the rows use, so a pair applied before the damage was found would show in
        // the values below.
        ParameterSet set;
        set.addParameter (Parameters::pluginInstanceName);
        set.addParameter (Parameters::bypass);
        tmvtest::CountingListener listener;
        set.getListeners().addListener (&listener);

        EXPECT_FALSE (ParameterSetSerializer::parse (row.stream.data(), row.stream.size()).complete);
        EXPECT_FALSE (set.readLocked (row.stream.data(), row.stream.size(), ParameterReadMode::state));
        // The default is still in force; a partly applied stream would have left "a", "name" or
        // "ok" here.
        EXPECT_EQ (set.getString (Parameters::pluginInstanceName), "Unnamed");
        EXPECT_FALSE (set.getBool (Parameters::bypass));
        EXPECT_EQ (listener.calls, 0);
    }

    // An unknown kind is framing-sound: read as void, stored, and the stream goes on.
    ParameterSet set;
    set.addParameter (Parameters::pluginInstanceName);
    set.addParameter (Parameters::bypass);
    const auto stream = concat ({ le32 (2), le32 (pin), unknownMarker, le32 (Parameters::bypass.id), encode (true) });
    EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
    // Void has replaced the default "Unnamed", so the pair was applied and not passed over.
    EXPECT_TRUE (set.getValue (Parameters::pluginInstanceName).isVoid());
    EXPECT_TRUE (set.getBool (Parameters::bypass));
}

TEST_F (ParameterSetSerializerTest, ArraysUpToTheDepthLimitRoundTrip)
{
    // Exactly at the limit, which must still be accepted; the test of damaged streams goes two
    // levels beyond it.
    const auto value = nestedArray (ParameterSetSerializer::maxArrayDepth);
    const auto stream = onePair (fourCharCode ("UiVP"), encode (value));
    const auto parsed = ParameterSetSerializer::parse (stream.data(), stream.size());
    // Stops the test here on failure, since the next line takes the first pair without asking
    // whether there is one.
    ASSERT_TRUE (parsed.complete);
    EXPECT_EQ (encode (parsed.pairs[0].second), encode (value));
}

TEST_F (ParameterSetSerializerTest, NonShortestUtf8TextIsWrittenBackWellFormed)
{
    ParameterSet set;
    set.addParameter (Parameters::pluginInstanceName);
    set.addParameter (Parameters::bypass);
    // "a", an overlong two-byte 'o' (C1 AF), "z"; then a second pair that must stay in step.
    const auto stream = concat ({ le32 (2), le32 (Parameters::pluginInstanceName.id),
                                  Bytes { 0x01, 0x06, 0x05, 'a', 0xC1, 0xAF, 'z', 0x00 },
                                  le32 (Parameters::bypass.id), encode (true) });
    ASSERT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));

    // The text may need a different number of bytes when written than it took when read. The
    // written size must therefore be that of the new bytes, or the second pair would be read from
    // the wrong place.
    juce::MemoryOutputStream out;
    set.writeLocked (out);
    const auto written = tmvtest::toBytes (out);
    const auto reread = ParameterSetSerializer::parse (written.data(), written.size());
    ASSERT_TRUE (reread.complete);
    // Every written byte is accounted for, so the sizes agree with the content.
    EXPECT_EQ (reread.bytesUsed, written.size());
    EXPECT_EQ (reread.pairs.size(), 2);
    EXPECT_EQ (encode (set.getValue (Parameters::pluginInstanceName)),
               encodeWithFramework (set.getValue (Parameters::pluginInstanceName)));
}

TEST_F (ParameterSetSerializerTest, TextThatIsNotUtf8IsReadWithReplacementsAndTheStreamGoesOn)
{
    // Each row: the text's bytes, the text read (as UTF-8). One U+FFFD per sequence that is not
    // UTF-8: a lead byte with the continuation bytes it began, or a stray continuation byte.
    // clang-format off
    struct Row { const char* what; Bytes text; const char* expected; };
    // Four bytes beyond U+10FFFF count as one sequence and give one replacement, while two stray
    // continuation bytes give two. In the last row 0xE4 is followed by another lead byte, so it is
    // replaced alone and the three bytes after it are read whole. One literal is split before "b"
    // because a hex escape would otherwise take that letter as a further digit.
    const Row rows[] = {
        { "Latin-1 umlaut", { 'P', 'r', 0xE4, 's', 'e', 'n', 't' }, "Pr\xEF\xBF\xBDsent" },
        { "cut four-byte sequence", { 0xF0, 0x9F }, "\xEF\xBF\xBD" },
        { "cut sequence before ASCII", { 0xE2, 0x82, 'x' }, "\xEF\xBF\xBDx" },
        { "stray continuation bytes", { 'a', 0x80, 0xBF, 'b' }, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b" },
        { "lead bytes UTF-8 never uses", { 0xFE, 0xFF }, "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "beyond U+10FFFF", { 0xF4, 0x90, 0x80, 0x80, 'z' }, "\xEF\xBF\xBDz" },
        { "valid sequences around a bad one", { 0xC3, 0xA4, 0xE4, 0xE2, 0x82, 0xAC }, "\xC3\xA4\xEF\xBF\xBD\xE2\x82\xAC" },
    };
    // clang-format on

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The size covers the kind byte, the text and the closing zero: 7 bytes of text give 9.
        // One size byte is enough for texts this short.
        Bytes value { 0x01, (juce::uint8) (row.text.size() + 2), 0x05 };
        value.insert (value.end(), row.text.begin(), row.text.end());
        value.push_back (0x00);

        ParameterSet set;
        set.addParameter (Parameters::pluginInstanceName);
        set.addParameter (Parameters::bypass);
        const auto stream = concat ({ le32 (2), le32 (Parameters::pluginInstanceName.id), value,
                                      le32 (Parameters::bypass.id), encode (true) });

        ASSERT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
        EXPECT_EQ (set.getString (Parameters::pluginInstanceName), juce::String::fromUTF8 (row.expected));
        // The pair after the bad text was found where it should be, so the replacements did not
        // disturb the framing.
        EXPECT_TRUE (set.getBool (Parameters::bypass));

        // What is written back is well-formed UTF-8 and reads as the same text.
        juce::MemoryOutputStream out;
        set.writeLocked (out);
        const auto written = tmvtest::toBytes (out);
        const auto reread = ParameterSetSerializer::parse (written.data(), written.size());
        ASSERT_TRUE (reread.complete);
        // Reading a second time adds no further replacements: U+FFFD is itself valid and comes
        // back as it was.
        EXPECT_EQ (reread.pairs[0].second.toString(), juce::String::fromUTF8 (row.expected));
    }
}

TEST_F (ParameterSetSerializerTest, ValuesTheirCheckRefusesKeepTheValueInForce)
{
    // The check turns down blobs of more than four bytes; other ids have none.
    const ParameterSetSerializer::StoredValueCheck atMostFourBytes = [] (const juce::var& value) {
        // Null for a value that is not binary, so void passes the check.
        const auto* block = value.getBinaryData();
        return block == nullptr || block->getSize() <= 4;
    };
    // clang-format off
    struct Row { const char* what; juce::var stored; bool accepted; };
    const Row rows[] = {
        { "small blob", binary ({ 1, 2, 3 }), true },
        { "blob too large", binary ({ 1, 2, 3, 4, 5 }), false },
        { "void", juce::var(), true },
    };
    // clang-format on
    for (const auto mode : { ParameterReadMode::state, ParameterReadMode::preset })
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::string (row.what) + (mode == ParameterReadMode::state ? " (state)" : " (preset)"));
            ParameterSet set;
            set.addParameter (Parameters::soundSourceSetup);
            set.addParameter (Parameters::mute);
            set.getSerializer().setStoredValueCheck (Parameters::soundSourceSetup.id, atMostFourBytes);
            // Matches none of the rows, so a kept value cannot be mistaken for a stored one.
            const auto previous = binary ({ 9, 9 });
            set.setValue (Parameters::soundSourceSetup, previous, false);
            tmvtest::CountingListener sourceListener { Parameters::soundSourceSetup.id };
            set.getListeners().addListener (&sourceListener);

            const auto stream = concat ({ le32 (2), le32 (Parameters::soundSourceSetup.id), encode (row.stored),
                                          le32 (Parameters::mute.id), encode (true) });
            // A refused value does not make the read fail, in either mode.
            EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), mode));

            EXPECT_EQ (encode (set.getValue (Parameters::soundSourceSetup)), encode (row.accepted ? row.stored : previous));
            EXPECT_TRUE (set.getBool (Parameters::mute)); // the rest of the stream is applied
            // A preset tells only of what it stored; a state chunk tells everybody once.
            EXPECT_EQ (sourceListener.calls, mode == ParameterReadMode::state || row.accepted ? 1 : 0);
        }

    // Removing the check lets the value through again.
    ParameterSet set;
    set.addParameter (Parameters::soundSourceSetup);
    set.getSerializer().setStoredValueCheck (Parameters::soundSourceSetup.id, atMostFourBytes);
    set.getSerializer().setStoredValueCheck (Parameters::soundSourceSetup.id, nullptr);
    // The same five bytes that the check turned down above.
    const auto stream = onePair (Parameters::soundSourceSetup.id, encode (binary ({ 1, 2, 3, 4, 5 })));
    EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
    EXPECT_EQ (encode (set.getValue (Parameters::soundSourceSetup)), encode (binary ({ 1, 2, 3, 4, 5 })));
}

TEST_F (ParameterSetSerializerTest, AnUnchangedStreamIsSkippedOnlyWhileItsValuesAreInForce)
{
    struct Row
    {
        const char* what;
        // What happens to the set between two reads of the same stream.
        std::function<void (ParameterSet&)> between;
        bool appliedAgain;
    };
    // What counts is the value in force, not whether somebody wrote to it. Going from 3 to 7 and
    // back to 3 leaves the stream's value in place, so the second read is skipped. An edit without
    // notification still counts as a change. The last row edits an id the stream does not hold,
    // which applying it again would not alter.
    const Row rows[] = {
        { "nothing in between", [] (ParameterSet&) {}, false },
        { "a value of the stream edited", [] (ParameterSet& s) { s.setValue (Parameters::roomId, 7); }, true },
        { "edited silently", [] (ParameterSet& s) { s.setValue (Parameters::roomId, 7, false); }, true },
        { "edited and edited back", [] (ParameterSet& s) { s.setValue (Parameters::roomId, 7); s.setValue (Parameters::roomId, 3); }, false },
        { "the same value written again", [] (ParameterSet& s) { s.setValue (Parameters::roomId, 3); }, false },
        { "another value of the stream edited", [] (ParameterSet& s) { s.setValue (Parameters::uiSize, juce::Array<juce::var> { 1, 2 }); }, true },
        { "a value the stream does not hold edited", [] (ParameterSet& s) { s.setValue (Parameters::globalDryWet, 10.0); }, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ParameterSet set;
        for (auto* d : { &Parameters::roomId, &Parameters::uiSize, &Parameters::globalDryWet })
            set.addParameter (*d);
        // Switched on before the first read, the one the second is measured against.
        set.enableSkipUnchanged();
        tmvtest::CountingListener listener;
        set.getListeners().addListener (&listener);

        const auto stream = concat ({ le32 (2), le32 (Parameters::roomId.id), encode (3),
                                      le32 (Parameters::uiSize.id), encode (juce::Array<juce::var> { 5, 6 }) });
        EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
        EXPECT_EQ (listener.calls, 1);
        row.between (set);
        const auto edited = set.getInt (Parameters::roomId);
        // Clears the call from the first read, so the next count belongs to the second read alone.
        listener.calls = 0;

        // A skipped read also reports success, so the result does not tell whether anything was
        // applied.
        EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
        EXPECT_EQ (listener.calls, row.appliedAgain ? 1 : 0);
        // In the skipped rows roomId is 3 by now as well, so it is the listener count above that
        // tells a skip from a second application.
        EXPECT_EQ (set.getInt (Parameters::roomId), row.appliedAgain ? 3 : edited);
        if (row.appliedAgain)
        {
            // The whole stream is applied again, not only the value that was edited.
            EXPECT_EQ (encode (set.getValue (Parameters::uiSize)), encode (juce::Array<juce::var> { 5, 6 }));
        }

        // Once applied again, the stream is skipped again.
        listener.calls = 0;
        EXPECT_TRUE (set.readLocked (stream.data(), stream.size(), ParameterReadMode::state));
        EXPECT_EQ (listener.calls, 0);
    }
}
