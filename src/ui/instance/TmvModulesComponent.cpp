/*
 * Lays out the five module panels of one instance side by side under a header row. The panels are
 * members bound to the instance at construction, while the header is handed in later and owned
 * here. Both setHeader and resized place the header, so it fits whichever runs last.
 */
#include "ui/instance/TmvModulesComponent.h"

namespace tmv
{
TmvModulesComponent::TmvModulesComponent (PluginInstance& instance, InstanceListWatcher* watcher)
    : inputOffset (instance, watcher),
      soundSourceSetup (instance, watcher),
      directSignal (instance, watcher),
      earlyReflections (instance, watcher),
      output (instance, watcher)
{
    addAndMakeVisible (inputOffset);
    addAndMakeVisible (soundSourceSetup);
    addAndMakeVisible (directSignal);
    addAndMakeVisible (earlyReflections);
    addAndMakeVisible (output);
    // Comes last because it triggers resized, which places the panels just added.
    setSize (stackWidth, stackHeight);
}

TmvModulesComponent::~TmvModulesComponent() = default;

void TmvModulesComponent::setHeader (std::unique_ptr<juce::Component> newHeader)
{
    if (header != nullptr)
        removeChildComponent (header.get());

    header = std::move (newHeader);

    if (header != nullptr)
    {
        addAndMakeVisible (*header, 0);
        // The constructor's resized ran before there was a header, so it is placed here.
        header->setBounds (getHeaderBounds());
    }
}

void TmvModulesComponent::paint (juce::Graphics&) {}

void TmvModulesComponent::resized()
{
    const auto h = getHeight() - headerHeight;

    if (header != nullptr)
        header->setBounds (getHeaderBounds());

    // Each panel after the first starts at its left neighbour's right edge, so this order must
    // stay. Widening one pushes the later ones right, and stackWidth has to grow with it.
    inputOffset.setBounds (0, headerHeight, InputOffsetComponent::panelWidth, h);
    soundSourceSetup.setBounds (inputOffset.getRight(), headerHeight, SoundSourceSetupComponent::panelWidth, h);
    directSignal.setBounds (soundSourceSetup.getRight(), headerHeight, DirectSignalControls::panelWidth, h);
    earlyReflections.setBounds (directSignal.getRight(), headerHeight, EarlyReflectionControls::panelWidth, h);
    output.setBounds (earlyReflections.getRight(), headerHeight, OutputControls::panelWidth, h);
}
} // namespace tmv
