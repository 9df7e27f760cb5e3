/*
 * Draws a level as a stack of segments. The constructor puts all 33 into one path, setLevel stores
 * a clamped value and asks for a repaint, and paint fills the whole path dimly, then again in
 * colour through a clip that leaves only the lit part.
 */
#include "ui/instance/LevelMeterComponent.h"

#include "ui/base/GuiResources.h"

#include <cmath>

namespace tmv
{
LevelMeterComponent::LevelMeterComponent()
    : gradient (juce::Colour (0xff008000), 0.0f, (float) meterHeight, juce::Colour (0xffff0000), 0.0f, 0.0f, false)
{
    setSize (meterWidth, meterHeight);

    for (int i = 0; i < numSegments; ++i)
        segments.addRectangle (1.0f, (float) (1 + 5 * i), 16.0f, 4.0f);

    gradient.addColour (0.7, juce::Colour (0xffffff00));
}

LevelMeterComponent::~LevelMeterComponent() = default;

int LevelMeterComponent::litSegmentsFor (double decibels) noexcept
{
    // The fourth power spends most segments near the top: at −20 dB p is 0.8 and 33 × 0.4096 =
    // 13.5 lights 13, while below about −58.3 dB none lights.
    const auto p = (juce::jlimit (minimumLevel, maximumLevel, decibels) - minimumLevel) * 0.01;
    return juce::jlimit (0, numSegments, (int) std::floor ((double) numSegments * p * p * p * p));
}

void LevelMeterComponent::setLevel (double decibels)
{
    // A NaN reads as silence; the meter never shows what it cannot place.
    const auto clamped = std::isnan (decibels) ? minimumLevel : juce::jlimit (minimumLevel, maximumLevel, decibels);

    if (clamped == level)
        return;

    level = clamped;
    repaint();
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto n = getLitSegments();
    const auto lit = 1 + 5 * n;

    g.fillAll (juce::Colours::black.withAlpha (tmvAlpha (0.05f)));
    g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.1f)));
    g.fillPath (segments);

    if (n == 0)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setGradientFill (gradient);
    // Segments end on multiples of 5, so no segment is cut: with n = 13 the clip keeps the bottom
    // 66 rows, from y = 100.
    g.reduceClipRegion (0, getHeight() - lit, getWidth(), lit);
    g.fillPath (segments);
    g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.3f)));
    g.strokePath (segments, juce::PathStrokeType (1.0f));
}
} // namespace tmv
