/*
 * Checks the plugin's processor from the host's side: its answers, bus layouts, preparation,
 * processing and bypass, and the lifetime of what instances share. Preparing builds the signal
 * path at once, a later layout change rebuilds it asynchronously, and blocks longer than prepared
 * are cut into chunks without a rebuild. Many tests rely on the latency of 192 samples: bypassed
 * output is the input that much later, so expected samples can be calculated. BypassHost drives
 * longer runs that switch between processing and host bypass and keeps the whole output for
 * measuring.
 */
#include "CoreTestHelpers.h"

#include "audio/path/TmvAudioSignalPath.h"
#include "audio/room/RoomSimulator.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
// Each sample tells its channel and position: with offset 0.5, channel 1 holds 10005.5 at sample
// 5. Values stay distinct between channels for up to 10000 samples.
juce::AudioBuffer<float> rampBuffer (int channels, int samples, float offset)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, offset + (float) (ch * 10000 + i));
    return b;
}

// Compares exactly, without a tolerance, so it suits signals that are only delayed or copied.
bool sameContent (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

void setLayout (AudioProcessorAdapter& p, const juce::AudioChannelSet& input)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // In a helper, a failed ASSERT returns from the helper only; the calling test is marked as
    // failed but goes on.
    ASSERT_TRUE (p.setBusesLayout (layout));
}
} // namespace

/** Calls processBlock as a host's wrapper does: under the processor's callback lock, which a
    re-preparation takes to suspend processing. */
static void processAsHost (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock sl (p.getCallbackLock());
    p.processBlock (buffer, midi);
}

TEST (TmvAudioProcessor, AnswersTheFrameworksQuestions)
{
    auto p = tmvtest::makeProcessor();
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getName(), "Tamvira 2");
    EXPECT_EQ (p->getLatencySamples(), 192);
    // Before the first frame: the direct lines' 100 ms plus the latency.
    EXPECT_NEAR (p->getTailLengthSeconds(), 0.1 + 192.0 / 48000.0, 1.0e-9) << "unprepared: counted at 48 kHz";
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->hasEditor()); // built without an editor factory
    EXPECT_EQ (p->getNumPrograms(), 0);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_TRUE (p->getProgramName (0).isEmpty());
    EXPECT_TRUE (p->getParameters().isEmpty());
    EXPECT_FALSE (p->silenceInProducesSilenceOutAnswer());

    // Indices count from 0 and names from 1. The texts and the stereo answers do not stop at the
    // two channels in use, as the indices 11 and 7 show.
    EXPECT_EQ (p->getInputChannelNameText (0), "Channel 1");
    EXPECT_EQ (p->getOutputChannelNameText (11), "Channel 12");
    EXPECT_TRUE (p->isInputChannelStereoPairAnswer (7));
    EXPECT_TRUE (p->isOutputChannelStereoPairAnswer (0));

    EXPECT_EQ (p->getNumHostParameters(), 0);
    // No host parameters exist, so every index is out of range, the negative one and 0 included.
    // Each query must give an empty text or zero, and the write only has to return.
    for (int index : { -1, 0, 5, 1000 })
    {
        EXPECT_TRUE (p->getHostParameterName (index).isEmpty());
        EXPECT_TRUE (p->getHostParameterLabel (index).isEmpty());
        EXPECT_TRUE (p->getHostParameterText (index).isEmpty());
        EXPECT_EQ (p->getHostParameterValue (index), 0.0f);
        EXPECT_EQ (p->getHostParameterDefaultValue (index), 0.0f);
        p->setHostParameter (index, 0.5f);
    }

    setLayout (*p, juce::AudioChannelSet::mono());
    EXPECT_FALSE (p->isInputChannelStereoPairAnswer (0));
    EXPECT_TRUE (p->isOutputChannelStereoPairAnswer (0));
}

TEST (TmvAudioProcessor, AcceptsStereoOrMonoInAndOnlyStereoOut)
{
    auto p = tmvtest::makeProcessor();
    // clang-format off
    struct Row { juce::AudioChannelSet in, out; bool ok; };
    // Only the first two rows pass. A disabled input is refused as well, so the processor cannot
    // run without an input bus.
    const Row rows[] = {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
    };
    // clang-format on
    for (auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), row.ok) << row.in.getDescription() << " -> " << row.out.getDescription();
    }
}

TEST (TmvAudioProcessor, InstanceSetHoldsNineteenDefaultsAndTheGlobalSetNine)
{
    auto p = tmvtest::makeProcessor();
    auto& set = p->getInstanceParameters();
    EXPECT_EQ (set.size(), 19);
    // The descriptor table lists the 19 instance parameters first and the global ones from index
    // 19 on, and both loops depend on that order. The comparison includes the type, so an integer
    // 0 in place of a default of 0.0 would fail.
    for (int i = 0; i < 19; ++i)
    {
        const auto& d = parameterDescriptorAt (i);
        SCOPED_TRACE (d.name);
        ASSERT_TRUE (set.contains (d.id));

        // The database gave the only instance its place 0 when it was registered.
        if (d.id == Parameters::positionIndex.id)
            EXPECT_TRUE (set.findValue (d.id).equalsWithSameType (0));
        else
            EXPECT_TRUE (set.findValue (d.id).equalsWithSameType (d.getDefaultValue()));
    }

    ASSERT_NE (p->getGlobalProcessor(), nullptr);
    auto& global = p->getGlobalProcessor()->getGlobalParameters();
    EXPECT_EQ (global.size(), 9);
    for (int i = 19; i < numParameterDescriptors; ++i)
        EXPECT_TRUE (global.contains (parameterDescriptorAt (i).id)) << parameterDescriptorAt (i).name;
}

TEST (TmvAudioProcessor, BlockOfPreparedSizeIsProcessedALongerOneInChunksWithoutARebuild)
{
    auto p = tmvtest::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    auto& path = p->getSignalPath();
    // The path is built inside prepareToPlay, so the count can be read without waiting.
    ASSERT_EQ (path.getNumRebuilds(), 1);
    EXPECT_EQ (path.getConfiguration().getBlockSize(), 256);
    EXPECT_EQ (path.getConfiguration().getSampleRate(), 48000);
    EXPECT_EQ (path.getConfiguration().getNumInputs(), 2);
    EXPECT_EQ (path.getConfiguration().getNumOutputs(), 2);

    juce::MidiBuffer midi;
    auto exact = rampBuffer (2, 256, 0.5f);
    const auto exactCopy = exact;
    processAsHost (*p, exact, midi);
    EXPECT_FALSE (sameContent (exact, exactCopy)) << "processed: delayed by the latency and with +4.5 dB";

    // 257 is one sample more than prepared, and 1000 is three full chunks of 256 and a rest of
    // 232.
    for (const int length : { 257, 1000 })
    {
        auto longer = rampBuffer (2, length, 1.5f);
        const auto longerCopy = longer;
        processAsHost (*p, longer, midi);
        EXPECT_FALSE (sameContent (longer, longerCopy)) << length << " samples: processed, not passed through";
    }

    // A rebuild asked for by the long blocks would run asynchronously. Without this wait, the
    // count below could be read before it was done.
    ASSERT_TRUE (path.waitUntilIdle (5000));
    EXPECT_EQ (path.getNumRebuilds(), 1);
    EXPECT_EQ (path.getConfiguration().getBlockSize(), 256);
    EXPECT_EQ (p->getWantedConfiguration().getBlockSize(), 256);
}

TEST (TmvAudioProcessor, ALongerBlockGivesWhatTheSameSamplesInPreparedBlocksGive)
{
    // Bypassed, the chain is its latency-aligned dry ring: a long block, in chunks, continues it
    // sample for sample, with nothing cleared in between.
    juce::AudioBuffer<float> outputs[2];
    // 209 samples: one call in the first run, and calls of 64, 64, 64 and 17 in the second. That
    // is 17 more than the latency, so the beginning of the input just comes out again.
    const auto input = rampBuffer (2, 3 * 64 + 17, 0.25f);

    for (int run = 0; run < 2; ++run)
    {
        auto p = tmvtest::makeProcessor();
        // Set before the preparation, so the path is in bypass from its first block on.
        p->getInstanceParameters().setValue (Parameters::bypass, true);
        p->prepareToPlay (44100.0, 64);
        juce::MidiBuffer midi;
        outputs[run] = input;

        if (run == 0)
        {
            processAsHost (*p, outputs[run], midi);
        }
        else
        {
            for (int start = 0; start < input.getNumSamples(); start += 64)
            {
                const int length = juce::jmin (64, input.getNumSamples() - start);
                // The view refers to the output's own memory from start on, so each block is
                // processed in place and no copying back is needed.
                juce::AudioBuffer<float> view (outputs[run].getArrayOfWritePointers(), 2, start, length);
                processAsHost (*p, view, midi);
            }
        }

        EXPECT_EQ (p->getSignalPath().getNumRebuilds(), 1);
    }

    EXPECT_TRUE (sameContent (outputs[0], outputs[1]));
    // Sample 0 of the input appears at index 192. This also shows that the two equal outputs are
    // not merely both silent.
    EXPECT_EQ (outputs[0].getSample (0, AudioProcessorAdapter::latencySamples), input.getSample (0, 0));
}

TEST (TmvAudioProcessor, SmallerEstimateKeepsTheBlockSizeAndDoesNotRebuild)
{
    auto p = tmvtest::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->prepareToPlay (48000.0, 128);
    // The larger of the estimates is kept: 512 and then 128 leaves 512. The second call therefore
    // changes nothing and costs no rebuild.
    EXPECT_EQ (p->getWantedConfiguration().getBlockSize(), 512);
    EXPECT_EQ (p->getSignalPath().getNumRebuilds(), 1);

    // A new rate re-prepares, still for the larger block.
    p->prepareToPlay (96000.0, 128);
    EXPECT_EQ (p->getSignalPath().getNumRebuilds(), 2);
    EXPECT_EQ (p->getSignalPath().getConfiguration().getBlockSize(), 512);
    EXPECT_EQ (p->getSignalPath().getConfiguration().getSampleRate(), 96000);
}

TEST (TmvAudioProcessor, IncompletePreparationLeavesThePathAlone)
{
    // A rate or block size of zero means the host does not know it yet. A rate of 0.5 Hz is not
    // zero but counts as missing too.
    const std::pair<double, int> rows[] = { { 0.0, 256 }, { 48000.0, 0 }, { 0.5, 64 } };
    for (auto [rate, block] : rows)
    {
        auto p = tmvtest::makeProcessor();
        p->prepareToPlay (rate, block);
        EXPECT_EQ (p->getSignalPath().getNumRebuilds(), 0) << rate << " Hz, " << block;
    }
}

TEST (TmvAudioProcessor, MonoInputRebuildsAsynchronouslyAndIsDuplicated)
{
    auto p = tmvtest::makeProcessor();
    p->prepareToPlay (48000.0, 64);
    setLayout (*p, juce::AudioChannelSet::mono());

    // The wanted configuration changes at once, whereas the path's own follows when the
    // asynchronous rebuild is done. The two rebuilds counted below are the preparation and this
    // change of layout.
    EXPECT_EQ (p->getWantedConfiguration().getNumInputs(), 1);
    ASSERT_TRUE (p->getSignalPath().waitUntilIdle (5000));
    EXPECT_EQ (p->getSignalPath().getNumRebuilds(), 2);
    EXPECT_EQ (p->getSignalPath().getConfiguration().getNumInputs(), 1);

    juce::MidiBuffer midi;
    // The right channel starts out 10000 above the left, so equal outputs mean that its input was
    // not used.
    auto buffer = rampBuffer (2, 64, 0.0f);
    processAsHost (*p, buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << i;
}

TEST (TmvAudioProcessor, HostBypassDelaysByTheReportedLatency)
{
    for (const bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono in" : "stereo in");
        auto p = tmvtest::makeProcessor();
        if (mono)
            setLayout (*p, juce::AudioChannelSet::mono());
        p->prepareToPlay (48000.0, 100);

        // Blocks of uneven length, so the ring wraps inside blocks.
        juce::MidiBuffer midi;
        // Together 352 samples, well past the latency of 192, so both the initial silence and the
        // delayed input are seen. The block of 150 is also longer than the prepared 100.
        const int lengths[] = { 100, 37, 1, 150, 64 };
        int t = 0;
        for (auto n : lengths)
        {
            juce::AudioBuffer<float> b (2, n);
            for (int i = 0; i < n; ++i)
            {
                b.setSample (0, i, (float) (t + i + 1));
                // With a mono input, the second channel of the buffer holds nothing of the host's
                // signal. The value 12345 stands out if it gets into the output.
                b.setSample (1, i, mono ? 12345.0f : (float) -(t + i + 1));
            }
            p->processBlockBypassed (b, midi);
            for (int i = 0; i < n; ++i)
            {
                // The input at time n is n + 1, so even its first sample differs from silence. At
                // time 191 the source is -1 and 0 is expected; at time 192 it is 0 and the output
                // is 1.
                const int source = t + i - 192;
                const float expectedLeft = source < 0 ? 0.0f : (float) (source + 1);
                const float expectedRight = source < 0 ? 0.0f : (mono ? expectedLeft : -expectedLeft);
                ASSERT_EQ (b.getSample (0, i), expectedLeft) << "t=" << t + i;
                ASSERT_EQ (b.getSample (1, i), expectedRight) << "t=" << t + i;
            }
            t += n;
        }
    }
}

TEST (TmvAudioProcessor, HostBypassAfterProcessedRunsFadesToTheDelayedInput)
{
    // With the path in its own bypass, processed and dry signal are both the input 192 samples
    // late, so the host fade mixes two equal signals: whatever the lengths of the processed calls
    // before it (longer than the prepared 256 too, which go in chunks), the dry ring holds the
    // latest input.
    // clang-format off
    struct Row { bool mono; std::vector<int> lengths; };
    const Row rows[] = { { false, { 50 } }, { false, { 192 } }, { false, { 300 } }, { false, { 700 } },
                         { false, { 1, 191, 193, 256, 700 } }, { true, { 300, 50 } } };
    // clang-format on
    const int latency = AudioProcessorAdapter::latencySamples;
    // The fade is 0.2 s at 48 kHz, 9600 samples. At most 600 samples run bypassed, so the
    // comparison stays inside the fade's first sixteenth.
    const int processedSamples = 3000, bypassedSamples = 600, fade = 9600;
    juce::Random random (8);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << (row.mono ? "mono" : "stereo") << ", calls of " << row.lengths.front()
                                           << " (" << row.lengths.size() << " lengths)");
        auto p = tmvtest::makeProcessor();
        p->getInstanceParameters().setValue (Parameters::bypass, true);
        p->prepareToPlay (48000.0, 256);
        if (row.mono)
        {
            setLayout (*p, juce::AudioChannelSet::mono());
            ASSERT_TRUE (p->getSignalPath().waitUntilIdle (5000));
        }

        std::vector<float> input[2];
        juce::MidiBuffer midi;
        int t = 0, switchedAt = -1;

        for (int call = 0; t < processedSamples + bypassedSamples; ++call)
        {
            // Decided at the start of a call, so the switch falls on the first call boundary at or
            // after 3000. Calls of 700 switch at 3500, and calls of 50 at exactly 3000.
            const auto bypassed = t >= processedSamples;
            if (bypassed && switchedAt < 0)
                switchedAt = t;
            const int n = bypassed ? 100 : row.lengths[(size_t) call % row.lengths.size()];
            juce::AudioBuffer<float> b (2, n);
            for (int i = 0; i < n; ++i)
            {
                input[0].push_back (random.nextFloat() - 0.5f);
                // The recorded input is what the processor should work with: in mono the left
                // sample again, not the 9.0 that the buffer's second channel gets.
                input[1].push_back (row.mono ? input[0].back() : random.nextFloat() - 0.5f);
                b.setSample (0, i, input[0].back());
                b.setSample (1, i, row.mono ? 9.0f : input[1].back());
            }

            {
                const juce::ScopedLock sl (p->getCallbackLock());
                if (bypassed)
                    p->processBlockBypassed (b, midi);
                else
                    p->processBlock (b, midi);
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto s = t + i - latency;
                    const auto delayed = s < 0 ? 0.0f : input[c][(size_t) s];
                    // The host fade is linear over 0.2 s; the first bypassed sample has one step.
                    const auto k = bypassed ? juce::jmin (1.0f, (float) (t + i - switchedAt + 1) / (float) fade) : 0.0f;
                    // Looks as if it could be shortened to delayed, but the two products are
                    // rounded separately and their sum may differ in the last bit. The comparison
                    // is exact, so it has to repeat the arithmetic of the fade.
                    const auto expected = (1.0f - k) * delayed + k * delayed;
                    ASSERT_EQ (b.getSample (c, i), expected) << "channel " << c << " sample " << t + i;
                }

            t += n;
        }
    }
}

namespace
{
/** Drives a prepared processor as a host with a bypass switch does, 256-sample blocks at 48 kHz. */
struct BypassHost
{
    BypassHost() : p (tmvtest::makeProcessor()) { p->prepareToPlay (48000.0, 256); }

    enum class Input
    {
        noise,
        sine,
        silence
    };

    /** The seconds of input through processBlock or processBlockBypassed; the outputs appended. */
    void run (double seconds, bool bypassed, Input input)
    {
        // Whole blocks only, so the length is rounded: 0.5 s is 93.75 blocks and becomes 94, or
        // 24064 samples. Tests therefore read positions from the output's size.
        const int blocks = juce::roundToInt (seconds * 48000.0 / 256.0);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> block (2, 256);
            // The sine depends on t, which goes on from one run to the next, so the input itself
            // has no jump where the bypass is switched.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    // clang-format off
                    block.setSample (c, i, input == Input::noise ? random.nextFloat() - 0.5f
                                         : input == Input::sine  ? 0.5f * std::sin (0.0131f * (float) (t + i))
                                                                 : 0.0f);
                    // clang-format on
            t += 256;
            {
                const juce::ScopedLock sl (p->getCallbackLock());
                if (bypassed)
                    p->processBlockBypassed (block, midi);
                else
                    p->processBlock (block, midi);
            }
            // Every input sample adds one output sample, so an index into output is also the time
            // of the input that went in with it.
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 2; ++c)
                    output[c].push_back (block.getSample (c, i));
        }
    }

    float peakFrom (std::size_t start) const
    {
        float peak = 0.0f;
        for (const auto& channel : output)
            for (auto i = start; i < channel.size(); ++i)
                peak = juce::jmax (peak, std::abs (channel[i]));
        return peak;
    }

    /** The largest sample-to-sample step of either channel in [start, end). */
    float largestStep (std::size_t start, std::size_t end) const
    {
        // Each step looks back one sample, so the search cannot begin at 0. With a later start,
        // the step from the sample before start is included.
        float step = 0.0f;
        for (const auto& channel : output)
            for (auto i = juce::jmax<std::size_t> (start, 1); i < end; ++i)
                step = juce::jmax (step, std::abs (channel[i] - channel[i - 1]));
        return step;
    }

    std::unique_ptr<TmvAudioProcessor> p;
    juce::Random random { 3 };
    long t = 0;
    std::vector<float> output[2];
};
} // namespace

TEST (TmvAudioProcessor, EngagingTheHostBypassAgainNeverReplaysOldInput)
{
    // Loud input while bypassed, then a long stretch of processed silence: a second bypass on
    // silence must stay silent, not bring back the first bypass's last samples.
    BypassHost host;
    host.run (0.5, false, BypassHost::Input::silence);
    host.run (0.5, true, BypassHost::Input::noise);
    // The first run was silence and lasted 24064 samples, so a peak found from 24000 on can only
    // come from the noise.
    ASSERT_GT (host.peakFrom (24000), 0.1f) << "the bypassed input is heard";
    host.run (3.0, false, BypassHost::Input::silence);
    const auto start = host.output[0].size();
    host.run (0.5, true, BypassHost::Input::silence);
    // The noise reaches up to 0.5, so a replay of it would lie far above this bound.
    EXPECT_LT (host.peakFrom (start), 1.0e-3f);
}

TEST (TmvAudioProcessor, TheHostBypassCrossFadesInBothDirections)
{
    // A low sine: processed and bypassed it differ by far more than one sample's step, which a
    // hard cut would show; the cross-fades keep every step near the signals' own.
    BypassHost host;
    host.run (1.0, false, BypassHost::Input::sine);
    // Skips the first half second, so the start of the sound is not taken for a step of the steady
    // signal.
    const auto processedStep = host.largestStep (24000, host.output[0].size());
    const auto engaged = host.output[0].size();
    host.run (1.0, true, BypassHost::Input::sine);
    // 12000 samples cover the fade of 9600 and the latency of 192, so only the fully bypassed
    // signal is measured here.
    const auto bypassedStep = host.largestStep (engaged + 12000, host.output[0].size());
    const auto left = host.output[0].size();
    host.run (1.0, false, BypassHost::Input::sine);

    // The sine's own largest step is about 0.5 * 0.0131 = 0.0066 per sample. The allowance of half
    // as much again is for the mixing of the two signals during a fade.
    const auto bound = 1.5f * juce::jmax (processedStep, bypassedStep);
    // Begins one block before the switch, so the step from the last processed sample to the first
    // bypassed one is included.
    EXPECT_LT (host.largestStep (engaged - 256, engaged + 12000), bound) << "engaging";
    EXPECT_LT (host.largestStep (left - 256, left + 12000), bound) << "leaving";

    // Fully bypassed, the output is the input 192 samples late.
    const auto i = engaged + 20000;
    EXPECT_NEAR (host.output[0][i], 0.5f * std::sin (0.0131f * (float) (i - 192)), 1.0e-5f);
}

TEST (TmvAudioProcessor, LeavingTheHostBypassPlaysNoTailOfTheAudioBeforeIt)
{
    BypassHost host;
    host.run (1.0, false, BypassHost::Input::noise);
    ASSERT_GT (host.peakFrom (24000), 0.1f) << "the room is heard";
    // One second is much longer than the 0.2 s fade, so the processed signal is no longer heard
    // when its path is cleared.
    host.run (1.0, true, BypassHost::Input::silence);
    // The clearing is asynchronous work of the path. Leaving the bypass before it is finished
    // could still bring out the old tail.
    ASSERT_TRUE (host.p->getSignalPath().waitUntilIdle (5000));
    EXPECT_FALSE (host.p->getSignalPath().isResetPending());
    const auto start = host.output[0].size();
    host.run (0.5, false, BypassHost::Input::silence);
    // Exactly zero can be expected: the path has been cleared, and the dry signal has held nothing
    // but silence for a second.
    EXPECT_EQ (host.peakFrom (start), 0.0f) << "the path was cleared while bypassed";
}

TEST (TmvAudioProcessor, BuildsItsEditorThroughTheFactoryItWasGiven)
{
    {
        auto p = tmvtest::makeProcessor();
        EXPECT_FALSE (p->hasEditor());
        // Without a factory the answer is a null pointer, in line with hasEditor.
        EXPECT_EQ (p->createEditor(), nullptr);
    }

    auto p = createTmvAudioProcessor ([] (AudioProcessorAdapter& processor) -> juce::AudioProcessorEditor* { return new juce::GenericAudioProcessorEditor (processor); });
    EXPECT_TRUE (p->hasEditor());
    // createEditor hands the ownership to the caller. The editor is declared after the processor
    // it refers to and is therefore destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), p.get());
    // JUCE wants the processor to be told before its editor is destroyed, which happens at the end
    // of this test.
    p->editorBeingDeleted (editor.get());
}

TEST (TmvAudioProcessor, GlobalProcessorLivesFromTheFirstToTheLastInstanceInEitherOrder)
{
    for (const bool firstDiesFirst : { true, false })
    {
        SCOPED_TRACE (firstDiesFirst ? "first destroyed first" : "second destroyed first");
        // Holds only if no processor of an earlier test or of the previous round is left. A
        // leftover would keep the database alive and spoil the reference counts below.
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);

        auto first = tmvtest::makeProcessor();
        auto* db = getPluginInstanceDatabase();
        ASSERT_NE (db, nullptr);
        auto* global = db->getGlobalProcessor();
        EXPECT_EQ (first->getGlobalProcessor(), global);
        EXPECT_EQ (db->getReferenceCount(), 1);

        auto second = tmvtest::makeProcessor();
        EXPECT_EQ (getPluginInstanceDatabase(), db);
        EXPECT_EQ (second->getGlobalProcessor(), global);
        // Each processor holds one reference: the count goes from 1 to 2, back to 1 after the
        // first reset, and with the second the database itself is gone, whichever of the two dies
        // first.
        EXPECT_EQ (db->getReferenceCount(), 2);

        // A global listener outlives the global set safely.
        tmvtest::CountingListener globalListener;
        global->getGlobalParameters().getListeners().addListener (&globalListener);

        (firstDiesFirst ? first : second).reset();
        EXPECT_EQ (getPluginInstanceDatabase(), db);
        EXPECT_EQ (db->getReferenceCount(), 1);

        (firstDiesFirst ? second : first).reset();
        EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
    }
}

TEST (TmvAudioProcessor, InstancesOfOneEnsembleShareTheGlobalProcessorsReflectionTables)
{
    auto first = tmvtest::makeProcessor();
    auto second = tmvtest::makeProcessor();
    // The copy holds a reference of its own, so the pointer can still be compared after an
    // instance has gone.
    const auto tables = getPluginInstanceDatabase()->getGlobalProcessor()->getReflectionTables();
    ASSERT_NE (tables, nullptr);

    for (auto* processor : { first.get(), second.get() })
    {
        auto* path = dynamic_cast<TmvAudioSignalPath*> (processor->getSignalPath().getSignalPath());
        ASSERT_NE (path, nullptr);
        ASSERT_NE (path->getRoomSimulator(), nullptr);
        EXPECT_EQ (path->getRoomSimulator()->getSignalPath().getReflections().getSharedTables(), tables);
    }

    // The last instance may outlive the global processor: its renderers keep the tables.
    first.reset();
    auto* path = dynamic_cast<TmvAudioSignalPath*> (second->getSignalPath().getSignalPath());
    EXPECT_EQ (path->getRoomSimulator()->getSignalPath().getReflections().getSharedTables(), tables);
    // One reference is the local one above, so at least one more holder remains after the first
    // instance is destroyed.
    EXPECT_GE (tables.use_count(), 2);
}

TEST (TmvAudioProcessor, TheTailCoversTheRoomOfTheSceneInForce)
{
    // Prepared, the first frame is in force at once: the default scene in the default hall.
    auto p = tmvtest::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    auto* room = dynamic_cast<TmvAudioSignalPath&> (*p->getSignalPath().getSignalPath()).getRoomSimulator();
    ASSERT_NE (room, nullptr);
    const auto* frame = room->getFrameManager().getCurrentFrame();
    ASSERT_NE (frame, nullptr);
    ASSERT_NE (frame->getRoom(), nullptr);
    // The bounds below are calculated from the reflections, so they mean something only while
    // these are switched on.
    ASSERT_TRUE (frame->getRoomSimulatorSetup().isReflectionsOn());

    // At least the room's latest reflection tap and its 512-sample response, plus the latency.
    const auto reflectionTail = frame->getRoom()->getReflectionTail();
    ASSERT_FALSE (reflectionTail.maxTapDelaysMs.isEmpty());
    // Milliseconds become seconds, and the 512 samples of the response add about 10.7 ms at 48
    // kHz. The latency of 192 samples, 4 ms, is added in both bounds.
    const auto reachSeconds = reflectionTail.maxTapDelaysMs[0] * 0.001 + 512.0 / 48000.0;
    EXPECT_GE (p->getTailLengthSeconds(), reachSeconds + 192.0 / 48000.0 - 1.0e-6);
    // The upper bound allows another 100 ms, so the reported tail has to follow the room and
    // cannot just be some large constant. The small tolerance covers rounding.
    EXPECT_LE (p->getTailLengthSeconds(), reachSeconds + 0.1 + 192.0 / 48000.0 + 1.0e-6);
}
