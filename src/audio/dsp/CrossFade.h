#pragma once

#include "audio/dsp/RampedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
/** The cross-fade of a stage between its processed signal and another one (its dry input, the
    input delayed by the stage's latency, or silence), over 0.2 s, with the four states every
    bypass of the system has: processing, bypassed, and the fades between them.

    Two laws move the gains, and each owner keeps the one its output has always followed:
    - ramped: two gain ramps of equal steps (RampedValue), the other signal's 0 -> 1 and the
      processed one's 1 -> 0. A switch is published to the ramps and taken at the start of the
      next block; a fade turned round ramps from the gains reached over the full length again.
      The state is the one beginBlock found.
    - counted: the gains follow the samples done of the fade, k of them giving the progress
      k / length. The state and the samples left are one atomic word, so a switch takes effect at
      once on any thread; a fade turned round goes on from the gain reached (k becomes
      length - k). When a switch comes while a block is being faded, the block's progress is kept
      and the switch applied on top of it, so neither side's write is lost.

    Threading: setBypassed and the getters on any thread (lock-free); beginBlock, mix and
    fadeToSilence on the audio thread; prepare, reset and jumpTo while processing is suspended, or
    (counted) on the audio thread. */
class CrossFade
{
public:
    enum State : std::int32_t
    {
        bypassed = 0,
        processing = 1,
        fadingToBypass = 2,
        fadingToProcessing = 3
    };

    enum class Law
    {
        ramped,
        counted
    };

    /** Told on the audio thread when beginBlock finds a new state (ramped); reads it itself. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bypassStateChanged() = 0;
    };

    /** Standing at a stable state (processing or bypassed); no fade length yet. */
    CrossFade (Law law, State initial) noexcept;

    /** The fade length for a sample rate: round (0.2 s x rate) samples. */
    static std::int32_t lengthFor (double sampleRate) noexcept { return juce::roundToInt (0.2 * sampleRate); }

    /** True: towards the other signal; false: towards the processed one. A stable state at the
        other end starts a fade, a fade the other way turns round, anything else stays. */
    void setBypassed (bool shouldBeBypassed) noexcept;

    /** Stands at a stable state at once, without a fade. */
    void jumpTo (State stable) noexcept;

    void setListener (Listener* newListener) noexcept { listener.store (newListener); }

    /** Fade length in samples. Ramped: a switch published earlier is taken first with the length
        it was made under. Counted: a running fade is at its end; the state stays. */
    void prepare (std::int32_t fadeLength) noexcept;

    /** Ends a running fade at once: at the end it was moving to. */
    void reset() noexcept;

    /** Ramped, audio thread: takes the latest switch, stores the state it gives (telling the
        listener of a change) and returns it. Counted: the state. */
    State beginBlock() noexcept;

    /** Ramped: the state stored by the last beginBlock or reset. Counted: the state now. */
    State getState() const noexcept;

    /** Ramped, audio thread: the state the ramps give now, without storing it. Counted: the state. */
    State computeState() const noexcept;

    /** Whether the fade stands at the other signal, resp. at the processed one (ramped: takes
        the latest switch first, audio thread). */
    bool isBypassed() noexcept;
    bool isProcessing() noexcept;

    /** Ramped: the gains' published targets (any thread). */
    float getDryTarget() const noexcept { return dry.getTarget(); }
    float getWetTarget() const noexcept { return wet.getTarget(); }

    /** Counted: the fade length and the samples left in the running fade. */
    std::int32_t getLength() const noexcept { return length.load(); }
    std::int32_t getRemaining() const noexcept { return remainingOf (word.load()); }

    /** Counted: the progress k samples into a fade, k / length, at most 1. */
    float progressAt (std::int32_t samplesDone) const noexcept
    {
        return juce::jmin (1.0f, (float) samplesDone / (float) length.load());
    }

    /** Audio thread, while not processing: every processed channel times the processed gain,
        plus, on the channels both buffers have, the other signal times its gain. Ramped: the
        ramps' gains (other x gain in place, then added). Counted, while fading: sample i of the
        block carries the progress after i + 1 samples (the other signal's gain, the processed
        one 1 minus it); the fade moves on by n samples. */
    void mix (juce::AudioBuffer<float>& processed, juce::AudioBuffer<float>& other, int n) noexcept;

    /** Counted, audio thread, on the first numChannels channels of the buffer: the fade with
        silence. Bypassed zeroes them (unless the buffer is marked clear); fading, sample i carries
        the progress after i samples (the processed signal's gain towards processing, 1 minus it
        towards bypass, and zero once a fade towards bypass has ended); the fade moves on by n
        samples. */
    void fadeToSilence (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;

private:
    static constexpr std::uint64_t pack (std::int32_t s, std::int32_t r) noexcept
    {
        return ((std::uint64_t) (std::uint32_t) s << 32) | (std::uint32_t) r;
    }
    static constexpr std::int32_t stateOf (std::uint64_t w) noexcept { return (std::int32_t) (w >> 32); }
    static constexpr std::int32_t remainingOf (std::uint64_t w) noexcept { return (std::int32_t) (std::uint32_t) w; }
    static bool isFading (std::int32_t s) noexcept { return s == fadingToBypass || s == fadingToProcessing; }

    /** Counted: the word after a switch on top of w. */
    std::uint64_t requested (std::uint64_t w, bool shouldBeBypassed) const noexcept;
    /** Counted: the fade of word w moves on by n samples (a switch made meanwhile on top). */
    void advance (std::uint64_t w, int n) noexcept;

    const Law law;

    // Counted: state and samples left, one word.
    std::atomic<std::uint64_t> word;
    std::atomic<std::int32_t> length { 0 };

    // Ramped: the gains of the other and the processed signal, and the state beginBlock found.
    RampedValue dry;
    RampedValue wet;
    std::atomic<std::int32_t> state;
    std::atomic<Listener*> listener { nullptr };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free
                   && std::atomic<Listener*>::is_always_lock_free);
};
} // namespace tmv
