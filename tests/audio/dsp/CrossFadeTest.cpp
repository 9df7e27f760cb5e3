/*
 * Drives each bypasser and a reference state machine side by side through the same input, switches
 * and reset, at several block sizes. In every block the switches are applied, the subject's
 * processing calls run under an audio-thread guard, and states and samples are compared. The two
 * bypassers work in a pair of calls: beginBlock publishes the state and saves the dry signal, the
 * section alters the buffer, and endBlock mixes the two. The fade to silence needs a single call
 * per block and counts its own remaining samples.
 */
#include "audio/dsp/LatencyDelay.h"
#include "audio/dsp/LocalVectorOps.h"
#include "audio/dsp/RampedBlocks.h"
#include "audio/path/Bypasser.h"
#include "audio/room/SilenceCrossFadeBypasser.h"
#include "audio/room/SingleChannelBypasser.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

using namespace tmv;

// The cross-fades of the stereo bypass, the one-channel bypass and the fade to silence, each
// played through a fixed schedule of blocks and switches and compared sample for sample (bit
// for bit) with the state machine they were written as before they shared one cross-fade. The
// reference machines below are those earlier implementations, kept verbatim but for names.
namespace
{
/** The earlier stereo bypass (ramped dry and wet gains, state from the ramps). */
class ReferenceBypasser
{
public:
    // ReferenceSingleChannelBypasser returns these same four values as plain integers.
    enum State : std::int32_t
    {
        bypassed = 0,
        processing = 1,
        fadingToBypass = 2,
        fadingToProcessing = 3
    };

    // Jumping after setting the targets leaves no ramp running, so the object starts out as
    // processing, in agreement with the initial value of state.
    ReferenceBypasser()
    {
        dry.setTarget (0.0f);
        wet.setTarget (1.0f);
        dry.jumpToTarget();
        wet.jumpToTarget();
    }

    // Only aims the two gains in opposite directions. The stored state is not touched until the
    // next beginBlock, so a switch between beginBlock and endBlock leaves the decision already
    // taken for that block in force.
    void setBypassed (bool shouldBeBypassed) noexcept
    {
        wet.setTarget (shouldBeBypassed ? 0.0f : 1.0f);
        dry.setTarget (shouldBeBypassed ? 1.0f : 0.0f);
    }

    void setDryDelay (std::int32_t samples) noexcept { dryDelay = juce::jmax (0, samples); }
    State getState() const noexcept { return (State) state.load(); }

    // Derives the state from the ramps alone. With wet at rest, the dry target tells which end was
    // reached; while wet moves, its target tells the direction. Comparing floats with == works
    // here because the targets are set to exactly 0 or 1.
    State computeState() const noexcept
    {
        if (! wet.isRamping())
            return dry.getAppliedTarget() == 1.0f ? bypassed : processing;
        return wet.getAppliedTarget() == 1.0f ? fadingToProcessing : fadingToBypass;
    }

    bool isBypassed() noexcept
    {
        // Updating first lets a target set since the last block count in the answer. It also means
        // that this query changes the ramps, which is why it is not const.
        dry.update();
        wet.update();
        return ! wet.isRamping() && dry.getAppliedTarget() == 1.0f;
    }

    void beginBlock (const juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        // The ramps have to be updated before computeState, which reads their applied targets;
        // otherwise a switch made before this block would not show in its state.
        dry.update();
        wet.update();
        const auto newState = computeState();

        // Counts a change only when the stored value differs from the new one, so repeated
        // requests in the same direction add nothing. The test compares this count with the
        // listener's calls.
        if (state.exchange (newState) != newState)
            ++stateChanges;

        for (int c = 0; c < 2; ++c)
        {
            const auto* source = buffer.getReadPointer (c);

            if (dryDelay > 0)
            {
                // While processing, no dry signal is needed, but the delay line is still fed so
                // that a fade starting in a later block finds the recent input in it. In the other
                // states its output becomes the dry copy.
                if (newState == processing)
                    dryDelays[c].push (source, n);
                else
                    dryDelays[c].process (source, dryCopy.getWritePointer (c), n);
            }
            else if (newState != processing)
            {
                localvec::vectorCopy (source, dryCopy.getWritePointer (c), n);
            }
        }
    }

    void endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        // Reads the state stored by beginBlock instead of computing it again. The dry copy was
        // filled according to that value, so after a mid-block switch a fresh state could ask for
        // a dry signal that was never saved.
        if (state.load() == processing)
            return;

        applyRampedGainToBuffer (dryCopy, dry, n);
        applyRampedGainToBuffer (buffer, wet, n);

        // The dry signal is added to the first two channels only, the same two that beginBlock
        // copied.
        for (int c = 0; c < 2; ++c)
            localvec::vectorAdd (dryCopy.getReadPointer (c), buffer.getReadPointer (c), buffer.getWritePointer (c), n);
    }

    // Call setDryDelay before this, because the delay lines are sized with the value held at this
    // moment. Both ramps get 0.2 s: at 2000 Hz that is 400 samples.
    void prepare (const PlaybackConfiguration& configuration)
    {
        dryCopy.setSize (2, juce::jmax (1, configuration.getBlockSize()), false, true, true);
        dryCopy.clear();
        const auto rampLength = (float) juce::roundToInt (0.2 * configuration.getSampleRate());
        dry.setRampLength (rampLength);
        wet.setRampLength (rampLength);

        for (auto& d : dryDelays)
            d.setSize (configuration, dryDelay);
    }

    // Ends a running fade at its target and settles the state on one of the two resting values.
    // Old dry audio is wiped so that it can't sound in a later fade. The change is not added to
    // stateChanges.
    void reset() noexcept
    {
        dry.jumpToTarget();
        wet.jumpToTarget();
        state.store (dry.getAppliedTarget() != 1.0f ? processing : bypassed);
        dryCopy.clear();

        for (auto& d : dryDelays)
            d.clear();
    }

    int stateChanges = 0;

private:
    juce::AudioBuffer<float> dryCopy;
    std::atomic<std::int32_t> state { processing };
    RampedValue dry;
    RampedValue wet;
    std::int32_t dryDelay = 0;
    LatencyDelay dryDelays[2];
};

/** The earlier one-channel bypass. */
class ReferenceSingleChannelBypasser
{
public:
    ReferenceSingleChannelBypasser()
    {
        dry.setTarget (0.0f);
        wet.setTarget (1.0f);
        // No dry copy has been allocated at this point; reset checks the length for that reason
        // and clears nothing.
        reset();
    }

    void setBypassed (bool shouldBeBypassed) noexcept
    {
        wet.setTarget (shouldBeBypassed ? 0.0f : 1.0f);
        dry.setTarget (shouldBeBypassed ? 1.0f : 0.0f);
    }

    void prepare (const PlaybackConfiguration& configuration)
    {
        const auto length = juce::jmax (1, configuration.getBlockSize());

        // The buffer is replaced only when the block length changes, but it is zeroed below in
        // either case. The length is at least 1, even for a block size of 0.
        if (length != dryCopyLength)
        {
            dryCopy.free();
            dryCopy.allocate ((size_t) length, true);
            dryCopyLength = length;
        }

        localvec::vectorZero (dryCopy.get(), dryCopyLength);
        const auto rampLength = (float) juce::roundToInt (0.2 * configuration.getSampleRate());
        dry.setRampLength (rampLength);
        wet.setRampLength (rampLength);
    }

    void reset() noexcept
    {
        dry.jumpToTarget();
        wet.jumpToTarget();

        if (dryCopyLength > 0)
            localvec::vectorZero (dryCopy.get(), dryCopyLength);

        // Both ramps have just jumped, so computeState can only give 0 or 1 here.
        state.store (computeState());
    }

    // 0 is bypassed, 1 processing, 2 fading to bypass and 3 fading to processing. The values 2 and
    // 3 occur only while wet is ramping.
    std::int32_t computeState() const noexcept
    {
        if (! wet.isRamping())
            return dry.getAppliedTarget() == 1.0f ? 0 : 1;
        return wet.getAppliedTarget() == 1.0f ? 3 : 2;
    }

    std::int32_t getState() const noexcept { return state.load(); }

    bool isBypassed() noexcept
    {
        dry.update();
        wet.update();
        return ! wet.isRamping() && dry.getAppliedTarget() == 1.0f;
    }

    // Not the opposite of isBypassed: during a fade both return false. Like that method, it
    // updates the ramps before reading them.
    bool isProcessing() noexcept
    {
        dry.update();
        wet.update();
        return ! wet.isRamping() && dry.getAppliedTarget() != 1.0f;
    }

    void beginBlock (const float* samples, int n) noexcept
    {
        dry.update();
        wet.update();
        const auto newState = computeState();

        if (state.exchange (newState) != newState)
            ++stateChanges;

        // The copy is skipped while fully processing, since endBlock then returns without using
        // it. n must not exceed the block size given to prepare, which set the length of the copy.
        if (newState != 1)
            std::memcpy (dryCopy.get(), samples, sizeof (float) * (size_t) n);
    }

    void endBlock (float* samples, int n) noexcept
    {
        if (state.load() == 1)
            return;

        applyRampedGain (dryCopy.get(), dry, n);
        applyRampedGain (samples, wet, n);
        localvec::vectorAdd (dryCopy.get(), samples, samples, n);
    }

    // Gives write access to the saved dry signal between beginBlock and endBlock; what is written
    // there is what endBlock mixes in. In state 1 the content is left over from earlier and is not
    // used.
    float* getDryCopy() noexcept { return dryCopy.get(); }

    int stateChanges = 0;

private:
    juce::HeapBlock<float> dryCopy;
    int dryCopyLength = 0;
    std::atomic<std::int32_t> state { 1 };
    RampedValue dry;
    RampedValue wet;
};

/** The earlier fade to silence (state and samples left in one word). */
class ReferenceSilenceFade
{
public:
    enum State : std::int32_t
    {
        passing = 0,
        silent = 1,
        fadingOut = 2,
        fadingIn = 3
    };

    State getState() const noexcept { return (State) stateOf (word); }
    std::int32_t getRemaining() const noexcept { return remainingOf (word); }

    // Takes effect at once on the packed word, with no separate update step as the ramped
    // bypassers have.
    void setSilent (bool shouldBeSilent) noexcept { word = requested (word, shouldBeSilent); }

    void applyFade (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        const auto w = word;
        const auto s = stateOf (w);

        if (s == passing)
            return;

        const auto numChannels = juce::jmin (numOutputs, buffer.getNumChannels());

        if (s == silent)
        {
            // A buffer marked as cleared is left alone. Asking it for a write pointer would drop
            // that mark, although its samples are already 0.
            if (! buffer.hasBeenCleared())
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
            return;
        }

        const auto fadeLength = length;
        const auto r0 = remainingOf (w);
        auto r = r0;
        const auto lengthF = (float) fadeLength;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            // Each channel starts again from the same count, so all of them get the same gain at
            // the same sample; only the count after the last channel is kept.
            r = r0;

            for (int i = 0; i < n; ++i)
            {
                if (r > 0)
                {
                    // With a length of 400, the first sample has r = 400 and progress 0, so a
                    // fade-out begins at gain 1. Its last has r = 1, progress 399/400 and gain
                    // 0.0025.
                    const auto progress = (float) (fadeLength - r) / lengthF;
                    samples[i] *= (s == fadingOut ? 1.0f - progress : progress);
                    --r;
                }
                else if (s == fadingOut)
                {
                    // Once a fade-out is used up, the rest of the block must be zeroed here,
                    // because the state becomes silent only after the loop. After a fade-in the
                    // remaining samples simply pass.
                    samples[i] = 0.0f;
                }
            }
        }

        // Without channels the loop above never counts down, so the elapsed time is taken off here
        // and the fade still ends on schedule.
        if (numChannels == 0)
            r = juce::jmax (0, r0 - n);

        // A fade whose last sample falls exactly at the end of the block settles now, not in the
        // next block.
        word = r > 0 ? pack (s, r) : pack (s == fadingOut ? silent : passing, 0);
    }

    // Keeps the state but drops the remaining count, because a count measured at the old sample
    // rate would not fit the new length.
    void prepare (const PlaybackConfiguration& configuration)
    {
        numOutputs = configuration.getNumOutputs();
        length = juce::roundToInt (0.2 * configuration.getSampleRate());
        word = pack (stateOf (word), 0);
    }

    // Moves a running fade to the state it was heading for and leaves a resting state as it is.
    void reset() noexcept
    {
        const auto s = stateOf (word);
        // clang-format off
        word = s == fadingOut ? pack (silent, 0) : s == fadingIn ? pack (passing, 0) : word;
        // clang-format on
    }

private:
    static constexpr std::uint64_t pack (std::int32_t s, std::int32_t r) noexcept
    {
        // The state takes the upper 32 bits and the count the lower 32: state 2 with 400 left is
        // 0x0000000200000190. Going through the unsigned 32-bit type keeps the sign of a negative
        // count from spreading into the state.
        return ((std::uint64_t) (std::uint32_t) s << 32) | (std::uint32_t) r;
    }
    static constexpr std::int32_t stateOf (std::uint64_t w) noexcept { return (std::int32_t) (w >> 32); }
    static constexpr std::int32_t remainingOf (std::uint64_t w) noexcept { return (std::int32_t) (std::uint32_t) w; }

    std::uint64_t requested (std::uint64_t w, bool shouldBeSilent) const noexcept
    {
        const auto s = stateOf (w);
        const auto r = remainingOf (w);
        // Turning a fade round must not jump in gain. With length 400 and 100 left, a fade-out is
        // at 1 - 300/400 = 0.25; the mirrored count is 300, and a fade-in with 300 left also
        // starts at 100/400 = 0.25.
        const auto mirrored = juce::jlimit (0, length, length - r);

        if (shouldBeSilent)
        {
            // clang-format off
            if (s == passing)   return pack (fadingOut, length);
            if (s == fadingIn)  return pack (fadingOut, mirrored);
            // clang-format on
        }
        else
        {
            // clang-format off
            if (s == silent)    return pack (fadingIn, length);
            if (s == fadingOut) return pack (fadingIn, mirrored);
            // clang-format on
        }

        // A request for the direction already taken, or for the state already reached, changes
        // nothing, so repeating it can't restart a fade.
        return w;
    }

    // Starts silent, unlike the bypassers, which start out processing.
    std::uint64_t word = pack (silent, 0);
    std::int32_t length = 0;
    std::int32_t numOutputs = 0;
};

// The schedule: blocks of one size, a switch before some blocks and, for the bypassers, one
// between the two halves of a block; a reset along the way. At 2000 Hz a fade is 400 samples,
// so the switches fall at the start, in the middle and after the end of fades, and turn fades
// round.
constexpr int scheduleRate = 2000;
// The loops step while the start is below this, so a last block may run past it: with 512 samples
// the eighth block ends at 4096.
constexpr int scheduleSamples = 4000;

struct Switch
{
    int at;          // sample the block containing it starts with (or, mid-block, holds it)
    // The fade to silence takes the same flag as its request for silence.
    bool toBypass;
    bool midBlock;   // between beginBlock and endBlock (the bypassers only)
};

// clang-format off
const Switch schedule[] = {
    { 0, true, false },    { 150, false, false }, { 170, false, false }, { 300, true, true },
    { 1200, false, false }, { 1250, true, false }, { 1260, false, true }, { 1265, true, false },
    { 2000, true, false }, { 2700, false, true },  { 3100, true, false }, { 3500, false, false },
};
// clang-format on
constexpr int resetAt = 1700;

/** Deterministic input with signed zeros and a few large values among the noise. */
float inputSample (int channel, int t)
{
    // 7 and 97 share no factor, so each remainder appears once in any 97 consecutive samples. On
    // channel 0 the first negative zero is at t = 42, the large value at 57 and the positive zero
    // at 70.
    const auto k = (t * 7 + channel * 131) % 97;
    if (k == 3)
        return -0.0f;
    if (k == 5)
        return 0.0f;
    if (k == 11)
        return 1.0e6f * (channel == 0 ? 1.0f : -1.0f);
    // Seeding from the position and channel makes a sample independent of the block size and of
    // the order of calls. The factor 4 keeps the seeds of the three channels apart.
    juce::Random random ((juce::int64) (t * 4 + channel + 1));
    return 2.0f * random.nextFloat() - 1.0f;
}

bool sameBits (float a, float b)
{
    // Comparing bytes tells -0 from +0, which == would treat as equal.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** The switches whose sample falls in [start, start + n), in order. */
std::vector<Switch> switchesIn (int start, int n)
{
    std::vector<Switch> found;
    // The range is half open, so a switch on a block boundary belongs to the later block alone and
    // is never applied twice.
    for (const auto& s : schedule)
        if (s.at >= start && s.at < start + n)
            found.push_back (s);
    return found;
}

// 512 is longer than the 400-sample fade, so a whole fade fits in one block; with 1, each sample
// has its own block and state change.
const int blockSizes[] = { 1, 7, 64, 512 };

/** The fade to silence's state in the reference's numbering. */
int referenceNumbering (SilenceCrossFadeBypasser::State s)
{
    // clang-format off
    return s == SilenceCrossFadeBypasser::passing  ? ReferenceSilenceFade::passing
         : s == SilenceCrossFadeBypasser::silent   ? ReferenceSilenceFade::silent
         : s == SilenceCrossFadeBypasser::fadingOut ? ReferenceSilenceFade::fadingOut
                                                    : ReferenceSilenceFade::fadingIn;
    // clang-format on
}

/** Runs one block's call under the guard: no allocation, no lock. */
template <typename Call>
void onAudioThread (Call&& call)
{
    tmvtest::AudioThreadGuard guard;
    call();
    // The guard is disarmed before the expectation, so that what the test framework allocates for
    // a message is not counted against the call.
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
}
} // namespace

TEST (CrossFade, TheStereoBypassPlaysAsItsEarlierStateMachineBitForBit)
{
    for (const auto dryDelay : { 0, 5 })
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (::testing::Message() << "block " << blockSize << ", dry delay " << dryDelay);
            PlaybackConfiguration configuration (scheduleRate, 2, 3, blockSize);
            Bypasser subject;
            ReferenceBypasser reference;
            struct : Bypasser::Listener
            {
                void bypassStateChanged() override { ++calls; }
                int calls = 0;
            } listener;
            subject.setListener (&listener);
            // The dry delay comes before prepare, as the reference sizes its delay lines there.
            subject.setDryDelay (dryDelay);
            reference.setDryDelay (dryDelay);
            subject.prepare (configuration);
            reference.prepare (configuration);
            subject.reset();
            reference.reset();

            juce::AudioBuffer<float> a (3, blockSize), b (3, blockSize);
            for (int start = 0; start < scheduleSamples; start += blockSize)
            {
                // True for exactly one block, whatever the size: with 64 samples it is the one
                // from 1664 to 1727. The reset comes before that block's switches.
                if (start <= resetAt && resetAt < start + blockSize)
                {
                    subject.reset();
                    reference.reset();
                }

                const auto switches = switchesIn (start, blockSize);
                // All switches for the start of the block go first, then the mid-block ones, so a
                // large block can reorder the schedule. With 512 samples, those at 1200, 1250 and
                // 1265 are applied before beginBlock and the one at 1260 after it.
                for (const auto& s : switches)
                    if (! s.midBlock)
                    {
                        subject.setBypassed (s.toBypass);
                        reference.setBypassed (s.toBypass);
                    }

                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        a.setSample (c, i, inputSample (c, start + i));
                b.makeCopyOf (a, true);

                onAudioThread ([&] { subject.beginBlock (a, blockSize); });
                reference.beginBlock (b, blockSize);
                ASSERT_EQ ((int) subject.getState(), (int) reference.getState()) << "at " << start;

                // The section: a gain and a sign change, so processed and dry differ.
                for (int c = 0; c < 3; ++c)
                {
                    juce::FloatVectorOperations::multiply (a.getWritePointer (c), -0.75f, blockSize);
                    juce::FloatVectorOperations::multiply (b.getWritePointer (c), -0.75f, blockSize);
                }

                for (const auto& s : switches)
                    if (s.midBlock)
                    {
                        subject.setBypassed (s.toBypass);
                        reference.setBypassed (s.toBypass);
                    }

                onAudioThread ([&] { subject.endBlock (a, blockSize); });
                reference.endBlock (b, blockSize);

                // The third channel is compared too, although the reference adds no dry signal to
                // it.
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i)))
                            << "channel " << c << " sample " << start + i << ": " << a.getSample (c, i)
                            << " against " << b.getSample (c, i);
                // getState still holds the value from beginBlock, so computeState is compared to
                // see where the ramps stand after endBlock and any mid-block switch.
                ASSERT_EQ ((int) subject.computeState(), (int) reference.computeState()) << "at " << start;
            }

            // Every state change must have been reported exactly as often as the reference counted
            // one, with resets left out of its count.
            EXPECT_EQ (listener.calls, reference.stateChanges);
            EXPECT_EQ (subject.isBypassed(), reference.isBypassed());
        }
}

TEST (CrossFade, TheOneChannelBypassPlaysAsItsEarlierStateMachineBitForBit)
{
    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (::testing::Message() << "block " << blockSize);
        PlaybackConfiguration configuration (scheduleRate, 1, 1, blockSize);
        SingleChannelBypasser subject;
        ReferenceSingleChannelBypasser reference;
        struct : SingleChannelBypasser::Listener
        {
            void bypassStateChanged() override { ++calls; }
            int calls = 0;
        } listener;
        subject.setListener (&listener);
        subject.prepare (configuration);
        reference.prepare (configuration);

        std::vector<float> a ((size_t) blockSize), b ((size_t) blockSize);
        for (int start = 0; start < scheduleSamples; start += blockSize)
        {
            if (start <= resetAt && resetAt < start + blockSize)
            {
                subject.reset();
                reference.reset();
            }

            const auto switches = switchesIn (start, blockSize);
            for (const auto& s : switches)
                if (! s.midBlock)
                {
                    subject.setBypassed (s.toBypass);
                    reference.setBypassed (s.toBypass);
                }

            for (int i = 0; i < blockSize; ++i)
                a[(size_t) i] = b[(size_t) i] = inputSample (0, start + i);

            onAudioThread ([&] { subject.beginBlock (a.data(), blockSize); });
            reference.beginBlock (b.data(), blockSize);
            ASSERT_EQ (subject.getState(), reference.getState()) << "at " << start;

            // The section, and the owner's work on the dry copy (the air filter delays it).
            for (int i = 0; i < blockSize; ++i)
            {
                a[(size_t) i] *= 0.5f;
                b[(size_t) i] *= 0.5f;
            }
            // In state 1 no dry copy was saved. Otherwise doubling one sample shows in the output
            // whenever the dry gain is above 0, provided endBlock reads the altered copy.
            if (subject.getState() != 1)
            {
                subject.getDryCopy()[0] *= 2.0f;
                reference.getDryCopy()[0] *= 2.0f;
            }

            for (const auto& s : switches)
                if (s.midBlock)
                {
                    subject.setBypassed (s.toBypass);
                    reference.setBypassed (s.toBypass);
                }

            onAudioThread ([&] { subject.endBlock (a.data(), blockSize); });
            reference.endBlock (b.data(), blockSize);

            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (sameBits (a[(size_t) i], b[(size_t) i]))
                    << "sample " << start + i << ": " << a[(size_t) i] << " against " << b[(size_t) i];
            ASSERT_EQ (subject.computeState(), reference.computeState()) << "at " << start;
        }

        EXPECT_EQ (listener.calls, reference.stateChanges);
        EXPECT_EQ (subject.isBypassed(), reference.isBypassed());
        // Asked last because, in the reference, these queries update the ramps and could disturb a
        // comparison inside the loop.
        EXPECT_EQ (subject.isProcessing(), reference.isProcessing());
    }
}

TEST (CrossFade, TheFadeToSilencePlaysAsItsEarlierStateMachineBitForBit)
{
    // Three channels of which two are outputs, so the third passes untouched; every fifth
    // block arrives marked clear, which a silent fade leaves alone.
    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (::testing::Message() << "block " << blockSize);
        PlaybackConfiguration configuration (scheduleRate, 2, 2, blockSize);
        SilenceCrossFadeBypasser subject;
        ReferenceSilenceFade reference;
        subject.prepare (configuration);
        reference.prepare (configuration);

        juce::AudioBuffer<float> a (3, blockSize), b (3, blockSize);
        int block = 0;
        for (int start = 0; start < scheduleSamples; start += blockSize, ++block)
        {
            if (start <= resetAt && resetAt < start + blockSize)
            {
                subject.reset();
                reference.reset();
            }

            // Here the mid-block switches are applied up front as well, in schedule order. With
            // blocks of 1, the fade-in begun at 150 has 250 samples left at 300; the switch there
            // turns it into a fade-out with 150 left, both at gain 0.375.
            for (const auto& s : switchesIn (start, blockSize))
            {
                subject.setSilent (s.toBypass);
                reference.setSilent (s.toBypass);
            }
            ASSERT_EQ (referenceNumbering (subject.getState()), (int) reference.getState()) << "at " << start;
            ASSERT_EQ (subject.getRemaining(), reference.getRemaining()) << "at " << start;

            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < blockSize; ++i)
                    a.setSample (c, i, inputSample (c, start + i));
            if (block % 5 == 4)
                a.clear();
            b.makeCopyOf (a, true);
            // Both buffers need the cleared mark, not just equal zeros, because the reference's
            // silent branch tests for it.
            if (block % 5 == 4)
                b.clear();

            onAudioThread ([&] { subject.applyFade (a, blockSize); });
            reference.applyFade (b, blockSize);

            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i)))
                        << "channel " << c << " sample " << start + i << ": " << a.getSample (c, i)
                        << " against " << b.getSample (c, i);
            // Checked again after the fade, so that an error in counting down shows in the block
            // where it happens.
            ASSERT_EQ (referenceNumbering (subject.getState()), (int) reference.getState()) << "after " << start;
            ASSERT_EQ (subject.getRemaining(), reference.getRemaining()) << "after " << start;
        }
    }
}
