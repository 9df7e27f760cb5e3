/*
 * Configures a slider as a level fader; the skew puts the middle of its travel near -18 dB.
 */
#include "ui/widgets/LevelFader.h"

namespace tmv
{
void setUpLevelFader (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setRange (-100.0, 12.0, 0.1);
    slider.setSkewFactor (2.2);
    slider.setTextValueSuffix ("db");
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 46, 20);
    slider.setSliderSnapsToMousePosition (false);
}
} // namespace tmv
