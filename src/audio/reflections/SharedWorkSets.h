#pragma once

#include "audio/dsp/TransformScratch.h"
#include "audio/reflections/ReflectionTapRenderer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tmv
{
/** Work buffers that the room simulators of an ensemble borrow for one block at a time instead
    of their own: while one thread processes instance after instance, they all work in the same
    memory, which stays in that core's caches, where every instance's own copies would each be
    fetched again. Nothing in them lives beyond one block.

    Threading: built on the message or preparing thread, never resized. The audio threads claim a
    set with one atomic exchange (never waiting; a null answer means the caller uses its own
    buffers) and give it back at the end of the same block. */
class SharedWorkSets
{
public:
    /** Channels of a block in a set's channel scratch: the microphone mixer's and the input
        router's together (a room simulator that needs more uses its own). */
    static constexpr int scratchChannels = 16;

    /** What one room simulator's block needs: the reflection convolvers' transform scratch, the
        reflection renderers' block buffers, the air absorption's transform scratch and the
        channels of the microphone mixer and the input router (scratchChannels x block size). */
    struct Set
    {
        TransformScratch reflection;
        ReflectionBlockScratch block;
        TransformScratch air;
        FloatBuffer channels;
        std::atomic<bool> busy { false };
    };

    /** count sets for reflection transforms of the given points, blocks of the given samples and
        air absorption transforms of the given points; null when memory runs out. Not the audio thread. */
    static std::shared_ptr<SharedWorkSets> build (std::int32_t reflectionTransform, std::int32_t blockSize,
                                                  std::int32_t airTransform, int count);

    /** A free set, now the caller's until release; null when every set is in use. Audio thread. */
    Set* tryClaim() noexcept;
    /** Gives a claimed set back. Audio thread. */
    void release (Set* set) noexcept;

    std::int32_t getReflectionTransform() const noexcept { return reflectionTransform; }
    std::int32_t getBlockSize() const noexcept { return blockSize; }
    std::int32_t getAirTransform() const noexcept { return airTransform; }
    int getNumSets() const noexcept { return (int) sets.size(); }

private:
    SharedWorkSets() = default;

    std::vector<std::unique_ptr<Set>> sets;
    std::int32_t reflectionTransform = 0;
    std::int32_t blockSize = 0;
    std::int32_t airTransform = 0;

    static_assert (std::atomic<bool>::is_always_lock_free);
};
} // namespace tmv
