#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/reflections/SharedWorkSets.h"
#include "audio/room/DirectSignalProcessor.h"
#include "audio/room/EarlyReflectionProcessor.h"
#include "audio/room/MicrophoneMixer.h"
#include "audio/room/RoomSimulatorInputRouter.h"
#include "audio/room/TmvAirAbsorption.h"
#include "stage/render/RoomRenderComponent.h"
#include "state/AsyncParameterListener.h"

#include <atomic>
#include <memory>

namespace tmv
{
class ParameterSet;

/** The audio work of the room simulator: per block the air-absorption stage on the input, the
    paths' inputs, their early reflections and direct sound into the microphone channels, and the
    microphone mix into the stereo output. Its output lags the input by latencySamples.

    Threading: process on the audio thread (only after the first rebuild); prepare, reset, rebuilds,
    updates and the level handler on the message or preparing thread, each under the apply lock,
    which keeps a preparation or reset from running while a frame is applied; the audio thread
    never takes it. */
class RoomSimulatorSignalPath : public AudioProcessingComponent,
                                public RoomRenderComponent,
                                public AsyncParameterListener
{
public:
    /** Samples by which the output lags the input (the air-absorption stage's latency). */
    static constexpr int latencySamples = 192;
    static_assert (latencySamples == TmvAirAbsorption::latencySamples);

    /** Follows 'DSLe' and 'ERLe' of the instance set and 'DrWe' of the global set. Message thread. */
    RoomSimulatorSignalPath (ParameterSet& instanceParameters, ParameterSet& globalParameters);
    ~RoomSimulatorSignalPath() override;

    void prepare (const PlaybackConfiguration& newConfiguration) override;
    /** Input and output may be the same buffer (two channels). */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept override;
    void reset() noexcept override;

    /** Every render component, then the reflections, then the levels, then a reset. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    /** Every render component, then the reflections; only targets and tap sets change. */
    void updateFromFrame (const RenderFrame& frame) override;

    /** Re-reads the three levels into the direct generator and the reflections. */
    void handleParameterChanges() override;

    /** Held by every non-audio operation that touches the components. */
    juce::CriticalSection& getApplyLock() noexcept { return applyLock; }

    /** The gains (linear) the levels gave last; any thread. */
    float getDirectGain() const noexcept { return directGain.load(); }
    float getReflectionGain() const noexcept { return reflectionGain.load(); }

    RoomSimulatorInputRouter& getRouter() noexcept { return router; }
    MicrophoneMixer& getMixer() noexcept { return mixer; }
    DirectSignalProcessor& getDirectSignal() noexcept { return directSignal; }
    EarlyReflectionProcessor& getReflections() noexcept { return reflections; }
    TmvAirAbsorption& getAirAbsorption() noexcept { return airAbsorption; }
    /** The ensemble's work sets this path borrows from (null without shared tables). */
    const std::shared_ptr<SharedWorkSets>& getWorkSets() const noexcept { return workSets; }

private:
    /** Exchanges the stages' work buffers with the set's when both have the same shape. */
    bool swapWorkBuffers (SharedWorkSets::Set& set) noexcept;

    ParameterSet& instance;
    ParameterSet& global;
    juce::Array<RoomRenderComponent*> renderComponents;
    AudioProcessingComponentList children;
    TmvAirAbsorption airAbsorption;
    RoomSimulatorInputRouter router;
    MicrophoneMixer mixer;
    DirectSignalProcessor directSignal;
    EarlyReflectionProcessor reflections;
    std::shared_ptr<SharedWorkSets> workSets; // the ensemble's, borrowed a block at a time; set in prepare
    juce::CriticalSection applyLock;
    std::atomic<float> directGain { 0.0f };
    std::atomic<float> reflectionGain { 0.0f };
};
} // namespace tmv
