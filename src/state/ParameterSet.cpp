/*
 * Keeps the parameter values in a hash map behind a read/write lock and converts them on the way
 * out. The typed getters end in getValue (id), which takes the read lock around the unlocked
 * findValue; setValue takes the write lock around storeValue. The serializer reaches the map
 * through the unlocked methods, so the three stream methods take the lock once around a whole
 * stream.
 */
#include "state/ParameterSet.h"

namespace tmv
{
ParameterSet::ParameterSet() = default;

ParameterSet::~ParameterSet() = default;

void ParameterSet::addParameter (const ParameterDescriptor& descriptor)
{
    storeValue (descriptor.id, descriptor.getDefaultValue());

    // The host list keeps the address, not a copy, so a host-visible descriptor must outlive the
    // set.
    if (descriptor.hostVisible)
        hostList.add (&descriptor);
}

void ParameterSet::storeValue (std::int32_t id, const juce::var& value)
{
    values.set (id, value);
}

juce::var ParameterSet::findValue (std::int32_t id) const
{
    // An absent id gives a void value and is not inserted by the lookup.
    return values[id];
}

bool ParameterSet::contains (std::int32_t id) const
{
    return values.contains (id);
}

int ParameterSet::size() const
{
    return values.size();
}

juce::Array<std::int32_t> ParameterSet::getIdsInOrder() const
{
    juce::Array<std::int32_t> ids;
    forEachValue ([&ids] (std::int32_t id, const juce::var&) { ids.add (id); });
    return ids;
}

juce::var ParameterSet::getValue (std::int32_t id) const
{
    const juce::ScopedReadLock sl (lock);
    return findValue (id);
}

// clang-format off
float ParameterSet::getFloat (std::int32_t id) const         { return (float) (double) getValue (id); }
double ParameterSet::getDouble (std::int32_t id) const       { return (double) getValue (id); }
std::int32_t ParameterSet::getInt (std::int32_t id) const    { return (int) getValue (id); }
bool ParameterSet::getBool (std::int32_t id) const           { return (bool) getValue (id); }
juce::String ParameterSet::getString (std::int32_t id) const { return getValue (id).toString(); }

juce::var ParameterSet::getValue (const ParameterDescriptor& d) const  { return getValue (d.id); }
float ParameterSet::getFloat (const ParameterDescriptor& d) const      { return getFloat (d.id); }
double ParameterSet::getDouble (const ParameterDescriptor& d) const    { return getDouble (d.id); }
std::int32_t ParameterSet::getInt (const ParameterDescriptor& d) const { return getInt (d.id); }
bool ParameterSet::getBool (const ParameterDescriptor& d) const        { return getBool (d.id); }
juce::String ParameterSet::getString (const ParameterDescriptor& d) const { return getString (d.id); }
// clang-format on

void ParameterSet::setValue (std::int32_t id, const juce::var& value, bool notify)
{
    {
        // The inner scope ends the lock before the listeners run, so a callback can wait for
        // another thread that reads this set.
        const juce::ScopedWriteLock sl (lock);
        storeValue (id, value);
    }

    // There is no comparison with the old value: storing an equal value notifies as well.
    if (notify)
        listeners.notifyParameter (id);
}

void ParameterSet::setValue (const ParameterDescriptor& descriptor, const juce::var& value, bool notify)
{
    setValue (descriptor.id, value, notify);
}

void ParameterSet::writeLocked (juce::OutputStream& output) const
{
    const juce::ScopedReadLock sl (lock);
    serializer.write (output);
}

void ParameterSet::writeIdsLocked (juce::OutputStream& output, const juce::Array<std::int32_t>& ids) const
{
    const juce::ScopedReadLock sl (lock);
    serializer.writeIds (output, ids);
}

bool ParameterSet::readLocked (const void* data, std::size_t numBytes, ParameterReadMode mode)
{
    const juce::ScopedWriteLock sl (lock);
    return serializer.read (data, numBytes, mode);
}
} // namespace tmv
