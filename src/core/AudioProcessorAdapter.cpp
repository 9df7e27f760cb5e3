#include "core/AudioProcessorAdapter.h"

#include "core/ParameterTable.h"
#include "ui/PlaceholderEditor.h"

namespace tmv
{
AudioProcessorAdapter::AudioProcessorAdapter()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    stateSet = &instanceParameters;
    bypassDelay.clear();

    // The instance record and the preset manager have registered 'PoSi' and 'PreN' (in this
    // order), which fixes their place in the instance part of every state chunk.
}

AudioProcessorAdapter::~AudioProcessorAdapter() = default;

const juce::String AudioProcessorAdapter::getName() const
{
    return "Tamvira 2";
}

void AudioProcessorAdapter::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    signalPath.prepareToPlay (sampleRate, estimatedSamplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    bypassDelay.clear();
    bypassPosition = 0;

    // The first block plays the restored scene: its frame and targets are in force now, not
    // after the first ticks of the message-thread timers (an offline render may be over by then).
    signalPath.applyCurrentState();
}

void AudioProcessorAdapter::releaseResources()
{
    signalPath.reset();
}

void AudioProcessorAdapter::numChannelsChanged()
{
    signalPath.numChannelsChanged (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void AudioProcessorAdapter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A block the path cannot take (before the first preparation) passes through; a mono input
    // still reaches both output channels then.
    if (! signalPath.processBlock (buffer) && getTotalNumInputChannels() == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void AudioProcessorAdapter::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), bypassDelay.getNumChannels());
    const auto mono = getTotalNumInputChannels() == 1;

    for (int ch = numChannels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numChannels == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto* ringLeft = bypassDelay.getWritePointer (0);
    auto* ringRight = bypassDelay.getWritePointer (1);
    auto position = bypassPosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inLeft = left[i];
        left[i] = ringLeft[position];
        ringLeft[position] = inLeft;

        if (right != nullptr)
        {
            const auto inRight = mono ? inLeft : right[i];
            right[i] = ringRight[position];
            ringRight[position] = inRight;
        }

        if (++position == latencySamples)
            position = 0;
    }

    bypassPosition = position;
}

bool AudioProcessorAdapter::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

juce::AudioProcessorEditor* AudioProcessorAdapter::createEditor()
{
    return new PlaceholderEditor (*this);
}

void AudioProcessorAdapter::writeInstanceState (juce::OutputStream& output) const
{
    output.writeInt (stateMagic);
    stateSet->writeLocked (output);
}

void AudioProcessorAdapter::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream output (destData, false);
    writeInstanceState (output);
}

void AudioProcessorAdapter::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 4)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if ((std::int32_t) juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;

    stateSet->readLocked (bytes + 4, (std::size_t) sizeInBytes - 4, ParameterReadMode::state);
    signalPath.applyCurrentState();
}

juce::String AudioProcessorAdapter::getInputChannelNameText (int index) const
{
    return "Channel " + juce::String (index + 1);
}

juce::String AudioProcessorAdapter::getOutputChannelNameText (int index) const
{
    return getInputChannelNameText (index);
}

bool AudioProcessorAdapter::isInputChannelStereoPairAnswer (int) const
{
    return getTotalNumInputChannels() == 2;
}

bool AudioProcessorAdapter::isOutputChannelStereoPairAnswer (int) const
{
    return getTotalNumOutputChannels() == 2;
}

int AudioProcessorAdapter::getNumHostParameters() const                  { return hostParameters.getNumParameters(); }
juce::String AudioProcessorAdapter::getHostParameterName (int i) const    { return hostParameters.getName (i); }
float AudioProcessorAdapter::getHostParameterValue (int i) const          { return hostParameters.getValue (i); }
juce::String AudioProcessorAdapter::getHostParameterText (int i) const    { return hostParameters.getText (i); }
float AudioProcessorAdapter::getHostParameterDefaultValue (int i) const   { return hostParameters.getDefaultValue (i); }
juce::String AudioProcessorAdapter::getHostParameterLabel (int i) const   { return hostParameters.getLabel (i); }
void AudioProcessorAdapter::setHostParameter (int i, float value)         { hostParameters.setHostValue (i, value); }
} // namespace tmv
