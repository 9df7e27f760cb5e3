#pragma once

#include "audio/dsp/AudioProcessingComponent.h"

#include <atomic>
#include <cstdint>

namespace tmv
{
/** A linear fade of a signal to silence and back over 0.2 s.

    The state and the samples left in the running fade are one atomic 64-bit word (asserted
    lock-free), changed by compare-and-swap on both sides: setSilent on the message thread,
    applyFade on the audio thread when a fade advances or ends. When a request arrives while a
    block is being faded, the block's progress is kept and the request is applied on top of it,
    so neither side's write is lost. prepare and reset run while processing is suspended (or
    under the owner's frame lock). */
class SilenceCrossFadeBypasser : public AudioProcessingComponent
{
public:
    enum State : std::int32_t
    {
        passing = 0,
        silent = 1,
        fadingOut = 2,
        fadingIn = 3
    };

    SilenceCrossFadeBypasser() = default;

    /** True: a passing signal starts fading out (full length), a fade-in turns round from the
        gain it has reached (remaining count mirrored to length - r); false: a silent one starts
        fading in, a fade-out turns round the same way. Any thread. */
    void setSilent (bool shouldBeSilent) noexcept;

    bool isSilent() const noexcept { return getState() == silent; }
    State getState() const noexcept;
    /** Samples left in the running fade. */
    std::int32_t getRemaining() const noexcept;
    /** Fade length in samples, round(0.2 x sample rate). */
    std::int32_t getLength() const noexcept { return length.load(); }

    /** Audio thread, on the first numOutputs channels: silent zeroes them (unless marked clear);
        fading out scales by 1 - (length - r) / length per sample, then zeroes; fading in scales
        by (length - r) / length. A fade that reaches 0 ends silent or passing. */
    void applyFade (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** Fade length for the sample rate; remaining 0; the state stays. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Ends a running fade at once: fading out becomes silent, fading in passing. */
    void reset() noexcept override;

private:
    static constexpr std::uint64_t pack (std::int32_t s, std::int32_t r) noexcept
    {
        return ((std::uint64_t) (std::uint32_t) s << 32) | (std::uint32_t) r;
    }
    static constexpr std::int32_t stateOf (std::uint64_t w) noexcept { return (std::int32_t) (w >> 32); }
    static constexpr std::int32_t remainingOf (std::uint64_t w) noexcept { return (std::int32_t) (std::uint32_t) w; }

    /** The word after a setSilent request on top of w. */
    std::uint64_t requested (std::uint64_t w, bool shouldBeSilent) const noexcept;

    std::atomic<std::uint64_t> word { pack (silent, 0) };
    std::atomic<std::int32_t> length { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace tmv
