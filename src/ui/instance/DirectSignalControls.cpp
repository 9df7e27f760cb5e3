/*
 * Ties a level fader and two switches to two parameters of a plug-in instance. Stored values reach
 * the controls in handleParameterChanges without notification, so showing them triggers no write.
 * User moves go back through writeLevel and buttonClicked, and nothing is read or written once the
 * instance is gone.
 */
#include "ui/instance/DirectSignalControls.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/instance/RoomSimulatorSwitches.h"
#include "ui/widgets/LevelFader.h"

namespace tmv
{
DirectSignalControls::DirectSignalControls (PluginInstance& instanceToShow, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher)
{
    setUpLevelFader (levelFader);
    levelFader.setDoubleClickReturnValue (true, (double) Parameters::directSignalLevel.getDefaultValue());
    levelFader.addListener (this);
    addAndMakeVisible (levelFader);

    // The buttons have different types, and a braced list in a range-for needs one, hence the
    // casts to the common base.
    for (auto* button : { static_cast<juce::Button*> (&onOffButton), static_cast<juce::Button*> (&positionButton) })
    {
        button->setClickingTogglesState (true);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    keepFocusOffWhenClicked ({ &onOffButton, &positionButton });
    addParameterId (Parameters::roomSimulatorSetup.id);
    addParameterId (Parameters::directSignalLevel.id);
    // Shows the stored values at once, before the listener is added and without waiting for a
    // first change.
    handleParameterChanges();
    parameters.getListeners().addListener (this);
}

DirectSignalControls::~DirectSignalControls() = default;

void DirectSignalControls::handleParameterChanges()
{
    if (isInstanceGone())
        return;

    // Shown only: the fader's snapped value never goes back into the parameter.
    levelFader.setValue (parameters.getDouble (Parameters::directSignalLevel), juce::dontSendNotification);
    setup = readRoomSimulatorSetup (parameters);
    positionButton.setToggleState (setup.isPositioningOn(), juce::dontSendNotification);
    onOffButton.setToggleState (setup.isDirectOn(), juce::dontSendNotification);
}

void DirectSignalControls::buttonClicked (juce::Button* button)
{
    if (isInstanceGone())
        return;

    // The click has already flipped the toggle, so getToggleState gives the wanted new state. The
    // set-up returned by the write replaces the cached one.
    if (button == &onOffButton)
        setup = writeRoomSimulatorSwitch (parameters, RoomSimulatorSwitch::direct, onOffButton.getToggleState());
    else if (button == &positionButton)
        setup = writeRoomSimulatorSwitch (parameters, RoomSimulatorSwitch::positioning, positionButton.getToggleState());
}

void DirectSignalControls::writeLevel (EditEnd end)
{
    // The fader's double is narrowed to float first, so the value written has float precision.
    if (! isInstanceGone())
        writeParameter (parameters, Parameters::directSignalLevel.id, (double) (float) levelFader.getValue(), end);
}

void DirectSignalControls::sliderValueChanged (juce::Slider*)
{
    // While the mouse button is held, the value is one step of a longer edit. A change without it
    // counts as a complete edit.
    writeLevel (levelFader.isMouseButtonDown() ? EditEnd::continuing : EditEnd::finished);
}

void DirectSignalControls::sliderDragEnded (juce::Slider*)
{
    // Writes the final value once more, this time marked finished, to close the run of continuing
    // writes.
    writeLevel (EditEnd::finished);
}

void DirectSignalControls::resized()
{
    onOffButton.setBounds (0, 0, 29, 29);
    levelFader.setBounds (getWidth() - 48, 28, 46, 169);
    positionButton.setBounds (2, 60, 16, 16);
}

void DirectSignalControls::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "DIRECT SIGNAL", getLocalBounds(), true);
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (14.0f));
    // Placed from the button's bounds, so it follows the button: with its right edge at 18 the
    // text starts at x = 22.
    g.drawText ("POSITION", positionButton.getRight() + 4, positionButton.getY() + 1, getWidth(), 20,
                juce::Justification::centredLeft, false);
    drawRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
