/*
 * Carries an instance's name, colour and switches between its parameters and the controls that
 * show them. Reading copies the values into a plain state under the database lock, and showing
 * works from that copy without the lock. Writes go the other way: take the lock, check that the
 * instance is still there, then call writeParameter. Controls are set without notification, so
 * showing a state does not come back as a write.
 */
#include "ui/widgets/InstanceStrip.h"

#include "core/PluginInstanceDatabase.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"
#include "ui/widgets/TmvButtons.h"

namespace tmv
{
bool readInstanceStrip (const PluginInstanceComponent& strip, InstanceStripState& state)
{
    // Under the database lock a listed instance cannot be freed while it is read.
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    // This test must follow the lock: made earlier, the instance could go between the test and the
    // reads below.
    if (strip.isInstanceGone())
        return false;

    const auto& set = strip.parameters;
    state.name = set.getString (Parameters::pluginInstanceName);
    state.colour = juce::Colour::fromString (set.getString (Parameters::pluginInstanceColor));
    state.bypassed = set.getBool (Parameters::bypass);
    state.soloed = set.getBool (Parameters::solo);
    state.muted = set.getBool (Parameters::mute);
    state.preset = set.getString (Parameters::preset);
    state.positionIndex = strip.instance.getPositionIndex();
    return true;
}

bool writeWhileAlive (PluginInstanceComponent& strip, std::int32_t id, const juce::var& value)
{
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    if (strip.isInstanceGone())
        return false;

    writeParameter (strip.parameters, id, value);
    return true;
}

void writeSwatchColour (PluginInstanceComponent& strip, const ColourComponent& swatch)
{
    const auto text = colourToParameterText (swatch.getColour());
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    // The comparison is by text, so a stored colour with upper-case digits counts as different and
    // is rewritten in lower case.
    if (! strip.isInstanceGone() && strip.parameters.getString (Parameters::pluginInstanceColor) != text)
        writeParameter (strip.parameters, Parameters::pluginInstanceColor.id, text);
}

void showInstanceStrip (const InstanceStripState& state, juce::Label& name, juce::Button& onOff, juce::Button& solo,
                        juce::Button& mute, ColourComponent& swatch)
{
    // setText() closes an open name editor and drops what was typed, so it is called only when the
    // name has really changed. During an edit getText() still returns the last committed name.
    if (name.getText() != state.name)
        name.setText (state.name, juce::dontSendNotification);

    onOff.setToggleState (! state.bypassed, juce::dontSendNotification);
    solo.setToggleState (state.soloed, juce::dontSendNotification);
    mute.setToggleState (state.muted, juce::dontSendNotification);

    // setColour() on the swatch only stores the value, so the repaint has to be requested here.
    if (state.colour != swatch.getColour())
    {
        swatch.setColour (state.colour);
        swatch.repaint();
    }
}

void setUpNameLabel (juce::Label& label, juce::Label::Listener& listener)
{
    label.addListener (&listener);
    label.setEditable (false, true, false);
    label.setBorderSize ({ 1, 0, 0, 0 });
    label.setColour (juce::TextEditor::textColourId, lookAndFeelTextColour);
}

void setUpSwitches (juce::Button& onOff, juce::Button& solo, juce::Button& mute, juce::Button::Listener& listener)
{
    onOff.addListener (&listener);
    onOff.setClickingTogglesState (true);
    solo.addListener (&listener);
    solo.setButtonText ("S");
    solo.setClickingTogglesState (true);
    mute.addListener (&listener);
    mute.setButtonText ("M");
    mute.setClickingTogglesState (true);
    keepFocusOffWhenClicked ({ &onOff, &solo, &mute });
}

bool writeSwitch (PluginInstanceComponent& strip, juce::Button* clicked, juce::Button& onOff, juce::Button& solo,
                  juce::Button& mute)
{
    // JUCE flips the toggle state before it tells click listeners, so the state read here is
    // already the new one. Switching onOff off reads false and therefore writes bypass as true.
    if (clicked == &onOff)
        writeWhileAlive (strip, Parameters::bypass.id, ! onOff.getToggleState());
    else if (clicked == &solo)
        writeWhileAlive (strip, Parameters::solo.id, solo.getToggleState());
    else if (clicked == &mute)
        writeWhileAlive (strip, Parameters::mute.id, mute.getToggleState());
    else
        return false;

    // True means that the button was one of the three, even if the instance was gone and nothing
    // was written.
    return true;
}

void drawNumberedField (juce::Graphics& g, juce::Rectangle<int> field, int captionWidth, const juce::String& caption)
{
    drawInsetField (g, field, true);
    // With a field at x = 0, y = 0, 20 high, and captionWidth 50, the box is x 6, y 3, 42 × 14,
    // and the text area below becomes x 2, y 5, 41 × 16.
    const auto box = field.translated (2, 0).withWidth (captionWidth).reduced (4, 3);
    drawFieldCaption (g, {}, box);

    // "Preset" is wider than its box at the GUI font: the text may use the box's left margin and
    // is squeezed a little rather than cut.
    g.setColour (captionColour);
    g.setFont (getGuiFont());
    g.drawFittedText (caption, { box.getX() - 4, box.getY() + 2, box.getWidth() - 1, 16 }, juce::Justification::centredRight,
                      1, 0.8f);
}
} // namespace tmv
