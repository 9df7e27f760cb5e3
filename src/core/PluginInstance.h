#pragma once

#include "state/ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace tmv
{
class ParameterSet;
class PlaybackConfiguration;
class PresetManager;

/** One processor's record in the instance database: its parameters, its processor, the
    configuration the host wants and its preset manager, and the cached "PositionIndex" ('PoSi')
    by which the database keeps its list sorted.

    Threading: constructed and destroyed with its processor. parametersChanged runs on the thread
    that wrote 'PoSi' (editor, state reader); the cached index is otherwise written only by the
    sorted list, under the database lock. */
class PluginInstance : public ParameterListener
{
public:
    /** Told when an instance's position index changed by a notified write. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void instancePositionChanged (PluginInstance& instance) = 0;
    };

    /** Registers "PositionIndex" (default -1) with the set and starts following it. */
    PluginInstance (ParameterSet& parameters, juce::AudioProcessor& processor,
                    const PlaybackConfiguration& wantedConfiguration, PresetManager* presetManager = nullptr);
    ~PluginInstance() override;

    /** Re-reads 'PoSi'; a value that differs from the cached one is cached and the list re-sorts. */
    void parametersChanged() override;

    ParameterSet& getParameterSet() const noexcept { return parameters; }
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }
    const PlaybackConfiguration& getPlaybackConfiguration() const noexcept { return configuration; }
    PresetManager* getPresetManager() const noexcept { return presetManager; }

    /** The cached position index; -1 until the instance is registered. */
    std::int32_t getPositionIndex() const noexcept { return positionIndex.load(); }

    /** The list the instance was registered with (kept after unregistration), or null. */
    Listener* getList() const noexcept { return list.load(); }

private:
    friend class SortedPluginInstanceList;
    friend class PluginInstanceDatabase;

    /** Caches the index and writes it as 'PoSi' silently (write lock, no notification). */
    void storePositionIndexSilently (std::int32_t newIndex);
    void setList (Listener* newList) noexcept { list.store (newList); }

    ParameterSet& parameters;
    juce::AudioProcessor& processor;
    const PlaybackConfiguration& configuration;
    PresetManager* presetManager;
    std::atomic<Listener*> list { nullptr };
    std::atomic<std::int32_t> positionIndex { -1 };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free && std::atomic<Listener*>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};
} // namespace tmv
