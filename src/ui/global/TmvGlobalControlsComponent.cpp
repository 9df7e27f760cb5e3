/*
 * Stacks three panels upwards from the bottom edge, so that spare height goes to the room panel,
 * and hands all three the same parameter set.
 */
#include "ui/global/TmvGlobalControlsComponent.h"

#include "ui/base/GuiResources.h"
#include "ui/base/PaintCache.h"

namespace tmv
{
TmvGlobalControlsComponent::TmvGlobalControlsComponent (ParameterSet& globalParameters, EditorContext& editor)
    : roomSetup (globalParameters, editor), microphoneSetup (globalParameters, editor), mixer (globalParameters)
{
    addAndMakeVisible (roomSetup);
    addAndMakeVisible (microphoneSetup);
    addAndMakeVisible (mixer);
}

TmvGlobalControlsComponent::~TmvGlobalControlsComponent() = default;

void TmvGlobalControlsComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    mixer.setBounds (0, h - mixerHeight, w, mixerHeight);
    // At height 776 the mixer starts at 484 and 484 - 144 = 340, so m is 144. One pixel less gives
    // 106, and the room panel 377.
    const auto m = mixer.getY() - 144 >= 340 ? 144 : 106;
    microphoneSetup.setBounds (0, mixer.getY() - m, w, m);
    roomSetup.setBounds (0, 0, w, microphoneSetup.getY());
}

void TmvGlobalControlsComponent::paint (juce::Graphics& g)
{
    if (PaintCache::isHeld (*this))
        return;
    drawWideRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
