/*
 * Checks how mixer channels are stored as an array of small blobs and what decoding makes of
 * incomplete input. A damaged element costs just its own channel, while a value that is no array
 * clears the list. The any-solo state is shared by the channels and has to be worked out again
 * after decoding, resizing or a solo change.
 */
#include "stage/microphones/MicrophoneMixerSettings.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

using namespace tmv;
using tmvtest::SceneBytes;

TEST (MicrophoneMixerSettings, EncodingIsAnArrayOfTenByteBlobs)
{
    MicrophoneMixerSettings settings;
    settings.resize (2);
    settings.setLevel (0, -3.5f);
    settings.setPan (0, 0.25f);
    settings.setSolo (1, true);
    settings.setMute (1, true);

    const auto value = settings.toVar();
    ASSERT_TRUE (value.isArray());
    ASSERT_EQ (value.size(), 2);
    // Level and pan as floats, then one byte for solo and one for mute: 4 + 4 + 1 + 1 = 10 bytes.
    // Channel 1 shows the defaults, level 0 and pan 0.5.
    EXPECT_EQ (tmvtest::blobBytes (value[0]), SceneBytes().f32 (-3.5f).f32 (0.25f).u8 (0).u8 (0).get());
    EXPECT_EQ (tmvtest::blobBytes (value[1]), SceneBytes().f32 (0).f32 (0.5f).u8 (1).u8 (1).get());

    MicrophoneMixerSettings decoded;
    decoded.fromVar (value);
    ASSERT_EQ (decoded.getNumChannels(), 2);
    EXPECT_EQ (decoded.getChannel (0).level, -3.5f);
    EXPECT_EQ (decoded.getChannel (0).pan, 0.25f);
    EXPECT_TRUE (decoded.getChannel (1).solo);
    EXPECT_TRUE (decoded.getChannel (1).mute);
    EXPECT_TRUE (decoded.isAnySolo());
    // Channel 0 is not soloed itself. The ten bytes have no place for anySolo, so the decoder must
    // derive it from channel 1.
    EXPECT_TRUE (decoded.getChannel (0).anySolo);
}

TEST (MicrophoneMixerSettings, EmptyOrOddElementsGiveDefaultChannels)
{
    // The third element is one byte short and has its solo byte set, so a decoder that read it in
    // part would show level -1 and a solo. The fourth is whole and must keep its place at index 3.
    juce::Array<juce::var> elements { juce::var(), juce::var ("x"), SceneBytes().f32 (-1).f32 (0.1f).u8 (1).toVar(),
                                      SceneBytes().f32 (-2).f32 (0.2f).u8 (0).u8 (1).toVar() };
    MicrophoneMixerSettings settings;
    settings.fromVar (juce::var (elements));
    ASSERT_EQ (settings.getNumChannels(), 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (settings.getChannel (i).level, 0.0f) << i;
        EXPECT_EQ (settings.getChannel (i).pan, 0.5f) << i;
        EXPECT_FALSE (settings.getChannel (i).solo) << i;
    }
    EXPECT_EQ (settings.getChannel (3).level, -2.0f);
    EXPECT_TRUE (settings.getChannel (3).mute);
    // Channel 3 is muted, not soloed, and a mute must not count towards the any-solo state.
    EXPECT_FALSE (settings.isAnySolo());
}

TEST (MicrophoneMixerSettings, EmptyOrNonArrayValueGivesNoChannels)
{
    std::vector<juce::var> values = tmvtest::emptyValues();
    values.push_back (juce::var (1.5));
    // A single channel blob outside an array is not taken as a list of one.
    values.push_back (SceneBytes().f32 (1).f32 (1).u8 (1).u8 (1).toVar());
    for (size_t i = 0; i < values.size(); ++i)
    {
        MicrophoneMixerSettings settings;
        settings.resize (3);
        // Starts with three channels and a solo, so anything left over from before the decoding
        // would show.
        settings.setSolo (0, true);
        settings.fromVar (values[i]);
        EXPECT_EQ (settings.getNumChannels(), 0) << i;
        EXPECT_FALSE (settings.isAnySolo()) << i;
    }
}

TEST (MicrophoneMixerSettings, OutOfRangeChannelIsTheDefaultAndResizeSpreadsAnySolo)
{
    MicrophoneMixerSettings settings;
    const auto none = settings.getChannel (4);
    EXPECT_EQ (none.level, 0.0f);
    EXPECT_EQ (none.pan, 0.5f);
    EXPECT_FALSE (none.solo || none.mute || none.anySolo);

    settings.resize (1);
    settings.setSolo (0, true);
    settings.resize (3);
    // The new channel takes over the any-solo state without being soloed itself.
    EXPECT_TRUE (settings.getChannel (2).anySolo);
    EXPECT_FALSE (settings.getChannel (2).solo);
    // Writes to indexes outside the list are ignored. In particular, index 9 does not make it
    // grow.
    settings.setSolo (-1, false);
    settings.setChannel (9, {});
    EXPECT_EQ (settings.getNumChannels(), 3);
}
