#pragma once

#include "core/ParameterListener.h"
#include "core/ParameterSet.h"
#include "core/TmvAudioProcessor.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tmvtest
{
/** Counts how often it is told of a change. */
class CountingListener : public tmv::ParameterListener
{
public:
    CountingListener() = default;
    explicit CountingListener (std::initializer_list<std::int32_t> ids)
    {
        for (auto id : ids)
            addParameterId (id);
    }

    ~CountingListener() override { leaveAllLists(); }

    void parametersChanged() override { ++calls; }

    std::atomic<int> calls { 0 };
};

/** A processor made by the plug-in factory, as the host gets it. */
inline std::unique_ptr<tmv::TmvAudioProcessor> makeProcessor()
{
    return std::unique_ptr<tmv::TmvAudioProcessor> (dynamic_cast<tmv::TmvAudioProcessor*> (createPluginFilter()));
}

inline std::vector<juce::uint8> toBytes (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const juce::uint8*> (block.getData());
    return std::vector<juce::uint8> (p, p + block.getSize());
}

inline std::vector<juce::uint8> toBytes (const juce::MemoryOutputStream& stream)
{
    auto* p = static_cast<const juce::uint8*> (stream.getData());
    return std::vector<juce::uint8> (p, p + stream.getDataSize());
}
} // namespace tmvtest
