#pragma once

#include "state/MeteringRegistry.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterListener.h"
#include "state/ParameterSetSerializer.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** The values of the parameters of one plug-in instance or of the global processor, keyed by
    four-character code.

    Threading: values are read under the read lock and written under the write lock; a writer
    tells the listeners of the id after leaving the lock, on its own thread (only the stream
    readers notify while they hold the write lock, which still lets that thread read).
    addParameter runs only while the owner constructs the set, before it is shared.
    Not for the audio thread: stages read parameters through listeners and atomics. */
class ParameterSet
{
public:
    ParameterSet();
    ~ParameterSet();

    /** Stores the descriptor's default under its id (replacing a value already there) and lists
        a host-visible descriptor in the host list. No lock, no notification. */
    void addParameter (const ParameterDescriptor& descriptor);

    /** Puts the value under the id, replacing or inserting. No lock, no notification. */
    void storeValue (std::int32_t id, const juce::var& value);

    /** Copy of the value under the id, void when absent. No lock. */
    juce::var findValue (std::int32_t id) const;

    /** Whether the id is registered. No lock. */
    bool contains (std::int32_t id) const;

    /** Number of registered ids. No lock. */
    int size() const;

    // Readers: under the read lock; an absent id gives void, i.e. 0, 0.0, false or "".
    juce::var getValue (const ParameterDescriptor& descriptor) const;
    float getFloat (const ParameterDescriptor& descriptor) const;
    double getDouble (const ParameterDescriptor& descriptor) const;
    std::int32_t getInt (const ParameterDescriptor& descriptor) const;
    bool getBool (const ParameterDescriptor& descriptor) const;
    juce::String getString (const ParameterDescriptor& descriptor) const;

    juce::var getValue (std::int32_t id) const;
    float getFloat (std::int32_t id) const;
    double getDouble (std::int32_t id) const;
    std::int32_t getInt (std::int32_t id) const;
    bool getBool (std::int32_t id) const;
    juce::String getString (std::int32_t id) const;

    /** Stores under the write lock, leaves it, then (notify) tells the listeners of the id on
        the calling thread. */
    void setValue (const ParameterDescriptor& descriptor, const juce::var& value, bool notify = true);
    void setValue (std::int32_t id, const juce::var& value, bool notify = true);

    /** The whole set in stream form, under the read lock. */
    void writeLocked (juce::OutputStream& output) const;

    /** The listed ids in stream form (presets), under the read lock. */
    void writeIdsLocked (juce::OutputStream& output, const juce::Array<std::int32_t>& ids) const;

    /** Reads a set stream under the write lock, notifying while the lock is held. A damaged
        stream changes nothing and returns false. */
    bool readLocked (const void* data, std::size_t numBytes, ParameterReadMode mode);

    /** A stream equal to the one read last is skipped from now on (the global set only). */
    void enableSkipUnchanged() noexcept { serializer.enableSkipUnchanged(); }

    /** The ids in iteration order (the order in which the set is written). No lock. */
    juce::Array<std::int32_t> getIdsInOrder() const;

    /** Host-visible descriptors, in order of registration (none in this system). */
    const juce::Array<const ParameterDescriptor*>& getHostList() const noexcept { return hostList; }

    ParameterListenerList& getListeners() noexcept { return listeners; }
    ParameterSetSerializer& getSerializer() noexcept { return serializer; }
    juce::ReadWriteLock& getLock() const noexcept { return lock; }

    /** The instance's metering hub (level broadcasters, level listeners, signal analysers). */
    MeteringRegistry& getMeteringRegistry() noexcept { return metering; }

    /** Number of hash slots the set starts with. */
    static constexpr int initialSlots = 30;

private:
    friend class ParameterSetSerializer;

    /** Slot of an id = |id| mod number of slots, so the write order depends only on the ids and
        their insertion order. */
    struct IdHash
    {
        int generateHash (std::int32_t id, int upperLimit) const noexcept
        {
            const auto magnitude = id < 0 ? (std::uint32_t) 0 - (std::uint32_t) id : (std::uint32_t) id;
            return (int) (magnitude % (std::uint32_t) upperLimit);
        }
    };

    using ValueMap = juce::HashMap<std::int32_t, juce::var, IdHash>;

    template <typename Visitor>
    void forEachValue (Visitor&& visit) const
    {
        for (ValueMap::Iterator it (values); it.next();)
            visit (it.getKey(), it.getValue());
    }

    ValueMap values { initialSlots };
    juce::Array<const ParameterDescriptor*> hostList;
    ParameterListenerList listeners;
    ParameterSetSerializer serializer { *this, listeners };
    mutable juce::ReadWriteLock lock;
    MeteringRegistry metering;

    JUCE_DECLARE_NON_COPYABLE (ParameterSet)
};

/** Holds a set's read lock for the scope. */
using ScopedParameterRead = juce::ScopedReadLock;
/** Holds a set's write lock for the scope. */
using ScopedParameterWrite = juce::ScopedWriteLock;
} // namespace tmv
