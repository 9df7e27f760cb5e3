#include "audio/room/RoomSimulator.h"

#include <cmath>

#include "audio/room/DirectSignalGenerators.h"
#include "stage/render/RoomRenderPipeline.h"
#include "stage/rooms/TmvRoom.h"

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

void RoomSimulator::applyCurrentState()
{
    // What the listeners' timers would do on their next ticks, in the order they depend on each
    // other: the ensemble's room and microphones, then this source's frame, then the levels.
    // Ticked rather than called, so the timers find nothing left to do: a frame rendered again
    // would cross-fade the reflections to an identical set.
    if (auto* pipeline = sourceManager.getPipeline())
    {
        pipeline->getRoomManager().timerCallback();
        pipeline->getMicrophoneManager().timerCallback();
        pipeline->render();
    }

    sourceManager.AsyncParameterListener::timerCallback();
    sourceManager.renderTick();
    frameManager.applyNewestNow();
    signalPath.getMixer().timerCallback();
    signalPath.AsyncParameterListener::timerCallback();
    signalPath.handleParameterChanges();

    // Ends the fade-in a frame just applied has started, and jumps every ramp to its target.
    reset();
}

void RoomSimulator::rebuildFromFrame (const RenderFrame& frame)
{
    signalPath.rebuildFromFrame (frame);
    tailSeconds.store (tailSecondsOf (frame));
}

void RoomSimulator::updateFromFrame (const RenderFrame& frame)
{
    signalPath.updateFromFrame (frame);
    tailSeconds.store (tailSecondsOf (frame));
}

double RoomSimulator::tailSecondsOf (const RenderFrame& frame)
{
    // Direct lines hold at most 100 ms behind the nearest path.
    constexpr double longestDirectMs = 100.0;
    // Each reflection goes on through the room's response: 512 samples at 48 kHz.
    constexpr double responseMs = 512.0 * 1000.0 / 48000.0;

    double directMs = 0.0;

    if (frame.getRoomSimulatorSetup().isPositioningOn() && frame.getNumPaths() > 0)
    {
        const auto nearestMs = (double) nearestDirectDelayMs (frame);

        for (int i = 0; i < frame.getNumPaths(); ++i)
            directMs = juce::jmax (directMs, (double) frame.getPath (i)->directDelayMs() - nearestMs);

        directMs = juce::jlimit (0.0, longestDirectMs, directMs);
    }

    double reflectionsMs = 0.0;

    if (frame.getRoomSimulatorSetup().isReflectionsOn() && frame.getRoom() != nullptr)
    {
        const auto tail = frame.getRoom()->getReflectionTail();

        for (const auto ms : tail.maxTapDelaysMs)
            if (std::isfinite (ms))
                reflectionsMs = juce::jmax (reflectionsMs, (double) ms);

        if (tail.responseA != nullptr)
            reflectionsMs += responseMs;
    }

    return (directMs + reflectionsMs) * 0.001;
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
