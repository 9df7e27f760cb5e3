/*
 * Runs the header row of one instance: it shows the instance's parameters, writes the user's
 * changes back, and opens and saves presets. Parameter changes arrive through
 * handleParameterChanges, which reads them into one InstanceStripState and updates the controls;
 * the list number comes from the database's order through updateNumber. Clicks go the other way,
 * to the parameter writers, the preset menu or the save path saveAs, saveToChosenFile,
 * writePreset. The instance can leave the process while the row still exists, so code that touches
 * it directly takes the database lock and checks isInstanceGone first.
 */
#include "ui/instance/TmvInstanceHeaderComponent.h"

#include "core/PluginInstanceDatabase.h"
#include "core/PresetManager.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/widgets/InstanceStrip.h"
#include "ui/widgets/PresetAlerts.h"

namespace tmv
{
namespace
{
juce::File fileOfPresetText (const juce::String& text)
{
    // A juce::File must be built from an absolute path, so empty or relative text gives an empty
    // File, which callers can treat as no file.
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}
} // namespace

// The order matters: the database must exist before updateNumber asks for it, and the ids are
// added and the controls filled before the listener is registered.
TmvInstanceHeaderComponent::TmvInstanceHeaderComponent (PluginInstance& instanceToShow, EditorContext& editorToUse,
                                                        InstanceListWatcher* watcherToUse)
    : PluginInstanceComponent (instanceToShow, watcherToUse), editor (editorToUse), watcher (watcherToUse)
{
    setName ("instanceHeader");
    ensurePluginInstanceDatabase();
    updateNumber();

    setUpNameLabel (nameLabel, *this);
    addAndMakeVisible (nameLabel);
    setUpSwitches (onOffButton, soloButton, muteButton, *this);
    addAndMakeVisible (onOffButton);
    addAndMakeVisible (colourButton);
    colourButton.setSymbolComponent (&swatch, buttonContentArea().reduced (2));

    presetLabel.setEditable (false, false, false);
    presetLabel.setText ("Preset", juce::dontSendNotification);
    // The label is not editable and has no click callback here, so its mouse events are sent to
    // this component; true includes those of its children.
    presetLabel.addMouseListener (this, true);
    addAndMakeVisible (presetLabel);

    addAndMakeVisible (soloButton);
    addAndMakeVisible (muteButton);
    browseButton.addListener (this);
    browseButton.setButtonText ("...");
    addAndMakeVisible (browseButton);
    saveButton.addListener (this);
    saveButton.setButtonText ("SAVE AS");
    addAndMakeVisible (saveButton);

    for (auto* descriptor : { &Parameters::bypass, &Parameters::mute, &Parameters::solo, &Parameters::preset,
                              &Parameters::pluginInstanceName, &Parameters::pluginInstanceColor, &Parameters::positionIndex })
        addParameterId (descriptor->id);

    // Fills the controls at once instead of leaving them at their defaults until the first change
    // arrives.
    handleParameterChanges();

    {
        // Check and registration share one lock, so the instance cannot leave the database's care
        // between them.
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (! isInstanceGone())
            parameters.getListeners().addListener (this);
    }

    if (watcher != nullptr)
        watcher->addSubscriber (this);
}

TmvInstanceHeaderComponent::~TmvInstanceHeaderComponent()
{
    // The menu was built around browseButton and the instance, so it goes while both the button
    // and this row are still whole.
    presetMenu.reset();
    fileChooser.reset();

    if (watcher != nullptr)
        watcher->removeSubscriber (this);

    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
        leaveAllLists();
    }
    stopTimer();
}

juce::File TmvInstanceHeaderComponent::saveStartFolder (const juce::String& presetText)
{
    // With a presets folder P, the text "P/Bass/Deep.tmv2preset" starts in "P/Bass" if that file
    // exists. A deleted preset, one outside P, or an empty text starts in "P/User", which may not
    // exist yet; saveAs creates it.
    const auto presets = PresetManager::getPresetsFolder();
    const auto current = fileOfPresetText (presetText);

    if (current.existsAsFile() && current.isAChildOf (presets))
        return current.getParentDirectory();

    return presets.getChildFile ("User");
}

// Just the last dot is cut, so "Hall.v2.tmv2preset" shows as "Hall.v2". A text with neither
// separator nor dot comes back whole, since the JUCE substring calls return the full string when
// nothing is found.
juce::String TmvInstanceHeaderComponent::presetDisplayName (const juce::String& presetText)
{
    if (presetText.isEmpty())
        return "Default";

    if (juce::File::isAbsolutePath (presetText))
        return juce::File (presetText).getFileNameWithoutExtension();

    // A path from another system: its last part after this system's separator.
    // clang-format off
    return presetText.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false)
                     .upToLastOccurrenceOf (".", false, false);
    // clang-format on
}

void TmvInstanceHeaderComponent::updateNumber()
{
    auto* database = getPluginInstanceDatabase();
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
    // The -1 for an absent instance becomes 0 by the + 1 below, while the first in the list
    // becomes 1. The lock keeps the list still during the search.
    const auto index = database != nullptr && ! isInstanceGone() ? database->indexOf (&instance) : -1;
    const auto newNumber = index + 1;

    if (newNumber != number)
    {
        number = newNumber;
        repaint();
    }
}

void TmvInstanceHeaderComponent::mouseUp (const juce::MouseEvent& e)
{
    // Events of this component and of the label both arrive here, so the source is checked; a
    // click elsewhere on the row does nothing.
    if (e.eventComponent == &presetLabel || presetLabel.isParentOf (e.eventComponent))
        togglePresetMenu();
}

void TmvInstanceHeaderComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    mouseUp (e);
}

void TmvInstanceHeaderComponent::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    g.fillAll (swatch.getColour().withAlpha (tmvAlpha (0.05f)));
    drawRaisedBevel (g, getLocalBounds());
    const auto left = colourButton.getRight();
    // These fields are the frames behind the labels and must match resized: 30 for the number plus
    // the name's 160 fills the gap up to soloButton. In the next one, 3 + 45 is the 48 at which
    // presetLabel starts, and 45 + 200 gives the width 245.
    drawNumberedField (g, { left, 4, soloButton.getX() - left, h - 8 }, 30, juce::String (number));
    drawNumberedField (g, { muteButton.getRight() + 3, 4, 245, h - 8 }, 45, "Preset");
}

void TmvInstanceHeaderComponent::resized()
{
    // Centres the 18 pixel labels: a height of 30 gives 6. The calls below run from left to right
    // because most positions are taken from the control placed before.
    const auto b = (int) ((float) (getHeight() - 18) * 0.5f);
    onOffButton.setTopLeftPosition (0, 1);
    colourButton.setTopLeftPosition (onOffButton.getX() + 25, 1);
    nameLabel.setBounds (colourButton.getRight() + 30, b, 160, 18);
    soloButton.setTopLeftPosition (nameLabel.getRight(), 1);
    muteButton.setTopLeftPosition (soloButton.getX() + 25, 1);
    presetLabel.setBounds (muteButton.getRight() + 48, b, 200, 18);
    browseButton.setTopLeftPosition (presetLabel.getRight(), 1);
    saveButton.setTopLeftPosition (browseButton.getX() + 25, 1);
}

void TmvInstanceHeaderComponent::colourChanged()
{
    writeSwatchColour (*this, swatch);
}

void TmvInstanceHeaderComponent::handleParameterChanges()
{
    InstanceStripState state;

    // A failed read leaves the controls as they last were.
    if (! readInstanceStrip (*this, state))
        return;

    showInstanceStrip (state, nameLabel, onOffButton, soloButton, muteButton, swatch);
    // Without a notification, so showing a value does not count as an edit.
    presetLabel.setText (presetDisplayName (state.preset), juce::dontSendNotification);

    // The instance's own move changes its number too. Moves of others do not show in its
    // parameters and come through instanceListChanged instead.
    if (state.positionIndex != rememberedPosition)
    {
        rememberedPosition = state.positionIndex;
        updateNumber();
    }

    repaint();
}

void TmvInstanceHeaderComponent::instanceListChanged (const juce::Array<PluginInstance*>&)
{
    updateNumber();
}

void TmvInstanceHeaderComponent::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        writeWhileAlive (*this, Parameters::pluginInstanceName.id, nameLabel.getText());
}

void TmvInstanceHeaderComponent::buttonClicked (juce::Button* button)
{
    // The three switches are tried first; a true result means the button was one of them and its
    // click is dealt with.
    if (writeSwitch (*this, button, onOffButton, soloButton, muteButton))
        return;

    if (button == &browseButton)
        togglePresetMenu();
    else if (button == &saveButton)
        saveAs();
}

void TmvInstanceHeaderComponent::togglePresetMenu()
{
    // Once built, the menu is kept and later calls flip its visibility; if the strip cannot be
    // read, none is built and the next call tries again.
    if (presetMenu != nullptr)
    {
        presetMenu->setVisible (! presetMenu->isVisible());
        return;
    }

    InstanceStripState state;

    if (! readInstanceStrip (*this, state))
        return;

    presetMenu = editor.createPresetMenu (browseButton, instance, fileOfPresetText (state.preset), watcher);
}

void TmvInstanceHeaderComponent::saveAs()
{
    InstanceStripState state;

    if (! readInstanceStrip (*this, state))
        return;

    const auto start = saveStartFolder (state.preset);

    if (! start.isDirectory())
        start.createDirectory();

    // The chooser answers later, when this row may already be deleted, for instance after another
    // instance was selected. The safe pointer is then null and the answer is dropped, as is the
    // empty File of a cancelled dialog.
    juce::Component::SafePointer<TmvInstanceHeaderComponent> safe (this);
    auto done = [safe] (const juce::File& chosen) {
        if (safe != nullptr && chosen != juce::File())
            safe->saveToChosenFile (chosen);
    };

    if (saveChooser != nullptr)
    {
        saveChooser (start, std::move (done));
        return;
    }

    // Held as a member because a FileChooser must live until its asynchronous dialog has answered.
    fileChooser = std::make_unique<juce::FileChooser> ("Save as ...", start, "*.tmv2preset");
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
}

void TmvInstanceHeaderComponent::saveToChosenFile (const juce::File& chosen)
{
    juce::File target;

    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (isInstanceGone() || instance.getPresetManager() == nullptr)
            return;

        // Typing "Hall" when "Hall.tmv2preset" exists gives a target that differs from the chosen
        // file, and so leads to the question below. The lock ends before that question is put.
        target = instance.getPresetManager()->getCurrentPreset().getSaveTarget (chosen);
    }

    // The chooser asked about the name as typed; the file written has the extension appended.
    if (target != chosen && target.exists())
    {
        askToOverwrite (editor, *this, target, [this, target] (bool replace) {
            if (replace)
                writePreset (target);
        });
        return;
    }

    writePreset (target);
}

void TmvInstanceHeaderComponent::writePreset (juce::File target)
{
    // Result has no public default constructor, so it needs a starting value; savePreset replaces
    // it before it is read.
    juce::Result result = juce::Result::fail (PresetFile::noWritePermission);

    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        // Checked again because the instance may have left while the overwrite question was open.
        if (isInstanceGone() || instance.getPresetManager() == nullptr)
            return;

        result = instance.getPresetManager()->savePreset (target);
    }

    // Shown after the lock is released, so the alert does not hold up other users of the database.
    if (result.failed())
        showPresetFailure (editor, *this, "Save as ...", result.getErrorMessage());
}
} // namespace tmv
