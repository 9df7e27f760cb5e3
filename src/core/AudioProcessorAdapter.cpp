#include "core/AudioProcessorAdapter.h"

#include "state/ParameterTable.h"

namespace tmv
{
// clang-format off
AudioProcessorAdapter::AudioProcessorAdapter()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
// clang-format on
{
    stateSet = &instanceParameters;
    bypassDelay.clear();
    bypassDry.clear();
    hostBypass.prepare (CrossFade::lengthFor (48000.0)); // until the host prepares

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
    bypassDry.setSize (2, juce::jmax (latencySamples, estimatedSamplesPerBlock), false, true, true);
    hostBypass.jumpTo (CrossFade::processing);
    hostBypass.prepare (juce::jmax (1, CrossFade::lengthFor (sampleRate)));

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
    processWithHostBypass (buffer, false);
}

void AudioProcessorAdapter::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithHostBypass (buffer, true);
}

void AudioProcessorAdapter::processPath (juce::AudioBuffer<float>& buffer) noexcept
{
    // A block the path cannot take (before the first preparation) passes through; a mono input
    // still reaches both output channels then.
    if (! signalPath.processBlock (buffer) && getTotalNumInputChannels() == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void AudioProcessorAdapter::delayDry (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const auto mono = getTotalNumInputChannels() == 1 || buffer.getNumChannels() < 2;
    const auto* inLeft = buffer.getReadPointer (0, start);
    const auto* inRight = mono ? inLeft : buffer.getReadPointer (1, start);
    auto* ringLeft = bypassDelay.getWritePointer (0);
    auto* ringRight = bypassDelay.getWritePointer (1);
    auto* dryLeft = bypassDry.getWritePointer (0);
    auto* dryRight = bypassDry.getWritePointer (1);
    auto position = bypassPosition;

    for (int i = 0; i < n; ++i)
    {
        dryLeft[i] = ringLeft[position];
        dryRight[i] = ringRight[position];
        ringLeft[position] = inLeft[i];
        ringRight[position] = inRight[i];

        if (++position == latencySamples)
            position = 0;
    }

    bypassPosition = position;
}

void AudioProcessorAdapter::feedBypassRing (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // The ring keeps only the last latencySamples inputs, so earlier ones of the call are skipped;
    // the position moves on by all n as if each had been written.
    const auto mono = getTotalNumInputChannels() == 1 || buffer.getNumChannels() < 2;
    const auto kept = juce::jmin (n, latencySamples);
    const auto start = (bypassPosition + n - kept) % latencySamples;
    const auto first = juce::jmin (kept, latencySamples - start);

    for (int c = 0; c < 2; ++c)
    {
        const auto* in = buffer.getReadPointer (mono ? 0 : c, n - kept);
        auto* ring = bypassDelay.getWritePointer (c);
        juce::FloatVectorOperations::copy (ring + start, in, first);
        juce::FloatVectorOperations::copy (ring, in + first, kept - first);
    }

    bypassPosition = (bypassPosition + n) % latencySamples;
}

void AudioProcessorAdapter::takeHostSwitch (bool bypassed) noexcept
{
    const auto state = hostBypass.getState();

    if (bypassed)
    {
        // Nothing played yet: no processed signal to fade from.
        if (state == CrossFade::processing && ! signalPath.hasProcessedSinceReset())
            hostBypass.jumpTo (CrossFade::bypassed);
        else
            hostBypass.setBypassed (true);
    }
    else if (state != CrossFade::bypassed || ! signalPath.isResetPending())
    {
        // The path is taken up again only after its reset has run.
        hostBypass.setBypassed (false);
    }
}

void AudioProcessorAdapter::crossFadeChunk (juce::AudioBuffer<float>& view, int n) noexcept
{
    const auto toBypass = hostBypass.getState() == CrossFade::fadingToBypass;
    const auto done = hostBypass.getLength() - hostBypass.getRemaining();
    const auto numChannels = view.getNumChannels();

    // Leaving the bypass, the cleared path's input fades in too, so its delay lines fill from
    // silence instead of starting with a step.
    if (! toBypass)
        for (int c = 0; c < numChannels; ++c)
            view.applyGainRamp (c, 0, n, hostBypass.progressAt (done), hostBypass.progressAt (done + n));

    processPath (view);

    // Linear cross-fade between the processed and the latency-aligned dry signal.
    juce::AudioBuffer<float> stereo (view.getArrayOfWritePointers(), juce::jmin (2, numChannels), n);
    hostBypass.mix (stereo, bypassDry, n);

    // Bypassed from here on: the path is cleared while nobody plays it.
    if (toBypass && hostBypass.getState() == CrossFade::bypassed)
        signalPath.requestReset();
}

void AudioProcessorAdapter::processWithHostBypass (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0 || numSamples == 0)
        return;

    takeHostSwitch (bypassed);

    const auto chunk = bypassDry.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Not bypassed now, so not within this call: no dry signal is played, and the ring only has
    // to hold what a later bypass will read.
    if (hostBypass.getState() == CrossFade::processing)
    {
        feedBypassRing (buffer, numSamples);

        for (int start = 0; start < numSamples; start += chunk)
        {
            juce::AudioBuffer<float> view (channels, numChannels, start, juce::jmin (chunk, numSamples - start));
            processPath (view);
        }

        return;
    }

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = juce::jmin (chunk, numSamples - start);
        juce::AudioBuffer<float> view (channels, numChannels, start, n);
        delayDry (view, 0, n);

        switch (hostBypass.getState())
        {
            case CrossFade::processing:
                processPath (view);
                break;

            case CrossFade::bypassed:
                for (int c = 0; c < numChannels; ++c)
                {
                    if (c < 2)
                        view.copyFrom (c, 0, bypassDry, c, 0, n);
                    else
                        view.clear (c, 0, n);
                }
                break;

            case CrossFade::fadingToBypass:
            case CrossFade::fadingToProcessing:
            default:
                crossFadeChunk (view, n);
                break;
        }
    }
}

double AudioProcessorAdapter::getTailLengthSeconds() const
{
    const auto* path = signalPath.getSignalPath();
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
    return (path != nullptr ? path->getTailSeconds() : 0.0) + latencySamples / rate;
}

bool AudioProcessorAdapter::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

juce::AudioProcessorEditor* AudioProcessorAdapter::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void AudioProcessorAdapter::writeInstanceState (juce::OutputStream& output) const
{
    output.writeInt (stateMagic);
    stateSet->writeLocked (output);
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

// clang-format off
int AudioProcessorAdapter::getNumHostParameters() const                  { return hostParameters.getNumParameters(); }
juce::String AudioProcessorAdapter::getHostParameterName (int i) const    { return hostParameters.getName (i); }
float AudioProcessorAdapter::getHostParameterValue (int i) const          { return hostParameters.getValue (i); }
juce::String AudioProcessorAdapter::getHostParameterText (int i) const    { return hostParameters.getText (i); }
float AudioProcessorAdapter::getHostParameterDefaultValue (int i) const   { return hostParameters.getDefaultValue (i); }
juce::String AudioProcessorAdapter::getHostParameterLabel (int i) const   { return hostParameters.getLabel (i); }
void AudioProcessorAdapter::setHostParameter (int i, float value)         { hostParameters.setHostValue (i, value); }
// clang-format on
} // namespace tmv
