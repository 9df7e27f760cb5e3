#pragma once

#include "ui/base/EditorContext.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/presets/FileSelectionBroadcaster.h"
#include "ui/presets/TmvPresetComponent.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmv
{
/** The preset browser over the stage: the presets folder in three columns (folders and presets
    of the folder, sub-folders and presets of a folder, presets of a sub-folder), the selected
    preset's details beside them. A double click on a preset loads it into the instance and hides
    the menu; a failed load says why and keeps it open. Folders are listed on the scan thread
    "TmvDirectoryScanThread"; everything else runs on the message thread. Its owner adds it to the
    editor and only shows and hides it afterwards. */
class TmvPresetMenu : public PluginInstanceComponent,
                      public juce::ComponentListener,
                      public juce::Button::Listener,
                      public juce::FileBrowserListener,
                      public juce::ChangeListener,
                      public juce::Timer
{
public:
    /** Starts the scans of the presets folder and opens the columns at the current preset. The
        anchor (above which the menu sits) and the editor (whose component it covers) are not
        owned. */
    TmvPresetMenu (juce::Component& anchor, EditorContext& editor, PluginInstance& instance,
                   const juce::File& currentPreset, InstanceListWatcher* watcher = nullptr);
    /** Destroys the columns and lists before it stops the scan thread (waiting up to 2000 ms). */
    ~TmvPresetMenu() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    /** Places the menu 800 px wide above the anchor, centred on the stage area. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void buttonClicked (juce::Button* button) override;
    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent&) override;
    /** A preset loads into the instance; a folder does nothing. */
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}
    /** The relays' messages: a new folder in column 1 or 2 is listed in the next column. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Once no list is scanning, selects the remembered preset in the columns and stops. */
    void timerCallback() override;

    /** Opens the columns at a preset of the presets folder, up to two folders deep. */
    void showPreset (const juce::File& file);

    /** Whether any of the three lists is still being scanned or its last result has not reached
        its column yet. */
    bool isStillLoading() const;

    /** The bounds the menu takes in an editor of width editorWidth for an anchor whose top edge
        lies at anchorTop in the editor. */
    static juce::Rectangle<int> boundsFor (int editorWidth, int anchorTop);

    juce::File getPresetsFolder() const { return presetsFolder; }
    juce::DirectoryContentsList& getList (int column) const noexcept { return *lists[column]; }
    juce::FileListComponent& getColumn (int column) const noexcept { return *columns[column]; }
    TmvPresetComponent& getDetails() noexcept { return *details; }
    juce::Button& getCloseButton() noexcept { return *closeButton; }
    juce::TimeSliceThread& getScanThread() noexcept { return scanThread; }

private:
    /** Lists a folder in a column's list; until the scan's last change message has arrived the
        list counts as loading (the scan stops counting as loading just before it posts it). */
    void listFolder (int column, const juce::File& folder, bool includeFolders);
    /** Empties a column's list; nothing is awaited from it any more. */
    void clearList (int column);

    juce::Component& anchor;
    EditorContext& editorContext;
    juce::Component& editor;
    const juce::File presetsFolder;
    juce::File rememberedPreset;
    /** Lists what its wildcards match and only what has a readable name: a preset or folder
        whose name is in another encoding would show garbled and could not be opened. */
    class ListFilter : public juce::WildcardFileFilter
    {
    public:
        using juce::WildcardFileFilter::WildcardFileFilter;
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File& file) const override;
    };

    ListFilter browseFilter { "*.tmv2preset", "*", "presets and folders" };
    ListFilter presetFilter { "*.tmv2preset", {}, "presets" };
    juce::TimeSliceThread scanThread { "TmvDirectoryScanThread" };
    std::unique_ptr<juce::DirectoryContentsList> lists[3];
    std::unique_ptr<FileSelectionBroadcaster> relays[2];
    std::unique_ptr<juce::FileListComponent> columns[3];
    std::unique_ptr<TmvPresetComponent> details;
    std::unique_ptr<TmvButtonLarge> closeButton;
    bool awaitingResult[3] = { false, false, false };

    JUCE_DECLARE_NON_COPYABLE (TmvPresetMenu)
};
} // namespace tmv
