#pragma once

#include "audio/dsp/CrossFade.h"
#include "audio/path/AudioSignalPath.h"
#include "core/HostParameterHandler.h"
#include "core/PluginInstance.h"
#include "core/PresetManager.h"
#include "state/MessageThreadHold.h"
#include "state/ParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tmv
{
class AudioProcessorAdapter;

/** Builds the editor of a processor. The plug-in target hands one in, since the editor lives on a
    floor above this one. Message thread. */
using EditorFactory = juce::AudioProcessorEditor* (*) (AudioProcessorAdapter& processor);

/** The host-facing layer of one plug-in instance: owns the instance's parameters, its
    signal-path holder and its wanted playback configuration, answers the framework's questions
    and drives the signal path. The host sees no parameter of ours (no AudioProcessorParameter
    is published). Channel names, stereo pairs and index-based parameters, which JUCE 7 no
    longer asks about through virtual functions, are answered by plain methods below.

    Threading: processBlock and processBlockBypassed on the host's audio thread under the
    callback lock; everything else on the message thread or the host's thread of choice. */
class AudioProcessorAdapter : public juce::AudioProcessor
{
public:
    AudioProcessorAdapter();
    ~AudioProcessorAdapter() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** A host bypass: the input delayed by the reported latency (mono input on both channels),
        cross-faded over 0.2 s from and back to the processed signal; once bypassed, the signal
        path is reset on the initialisation thread, so leaving the bypass replays no old tail. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void numChannelsChanged() override;

    /** The signal path's tail for the current room and scene plus the latency (s). Any thread. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /** The editor factory's editor; null (no editor) when the processor was built without one. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    /** Sets the factory createEditor uses. Message thread, before the host asks for an editor. */
    void setEditorFactory (EditorFactory factory) noexcept { editorFactory = factory; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The state chunk (magic, instance set, global set) is the ensemble member's: see
    // ServerBasedAudioProcessor.

    // Channel names, stereo pairs, silence and index-based parameters: what older versions of
    // the framework asked through virtual functions, kept as plain methods.
    juce::String getInputChannelNameText (int index) const;   // "Channel " + (index + 1)
    juce::String getOutputChannelNameText (int index) const;
    bool isInputChannelStereoPairAnswer (int index) const;     // exactly 2 input channels
    bool isOutputChannelStereoPairAnswer (int index) const;    // exactly 2 output channels
    bool silenceInProducesSilenceOutAnswer() const noexcept { return false; }
    int getNumHostParameters() const;
    juce::String getHostParameterName (int index) const;
    float getHostParameterValue (int index) const;
    juce::String getHostParameterText (int index) const;
    float getHostParameterDefaultValue (int index) const;
    juce::String getHostParameterLabel (int index) const;
    void setHostParameter (int index, float normalisedValue);

    ParameterSet& getInstanceParameters() noexcept { return instanceParameters; }
    AudioSignalPath& getSignalPath() noexcept { return signalPath; }

    /** This processor's record in the instance database. */
    PluginInstance& getPluginInstance() noexcept { return pluginInstance; }

    /** This processor's preset saving and loading. Message thread. */
    PresetManager& getPresetManager() noexcept { return presetManager; }

    /** The configuration the host asked for so far; the block size only ever grows. */
    const PlaybackConfiguration& getWantedConfiguration() const noexcept { return signalPath.getWantedConfiguration(); }

    static constexpr std::int32_t stateMagic = 0x38592067;
    static constexpr int latencySamples = 192;

protected:
    /** Writes magic and instance part. */
    void writeInstanceState (juce::OutputStream& output) const;

    /** Called first by the most derived destructor: when the host destroys the instance on a thread
        other than the message thread, the message thread is held still (a bounded wait) until the
        last member of this class is gone, so no timer of the instance or of the ensemble it may
        take with it runs while its owner is freed. */
    void holdMessageThreadUntilDestroyed() { destructionHold.hold(); }

    ParameterSet* stateSet = nullptr; // the set the state chunk reads and writes

private:
    // First member, so released last, after every other member of this and the derived classes.
    MessageThreadHold destructionHold;
    EditorFactory editorFactory = nullptr;
    ParameterSet instanceParameters;
    AudioSignalPath signalPath { *this };
    HostParameterHandler hostParameters { instanceParameters };
    PluginInstance pluginInstance { instanceParameters, *this, signalPath.getWantedConfiguration(), &presetManager };
    PresetManager presetManager { instanceParameters };

    /** Audio thread: one call's blocks in chunks of the dry buffer's length. */
    void processWithHostBypass (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    /** Audio thread: where the call finds the host's switch; a fade turned round continues from
        the gain reached. */
    void takeHostSwitch (bool bypassed) noexcept;
    /** Audio thread: one chunk of a cross-fade between the processed and the dry signal. */
    void crossFadeChunk (juce::AudioBuffer<float>& view, int n) noexcept;
    /** Audio thread: the latency-aligned input of n samples from start into the dry buffer; the
        ring takes the input (mono input on both channels). */
    void delayDry (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    /** Audio thread: the ring takes the last latencySamples of n input samples (mono input on both
        channels) and its position moves on by n; the dry buffer is left alone. */
    void feedBypassRing (const juce::AudioBuffer<float>& buffer, int n) noexcept;
    /** Audio thread: the signal path on the buffer (mono input duplicated when it passes). */
    void processPath (juce::AudioBuffer<float>& buffer) noexcept;

    // Host bypass, audio thread only. The ring (latencySamples per channel) takes the input of
    // every block, bypassed or not, so it always holds the latest input and never replays old
    // audio; the dry buffer holds one chunk of its delayed output while a bypass state plays it. Both are allocated off the
    // audio thread.
    juce::AudioBuffer<float> bypassDelay { 2, latencySamples };
    juce::AudioBuffer<float> bypassDry { 2, 512 };
    int bypassPosition = 0;
    CrossFade hostBypass { CrossFade::Law::counted, CrossFade::processing }; // bypassed: the dry signal

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorAdapter)
};
} // namespace tmv
