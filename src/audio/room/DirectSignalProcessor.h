#pragma once

#include "audio/room/DirectSignalGenerators.h"

namespace tmv
{
/** Holds the room simulator's current direct-signal generator, chosen at every rebuild from the
    frame's switches. The generator is replaced only in a rebuild (message thread, room simulator
    silent), so the audio thread may use it without a lock. */
class DirectSignalProcessor : public AudioProcessingComponent,
                              public RoomRenderComponent
{
public:
    enum Type : int
    {
        none = 0,
        positioned = 1,
        unpositioned = 2
    };

    DirectSignalProcessor() = default;

    /** Prepares the generator, if any, with the configuration. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void reset() noexcept override;

    /** Replaces the generator when its kind changes, then hands it the frame. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    void updateFromFrame (const RenderFrame& frame) override;

    /** The kind a frame asks for: none without direct sound or paths, else by positioning. */
    static Type typeFor (const RenderFrame& frame) noexcept;

    Type getType() const noexcept { return type; }
    /** Null until the first rebuild. */
    DirectSignalGeneratorBase* getGenerator() noexcept { return generator.get(); }

private:
    Type type = none;
    std::unique_ptr<DirectSignalGeneratorBase> generator;
};
} // namespace tmv
