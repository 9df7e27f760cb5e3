#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tmv
{
class ParameterSet;
class ParameterListenerList;

/** How a set stream is applied: state chunks tell every listener once at the end; presets tell
    the listeners of each id as it is stored. */
enum class ParameterReadMode : int
{
    state = 0,
    preset = 1
};

/** A set stream taken apart but not yet applied: its pairs in stream order. */
struct ParsedParameterStream
{
    juce::Array<std::pair<std::int32_t, juce::var>> pairs;
    std::size_t bytesUsed = 0; // bytes of the stream form, from its count to its last pair
    bool complete = false;     // false: the bytes were damaged and nothing may be applied
};

/** Writes and reads the stream form of one ParameterSet:
    int32 count, then count times (int32 id, value), little-endian, values in the var stream form.
    Reading is bounded: nothing is read past the given bytes, declared sizes larger than the bytes
    left end the stream, and only complete pairs of known ids are applied. */
class ParameterSetSerializer
{
public:
    ParameterSetSerializer (ParameterSet& owner, ParameterListenerList& listeners);

    /** The whole set in its iteration order. Caller holds the set's read lock. */
    void write (juce::OutputStream& output) const;

    /** Only the listed ids the set holds, in the order of the list. Caller holds the read lock. */
    void writeIds (juce::OutputStream& output, const juce::Array<std::int32_t>& ids) const;

    /** Takes the bytes apart without touching any set. No bytes at all read as an empty set;
        a negative count, a pair cut short, a declared size beyond the bytes left or arrays
        nested deeper than maxArrayDepth make the stream incomplete. A text that is not UTF-8 is
        read with U+FFFD for each sequence that is not. Any thread; allocates at most in
        proportion to the bytes. */
    static ParsedParameterStream parse (const void* data, std::size_t numBytes);

    /** Reads a set stream from the bytes and, when it is complete, applies it (see apply).
        With skipping on, bytes (to the end) whose MD5 equals those read last are not applied
        while every value that read put in force is still in force; after an edit in between (the
        editor, a host's undo or revert) the same bytes apply again.
        Returns false when the stream was damaged and nothing was applied. Caller holds the set's
        write lock; listeners are told on this thread while it is held. */
    bool read (const void* data, std::size_t numBytes, ParameterReadMode mode);

    /** Stores every pair whose id the set holds (others are dropped) and whose value its id's
        check accepts (a refused value leaves the one in force). Mode preset tells the listeners
        of each id as it is stored; mode state tells every listener once at the end and purges
        removed listeners. Caller holds the set's write lock. */
    void apply (const ParsedParameterStream& parsed, ParameterReadMode mode);

    /** Whether a value read from a stream may replace the one in force under its id. Runs on the
        thread that applies the stream, under the set's write lock; must not take that lock. */
    using StoredValueCheck = bool (*) (const juce::var& value);

    /** From now on, values of the id from streams are stored only when the check accepts them;
        a later check for the same id replaces the earlier one, nullptr removes it. Caller holds
        the set's write lock or has the set to itself. */
    void setStoredValueCheck (std::int32_t id, StoredValueCheck check);

    /** One value in the var stream form: compressed size, marker, payload. Kinds the form has no
        marker for (objects, methods, undefined) are written as void. */
    static void writeValue (juce::OutputStream& output, const juce::var& value);

    /** Deepest array nesting a value may have. */
    static constexpr int maxArrayDepth = 8;

    /** Turns on skipping of a stream equal to the one read last (the global set only). */
    void enableSkipUnchanged() noexcept { skipUnchanged = true; }
    bool isSkippingUnchanged() const noexcept { return skipUnchanged; }

private:
    bool accepts (std::int32_t id, const juce::var& value) const;
    juce::MemoryBlock valuesInForce (const juce::Array<std::int32_t>& ids) const;

    ParameterSet& set;
    ParameterListenerList& listeners;
    juce::Array<std::pair<std::int32_t, StoredValueCheck>> storedValueChecks;
    bool skipUnchanged = false;
    juce::uint8 lastDigest[16] {};
    // The ids of the stream read last, and their values in stream form as that read left them.
    juce::Array<std::int32_t> lastIds;
    juce::MemoryBlock lastValues;
};
} // namespace tmv
