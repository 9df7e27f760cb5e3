/*
 * Swaps a child component whenever the followed selection changes, keeping one owned content sized
 * to the container.
 */
#include "ui/base/SelectionBasedPluginInstanceComponent.h"

namespace tmv
{
SelectionBasedPluginInstanceComponent::SelectionBasedPluginInstanceComponent (PluginInstanceSelection& selectionToFollow)
    : selection (selectionToFollow)
{
    selection.addListener (this);
}

SelectionBasedPluginInstanceComponent::~SelectionBasedPluginInstanceComponent()
{
    selection.removeListener (this);
    content.reset();
}

void SelectionBasedPluginInstanceComponent::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void SelectionBasedPluginInstanceComponent::selectionChanged()
{
    // Backwards, since each removal shifts later indices; removal does not delete.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);

    auto* created = createContentComponent (*selection.getCurrentInstance());

    // Resetting to the pointer already held would delete the content still in use.
    if (created != content.get())
        content.reset (created);     // the new content exists before the old one goes

    resized();

    if (content != nullptr)
    {
        addAndMakeVisible (content.get());
        // Now parented, the content can pick up an inherited look and feel.
        content->sendLookAndFeelChange();
    }
}
} // namespace tmv
