#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** A 100 × 44 horizontal slider with an editable 46 × 20 text box below; track and thumb come
    from the look and feel, range and listeners from its owner. */
class TmvHorizontalFader : public juce::Slider
{
public:
    TmvHorizontalFader();
    ~TmvHorizontalFader() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvHorizontalFader)
};
} // namespace tmv
