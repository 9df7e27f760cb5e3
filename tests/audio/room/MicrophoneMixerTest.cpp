/*
 * Checks that the microphone mixer turns the level, pan, mute and solo of a channel into a left
 * and a right gain, and that changed settings reach the sound through a ramp. A rebuild from a
 * frame gives the mixer one channel per path. Settings then go into the global parameter set, mark
 * the mixer dirty and take effect when the timer callback, called here by hand, reads them. The
 * gains glide to their new targets over 0.2 s unless a reset follows. Where sound is measured, the
 * filled channels carry the constant 1, so an output sample is simply a sum of gains.
 */
#include "audio/room/MicrophoneMixer.h"
#include "RoomSimulatorFixtures.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tmv;

namespace
{
// Works out the gain law in double: the level as an amplitude, times 3 dB, times the square root
// of the side's share of the pan. At 0 dB and pan 0.5 that is 1.4125 * 0.7071 = 0.9988, the centre
// gain used throughout. The pan must lie within 0..1, as a negative share would make the root NaN,
// so the rows with other pans state their gains another way.
double expectedGain (float levelDb, float pan, int side)
{
    const double share = side == 0 ? 1.0 - pan : pan;
    return std::pow (10.0, levelDb / 20.0) * std::pow (10.0, 0.15) * std::sqrt (share);
}

// Only the number of paths matters to the tests here, since it sets the number of mixer channels.
std::unique_ptr<RenderFrame> frameWithCapsules (int count)
{
    tmvtest::FrameLayout layout;
    for (int i = 0; i < count; ++i)
        layout.paths.push_back ({ 1.0f, 0.0f, 3.0f + (float) i });
    return tmvtest::makeFrame (layout);
}

/** Runs the mixer for whole seconds' worth of blocks, each channel carrying the constant 1, and
    returns the last output sample of both sides. */
std::pair<float, float> settledOutput (MicrophoneMixer& mixer, int blocks)
{
    // Whether the result has settled depends on the number of blocks: a 0.2 s ramp at 48 kHz takes
    // 9600 samples, or 37.5 blocks of 256. 40 blocks therefore pass its end, while 2 are enough
    // only when nothing is ramping.
    juce::AudioBuffer<float> out (2, 256);
    for (int b = 0; b < blocks; ++b)
    {
        mixer.clearChannels (256);
        for (int c = 0; c < mixer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (mixer.channel (c), 1.0f, 256);
        // Starting each block from zero makes the sample read at the end hold the last block's mix
        // alone.
        out.clear();
        mixer.mixInto (out, 256);
    }
    return { out.getSample (0, 255), out.getSample (1, 255) };
}
} // namespace

TEST (MicrophoneMixer, ChannelGainFollowsLevelPanMuteAndSolo)
{
    // clang-format off
    struct Row { float level, pan; bool solo, mute, anySolo; double left, right; };
    // clang-format on
    const double side = std::pow (10.0, 0.15);
    // The level of -100 dB must give exact silence, not just a small gain: the law alone would
    // give about 1e-5 there, ten times the tolerance below. The solo rows show that a channel
    // without solo is silent once any channel has it, and that mute wins over solo.
    const Row rows[] = {
        { 0.0f, 0.5f, false, false, false, expectedGain (0.0f, 0.5f, 0), expectedGain (0.0f, 0.5f, 1) },
        { -6.0f, 0.0f, false, false, false, std::pow (10.0, -0.3) * side, 0.0 },
        { 4.5f, 1.0f, false, false, false, 0.0, std::pow (10.0, 0.225) * side },
        { -12.0f, 0.2f, false, false, false, expectedGain (-12.0f, 0.2f, 0), expectedGain (-12.0f, 0.2f, 1) },
        { -100.0f, 0.5f, false, false, false, 0.0, 0.0 },
        { -140.0f, 0.5f, false, false, false, 0.0, 0.0 },
        { 0.0f, 0.5f, false, true, false, 0.0, 0.0 },
        { 0.0f, 0.5f, false, false, true, 0.0, 0.0 },
        { 0.0f, 0.5f, true, false, true, expectedGain (0.0f, 0.5f, 0), expectedGain (0.0f, 0.5f, 1) },
        { 0.0f, 0.5f, true, true, true, 0.0, 0.0 },
        // Pans outside 0..1 are clamped: no negative share, no NaN.
        { 0.0f, -0.5f, false, false, false, side, 0.0 },
        { 0.0f, 1.7f, false, false, false, 0.0, side },
        { 0.0f, std::nanf (""), false, false, false, expectedGain (0.0f, 0.5f, 0), expectedGain (0.0f, 0.5f, 1) },
    };

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (i);
        const auto& r = rows[i];
        MixerChannelSettings s;
        s.level = r.level;
        s.pan = r.pan;
        s.solo = r.solo;
        s.mute = r.mute;
        s.anySolo = r.anySolo;
        EXPECT_NEAR (channelGain (s, 0), r.left, 1e-6);
        EXPECT_NEAR (channelGain (s, 1), r.right, 1e-6);
        // The tolerance above would let a tiny negative gain through, so the sign is checked
        // separately.
        EXPECT_GE (channelGain (s, 0), 0.0f);
        EXPECT_GE (channelGain (s, 1), 0.0f);
    }
}

// Gains that have been given no settings must start at the centre value without ramping; starting
// from zero would make a new channel fade in.
TEST (MicrophoneMixer, NewChannelStandsAtTheDefaultGainsAtOnce)
{
    MixerChannelGains gains;
    const float middle = (float) expectedGain (0.0f, 0.5f, 0);
    EXPECT_NEAR (gains.getSide (0).next(), middle, 1e-6);
    EXPECT_NEAR (gains.getSide (1).next(), middle, 1e-6);
    EXPECT_FALSE (gains.getSide (0).isRamping());
}

TEST (MicrophoneMixer, SoloSilencesTheOthersAfterTheRampAndMuteSilencesTheSoloedOne)
{
    tmvtest::RoomParameterSets sets;
    MicrophoneMixer mixer (sets.global);
    mixer.prepare (PlaybackConfiguration (48000, 2, 2, 256));
    const auto frame = frameWithCapsules (3);
    mixer.rebuildFromFrame (*frame);
    // After the reset the gains stand at their targets, so two blocks, far less than a ramp, are
    // enough to read the full sum of three centre gains.
    mixer.reset();
    ASSERT_EQ (mixer.getNumChannels(), 3);

    const float middle = (float) expectedGain (0.0f, 0.5f, 0);
    auto before = settledOutput (mixer, 2);
    EXPECT_NEAR (before.first, 3.0f * middle, 1e-5);

    MicrophoneMixerSettings settings;
    settings.resize (3);
    settings.setSolo (1, true);
    settings.writeToParameters (sets.global);
    EXPECT_TRUE (mixer.isDirty());
    mixer.timerCallback();

    // Half-way through the 0.2 s ramp (9600 samples) the others are still partly heard.
    const auto halfway = settledOutput (mixer, 19);
    // The soloed channel alone would give 1.0 * middle, so anything above 1.2 must come from the
    // other two. 19 blocks are 4864 of the ramp's 9600 samples.
    EXPECT_GT (halfway.first, 1.2f * middle);
    // These 40 blocks add 10240 samples to the 4864 already rendered, well past the end of the
    // ramp.
    const auto after = settledOutput (mixer, 40);
    EXPECT_NEAR (after.first, middle, 1e-5);
    EXPECT_NEAR (after.second, middle, 1e-5);
    // The target is compared exactly, because a silenced channel must end at zero and not at a
    // small remainder.
    EXPECT_EQ (mixer.getChannelGains (0).getSide (0).getAppliedTarget(), 0.0f);
    EXPECT_EQ (mixer.getChannelGains (2).getSide (1).getAppliedTarget(), 0.0f);

    // Channel 1 keeps its solo while muted, so the other two stay silenced and the whole mix must
    // fall to exactly zero.
    settings.setMute (1, true);
    settings.writeToParameters (sets.global);
    mixer.timerCallback();
    const auto muted = settledOutput (mixer, 40);
    EXPECT_EQ (muted.first, 0.0f);
    EXPECT_EQ (muted.second, 0.0f);
}

TEST (MicrophoneMixer, FollowsTheParameterOnlyThroughItsListener)
{
    tmvtest::RoomParameterSets sets;
    MicrophoneMixer mixer (sets.global);
    mixer.prepare (PlaybackConfiguration (48000, 2, 2, 256));
    mixer.rebuildFromFrame (*frameWithCapsules (2));
    mixer.reset();
    const float middle = (float) expectedGain (0.0f, 0.5f, 0);

    MicrophoneMixerSettings settings;
    settings.resize (2);
    settings.setLevel (0, -6.0f);
    settings.setPan (0, 0.0f);
    settings.writeToParameters (sets.global);

    // Writing the parameters leaves the targets alone; they move only once the timer callback has
    // run.
    EXPECT_NEAR (mixer.getChannelGains (0).getSide (0).getTarget(), middle, 1e-6) << "changed before the timer";
    mixer.timerCallback();
    // At -6 dB and hard left the gain is 10^-0.3 * 10^0.15 = 0.708 on the left and exactly zero on
    // the right.
    EXPECT_NEAR (mixer.getChannelGains (0).getSide (0).getTarget(), expectedGain (-6.0f, 0.0f, 0), 1e-6);
    EXPECT_EQ (mixer.getChannelGains (0).getSide (1).getTarget(), 0.0f);
    EXPECT_FALSE (mixer.isDirty());
}

TEST (MicrophoneMixer, SameCountRebuildKeepsChannelsBufferAndSettings)
{
    tmvtest::RoomParameterSets sets;
    MicrophoneMixer mixer (sets.global);
    mixer.prepare (PlaybackConfiguration (48000, 2, 2, 256));
    mixer.rebuildFromFrame (*frameWithCapsules (2));
    // The addresses are kept to prove that a rebuild with the same count reuses the channel
    // objects and the sample memory. They are compared only before the count changes, as either
    // may be replaced then.
    auto* first = &mixer.getChannelGains (0);
    const float* samples = mixer.getChannelBuffer().getReadPointer (0);

    MicrophoneMixerSettings settings;
    settings.resize (2);
    settings.setMute (0, true);
    // No timer callback runs in this test, so the stored mute can reach the gains only if a
    // rebuild reads the parameter.
    sets.global.setValue (Parameters::microphoneMixerParameters, settings.toVar(), false);

    mixer.rebuildFromFrame (*frameWithCapsules (2));
    EXPECT_EQ (&mixer.getChannelGains (0), first);
    EXPECT_EQ (mixer.getChannelBuffer().getReadPointer (0), samples);
    EXPECT_GT (mixer.getChannelGains (0).getSide (0).getTarget(), 0.0f) << "a same-count rebuild re-read 'MMPa'";

    // A changed count does read the settings again, which is how the mute stored above finally
    // brings channel 0 to zero.
    mixer.rebuildFromFrame (*frameWithCapsules (3));
    EXPECT_EQ (mixer.getNumChannels(), 3);
    EXPECT_EQ (mixer.getChannelBuffer().getNumChannels(), 3);
    EXPECT_EQ (mixer.getChannelGains (0).getSide (0).getTarget(), 0.0f);

    mixer.rebuildFromFrame (*frameWithCapsules (1));
    EXPECT_EQ (mixer.getNumChannels(), 1);
    EXPECT_EQ (mixer.getChannelBuffer().getNumChannels(), 1);
}

TEST (MicrophoneMixer, RePreparationResizesTheBufferAndRetimesTheRamps)
{
    tmvtest::RoomParameterSets sets;
    MicrophoneMixer mixer (sets.global);
    mixer.prepare (PlaybackConfiguration (44100, 2, 2, 128));
    mixer.rebuildFromFrame (*frameWithCapsules (2));
    EXPECT_EQ (mixer.getChannelBuffer().getNumSamples(), 128);
    // The ramp is 0.2 s in samples at the prepared rate: 0.2 * 44100 = 8820 here, and 0.2 * 96000
    // = 19200 after the second preparation, which must retime existing channels without a rebuild.
    EXPECT_EQ (mixer.getChannelGains (1).getSide (0).getRampLength(), 8820.0f);

    mixer.prepare (PlaybackConfiguration (96000, 2, 2, 1024));
    EXPECT_EQ (mixer.getChannelBuffer().getNumSamples(), 1024);
    EXPECT_EQ (mixer.getChannelBuffer().getNumChannels(), 2);
    EXPECT_EQ (mixer.getChannelGains (1).getSide (0).getRampLength(), 19200.0f);

    juce::AudioBuffer<float> out (2, 1024);
    out.clear();
    // The guard covers just the three steps of an audio block: the output buffer is allocated
    // before it is armed, and it is disarmed before the checks, whose messages may allocate.
    tmvtest::AudioThreadGuard guard;
    mixer.clearChannels (1024);
    juce::FloatVectorOperations::fill (mixer.channel (1), 1.0f, 1024);
    mixer.mixInto (out, 1024);
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
    // Channel 0 was only cleared, so one centre gain is expected, not two. It must be there within
    // 1024 samples, far less than a ramp, so the new preparation may not start a fade.
    EXPECT_NEAR (out.getSample (0, 1023), expectedGain (0.0f, 0.5f, 0), 1e-6);
}

TEST (MicrophoneMixer, StoredLevelsReachTheGainsOnlyWithinTheFadersRange)
{
    // 'MMPa' as a state chunk's global part carries it, two channels of the given level, centred.
    const float infinity = std::numeric_limits<float>::infinity();
    // clang-format off
    struct Row { const char* what; float level; float expectedLevel; };
    // Finite levels beyond the range go to its nearer end, 12 or -100 dB, while infinities and NaN
    // become 0 dB. So 1e30 dB ends at the top of the fader but +inf does not.
    const Row rows[] = {
        { "as written", -6.0f, -6.0f },
        { "the top of the fader", 12.0f, 12.0f },
        { "60 dB", 60.0f, 12.0f },
        { "1e30 dB", 1.0e30f, 12.0f },
        { "+inf", infinity, 0.0f },  // read as the level's default
        { "-inf", -infinity, 0.0f },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "-1e9 dB", -1.0e9f, -100.0f },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        tmvtest::RoomParameterSets sets; // defines the parameters' ids
        MicrophoneMixer mixer (sets.global);
        mixer.prepare (PlaybackConfiguration (48000, 2, 2, 256));
        mixer.rebuildFromFrame (*frameWithCapsules (2));

        juce::MemoryBlock element;
        {
            // The inner scope ends the stream before the element is used, because a JUCE memory
            // stream trims its target block to the written size when it is destroyed.
            juce::MemoryOutputStream out (element, false);
            out.writeFloat (row.level);
            out.writeFloat (0.5f);
            out.writeBool (false);
            out.writeBool (false);
        }
        juce::MemoryOutputStream stream;
        stream.writeInt (1);
        stream.writeInt (Parameters::microphoneMixerParameters.id);
        ParameterSetSerializer::writeValue (stream, juce::Array<juce::var> { element, element });
        // A level out of range does not make the read fail; it shows only in the gains it leads
        // to.
        ASSERT_TRUE (sets.global.readLocked (stream.getData(), stream.getDataSize(), ParameterReadMode::state));
        mixer.timerCallback();
        mixer.reset();

        const auto expected = row.expectedLevel > -100.0f ? expectedGain (row.expectedLevel, 0.5f, 0) : 0.0;
        // The tolerance is relative to the expected gain, so in the silent row it is zero and the
        // target must match exactly.
        for (int c = 0; c < 2; ++c)
            for (int side = 0; side < 2; ++side)
                EXPECT_NEAR (mixer.getChannelGains (c).getSide (side).getTarget(), expected, 1e-5 * expected)
                    << "channel " << c << " side " << side;
        const auto [left, right] = settledOutput (mixer, 2);
        // Two channels at the top of the fader give about 2 * 3.98, and the factor 1.5 leaves room
        // above that. An infinite or NaN output fails here whatever the row expects.
        EXPECT_LE (std::abs (left), 2.0f * std::pow (10.0f, 0.6f) * 1.5f);
        EXPECT_NEAR (left, 2.0 * expected, 1e-4 * (1.0 + expected));
        EXPECT_NEAR (right, 2.0 * expected, 1e-4 * (1.0 + expected));
    }
}
