/*
 * Ties one level fader and one switch to two parameters of a plug-in instance.
 * handleParameterChanges copies stored values into the controls without notification, so it causes
 * no write back; the button and slider callbacks carry user changes the other way. Both directions
 * stop once the instance is gone.
 */
#include "ui/instance/EarlyReflectionControls.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/instance/RoomSimulatorSwitches.h"
#include "ui/widgets/LevelFader.h"

namespace tmv
{
EarlyReflectionControls::EarlyReflectionControls (PluginInstance& instanceToShow, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher)
{
    setUpLevelFader (levelFader);
    // A double click returns the fader to a fixed 0.0 rather than to a default read from the
    // parameter.
    levelFader.setDoubleClickReturnValue (true, 0.0);
    levelFader.addListener (this);
    addAndMakeVisible (levelFader);

    onOffButton.setClickingTogglesState (true);
    onOffButton.addListener (this);
    keepFocusOffWhenClicked ({ &onOffButton });
    addAndMakeVisible (onOffButton);

    addParameterId (Parameters::roomSimulatorSetup.id);
    addParameterId (Parameters::earlyReflectionsLevel.id);
    // The controls show the stored values before the listener is added, so the panel starts out
    // correct without a change.
    handleParameterChanges();
    parameters.getListeners().addListener (this);
}

EarlyReflectionControls::~EarlyReflectionControls() = default;

void EarlyReflectionControls::handleParameterChanges()
{
    if (isInstanceGone())
        return;

    levelFader.setValue (parameters.getFloat (Parameters::earlyReflectionsLevel), juce::dontSendNotification);
    setup = readRoomSimulatorSetup (parameters);
    onOffButton.setToggleState (setup.isReflectionsOn(), juce::dontSendNotification);
}

void EarlyReflectionControls::buttonClicked (juce::Button* button)
{
    // The toggle has already flipped when this runs, so its state is the new one to store.
    if (button == &onOffButton && ! isInstanceGone())
        setup = writeRoomSimulatorSwitch (parameters, RoomSimulatorSwitch::reflections, onOffButton.getToggleState());
}

void EarlyReflectionControls::writeLevel (EditEnd end)
{
    if (! isInstanceGone())
        writeParameter (parameters, Parameters::earlyReflectionsLevel.id, levelFader.getValue(), end);
}

void EarlyReflectionControls::sliderValueChanged (juce::Slider*)
{
    // A held mouse button means more values may follow. Without it the single change is a finished
    // edit.
    writeLevel (levelFader.isMouseButtonDown() ? EditEnd::continuing : EditEnd::finished);
}

void EarlyReflectionControls::sliderDragEnded (juce::Slider*)
{
    // The last drag value was written as continuing, so it is written again as finished.
    writeLevel (EditEnd::finished);
}

void EarlyReflectionControls::resized()
{
    onOffButton.setBounds (0, 0, 29, 29);
    // At the panel width of 100 the fader spans x 52 to 98, which leaves 2 pixels at the right.
    levelFader.setBounds (getWidth() - 48, 28, 46, 169);
}

void EarlyReflectionControls::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "EARLY REFL", getLocalBounds(), true);
    drawRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
