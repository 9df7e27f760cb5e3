#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** One channel's segmented peak meter, 18 × 166: 33 segments of 16 × 4 at a pitch of 5, lit from
    the bottom, green to yellow at 70 % to red at the top. Message thread. */
class LevelMeterComponent : public juce::Component
{
public:
    /** Builds the segments and the gradient once; the level starts at the floor. */
    LevelMeterComponent();
    ~LevelMeterComponent() override;

    /** Clamps the level (dB) to −100..0, stores it and repaints when it changed. */
    void setLevel (double decibels);
    double getLevel() const noexcept { return level; }

    /** Lit segments (0..33) for a level in dB: floor (33 × ((level + 100) / 100)^4). */
    static int litSegmentsFor (double decibels) noexcept;
    int getLitSegments() const noexcept { return litSegmentsFor (level); }

    void paint (juce::Graphics& g) override;

    static constexpr double minimumLevel = -100.0, maximumLevel = 0.0;
    static constexpr int numSegments = 33;
    static constexpr int meterWidth = 18, meterHeight = 166;

private:
    double level = minimumLevel;
    juce::Path segments;
    juce::ColourGradient gradient;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterComponent)
};
} // namespace tmv
