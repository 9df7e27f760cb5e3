/*
 * Tests the containers that pass prepare and reset on to child components, and the converter that
 * copies a mono input to the right channel. NamedStage writes each prepare, reset and destruction
 * to one shared log, so a test can compare the exact order of calls with an expected list. Tests
 * clear the log after their set-up, because constructing or resizing a container may add entries
 * of its own.
 */
#include "audio/dsp/AudioProcessingContainers.h"
#include "audio/path/StereoChannelConverter.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tmv;

namespace
{
// One log for the whole program, created on first use. Stages that die at the end of a test still
// write to it, so every test must clear it before relying on its contents.
std::vector<std::string>& callLog()
{
    static std::vector<std::string> log;
    return log;
}

class NamedStage : public AudioProcessingComponent
{
public:
    // The stereo and multi-channel containers create their stages themselves, so these all start
    // out as "stage".
    NamedStage() : name ("stage") {}
    explicit NamedStage (std::string n, const NamedStage* sibling = nullptr) : name (std::move (n)), watched (sibling) {}
    ~NamedStage() override { callLog().push_back ("destroy " + name); }

    void prepare (const PlaybackConfiguration& c) override
    {
        // The base class goes first to take in the configuration that getConfiguration later
        // returns.
        AudioProcessingComponent::prepare (c);
        callLog().push_back ("prepare " + name + " " + std::to_string (c.getBlockSize()));

        // Records what the sibling knew at this moment, which shows whether it had been given the
        // configuration already.
        if (watched != nullptr)
            siblingBlockSizeAtPrepare = watched->getConfiguration().getBlockSize();
    }

    void reset() noexcept override { callLog().push_back ("reset " + name); }

    std::string name;
    const NamedStage* watched = nullptr;
    int siblingBlockSizeAtPrepare = -1;
};
} // namespace

TEST (AudioProcessingComponentList, AppendsOncePreparesAfterHandingDownAndResetsInOrder)
{
    callLog().clear();
    // b comes first because a keeps a pointer to it.
    NamedStage b ("b");
    NamedStage a ("a", &b);
    AudioProcessingComponentList list;
    list.add (a);
    list.add (b);
    // Adding a second time must change neither the size nor the order.
    list.add (a);
    EXPECT_EQ (list.size(), 2);

    list.prepareAll (PlaybackConfiguration (48000, 2, 2, 128));
    // a is prepared before b, so it can see 128 in b only if the list hands the configuration to
    // all children first.
    EXPECT_EQ (a.siblingBlockSizeAtPrepare, 128) << "every child has the configuration before any prepares";
    list.resetAll();

    const std::vector<std::string> expected { "prepare a 128", "prepare b 128", "reset a", "reset b" };
    EXPECT_EQ (callLog(), expected);
    callLog().clear();
}

TEST (StereoAudioProcessingComponent, PreparesAndResetsLeftThenRight)
{
    StereoAudioProcessingComponent<NamedStage> stereo;
    stereo.left.name = "left";
    stereo.right.name = "right";
    callLog().clear();

    stereo.prepare (PlaybackConfiguration (44100, 2, 2, 64));
    stereo.reset();
    const std::vector<std::string> expected { "prepare left 64", "prepare right 64", "reset left", "reset right" };
    EXPECT_EQ (callLog(), expected);
    EXPECT_EQ (stereo.getChannel (1).getConfiguration().getSampleRate(), 44100);
    callLog().clear();
}

TEST (MultiChannelAudioProcessingComponent, NewChannelsArePreparedAndSurplusDeleted)
{
    MultiChannelAudioProcessingComponent<NamedStage> multi;
    // Prepared before the channels are added, so they must receive the stored configuration from
    // setNumChannels.
    multi.prepare (PlaybackConfiguration (48000, 2, 2, 32));
    callLog().clear();

    multi.setNumChannels (3);
    ASSERT_EQ (multi.getNumChannels(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (multi.getChannel (i).getConfiguration().getBlockSize(), 32);

    // Construction is not logged: three entries mean one prepare per new channel, with no reset or
    // destruction.
    EXPECT_EQ (callLog().size(), 3u);
    multi.setNumChannels (1);
    EXPECT_EQ (multi.getNumChannels(), 1);
    // Going from 3 channels to 1 must destroy exactly two.
    EXPECT_EQ (std::count (callLog().begin(), callLog().end(), "destroy stage"), 2);

    callLog().clear();
    multi.prepare (PlaybackConfiguration (48000, 2, 2, 16));
    multi.reset();
    const std::vector<std::string> expected { "prepare stage 16", "reset stage" };
    EXPECT_EQ (callLog(), expected);
    multi.setNumChannels (0);
    callLog().clear();
}

TEST (StereoChannelConverter, DuplicatesOnlyAMonoInput)
{
    struct Row
    {
        int numInputs;
        bool inPlace;
    };

    // The last row has no input at all: working in place, both channels must keep their samples.
    const Row rows[] = { { 1, true }, { 1, false }, { 2, true }, { 2, false }, { 0, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << row.numInputs << " inputs, in place " << row.inPlace);
        StereoChannelConverter converter;
        converter.prepare (PlaybackConfiguration (48000, row.numInputs, 2, 64));

        juce::AudioBuffer<float> input (2, 64);
        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);

        const juce::AudioBuffer<float> original (input);
        juce::AudioBuffer<float> separate (2, 64);
        // Starts silent, so a channel the converter fails to write shows up as zeros. This also
        // sets the flag tested at the end.
        separate.clear();
        auto& output = row.inPlace ? input : separate;

        {
            tmvtest::AudioThreadGuard guard;
            converter.process (input, output, 64);
            guard.disarm();
            EXPECT_TRUE (guard.isClean()) << guard.describe();
        }

        for (int i = 0; i < 64; ++i)
        {
            const float left = row.numInputs >= 1 || row.inPlace ? original.getSample (0, i) : 0.0f;
            // clang-format off
            const float right = row.numInputs == 1 ? left
                              : row.numInputs == 2 || row.inPlace ? original.getSample (1, i) : 0.0f;
            // clang-format on
            ASSERT_EQ (output.getSample (0, i), left) << i;
            ASSERT_EQ (output.getSample (1, i), right) << i;
        }

        // JUCE skips work on buffers flagged as cleared, so a flag left standing after writing
        // would make later steps treat the audio as silence.
        EXPECT_FALSE (output.hasBeenCleared());
    }
}
