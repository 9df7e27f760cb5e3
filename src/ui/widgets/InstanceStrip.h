#pragma once

#include "ui/base/PluginInstanceComponent.h"
#include "ui/widgets/ColourComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tmv
{
// What a list row and the instance header share: the instance's name, colour and switches, read
// and written only while the instance is still in the process. Message thread.

/** The values a strip shows. */
struct InstanceStripState
{
    juce::String name;
    juce::Colour colour;
    bool bypassed = false;
    bool soloed = false;
    bool muted = false;
    juce::String preset;
    std::int32_t positionIndex = -1;
};

/** Reads the instance under the database lock; false (state untouched) once it is gone. */
bool readInstanceStrip (const PluginInstanceComponent& strip, InstanceStripState& state);

/** writeParameter into the instance's set under the database lock; false once it is gone. */
bool writeWhileAlive (PluginInstanceComponent& strip, std::int32_t id, const juce::var& value);

/** Writes the swatch's colour as 'PiCo' when the parameter holds another one (juce::Component
    also calls colourChanged when one of its colour ids is set). */
void writeSwatchColour (PluginInstanceComponent& strip, const ColourComponent& swatch);

/** Name without notification, on/off = not bypassed, solo, mute; a new colour repaints the swatch. */
void showInstanceStrip (const InstanceStripState& state, juce::Label& name, juce::Button& onOff, juce::Button& solo,
                        juce::Button& mute, ColourComponent& swatch);

/** A name label edited by double click only, keeping the edit on focus loss, with its listener. */
void setUpNameLabel (juce::Label& label, juce::Label::Listener& listener);

/** The switches toggle on click, take no keyboard focus from it (keepFocusOffWhenClicked) and
    have the listener; solo reads "S", mute "M". */
void setUpSwitches (juce::Button& onOff, juce::Button& solo, juce::Button& mute, juce::Button::Listener& listener);

/** Writes what a click on one of the switches means ('PiBy' = not on, 'PiSo', 'PiMu'); false for
    another button. */
bool writeSwitch (PluginInstanceComponent& strip, juce::Button* clicked, juce::Button& onOff, juce::Button& solo,
                  juce::Button& mute);

/** The field of the name with its number box: drawInsetField with gloss over the field, the
    caption box in the field moved 2 right, width captionWidth, reduced by 4 and 3, whose text
    may reach into the box's left margin and is squeezed to fit. */
void drawNumberedField (juce::Graphics& g, juce::Rectangle<int> field, int captionWidth, const juce::String& caption);
} // namespace tmv
