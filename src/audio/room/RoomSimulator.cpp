#include "audio/room/RoomSimulator.h"

namespace tmv
{
RoomSimulator::RoomSimulator (ParameterSet& instanceParameters, ParameterSet& globalParameters,
                              RoomRenderPipeline* pipeline)
    : sourceManager (instanceParameters, pipeline),
      frameManager ([this] { return sourceManager.takeNewestFrame(); }, *this),
      signalPath (instanceParameters, globalParameters)
{
    children.add (silence);
    children.add (signalPath);
}

RoomSimulator::~RoomSimulator() = default;

void RoomSimulator::prepare (const PlaybackConfiguration& newConfiguration)
{
    const juce::ScopedLock sl (signalPath.getApplyLock());
    AudioProcessingComponent::prepare (newConfiguration);
    children.prepareAll (configuration);
    sourceManager.setPlaybackConfiguration (configuration.getSampleRate(), configuration.getNumInputs(),
                                           configuration.getNumOutputs(), configuration.getBlockSize());
}

void RoomSimulator::reset() noexcept
{
    const juce::ScopedLock sl (signalPath.getApplyLock());
    children.resetAll();
}

void RoomSimulator::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                             int n) noexcept
{
    const juce::SpinLock::ScopedTryLockType frame (frameLock);

    if (! frame.isLocked() || n > configuration.getBlockSize())
    {
        output.clear (0, n);
        return;
    }

    switch (silence.getState())
    {
        case SilenceCrossFadeBypasser::silent:
            output.clear (0, n);
            break;

        case SilenceCrossFadeBypasser::fadingOut:
            signalPath.process (input, output, n);
            silence.applyFade (output, n);
            break;

        case SilenceCrossFadeBypasser::passing:
        case SilenceCrossFadeBypasser::fadingIn:
        default:
            // The fade shapes what enters the stage, so delay lines and filters fill from silence.
            if (&input != &output)
                for (int c = 0; c < juce::jmin (input.getNumChannels(), output.getNumChannels()); ++c)
                    output.copyFrom (c, 0, input, c, 0, n);

            silence.applyFade (output, n);
            signalPath.process (output, output, n);
            break;
    }
}

bool RoomSimulator::frameNeedsRebuild (const RenderFrame& newFrame, const RenderFrame* currentFrame)
{
    return currentFrame == nullptr || ! newFrame.hasSameStructure (*currentFrame);
}

void RoomSimulator::muteNow()
{
    const juce::SpinLock::ScopedTryLockType frame (frameLock);

    if (! frame.isLocked())
        return;

    silence.setSilent (true);
    silence.reset();
}
} // namespace tmv
