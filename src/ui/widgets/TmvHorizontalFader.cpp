/*
 * Sets a slider's size, style and text-box layout once, at construction; juce::Slider does the
 * rest.
 */
#include "ui/widgets/TmvHorizontalFader.h"

namespace tmv
{
TmvHorizontalFader::TmvHorizontalFader()
{
    setSize (100, 44);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 46, 20);
}

TmvHorizontalFader::~TmvHorizontalFader() = default;
} // namespace tmv
