#pragma once

#include "core/PluginInstanceSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmv
{
/** A container that follows an editor's selection: on every change it builds a new content for
    the selected instance and then throws the old one away (so for a moment both exist). The
    owner calls selectionChanged once after construction. Message thread. */
class SelectionBasedPluginInstanceComponent : public juce::Component,
                                              public PluginInstanceSelection::Listener
{
public:
    /** Starts without content and adds itself to the selection's listeners. */
    explicit SelectionBasedPluginInstanceComponent (PluginInstanceSelection& selection);
    /** Leaves the selection's listeners, then deletes the content. */
    ~SelectionBasedPluginInstanceComponent() override;

    /** The content fills the whole component. */
    void resized() override;

    /** Removes the children, builds the new content, replaces the old one, lays it out and shows it. */
    void selectionChanged() override;

    /** A new component that shows the instance; the base takes ownership. */
    virtual juce::Component* createContentComponent (PluginInstance& instance) = 0;

    juce::Component* getContentComponent() const noexcept { return content.get(); }
    PluginInstanceSelection& getSelection() const noexcept { return selection; }

private:
    PluginInstanceSelection& selection;
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE (SelectionBasedPluginInstanceComponent)
};
} // namespace tmv
