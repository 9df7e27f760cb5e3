#pragma once

#include "core/PluginInstanceSelection.h"
#include "ui/base/EditorContext.h"
#include "ui/base/InstanceListWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class TmvInstanceListHeaderComponent;

/** The list box of every instance of the process, one 30 px row each in position order, as the
    editor's watcher last saw the database. Its selected row follows the editor's selection and
    a click on a row changes it; rows dropped on the list write the dragged instance's
    "PositionIndex". Message thread. */
class TmvInstanceListComponent : public juce::ListBox,
                                 public juce::ListBoxModel,
                                 public InstanceListWatcher::Subscriber,
                                 public PluginInstanceSelection::Listener,
                                 public juce::DragAndDropContainer,
                                 public juce::DragAndDropTarget
{
public:
    /** Row height 30, transparent box, single selection; subscribes to the watcher and the
        selection and selects the current instance's row. */
    TmvInstanceListComponent (PluginInstanceSelection& selection, InstanceListWatcher& watcher, EditorContext& editor);
    /** Leaves the watcher and the selection. */
    ~TmvInstanceListComponent() override;

    void paint (juce::Graphics& g) override;

    int getNumRows() override;
    /** The selected row's tint and glow, then every row's raised bevel. */
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    /** Keeps a row that shows the instance of its row, else builds a new one. */
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    /** A selected row selects its instance; no selection re-selects the current instance's row. */
    void selectedRowsChanged (int lastRowSelected) override;
    /** Opens that row's name for editing. */
    void returnKeyPressed (int lastRowSelected) override;

    /** Rebuilds the rows and re-selects the current instance. */
    void instanceListChanged (const juce::Array<PluginInstance*>& instances) override;
    /** Selects the current instance's row; the focus follows when it was in the list. */
    void selectionChanged() override;

    /** Only rows of the list ("TMV Instance"). */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    /** Writes the dragged instance's new "PositionIndex" for the gap under the drop. */
    void itemDropped (const SourceDetails& details) override;

    /** The "PositionIndex" a drop at y (list coordinates) writes: -2 first, -1 last, else the
        index of the instance above the gap, read from the database's order. */
    int positionIndexForDrop (juce::Point<int> position) const;

    /** The row component on screen for a row, or null. */
    TmvInstanceListHeaderComponent* getRow (int row) const;

    static constexpr int rowHeight = 30;

private:
    /** The instance of a row while it is still in the process, else null. */
    PluginInstance* instanceAt (int row) const;

    PluginInstanceSelection& selection;
    InstanceListWatcher& watcher;
    EditorContext& editor;

    JUCE_DECLARE_NON_COPYABLE (TmvInstanceListComponent)
};
} // namespace tmv
