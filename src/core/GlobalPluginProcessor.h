#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tmv
{
class ParameterSet;

/** What an instance's state chunk needs of the ensemble's global processor. */
class GlobalPluginProcessor
{
public:
    virtual ~GlobalPluginProcessor() = default;

    /** Appends the global set in stream form, under its read lock. Any thread. */
    virtual void writeState (juce::OutputStream& output) = 0;

    /** Applies a global part (everything after the instance part) under the global set's
        write lock, unless it equals the one applied last. False when the bytes were damaged
        (nothing applied). Any thread; listeners are told on it. */
    virtual bool readState (const void* data, std::size_t numBytes) = 0;

    /** The ensemble's parameters. */
    virtual ParameterSet& getGlobalParameters() noexcept = 0;
};
} // namespace tmv
