#pragma once

#include "ui/base/InstanceListWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;
class PlaybackConfiguration;
class PluginInstance;

/** A component bound for its whole life to one instance: panels that edit one instance's
    parameters derive from it and read and write its set directly. Message thread. */
class PluginInstanceComponent : public juce::Component
{
public:
    /** Stores the instance and its set, processor and playback configuration; with a watcher,
        also the instance's liveness flag, so the component can tell when the instance is gone. */
    explicit PluginInstanceComponent (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~PluginInstanceComponent() override;

    /** True once the instance has left the process; nothing of it may be read then. */
    bool isInstanceGone() const noexcept { return alive != nullptr && ! alive->load(); }

    PluginInstance& instance;
    ParameterSet& parameters;
    juce::AudioProcessor& processor;
    const PlaybackConfiguration& playbackConfiguration;

private:
    InstanceListWatcher::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceComponent)
};
} // namespace tmv
