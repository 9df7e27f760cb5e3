/*
 * Keeps position bars, three knobs and a toggle in step with two values of the instance and the
 * room of the global set. Stored values arrive through handleParameterChanges; user moves leave
 * through positionChanged, writeKnob or buttonClicked, which load the stored value into the shared
 * members setup or airAbsorption before they alter it. The bars report by two routes: a change
 * message for their values, and the slider listener for the end of a drag.
 */
#include "ui/instance/SoundSourceSetupComponent.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"

namespace tmv
{
namespace
{
// Null without a database or a global processor; the panel then works with room code 0 and listens
// to the instance's set alone.
ParameterSet* globalParametersOfTheProcess()
{
    if (auto* database = getPluginInstanceDatabase())
        if (auto* processor = database->getGlobalProcessor())
            return &processor->getGlobalParameters();

    return nullptr;
}

/** Whether a knob's write ends an edit: a drag step does not, its release does. */
EditEnd editEndOf (const juce::Component& control)
{
    // Presses on child components count too: the position controls are asked as a whole while the
    // mouse holds one of their bars.
    return control.isMouseButtonDown (true) ? EditEnd::continuing : EditEnd::finished;
}
} // namespace

juce::String SoundSourceSetupComponent::AirAbsorptionSlider::getTextFromValue (double value)
{
    // Exactly 0 returns before the suffix is added, so it reads "Default" and not "0%"; 12 reads
    // "+12%".
    if (value == 0.0)
        return "Default";

    const auto text = juce::Slider::getTextFromValue (value);
    return value > 0.0 ? "+" + text : text;
}

//==============================================================================
SoundSourceSetupComponent::SoundSourceSetupComponent (PluginInstance& instanceToShow, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher), global (globalParametersOfTheProcess())
{
    addAndMakeVisible (positionControls);
    positionControls.addChangeListener (this);

    // The bars' own listener only for the end of a drag, which ends the user's edit.
    for (auto* bar : { &positionControls.getXSlider(), &positionControls.getYSlider(), &positionControls.getHeightSlider(),
                       static_cast<juce::Slider*> (&positionControls.getAngleSlider()) })
        bar->addListener (this);

    struct KnobSetting
    {
        juce::Slider& knob;
        double low, high, interval, doubleClickValue;
        const char* suffix;
    };

    // Range, step, double-click value and suffix of each knob. A width of 0 stands for a single
    // speaker, and air absorption runs to both sides of 0.
    const KnobSetting knobs[] = {
        { widthKnob, 0.0, 5.0, 0.01, 0.0, "m" },
        { directivityKnob, 0.0, 1.0, 0.01, 0.5, "" },
        { airAbsorptionKnob, -100.0, 100.0, 1.0, 0.0, "%" },
    };

    for (const auto& k : knobs)
    {
        k.knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k.knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 46, 20);
        k.knob.setRange (k.low, k.high, k.interval);
        k.knob.setTextValueSuffix (k.suffix);
        k.knob.setDoubleClickReturnValue (true, k.doubleClickValue);
        k.knob.addListener (this);
        addAndMakeVisible (k.knob);
    }

    airAbsorptionToggle.setClickingTogglesState (true);
    airAbsorptionToggle.addListener (this);
    keepFocusOffWhenClicked ({ &airAbsorptionToggle });
    addAndMakeVisible (airAbsorptionToggle);

    // The ranges have to be set before this first fill, because a slider clamps the values it is
    // given.
    handleParameterChanges();
    addParameterId (Parameters::soundSourceSetup.id);
    addParameterId (Parameters::airAbsorption.id);
    // One list of ids serves both registrations below, although the room id is read from the
    // global set and the other two from the instance's.
    addParameterId (Parameters::roomId.id);
    parameters.getListeners().addListener (this);

    if (global != nullptr)
        global->getListeners().addListener (this);
}

SoundSourceSetupComponent::~SoundSourceSetupComponent()
{
    positionControls.removeChangeListener (this);
}

void SoundSourceSetupComponent::handleParameterChanges()
{
    if (isInstanceGone())
        return;

    setup.fromVar (parameters.getValue (Parameters::soundSourceSetup));

    const auto roomCode = global != nullptr ? global->getInt (Parameters::roomId) : 0;
    // The ranges are set again only for a new room code. They have to precede setPosition below,
    // so that the bars take the position within the new stage. As lastRoomId starts at −1, room
    // code 0 also counts as new on the first pass.
    if (roomCode != lastRoomId)
    {
        lastRoomId = roomCode;
        stage = getRoom (roomCode).getStageSize();
        positionControls.setRangesForStage (stage);
    }

    // Only the bars get the clamped position here; setup keeps the one it loaded.
    positionControls.setPosition (setup.constrainedPosition (stage));
    positionControls.setAngle (setup.getAngleDegrees());
    // The second speaker's x is half the width: 1.2 shows as 2.4. Any count other than two
    // speakers shows 0.
    widthKnob.setValue (setup.getNumSpeakers() == 2 ? 2.0 * setup.getSpeaker (1).position.x : 0.0, juce::dontSendNotification);
    // The reverse of the halving in writeKnob: a stored 0.25 shows as 0.5.
    directivityKnob.setValue (2.0 * setup.firstDirectivity(), juce::dontSendNotification);

    airAbsorption.readFromParameters (parameters);
    airAbsorptionKnob.setValue (airAbsorption.getAmount(), juce::dontSendNotification);
    // The toggle is lit when absorption is on, while the setting stores an off flag, hence the
    // negation here and in buttonClicked.
    airAbsorptionToggle.setToggleState (! airAbsorption.isOff(), juce::dontSendNotification);
}

void SoundSourceSetupComponent::writeSetup (EditEnd end)
{
    writeParameter (parameters, Parameters::soundSourceSetup.id, setup.toVar(), end);
}

void SoundSourceSetupComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &positionControls && ! isInstanceGone())
        positionChanged();
}

void SoundSourceSetupComponent::positionChanged()
{
    // Fresh from the set: a width or a drag on the stage since the last tick stays.
    setup.fromVar (parameters.getValue (Parameters::soundSourceSetup));
    setup.setPosition (positionControls.getPosition());

    // Clamped with the orientation in force; a turn alone is clamped at the next move.
    const auto constrained = setup.constrainedPosition (stage);
    setup.setPosition (constrained);
    setup.setAngleDegrees (positionControls.getAngle());
    // Pulls the bars back to what is about to be stored, so a bar pushed beyond the limit does not
    // show a place the source cannot take.
    positionControls.setPosition (constrained);
    writeSetup (editEndOf (positionControls));
}

// Writes the value behind one knob. Air absorption has a parameter of its own; width and
// directivity share the source set-up, so both begin from its stored state and differ only in what
// they replace.
void SoundSourceSetupComponent::writeKnob (juce::Slider& knob, EditEnd end)
{
    if (isInstanceGone())
        return;

    if (&knob == &airAbsorptionKnob)
    {
        airAbsorption.readFromParameters (parameters);
        airAbsorption.setAmount (airAbsorptionKnob.getValue());
        writeParameter (parameters, Parameters::airAbsorption.id, airAbsorption.toVar(), end);
        return;
    }

    // Speakers hold half the knob's directivity (0..0.5).
    const auto directivity = (float) (0.5 * directivityKnob.getValue());
    setup.fromVar (parameters.getValue (Parameters::soundSourceSetup));

    if (&knob == &widthKnob)
    {
        const auto width = (float) widthKnob.getValue();

        // An exact comparison works because the knob's steps start at 0. Changing the width also
        // applies the directivity knob: a width of 2 with the knob at 0.5 calls setStereoPair (2,
        // 0.25).
        if (width != 0.0f)
            setup.setStereoPair (width, directivity);
        else
            setup.setSingle (directivity);
    }
    else
    {
        // Leaves the speaker count and width as stored.
        setup.setAllDirectivities (directivity);
    }

    writeSetup (end);
}

// Separates the knobs, which write directly, from the position bars, which share the same slider
// callbacks.
bool SoundSourceSetupComponent::isKnob (const juce::Slider* slider) const noexcept
{
    return slider == &widthKnob || slider == &directivityKnob || slider == &airAbsorptionKnob;
}

void SoundSourceSetupComponent::sliderValueChanged (juce::Slider* slider)
{
    // A bar's value reaches the panel through the position controls' change message.
    if (isKnob (slider))
        writeKnob (*slider, editEndOf (*slider));
}

void SoundSourceSetupComponent::sliderDragEnded (juce::Slider* slider)
{
    // A knob's release writes its value once more to finish the edit. A bar's last step has
    // already been written by then, so its release only marks the project.
    if (isKnob (slider))
        writeKnob (*slider, EditEnd::finished);
    else if (! isInstanceGone())
        markHostProjectModified (parameters); // the drag's steps were written as continuing
}

void SoundSourceSetupComponent::buttonClicked (juce::Button* button)
{
    if (button != &airAbsorptionToggle || isInstanceGone())
        return;

    // The amount stays as it is: switching off only sets the flag.
    airAbsorption.readFromParameters (parameters);
    // The button flips its state before it reports the click, so this reads the new state.
    airAbsorption.setOff (! airAbsorptionToggle.getToggleState());
    writeParameter (parameters, Parameters::airAbsorption.id, airAbsorption.toVar());
}

void SoundSourceSetupComponent::resized()
{
    const auto w = getWidth();
    // Centres a block 192 wide: at a width of 220 c is 14, the knobs start at 16, 80 and 144, and
    // 16 pixels stay free on either side.
    const auto c = (w - 192) / 2;
    positionControls.setBounds (5, 34, w - 10, 40);
    directivityKnob.setBounds (c + 2, 118, 60, 80);
    widthKnob.setBounds (c + 66, 118, 60, 80);
    airAbsorptionKnob.setBounds (c + 130, 118, 60, 80);
    airAbsorptionToggle.setBounds (airAbsorptionKnob.getX() + 4, airAbsorptionKnob.getY() - 33, 16, 16);
}

void SoundSourceSetupComponent::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "SPEAKER SETUP", getLocalBounds(), false);
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (14.0f));

    auto caption = [&g] (const char* text, juce::Rectangle<int> knob) {
        // Moves the knob's bounds up by 55, which centres the text at y = 103, above the knob's
        // top at 118; the extra 20 on each side make room for words wider than the knob.
        g.drawText (text, knob.translated (0, -55).expanded (20, 0), juce::Justification::centred, false);
    };

    caption ("DIRECTIVITY", directivityKnob.getBounds());
    caption ("WIDTH", widthKnob.getBounds());
    // Too long for one line at this width, so it may wrap to two and shrink to 70 %.
    g.drawFittedText ("AIR ABSORPTION", airAbsorptionKnob.getBounds().translated (0, -55), juce::Justification::centred, 2, 0.7f);
    // Limits the groove to the top 82 rows: the bars end at 74 and the toggle begins at 85.
    drawSeparatorGroove (g, getLocalBounds().withHeight (82));
    drawRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
