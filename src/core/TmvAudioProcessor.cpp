#include "core/TmvAudioProcessor.h"

TmvAudioProcessor::TmvAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    setLatencySamples (192);
}

TmvAudioProcessor::~TmvAudioProcessor() = default;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TmvAudioProcessor();
}
