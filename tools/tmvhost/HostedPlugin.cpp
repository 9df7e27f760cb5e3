#include "HostedPlugin.h"

#include "AllocationCounter.h"

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance)
    : plugin (std::move (instance))
{
}

HostedPlugin::~HostedPlugin()
{
    if (prepared)
        plugin->releaseResources();
}

bool HostedPlugin::setLayout (juce::String& error)
{
    plugin->enableAllBuses();
    auto layout = plugin->getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();

    // A plug-in that refuses stereo keeps its own layout; the channel counts report what it has.
    if (plugin->checkBusesLayoutSupported (layout))
        plugin->setBusesLayout (layout);

    if (plugin->getTotalNumOutputChannels() == 0)
    {
        error = "the plug-in has no output channels";
        return false;
    }

    return true;
}

void HostedPlugin::prepare (double sampleRate, int blockSize)
{
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    midi.ensureSize (256);
    prepared = true;
}

void HostedPlugin::process (juce::AudioBuffer<float>& io, int numSamples)
{
    // The view's channels alias io's, so the plug-in sees exactly numSamples samples in place.
    juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), io.getNumChannels(), numSamples);
    midi.clear();
    armAllocationCounter();
    plugin->processBlock (block, midi);
    allocationsInProcess += disarmAllocationCounter();
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}
