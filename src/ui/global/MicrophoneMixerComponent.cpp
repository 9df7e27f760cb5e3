/*
 * Mirrors the stored microphone mixer as a row of channel strips and writes the user's changes
 * back to it. A control's callback in a strip collects the strip's values with getSettings and
 * hands them, together with the name of the changed field, to writeChannelField in the owning
 * panel, which merges that field into the stored mixer. In the other direction
 * handleParameterChanges reads the parameter, and updateStrips matches the number of strips to it
 * and shows the values without notification, so that showing never turns into writing.
 */
#include "ui/global/MicrophoneMixerComponent.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"
#include "ui/widgets/LevelFader.h"

namespace tmv
{
MixerChannelComponent::MixerChannelComponent (MicrophoneMixerComponent& mixer, int channelIndex) : owner (mixer), channel (channelIndex)
{
    addAndMakeVisible (panKnob);
    addAndMakeVisible (levelFader);
    panKnob.addListener (this);
    levelFader.addListener (this);

    panKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    panKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    panKnob.setRange (-100.0, 100.0, 0.1);
    setUpLevelFader (levelFader);
    levelFader.setDoubleClickReturnValue (true, 0.0);
    panKnob.setDoubleClickReturnValue (true, 0.0);
    levelFader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 46, 20);

    // The two buttons are of different classes; the casts give the braced list one element type,
    // which the loop needs.
    for (auto* button : { static_cast<juce::Button*> (&soloButton), static_cast<juce::Button*> (&muteButton) })
    {
        // The toggle state flips before buttonClicked runs, so getSettings already sees the new
        // state there.
        button->setClickingTogglesState (true);
        button->addListener (this);
        addAndMakeVisible (button);
    }
    soloButton.setButtonText ("S");
    muteButton.setButtonText ("M");
    keepFocusOffWhenClicked ({ &soloButton, &muteButton });
}

MixerChannelComponent::~MixerChannelComponent() = default;

// Inverse of setSettings: a knob at -100, 0 or 40 gives a pan of 0, 0.5 or 0.7.
MixerChannelSettings MixerChannelComponent::getSettings() const
{
    MixerChannelSettings s;
    s.level = (float) levelFader.getValue();
    s.pan = (float) (panKnob.getValue() * 0.005 + 0.5);
    s.solo = soloButton.getToggleState();
    s.mute = muteButton.getToggleState();
    return s;
}

// A notification here would run this strip's own callbacks and write back what was just read. A
// pan of 0.25 puts the knob at -50.
void MixerChannelComponent::setSettings (const MixerChannelSettings& s)
{
    panKnob.setValue ((s.pan - 0.5) * 200.0, juce::dontSendNotification);
    levelFader.setValue (s.level, juce::dontSendNotification);
    soloButton.setToggleState (s.solo, juce::dontSendNotification);
    muteButton.setToggleState (s.mute, juce::dontSendNotification);
}

void MixerChannelComponent::sliderValueChanged (juce::Slider* slider)
{
    owner.writeChannelField (channel, slider == &panKnob ? Field::pan : Field::level, getSettings(), slider->isMouseButtonDown());
}

// The steps of a drag were written as continuing; this writes the final value once more to mark
// the edit as finished.
void MixerChannelComponent::sliderDragEnded (juce::Slider* slider)
{
    owner.writeChannelField (channel, slider == &panKnob ? Field::pan : Field::level, getSettings(), false);
}

void MixerChannelComponent::buttonClicked (juce::Button* button)
{
    owner.writeChannelField (channel, button == &soloButton ? Field::solo : Field::mute, getSettings(), false);
}

// Stacks the controls from the bottom up: at a height of 300 the fader starts at 128, the knob at
// 65 and the buttons at 38. The buttons are only moved and keep their size.
void MixerChannelComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    levelFader.setBounds (0, h - 172, w, 169);
    panKnob.setBounds (0, levelFader.getY() - 63, w, 60);
    const auto x = (w - 50) / 2;
    soloButton.setTopLeftPosition (x, panKnob.getY() - 27);
    muteButton.setTopLeftPosition (x + 25, panKnob.getY() - 27);
}

void MixerChannelComponent::paint (juce::Graphics& g)
{
    drawRaisedBevel (g, getLocalBounds());
    g.fillAll (juce::Colours::black.withAlpha (tmvAlpha (0.1f)));
}

//==============================================================================
MicrophoneMixerComponent::MicrophoneMixerComponent (ParameterSet& globalParameters) : global (globalParameters)
{
    addParameterId (Parameters::microphoneMixerParameters.id);
    global.getListeners().addListener (this);
    settings.readFromParameters (global);
    updateStrips();
}

MicrophoneMixerComponent::~MicrophoneMixerComponent()
{
    // Deletes the strips from last to first while the panel they refer to is still whole; a
    // deleted component leaves its parent by itself.
    while (! strips.isEmpty())
        strips.removeLast();
}

void MicrophoneMixerComponent::handleParameterChanges()
{
    settings.readFromParameters (global);
    updateStrips();
}

void MicrophoneMixerComponent::updateStrips()
{
    const auto n = settings.getNumChannels();
    while (strips.size() < n)
    {
        // The size is taken before the strip is added, so the third strip gets channel 2. A
        // strip's index and its channel must stay equal.
        auto* strip = strips.add (new MixerChannelComponent (*this, strips.size()));
        addAndMakeVisible (strip);
        // The strip built its controls before it had a parent; this makes it and its children take
        // up the look and feel inherited from the panel.
        strip->sendLookAndFeelChange();
    }
    // Removing from the end keeps the channel numbers of the remaining strips valid.
    while (strips.size() > n)
    {
        removeChildComponent (strips.getLast());
        strips.removeLast();
    }

    for (int j = 0; j < strips.size(); ++j)
        strips[j]->setSettings (settings.getChannel (j));

    // The number of strips can change while the panel's size does not, so the layout has to be
    // requested here.
    resized();
    repaint();
}

void MicrophoneMixerComponent::writeChannelField (int channel, MixerChannelComponent::Field field, const MixerChannelSettings& shown,
                                                  bool dragStep)
{
    // The stored mixer, not this panel's copy: another editor or a preset may have changed it
    // since this panel's last tick.
    MicrophoneMixerSettings stored;
    stored.readFromParameters (global);
    // A strip can outlive its channel until the next update; its change is then dropped.
    if (! juce::isPositiveAndBelow (channel, stored.getNumChannels()))
        return;

    // The other three values in shown may be out of date, so they are not copied: a mute set
    // elsewhere survives a level drag here.
    switch (field)
    {
        case MixerChannelComponent::Field::level: stored.setLevel (channel, shown.level); break;
        case MixerChannelComponent::Field::pan: stored.setPan (channel, shown.pan); break;
        case MixerChannelComponent::Field::solo: stored.setSolo (channel, shown.solo); break;
        case MixerChannelComponent::Field::mute: stored.setMute (channel, shown.mute); break;
    }

    settings = stored;
    writeParameter (global, Parameters::microphoneMixerParameters.id, stored.toVar(),
                    dragStep ? EditEnd::continuing : EditEnd::finished);
}

void MicrophoneMixerComponent::resized()
{
    const auto n = strips.size();
    // Two strips in a panel 300 wide start at x = 90 and span 120. The area is kept for paint.
    stripArea = { (getWidth() - stripWidth * n) / 2, titleHeight, stripWidth * n, getHeight() - titleHeight };
    for (int i = 0; i < n; ++i)
        strips[i]->setBounds (stripArea.getX() + stripWidth * i, titleHeight, stripWidth, getHeight() - titleHeight);
}

void MicrophoneMixerComponent::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "MIC MIXER", getLocalBounds(), false);
    // One pixel outside the strips, because children are painted over their parent and would cover
    // the bevel.
    drawSunkenBevel (g, stripArea.expanded (1));
}
} // namespace tmv
