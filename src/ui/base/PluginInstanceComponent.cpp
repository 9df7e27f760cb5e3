/*
 * Binds a component to one instance by taking references in the constructor; without a watcher the
 * liveness flag stays null and isInstanceGone reports false.
 */
#include "ui/base/PluginInstanceComponent.h"

#include "core/PluginInstance.h"

namespace tmv
{
PluginInstanceComponent::PluginInstanceComponent (PluginInstance& instanceToUse, InstanceListWatcher* watcher)
    : instance (instanceToUse),
      parameters (instanceToUse.getParameterSet()),
      processor (instanceToUse.getProcessor()),
      playbackConfiguration (instanceToUse.getPlaybackConfiguration()),
      alive (watcher != nullptr ? watcher->getLiveness (instanceToUse) : nullptr)
{
}

PluginInstanceComponent::~PluginInstanceComponent() = default;
} // namespace tmv
