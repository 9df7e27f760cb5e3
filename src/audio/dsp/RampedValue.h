#pragma once

#include <atomic>
#include <cstdint>

namespace tmv
{
/** A float that moves linearly to its target over a ramp length in samples, advanced once per
    sample by next().

    Threading: setTarget and getTarget may be called on any thread, also while the audio thread
    advances the ramp: setTarget only publishes the new target in one lock-free atomic. The thread
    that advances the ramp (the audio thread, or the preparing thread while processing is
    suspended) takes the latest published target with update() at the start of a block; the block
    helpers of RampedBlocks.h do so themselves. The ramp is therefore always seen either before or
    after a setTarget, never half-updated. Everything else belongs to the advancing thread. */
class RampedValue
{
public:
    RampedValue() noexcept = default;
    RampedValue (const RampedValue& other) noexcept;
    RampedValue& operator= (const RampedValue& other) noexcept;

    /** Publishes a new target; it takes effect at the next update(). Any thread, lock-free. */
    void setTarget (float newTarget) noexcept;

    /** The target published last. Any thread. */
    float getTarget() const noexcept;

    /** Advancing thread: applies the target published last, if it changed: a ramp redirected while
        it runs starts from the value it has reached; an unchanged target leaves it running. */
    void update() noexcept;

    /** Advancing thread: takes the published target and ends the ramp there. */
    void jumpToTarget() noexcept;

    /** Samples a ramp takes; for a proportional ramp, samples per unit of change. Advancing thread
        (prepare): a target published earlier is first taken with the length it was set under, so
        a target set before the first prepare is reached at once. */
    void setRampLength (float samples) noexcept;
    float getRampLength() const noexcept { return rampLength; }

    /** Makes the ramp's duration proportional to the size of the change (delays in samples). */
    void setProportional() noexcept;
    bool isProportional() const noexcept { return proportional; }

    /** Advancing thread: the value for the next sample; while a ramp runs the first sample already
        carries one step, afterwards the target. */
    float next() noexcept
    {
        if (remaining <= 0)
            return target;

        --remaining;
        current += step;
        return current;
    }

    /** Advancing thread: the next n values into the array, as n calls of next() give them; the
        ramp's state stays in registers meanwhile. */
    void nextValues (float* destination, int n) noexcept;

    /** Advancing thread: whether a ramp runs (samples remain). */
    bool isRamping() const noexcept { return remaining > 0; }

    /** Advancing thread: the target the ramp moves to, as last taken by update(). */
    float getAppliedTarget() const noexcept { return target; }

    /** Advancing thread: the value reached so far (the old target once a ramp has ended and no
        new one started). */
    float getCurrentValue() const noexcept { return current; }

    /** Advancing thread: samples left in the running ramp. */
    std::int32_t getRemainingSamples() const noexcept { return remaining; }

private:
    void retarget (float newTarget) noexcept;

    float current = 0.0f;
    float target = 0.0f;
    float rampLength = 0.0f;
    bool proportional = false;
    std::int32_t remaining = 0;
    float step = 0.0f;

    std::atomic<std::uint32_t> publishedBits { 0 }; // bit pattern of the published target; +0.0f at start
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};
} // namespace tmv
