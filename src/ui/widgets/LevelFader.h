#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** Gives a slider the one setting every level fader of the editor shares: vertical, −100 to 12 dB
    in steps of 0.1 with skew factor 2.2, suffix "db", a 46 × 20 text box below and no jump to the
    click position. */
void setUpLevelFader (juce::Slider& slider);
} // namespace tmv
