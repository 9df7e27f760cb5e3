/*
 * Lists the instances the watcher knows and keeps the selected row and the shared selection in
 * step. The object is its own list box model: row counts and instances come from the watcher, and
 * refreshComponentForRow turns them into row components. A clicked row goes through
 * selectedRowsChanged to the selection, and a change made elsewhere comes back through
 * selectionChanged. A drop writes a position parameter and leaves the rows alone; they are rebuilt
 * when instanceListChanged reports a new list.
 */
#include "ui/list/TmvInstanceListComponent.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/PaintCache.h"
#include "ui/base/ParameterWrite.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"

namespace tmv
{
// The base gets no model, because the watcher reference that the model methods use is not set
// until the base is built. setModel follows in the body, and the closing selectionChanged needs
// the rows it brings.
TmvInstanceListComponent::TmvInstanceListComponent (PluginInstanceSelection& selectionToFollow,
                                                    InstanceListWatcher& watcherToUse, EditorContext& editorToUse)
    : juce::ListBox ({}, nullptr), selection (selectionToFollow), watcher (watcherToUse), editor (editorToUse)
{
    setRowHeight (rowHeight);
    setOutlineThickness (2);
    setMultipleSelectionEnabled (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    watcher.addSubscriber (this);
    setModel (this);
    selection.addListener (this);
    selectionChanged();
}

TmvInstanceListComponent::~TmvInstanceListComponent()
{
    selection.removeListener (this);
    watcher.removeSubscriber (this);
    // The rows go before the members they were built from.
    setModel (nullptr);
}

void TmvInstanceListComponent::paint (juce::Graphics& g)
{
    if (PaintCache::isHeld (*this))
        return;
    g.fillAll (juce::Colours::black.withAlpha (tmvAlpha (0.05f)));
    drawSunkenBevel (g, getLocalBounds());
}

int TmvInstanceListComponent::getNumRows()
{
    return watcher.getInstances().size();
}

void TmvInstanceListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The bevel goes first: drawn over the highlight, its edge lines hid the outer outlines. The
    // row's own controls cover all but its edges and gaps, so the outlines there are twice as
    // strong as a highlight of a bare row would need.
    drawRaisedBevel (g, { 0, 0, width, height });

    if (selected)
    {
        // The tint comes from the row component's colour; without a component for the row, just
        // the bevel is drawn.
        if (auto* component = getRow (row))
        {
            const auto c = component->getInstanceColour();
            g.setColour (c.withAlpha (tmvAlpha (0.1f)));
            g.fillRect (0, 0, width, height);
            g.setColour (c.withAlpha (tmvAlpha (0.8f)));
            // Three nested one-pixel outlines fade inwards from 0.8 through 0.5 to 0.2, which
            // gives the glow.
            g.drawRect (0, 0, width, height, 1);
            g.setColour (c.withAlpha (tmvAlpha (0.5f)));
            g.drawRect (1, 1, width - 2, height - 2, 1);
            g.setColour (c.withAlpha (tmvAlpha (0.2f)));
            g.drawRect (2, 2, width - 4, height - 4, 1);
        }
    }
}

// The list box hands over ownership of the existing component, so it must be either returned or
// deleted, never dropped.
juce::Component* TmvInstanceListComponent::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* instance = instanceAt (row);
    auto* current = dynamic_cast<TmvInstanceListHeaderComponent*> (existing);

    if (instance == nullptr)
    {
        delete existing;
        return nullptr;
    }

    // A row component is built for one instance and one index, so it is kept while both still
    // match. The last test also rejects a component whose instance is gone even if the address is
    // the same.
    if (current != nullptr && &current->instance == instance && current->getRowIndex() == row
        && ! current->isInstanceGone())
        return current;

    delete existing;
    return new TmvInstanceListHeaderComponent (*instance, row, editor, &watcher);
}

void TmvInstanceListComponent::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0)
    {
        if (auto* instance = instanceAt (lastRowSelected))
            selection.select (instance);

        return;
    }

    // A click beside the rows must not leave the list without selection.
    const auto row = watcher.getInstances().indexOf (selection.getCurrentInstance());

    // If the current instance is not in the list, nothing is selected, which also lets
    // selectionChanged deselect the rows without being undone here.
    if (row >= 0)
        selectRow (row, false, true);
}

void TmvInstanceListComponent::returnKeyPressed (int lastRowSelected)
{
    // There is no component when no row is selected or the row is scrolled out of view.
    if (auto* row = getRow (lastRowSelected))
        row->getNameLabel().showEditor();
}

void TmvInstanceListComponent::instanceListChanged (const juce::Array<PluginInstance*>&)
{
    // The list box must learn the new row count first, since it ignores a request to select a row
    // beyond the count it knows.
    updateContent();
    selectionChanged();
    repaint();
}

void TmvInstanceListComponent::selectionChanged()
{
    const auto row = watcher.getInstances().indexOf (selection.getCurrentInstance());

    if (row >= 0)
        selectRow (row, false, true);
    else
        deselectAllRows();

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Focus moves to the new row just when it was already in the list, so a selection made
    // elsewhere does not take the keyboard from another control.
    if (focused != nullptr && (focused == this || isParentOf (focused)))
        if (auto* component = getRow (row))
            component->grabKeyboardFocus();
}

bool TmvInstanceListComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // The source is a weak reference and becomes null if the row was deleted during the drag.
    return details.sourceComponent != nullptr && details.sourceComponent->getName() == "TMV Instance";
}

int TmvInstanceListComponent::positionIndexForDrop (juce::Point<int> position) const
{
    if (position.x < 0 || position.x >= getWidth())
        return -2;

    const auto* viewport = getViewport();
    // Adding half a row picks the nearest gap between rows, with k as the number of rows above it.
    // With the viewport at y 2 and no scrolling, y 50 gives (50 - 2 + 15) / 30 = 2, the gap below
    // the second row, and y 10 gives 0, the gap before the first.
    const auto k = (position.y - viewport->getY() + viewport->getViewPositionY() + rowHeight / 2) / rowHeight;
    const auto numRows = watcher.getInstances().size();

    if (k <= 0)
        return -2;

    if (k >= numRows)
        return -1;

    // From the database's order, not from a row component: the row above may be off screen.
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    // Gap k lies below row k - 1, so the gap 2 of the example returns the index of row 1.
    if (auto* above = instanceAt (k - 1))
        return above->getPositionIndex();

    return -1;
}

void TmvInstanceListComponent::itemDropped (const SourceDetails& details)
{
    auto* source = dynamic_cast<TmvInstanceListHeaderComponent*> (details.sourceComponent.get());

    // The drag source was accepted by its name alone; the cast makes sure it really is a row.
    if (source == nullptr)
        return;

    const auto newIndex = positionIndexForDrop (details.localPosition.roundToInt());
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    // Checking and writing share one lock, so the instance cannot leave in between. Dropping a row
    // into the gap just below itself yields its own index, and nothing is written.
    if (source->isInstanceGone() || newIndex == source->instance.getPositionIndex())
        return;

    writeParameter (source->parameters, Parameters::positionIndex.id, newIndex);
}

TmvInstanceListHeaderComponent* TmvInstanceListComponent::getRow (int row) const
{
    return dynamic_cast<TmvInstanceListHeaderComponent*> (getComponentForRowNumber (row));
}

PluginInstance* TmvInstanceListComponent::instanceAt (int row) const
{
    // The array returns null for an index outside its range, so -1 or a row past the end needs no
    // check of its own. The watcher's list may still hold an instance that has left, hence the
    // second test.
    auto* instance = watcher.getInstances()[row];
    return instance != nullptr && ! watcher.isGone (*instance) ? instance : nullptr;
}
} // namespace tmv
