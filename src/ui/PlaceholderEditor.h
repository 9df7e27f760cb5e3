#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmv
{
/** The editor every processor opens until the stage editor exists: the product's name on a
    plain background. Message thread; owned by the host's editor window. */
class PlaceholderEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlaceholderEditor (juce::AudioProcessor& processor);
    ~PlaceholderEditor() override;

    void paint (juce::Graphics& g) override;
};
} // namespace tmv
