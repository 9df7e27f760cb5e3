/*
 * Plays the same random input through two processors, one switched by its own processBlock and
 * processBlockBypassed, the other by the reference state machine below, and compares the outputs
 * bit by bit. The reference keeps a ring of past input running in every state, so the dry signal
 * is in time with the path's output whenever a fade begins. Its state decides whether the path,
 * the delayed input or a mix of both is heard, and the end of a fade to bypass requests a reset of
 * the path. Resets must have run on both sides before the next call, or the two could switch at
 * different samples.
 */
#include "CoreTestHelpers.h"

#include "state/ParameterTable.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tmv;

// The host bypass, played through processBlock and processBlockBypassed, against the state machine
// it was written as before it shared the one cross-fade, which here drives a second processor's
// signal path the same way (bit for bit). Both paths run in their own bypass, so each is the
// input delayed by the latency and two processors play the same path whatever their scenes.
namespace
{
/** The earlier host bypass of AudioProcessorAdapter, kept verbatim but for names; it drives the
    given signal path as the adapter drives its own. */
class ReferenceHostBypass
{
public:
    static constexpr int latencySamples = AudioProcessorAdapter::latencySamples;

    // The path is held by reference and must outlive this object. Both buffers are cleared because
    // their constructors leave the samples uninitialised.
    ReferenceHostBypass (AudioSignalPath& pathToDrive, int inputs) : signalPath (pathToDrive), numInputs (inputs)
    {
        bypassDelay.clear();
        bypassDry.clear();
    }

    void prepare (double sampleRate, int estimatedSamplesPerBlock)
    {
        bypassDelay.clear();
        bypassPosition = 0;
        // This length is also the chunk length in process, so a longer call is split and never
        // overruns the dry buffer.
        bypassDry.setSize (2, juce::jmax (latencySamples, estimatedSamplesPerBlock), false, true, true);
        hostBypass = HostBypass::off;
        bypassFadeDone = 0;
        // 0.2 s, so 9600 samples at 48 kHz. The minimum of 1 keeps the divisions by the length
        // defined.
        bypassFadeLength = juce::jmax (1, juce::roundToInt (0.2 * sampleRate));
    }

    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
    {
        const juce::ScopedNoDenormals noDenormals;
        const auto numSamples = buffer.getNumSamples();

        if (buffer.getNumChannels() == 0 || numSamples == 0)
            return;

        if (bypassed)
        {
            if (hostBypass == HostBypass::off)
            {
                // A path that has played nothing since its reset has no sound to fade out, so
                // bypass starts at once.
                hostBypass = signalPath.hasProcessedSinceReset() ? HostBypass::fadingToBypass : HostBypass::on;
                bypassFadeDone = 0;
            }
            else if (hostBypass == HostBypass::fadingFromBypass)
            {
                hostBypass = HostBypass::fadingToBypass;
                // Mirrors the count so that the gain carries on: 4000 of 9600 done on the way back
                // leaves the dry gain at 5600 / 9600, and the new fade starts with 5600 done.
                bypassFadeDone = bypassFadeLength - bypassFadeDone;
            }
        }
        else
        {
            // While a reset is pending the bypass stays on, and the next unbypassed call tries
            // again. The path is thus not entered before it has been reset.
            if (hostBypass == HostBypass::on && ! signalPath.isResetPending())
            {
                hostBypass = HostBypass::fadingFromBypass;
                bypassFadeDone = 0;
            }
            else if (hostBypass == HostBypass::fadingToBypass)
            {
                hostBypass = HostBypass::fadingFromBypass;
                bypassFadeDone = bypassFadeLength - bypassFadeDone;
            }
        }

        const auto chunk = bypassDry.getNumSamples();
        const auto numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();

        if (hostBypass == HostBypass::off)
        {
            // Must come before the path, which overwrites the buffer in place. No dry signal is
            // needed here, so the ring is only written.
            feedBypassRing (buffer, numSamples);

            for (int start = 0; start < numSamples; start += chunk)
            {
                juce::AudioBuffer<float> view (channels, numChannels, start, juce::jmin (chunk, numSamples - start));
                processPath (view);
            }

            return;
        }

        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto n = juce::jmin (chunk, numSamples - start);
            juce::AudioBuffer<float> view (channels, numChannels, start, n);
            // Takes the input before the ramp, the path or the copy below changes it; the view
            // shares the host's memory.
            delayDry (view, 0, n);

            // A fade from bypass can end in an earlier chunk of this same call; the remaining
            // chunks then go through the path alone.
            if (hostBypass == HostBypass::off)
            {
                processPath (view);
                continue;
            }

            if (hostBypass == HostBypass::on)
            {
                // The dry buffer has two channels, so further ones are silenced.
                for (int c = 0; c < numChannels; ++c)
                {
                    if (c < 2)
                        view.copyFrom (c, 0, bypassDry, c, 0, n);
                    else
                        view.clear (c, 0, n);
                }

                continue;
            }

            const auto toBypass = hostBypass == HostBypass::fadingToBypass;
            const auto length = (float) bypassFadeLength;
            const auto done = bypassFadeDone;

            // Coming back, the path's input rises along with its share of the output, so it isn't
            // hit by a sudden start. The dry side was taken before and keeps its full level.
            if (! toBypass)
                for (int c = 0; c < numChannels; ++c)
                    view.applyGainRamp (c, 0, n, juce::jmin (1.0f, (float) done / length),
                                        juce::jmin (1.0f, (float) (done + n) / length));

            processPath (view);

            for (int c = 0; c < juce::jmin (2, numChannels); ++c)
            {
                auto* out = view.getWritePointer (c);
                const auto* dry = bypassDry.getReadPointer (c);

                for (int i = 0; i < n; ++i)
                {
                    // The first sample already carries one step, 1 / 9600. The limit matters when
                    // a chunk runs past the end: with 9400 done and n = 256, progress stays at 1
                    // from i = 199 on.
                    const auto progress = juce::jmin (1.0f, (float) (done + i + 1) / length);
                    const auto dryGain = toBypass ? progress : 1.0f - progress;
                    out[i] = (1.0f - dryGain) * out[i] + dryGain * dry[i];
                }
            }

            // Clamped so that the equality test below catches the end even when the chunk
            // overshoots it.
            bypassFadeDone = juce::jmin (bypassFadeLength, done + n);

            if (bypassFadeDone == bypassFadeLength)
            {
                hostBypass = toBypass ? HostBypass::on : HostBypass::off;
                bypassFadeDone = 0;

                // Clears the path while it is unheard, so that a later return starts without
                // remains of the old sound.
                if (toBypass)
                    signalPath.requestReset();
            }
        }
    }

private:
    // Both fading states count bypassFadeDone up towards their own target, which is why a
    // turn-round has to mirror it.
    enum class HostBypass
    {
        off,
        fadingToBypass,
        on,
        fadingFromBypass
    };

    // If the path returns false for a mono input, the left channel is copied to the right, which
    // otherwise would keep whatever the host had left there.
    void processPath (juce::AudioBuffer<float>& buffer) noexcept
    {
        if (! signalPath.processBlock (buffer) && numInputs == 1 && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    }

    // Each slot is read before it is overwritten, which makes the delay exactly latencySamples. A
    // mono input feeds both ring channels from channel 0.
    void delayDry (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
    {
        const auto mono = numInputs == 1 || buffer.getNumChannels() < 2;
        const auto* inLeft = buffer.getReadPointer (0, start);
        const auto* inRight = mono ? inLeft : buffer.getReadPointer (1, start);
        auto* ringLeft = bypassDelay.getWritePointer (0);
        auto* ringRight = bypassDelay.getWritePointer (1);
        auto* dryLeft = bypassDry.getWritePointer (0);
        auto* dryRight = bypassDry.getWritePointer (1);
        auto position = bypassPosition;

        for (int i = 0; i < n; ++i)
        {
            dryLeft[i] = ringLeft[position];
            dryRight[i] = ringRight[position];
            ringLeft[position] = inLeft[i];
            ringRight[position] = inRight[i];

            if (++position == latencySamples)
                position = 0;
        }

        bypassPosition = position;
    }

    // Leaves ring and position as delayDry would, without producing the dry signal. Of a call
    // longer than the ring only the tail is kept, since the rest would be overwritten. With
    // position 10 and n = latencySamples + 5, writing starts at 15, wraps, and the position ends
    // at 15 as well.
    void feedBypassRing (const juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        const auto mono = numInputs == 1 || buffer.getNumChannels() < 2;
        const auto kept = juce::jmin (n, latencySamples);
        const auto start = (bypassPosition + n - kept) % latencySamples;
        const auto first = juce::jmin (kept, latencySamples - start);

        for (int c = 0; c < 2; ++c)
        {
            const auto* in = buffer.getReadPointer (mono ? 0 : c, n - kept);
            auto* ring = bypassDelay.getWritePointer (c);
            juce::FloatVectorOperations::copy (ring + start, in, first);
            // Copies nothing when the kept samples fit before the ring's end.
            juce::FloatVectorOperations::copy (ring, in + first, kept - first);
        }

        bypassPosition = (bypassPosition + n) % latencySamples;
    }

    AudioSignalPath& signalPath;
    int numInputs;
    juce::AudioBuffer<float> bypassDelay { 2, latencySamples };
    juce::AudioBuffer<float> bypassDry { 2, 512 };
    int bypassPosition = 0;
    HostBypass hostBypass = HostBypass::off;
    // Stays within 0 and bypassFadeLength, so mirroring it can't go negative.
    int bypassFadeDone = 0;
    int bypassFadeLength = 9600;
};

// A failed ASSERT leaves just this helper; the calling test carries on.
void setLayout (AudioProcessorAdapter& p, const juce::AudioChannelSet& input)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
}

// Comparing with == would take 0.0f and -0.0f as equal, and a NaN as different from itself.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** The host's switch over the samples: bypassed from each entry's sample on until the next. */
struct Switch
{
    int at;
    bool bypassed;
};

// Bypassed before anything played (no fade), left, engaged again within the fade back (a
// turn-round), left again within that fade, engaged after the fade ended, and left once the
// path's reset has run.
const Switch schedule[] = { { 0, true }, { 2000, false }, { 6000, true }, { 9000, false }, { 25000, true }, { 40000, false } };
// Ends inside the last fade, which starts at about 40000 and would need 9600 samples.
constexpr int scheduleSamples = 48000;

// The last entry at or before t wins, so the schedule must be in ascending order. It is asked once
// per call: with calls of 512, the switch at 2000 takes effect at 2048.
bool bypassedAt (int t)
{
    auto bypassed = false;
    for (const auto& s : schedule)
        if (s.at <= t)
            bypassed = s.bypassed;
    return bypassed;
}
} // namespace

TEST (AudioProcessorAdapter, TheHostBypassPlaysAsItsEarlierStateMachineBitForBit)
{
    // Calls shorter and longer than the prepared 256 (which go in chunks of 256); a mono input
    // for one length.
    // clang-format off
    struct Row { int callLength; bool mono; };
    // clang-format on
    for (const auto& row : { Row { 1, false }, Row { 7, false }, Row { 64, false }, Row { 512, false }, Row { 64, true } })
    {
        SCOPED_TRACE (::testing::Message() << "calls of " << row.callLength << (row.mono ? ", mono in" : ""));
        auto subject = tmvtest::makeProcessor();
        auto driven = tmvtest::makeProcessor();
        for (auto* p : { subject.get(), driven.get() })
        {
            p->getInstanceParameters().setValue (Parameters::bypass, true);
            // The layout has to be set before prepareToPlay and before the reference below copies
            // the number of inputs.
            if (row.mono)
                setLayout (*p, juce::AudioChannelSet::mono());
            p->prepareToPlay (48000.0, 256);
            ASSERT_TRUE (p->getSignalPath().waitUntilIdle (5000));
        }
        ReferenceHostBypass reference (driven->getSignalPath(), driven->getTotalNumInputChannels());
        reference.prepare (48000.0, 256);

        juce::Random random (17);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> a (2, row.callLength), b (2, row.callLength);

        for (int t = 0; t < scheduleSamples; t += row.callLength)
        {
            const auto bypassed = bypassedAt (t);
            for (int i = 0; i < row.callLength; ++i)
            {
                const auto left = random.nextFloat() - 0.5f;
                // Every 89th sample is a negative zero, to show up any difference in how the sign
                // of zero is treated.
                a.setSample (0, i, (t + i) % 89 == 0 ? -0.0f : left);
                // With mono input the right channel holds 3, far outside the random range of ±0.5,
                // so if just one side read it the outputs would differ clearly.
                a.setSample (1, i, row.mono ? 3.0f : random.nextFloat() - 0.5f);
            }
            // Copied before the subject runs, as it overwrites its buffer in place.
            b.makeCopyOf (a, true);

            {
                const juce::ScopedLock sl (subject->getCallbackLock());
                tmvtest::AudioThreadGuard guard;
                if (bypassed)
                    subject->processBlockBypassed (a, midi);
                else
                    subject->processBlock (a, midi);
                // Disarmed first, so that the guard covers the processing call and not the
                // assertion with its message.
                guard.disarm();
                ASSERT_TRUE (guard.isClean()) << guard.describe();
            }
            {
                const juce::ScopedLock sl (driven->getCallbackLock());
                reference.process (b, bypassed);
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < row.callLength; ++i)
                    ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i)))
                        << "channel " << c << " sample " << t + i << ": " << a.getSample (c, i) << " against "
                        << b.getSample (c, i);

            // A reset requested at the end of a fade runs before the next call, for both alike.
            if (subject->getSignalPath().isResetPending() || driven->getSignalPath().isResetPending())
            {
                // Both are waited for even if one alone is pending; otherwise isResetPending could
                // delay the fade back on one side only.
                ASSERT_TRUE (subject->getSignalPath().waitUntilIdle (5000));
                ASSERT_TRUE (driven->getSignalPath().waitUntilIdle (5000));
            }
        }
    }
}
