#pragma once

#include <memory>

namespace tmv
{
class ParameterSet;
class RoomRenderPipeline;
class SharedReflectionTables;

/** Whether any instance of the ensemble has "Solo" set. The answer is an atomic read on any
    thread; listeners are told on the message thread when it flips, never after their removal. */
class SoloState
{
public:
    /** Told on the message thread when the any-solo answer flips. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void soloStateChanged() = 0;
    };

    virtual ~SoloState() = default;

    virtual bool isAnySoloed() const noexcept = 0;
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};

/** What an instance's signal path needs of the ensemble it belongs to: the shared global set,
    the render pipeline, the solo state and the reflection tables every instance shares. The plug-in top hands it in when it builds the path
    and keeps the ensemble alive until the path is gone. */
class EnsembleServices
{
public:
    virtual ~EnsembleServices() = default;

    virtual ParameterSet& getGlobalParameters() noexcept = 0;
    virtual RoomRenderPipeline& getRenderPipeline() noexcept = 0;
    virtual SoloState& getSoloState() noexcept = 0;
    virtual const std::shared_ptr<SharedReflectionTables>& getReflectionTables() const noexcept = 0;
};
} // namespace tmv
