#pragma once

#include "audio/PlaybackConfiguration.h"
#include "stage/RoomRenderComponent.h"

#include <atomic>

namespace tmv
{
class MicrophoneMixer;
class RoomSimulatorInputRouter;

/** The early reflections of every path, added into the mixer channel of its capsule. Until the
    reflection renderers exist it keeps the configuration and the reflection gain and adds
    nothing. prepare, reset and the frame operations run on the message or preparing thread;
    process on the audio thread. */
class EarlyReflectionProcessor : public RoomRenderComponent
{
public:
    EarlyReflectionProcessor() = default;

    /** The configuration for the renderers it builds; existing ones are re-sized and re-timed. */
    void prepare (const PlaybackConfiguration& newConfiguration);
    void reset() noexcept {}

    void rebuildFromFrame (const RenderFrame&) override {}
    void updateFromFrame (const RenderFrame&) override {}

    /** Audio thread: adds n samples of reflections into the mixer's channels. */
    void process (const RoomSimulatorInputRouter& router, MicrophoneMixer& mixer, int n) noexcept;

    /** Reflection gain (linear); any thread. */
    void setGain (float newGain) noexcept { gain.store (newGain); }
    float getGain() const noexcept { return gain.load(); }

    const PlaybackConfiguration& getConfiguration() const noexcept { return configuration; }

private:
    PlaybackConfiguration configuration;
    std::atomic<float> gain { 1.0f };
    static_assert (std::atomic<float>::is_always_lock_free);
};
} // namespace tmv
