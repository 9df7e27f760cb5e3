/*
 * Shows the presets folder in three file columns with a details panel beside them, and loads a
 * double-clicked preset into the instance. A selection in column 0 or 1 goes through a relay,
 * whose later change message fills the columns to its right, while selectionChanged updates the
 * details at once. Folders are scanned on scanThread, and awaitingResult marks the columns whose
 * rows are still to come. To reveal a given preset, showPreset lists its folders and timerCallback
 * selects the entries once the scans are done.
 */
#include "ui/presets/TmvPresetMenu.h"

#include "core/PluginInstanceDatabase.h"
#include "core/PresetManager.h"
#include "ui/base/GuiResources.h"
#include "ui/widgets/PresetAlerts.h"

namespace tmv
{
namespace
{
constexpr int columnRowHeight = 18;

bool isExistingFolder (const juce::File& file)
{
    return file != juce::File() && file.isDirectory();
}
} // namespace

bool TmvPresetMenu::ListFilter::isFileSuitable (const juce::File& file) const
{
    return PresetFile::hasReadableName (file) && juce::WildcardFileFilter::isFileSuitable (file);
}

bool TmvPresetMenu::ListFilter::isDirectorySuitable (const juce::File& file) const
{
    return PresetFile::hasReadableName (file) && juce::WildcardFileFilter::isDirectorySuitable (file);
}

TmvPresetMenu::TmvPresetMenu (juce::Component& anchorToFollow, EditorContext& editorToCover,
                              PluginInstance& instanceToLoad, const juce::File& currentPreset,
                              InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToLoad, watcher),
      anchor (anchorToFollow),
      editorContext (editorToCover),
      editor (editorToCover.getEditorComponent()),
      presetsFolder (PresetManager::getPresetsFolder())
{
    setName ("presetMenu");
    lists[0] = std::make_unique<juce::DirectoryContentsList> (&browseFilter, scanThread);
    lists[1] = std::make_unique<juce::DirectoryContentsList> (&browseFilter, scanThread);
    lists[2] = std::make_unique<juce::DirectoryContentsList> (&presetFilter, scanThread);

    for (auto& relay : relays)
        relay = std::make_unique<FileSelectionBroadcaster>();

    for (int i = 0; i < 3; ++i)
    {
        columns[i] = std::make_unique<juce::FileListComponent> (*lists[i]);
        columns[i]->setRowHeight (columnRowHeight);
        columns[i]->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        columns[i]->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    }

    details = std::make_unique<TmvPresetComponent>();
    closeButton = std::make_unique<TmvButtonLarge>();

    // Presets lying directly in the presets folder are listed too, so a save there stays visible.
    listFolder (0, presetsFolder, true);

    columns[0]->addListener (relays[0].get());
    columns[0]->addListener (this);
    columns[1]->addListener (this);
    columns[1]->addListener (relays[1].get());
    // Column 2 has no relay, as no column to its right depends on it.
    columns[2]->addListener (this);
    closeButton->addListener (this);
    closeButton->setButtonText ("CLOSE");
    addAndMakeVisible (*closeButton);
    editor.addComponentListener (this);

    scanThread.startThread (juce::Thread::Priority::normal);
    showPreset (currentPreset);

    for (auto& relay : relays)
        relay->addChangeListener (this);

    for (auto& column : columns)
        addAndMakeVisible (*column);

    addAndMakeVisible (*details);

    // The scans started above are not missed: change messages are posted, so they arrive after
    // this registration and can clear awaitingResult.
    for (auto& list : lists)
        list->addChangeListener (this);
}

TmvPresetMenu::~TmvPresetMenu()
{
    stopTimer();
    editor.removeComponentListener (this);
    closeButton.reset();
    details.reset();

    // The columns refer to the lists and hold plain pointers to the relays as listeners, so they
    // must go before both.
    for (auto& column : columns)
        column.reset();

    for (auto& relay : relays)
        relay.reset();

    // A list leaves the thread only after a slice that is running has ended, so the lists go
    // first and the thread has nothing left to run when it is stopped.
    for (auto& list : lists)
        list.reset();

    scanThread.stopThread (2000);
}

void TmvPresetMenu::listFolder (int column, const juce::File& folder, bool includeFolders)
{
    auto& list = *lists[column];
    // Compared before setDirectory, after which the getters would already give the new values.
    // Marking a column without a scan would leave it waiting for a message that never comes, and
    // timerCallback would poll on.
    const auto changes = folder != list.getDirectory() || list.isFindingDirectories() != includeFolders
                         || ! list.isFindingFiles();
    list.setDirectory (folder, includeFolders, true);

    // Only a folder that exists is scanned, and only a change starts a scan.
    if (changes && folder.isDirectory())
        awaitingResult[column] = true;
}

void TmvPresetMenu::clearList (int column)
{
    lists[column]->clear();
    // A cleared list has no scan result to wait for; a flag left set would hold up timerCallback.
    awaitingResult[column] = false;
}

bool TmvPresetMenu::isStillLoading() const
{
    // A list can have finished while its change message is still queued and its column has not
    // taken in the new rows. The flag covers that gap.
    for (int i = 0; i < 3; ++i)
        if (awaitingResult[i] || lists[i]->isStillLoading())
            return true;

    return false;
}

juce::Rectangle<int> TmvPresetMenu::boundsFor (int editorWidth, int anchorTop)
{
    // The menu ends 6 px above the anchor and is up to 400 px high. In an editor 1000 px wide, x
    // is 215 + 310 - 400 = 125. An anchor at 500 gives y 94 and height 400; one at 300 gives y 0
    // and height 294.
    const auto x = (int) ((double) (editorWidth - 570) * 0.5 + 310.0 - 400.0);
    const auto a = anchorTop - 6;
    const auto y = juce::jmax (0, a - 400);
    return { x, y, 800, a - y };
}

void TmvPresetMenu::componentMovedOrResized (juce::Component&, bool, bool)
{
    // The anchor may sit deeper in the editor, so its origin is converted to the editor's
    // coordinates, in which boundsFor works.
    const auto anchorTop = editor.getLocalPoint (&anchor, juce::Point<int>()).y;
    setBounds (boundsFor (editor.getWidth(), anchorTop));
}

void TmvPresetMenu::resized()
{
    const auto h = getHeight();
    closeButton->setTopLeftPosition (2, 1);
    // Columns of 180 px stand 2 px apart. At the menu's width of 800 the details run from 554 to
    // 795, leaving the same 5 px margin as on the left.
    columns[0]->setBounds (5, 33, 180, h - 38);
    columns[1]->setBounds (187, 33, 180, h - 38);
    columns[2]->setBounds (369, 33, 180, h - 38);
    details->setBounds (554, 33, getWidth() - 559, h - 38);
}

void TmvPresetMenu::paint (juce::Graphics& g)
{
    g.fillAll (overlayBackgroundColour.withAlpha (tmvAlpha (0.8f)));
    g.setColour (overlayOutlineColour);
    g.drawRect (getLocalBounds(), 1);

    const juce::Component* framed[] = { columns[0].get(), columns[1].get(), columns[2].get(), details.get() };

    for (auto* child : framed)
        drawSunkenBevel (g, child->getBounds().expanded (1));

    // The columns have transparent backgrounds, so this darkening shows behind their rows.
    g.setColour (juce::Colours::black.withAlpha (tmvAlpha (0.3f)));

    for (auto* child : framed)
        g.fillRect (child->getBounds());

    drawOverlayTitle (g, "PRESETS", getLocalBounds());
}

void TmvPresetMenu::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        setVisible (false);
}

// Relay messages mean a new selection, the others come from the lists. A list can also report
// while its scan is running, so its flag is cleared only once it has stopped loading.
void TmvPresetMenu::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == relays[0].get())
    {
        const auto chosen = columns[0]->getSelectedFile();

        if (isExistingFolder (chosen))
        {
            // When timerCallback has selected a preset's folders, the relay's message comes
            // afterwards and finds column 1 already listing that folder; column 2 then keeps its
            // rows and selection.
            if (chosen != lists[1]->getDirectory())
            {
                listFolder (1, chosen, true);
                clearList (2);
            }
        }
        else
        {
            // A preset of the presets folder itself: nothing to list beside it.
            clearList (1);
            clearList (2);
        }
    }
    else if (source == relays[1].get())
    {
        // With nothing selected this is an empty File, which is no existing folder, so column 2 is
        // cleared.
        const auto chosen = columns[1]->getSelectedFile();

        if (isExistingFolder (chosen))
            listFolder (2, chosen, false);
        else
            clearList (2);
    }
    else
    {
        // A list's change message reaches its column first (registered before the menu).
        for (int i = 0; i < 3; ++i)
            if (source == lists[i].get() && ! lists[i]->isStillLoading())
                awaitingResult[i] = false;
    }
}

void TmvPresetMenu::selectionChanged()
{
    // Goes through columns 2, 1, 0, so the rightmost selection decides: with a folder selected in
    // column 0 and a preset in column 1, the preset is shown.
    for (int i = 3; --i >= 0;)
    {
        const auto chosen = columns[i]->getSelectedFile();

        if (chosen == juce::File())
            continue;

        // A selected folder leaves the details as they are and still ends the search.
        if (! chosen.isDirectory())
            details->setPresetFile (chosen);

        return;
    }
}

void TmvPresetMenu::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    // Shows the clicked file itself, even when a column further right has a selection that
    // selectionChanged would prefer.
    if (! isExistingFolder (file))
        details->setPresetFile (file);
}

void TmvPresetMenu::fileDoubleClicked (const juce::File& file)
{
    if (isExistingFolder (file))
        return;

    // Starts as a failure, so an instance that is gone or has no preset manager is reported like a
    // file that does not load.
    juce::Result result = juce::Result::fail (PresetFile::cannotOpen);

    {
        // One hold of the lock spans the check and the load, so the instance cannot go in between;
        // it is released before an alert is shown.
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (! isInstanceGone() && instance.getPresetManager() != nullptr)
            result = instance.getPresetManager()->loadPreset (file);
    }

    if (result.failed())
    {
        showPresetFailure (editorContext, *this, "Load preset", result.getErrorMessage());
        // The menu stays open after a failure, so another preset can be picked.
        return;
    }

    setVisible (false);
}

void TmvPresetMenu::showPreset (const juce::File& file)
{
    if (file == juce::File() || ! file.hasFileExtension (PresetManager::presetExtension) || ! file.existsAsFile()
        || ! file.isAChildOf (presetsFolder))
        return;

    details->setPresetFile (file);
    // The depth decides what is listed: for A/x in the presets folder, column 1 lists A; for
    // A/B/x, column 1 lists A and column 2 lists B. A preset directly in the presets folder needs
    // neither, as column 0 lists it already.
    const auto p = file.getParentDirectory();
    const auto g = p.getParentDirectory();

    if (g == presetsFolder)
    {
        listFolder (1, p, true);
    }
    else if (g.getParentDirectory() == presetsFolder)
    {
        listFolder (1, g, true);
        listFolder (2, p, false);
    }
    else if (p != presetsFolder)
    {
        return;    // deeper than the columns reach: shown in the details only
    }

    // The rows exist only once the scans have delivered them, so the selection is left to the
    // timer, which checks every 20 ms.
    rememberedPreset = file;
    startTimer (20);
}

void TmvPresetMenu::timerCallback()
{
    if (isStillLoading())
        return;

    const auto p = rememberedPreset.getParentDirectory();
    const auto g = p.getParentDirectory();

    if (p == presetsFolder)
    {
        columns[0]->setSelectedFile (rememberedPreset);
    }
    else if (g == presetsFolder)
    {
        columns[0]->setSelectedFile (p);
        columns[1]->setSelectedFile (rememberedPreset);
    }
    else if (g.getParentDirectory() == presetsFolder)
    {
        // For A/B/x this selects A, then B, then x, each in the column that showPreset had filled
        // for it.
        columns[0]->setSelectedFile (g);
        columns[1]->setSelectedFile (p);
        columns[2]->setSelectedFile (rememberedPreset);
    }

    // The preset is selected once only; a timer left running would keep overriding later choices.
    stopTimer();
}
} // namespace tmv
