#include "ui/presets/TmvPresetComponent.h"

#include "core/PluginInstanceDatabase.h"
#include "core/PresetManager.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"

namespace tmv
{
namespace
{
/** Captions start this far below the top of their row, in px, ending where the field begins. */
constexpr int captionDrop = 17;

PresetFile emptyRecord()
{
    PresetFile file;
    file.setFileExtension (PresetManager::presetExtension);
    return file;
}

/** Every instance whose current preset is the file reads it again, so its next save keeps the
    new texts. */
void reloadInstancesShowing (const juce::File& file)
{
    auto* database = getPluginInstanceDatabase();

    if (database == nullptr)
        return;

    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    for (int i = 0; i < database->getNumInstances(); ++i)
    {
        auto* instance = database->getInstance (i);
        auto* manager = instance->getPresetManager();
        const auto path = instance->getParameterSet().getString (Parameters::preset);

        if (manager != nullptr && juce::File::isAbsolutePath (path) && juce::File (path) == file)
            manager->reloadCurrentPreset();
    }
}
} // namespace

TmvPresetComponent::TmvPresetComponent() : record (emptyRecord())
{
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setEditable (false, false, false);
    addAndMakeVisible (titleLabel);

    for (auto* label : { &instrumentLabel, &libraryLabel, &microphonePositionLabel })
    {
        label->setEditable (false, true, false);
        label->setColour (juce::TextEditor::textColourId, lookAndFeelTextColour);
        label->addListener (this);
        label->setEnabled (false);
        addAndMakeVisible (label);
    }
}

TmvPresetComponent::~TmvPresetComponent() = default;

void TmvPresetComponent::setPresetFile (const juce::File& file)
{
    if (showing && file == record.getFile())
        return;

    auto candidate = emptyRecord();
    showing = candidate.load (file).wasOk();
    // A file that does not read shows nothing, so no edit can land in the preset shown before.
    record = showing ? candidate : emptyRecord();
    showRecord();
}

void TmvPresetComponent::showRecord()
{
    titleLabel.setText (showing ? record.getDisplayName() : juce::String(), juce::dontSendNotification);
    instrumentLabel.setText (record.getInstrument(), juce::dontSendNotification);
    libraryLabel.setText (record.getLibrary(), juce::dontSendNotification);
    microphonePositionLabel.setText (record.getMicrophonePosition(), juce::dontSendNotification);

    for (auto* label : { &instrumentLabel, &libraryLabel, &microphonePositionLabel })
        label->setEnabled (showing);
}

void TmvPresetComponent::labelTextChanged (juce::Label*)
{
    if (! showing)
        return;

    // Read again just before the rewrite: a save over the file since it was shown keeps its data.
    auto latest = emptyRecord();
    auto target = record.getFile();

    if (latest.load (target).failed())
        return;

    latest.setInstrument (instrumentLabel.getText());
    latest.setLibrary (libraryLabel.getText());
    latest.setMicrophonePosition (microphonePositionLabel.getText());

    if (latest.save (target).failed())
        return;

    record = latest;
    reloadInstancesShowing (target);
}

juce::Rectangle<int> TmvPresetComponent::getRowArea (int row) const
{
    return getLocalBounds().withHeight (50).withY (26 + 51 * row).reduced (6, 0);
}

void TmvPresetComponent::resized()
{
    titleLabel.setBounds (8, 6, getWidth() - 16, 20);
    instrumentLabel.setBounds (getRowArea (0).translated (0, 36).withHeight (18).reduced (4, 0));
    libraryLabel.setBounds (getRowArea (1).translated (0, 36).withHeight (18).reduced (4, 0));
    microphonePositionLabel.setBounds (getRowArea (2).translated (0, 36).withHeight (18).reduced (4, 0));
}

void TmvPresetComponent::paint (juce::Graphics& g)
{
    drawInsetField (g, getLocalBounds().withHeight (24).withY (4).reduced (6, 0), true);
    const char* captions[] = { "INSTRUMENT", "LIBRARY", "MICROPHONE POSITION" };

    for (int i = 0; i < 3; ++i)
    {
        const auto area = getRowArea (i);
        g.setColour (valueTextColour);    // the field drawn last changed the colour
        g.setFont (getGuiFont().withHeight (14.0f));
        // Directly above its field: at the top of the row it would lie under the field above.
        g.drawText (captions[i], area.translated (4, captionDrop).withHeight (16), juce::Justification::topLeft, false);
        drawInsetField (g, area.translated (0, 33).withHeight (24), true);
    }
}
} // namespace tmv
