/*
 * Damages encoded scene objects in two ways, by cutting the blob at successive byte lengths and by
 * overwriting a record count, and checks what the decoders make of it. A test encodes a filled
 * object with toVar, passes the result through cut or withCount and hands it to fromVar. With an
 * incomplete header the object must show its defaults, be empty or, for a microphone array without
 * its magic, stay as it was. With a complete header the records are limited to those whose bytes
 * are really there. The expected numbers follow from the byte layout, so a change of format has to
 * be repeated here.
 */
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/render/RoomSimulatorSetup.h"
#include "stage/sources/SoundSourceSetup.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tmv;

namespace
{
/** A blob cut to n bytes, or with the int32 at an offset replaced by a damaged count. */
juce::var cut (const juce::var& blob, size_t n)
{
    const auto bytes = tmvtest::blobBytes (blob);
    return juce::var (juce::MemoryBlock (bytes.data(), juce::jmin (n, bytes.size())));
}

juce::var withCount (const juce::var& blob, size_t offset, std::int32_t count)
{
    auto bytes = tmvtest::blobBytes (blob);
    // Least significant byte first, as the blobs store their integers. The cast to unsigned keeps
    // the sign out of the shift, so -1 becomes four bytes of 0xFF. The offset must leave four
    // bytes inside the blob.
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (std::uint8_t) ((std::uint32_t) count >> (8 * i));
    return juce::var (juce::MemoryBlock (bytes.data(), bytes.size()));
}

// The source, the array and the routing lists hold 3 records each, so 3 is the undamaged case.
// 1000 asks for more than is there, 0x7FFFFFFF would overflow an int when multiplied by a record
// size, and the last two are negative.
const std::int32_t damagedCounts[] = { 3, 1000, 0x7FFFFFFF, (std::int32_t) 0x80000000, -1 };

SoundSourceSetup threeSpeakerSource()
{
    SoundSourceSetup source;
    source.setStereoPair (2.0f, 0.4f);
    // The stereo pair makes two speakers, so the resize must come after it to add the third.
    source.resize (3);
    source.getSpeaker (2).position = { 0, 1, 0 };
    source.setPosition ({ 1, 2, 1 });
    // The default is false, so a decoded true shows that the header was really read.
    source.setReservedFlag (true);
    return source;
}

MicrophoneArray deccaArray()
{
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    array.setPosition ({ 2, -4, 3 });
    return array;
}
} // namespace

TEST (DamagedSceneBlob, SoundSourceTruncatedAtEveryByte)
{
    const auto original = threeSpeakerSource();
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    for (size_t n = 0; n < size; ++n)
    {
        SCOPED_TRACE (n);
        SoundSourceSetup decoded;
        decoded.fromVar (cut (blob, n));
        if (n < (size_t) SoundSourceSetup::headerBytes)
        {
            EXPECT_FALSE (decoded.getReservedFlag());
            // A new set-up has no speakers. Finding one here shows that the defaults were applied
            // and the object was not just left alone.
            ASSERT_EQ (decoded.getNumSpeakers(), 1);
            EXPECT_EQ (decoded.getSpeaker (0).directivity, 0.25f);
            continue;
        }
        // The subtraction is unsigned and would wrap for a short header, which the continue above
        // rules out. With 33 header bytes and 28 per speaker, n = 60 gives 0 whole speakers, n =
        // 61 gives 1 and n = 116 gives 2.
        const int whole = (int) (n - SoundSourceSetup::headerBytes) / SoundSourceSetup::speakerBytes;
        EXPECT_TRUE (decoded.getReservedFlag());
        ASSERT_EQ (decoded.getNumSpeakers(), whole);
        for (int i = 0; i < whole; ++i)
        {
            EXPECT_EQ (decoded.getSpeaker (i).position.x, original.getSpeaker (i).position.x);
            EXPECT_EQ (decoded.getSpeaker (i).direction.y, 1.0f);
            EXPECT_EQ (decoded.getSpeaker (i).directivity, original.getSpeaker (i).directivity);
        }
    }
}

TEST (DamagedSceneBlob, MicrophoneArrayTruncatedAtEveryByte)
{
    const auto original = deccaArray();
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    for (size_t n = 0; n < size; ++n)
    {
        SCOPED_TRACE (n);
        MicrophoneArray decoded;
        // Filled with a different set-up first, so that an unchanged array (type 13) can be told
        // from a defaulted one (type 5). Both have 2 capsules, so only the type id separates them.
        getMicrophoneSetup (13).getCapsules (decoded);
        decoded.fromVar (cut (blob, n));
        if (n < 4)
        {
            EXPECT_EQ (decoded.getTypeId(), 13); // no magic: unchanged
            EXPECT_EQ (decoded.getNumCapsules(), 2);
            continue;
        }
        if (n < (size_t) MicrophoneArray::headerBytes)
        {
            EXPECT_EQ (decoded.getTypeId(), 5); // damaged header: the EBS defaults
            EXPECT_EQ (decoded.getNumCapsules(), 2);
            continue;
        }
        // The stored count still says 3 at these lengths. The result has to follow the bytes left,
        // so a partly present capsule is dropped.
        const int whole = (int) (n - MicrophoneArray::headerBytes) / MicrophoneArray::capsuleBytes;
        EXPECT_EQ (decoded.getTypeId(), 1);
        EXPECT_EQ (decoded.getPosition().y, -4.0f);
        ASSERT_EQ (decoded.getNumCapsules(), whole);
        for (int i = 0; i < whole; ++i)
            EXPECT_EQ (decoded.getCapsule (i).getChannel(), original.getCapsule (i).getChannel());
    }
}

TEST (DamagedSceneBlob, RoutingTruncatedAtEveryByte)
{
    RoomSimulatorRouting original;
    original.setDefaults (deccaArray(), threeSpeakerSource());
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    // Two 4-byte fields, 3 capsule weights of 8 bytes, the 4-byte speaker count and 3 source
    // weights of 8 bytes make 60 bytes. The limits below and the offsets in the count test rely on
    // this layout.
    ASSERT_EQ (size, 12u + 8u * 6u);
    for (size_t n = 0; n < size; ++n)
    {
        SCOPED_TRACE (n);
        RoomSimulatorRouting decoded;
        decoded.fromVar (cut (blob, n));
        if (n < (size_t) RoomSimulatorRouting::headerBytes)
        {
            EXPECT_TRUE (decoded.getCapsuleWeights().isEmpty());
            EXPECT_TRUE (decoded.getSourceWeights().isEmpty());
            continue;
        }
        EXPECT_LE (decoded.getCapsuleWeights().size(), 3);
        // The capsule weights start at byte 8, so n = 31 leaves room for (31 - 8) / 8 = 2 of them.
        // From n = 32 on the limit of 3 above is the tighter one.
        EXPECT_LE (decoded.getCapsuleWeights().size(), (int) (n - 8) / 8);
        EXPECT_LE (decoded.getSourceWeights().size(), 3);
        for (int i = 0; i < decoded.getCapsuleWeights().size(); ++i)
            EXPECT_EQ (decoded.getCapsuleWeights()[i].left, original.getCapsuleWeights()[i].left);
        EXPECT_LE (decoded.getEntries().size(), decoded.getCapsuleWeights().size() * decoded.getSourceWeights().size());
    }
}

TEST (DamagedSceneBlob, FixedSizeRecordsTruncatedAtEveryByteGiveTheirDefaults)
{
    AirAbsorptionSetting air;
    air.setAmount (50.0);
    air.setOff (true);
    RoomSimulatorSetup setup;
    setup.setDirectOn (false);
    setup.setReservedValue (9.0);
    for (size_t n = 0; n < 11; ++n)
    {
        SCOPED_TRACE (n);
        AirAbsorptionSetting decodedAir;
        // A value other than the default, so that an early return without a reset would show.
        decodedAir.setAmount (1.0);
        decodedAir.fromVar (cut (air.toVar(), n));
        if (n < 9)
        {
            EXPECT_EQ (decodedAir.getAmount(), 0.0);
            EXPECT_FALSE (decodedAir.isOff());
        }
        RoomSimulatorSetup decodedSetup;
        decodedSetup.setReflectionsOn (false);
        decodedSetup.fromVar (cut (setup.toVar(), n));
        // Holds for all lengths from 0 to 10, and the comparison also catches the reflections
        // switch that was turned off before decoding.
        EXPECT_TRUE (decodedSetup == RoomSimulatorSetup());
    }

    MixerChannelSettings channel;
    channel.level = -9.0f;
    channel.solo = true;
    for (size_t n = 0; n < 10; ++n)
    {
        const auto decoded = MixerChannelSettings::fromVar (cut (channel.toVar(), n));
        EXPECT_EQ (decoded.level, 0.0f) << n;
        EXPECT_FALSE (decoded.solo) << n;
    }
}

TEST (DamagedSceneBlob, HugeAndNegativeCountsNeverSizeBeyondTheBlob)
{
    const auto sourceBlob = threeSpeakerSource().toVar();
    const auto arrayBlob = deccaArray().toVar();
    RoomSimulatorRouting routing;
    routing.setDefaults (deccaArray(), threeSpeakerSource());
    const auto routingBlob = routing.toVar();

    for (const auto count : damagedCounts)
    {
        SCOPED_TRACE (count);
        // A negative count gives no records and a count that is too large gives the 3 that are
        // present: 1000 becomes 3, -1 becomes 0.
        const int expectedRecords = count < 0 ? 0 : juce::jmin (count, 3);

        SoundSourceSetup source;
        // The count follows 4 bytes of magic, 1 flag byte and two vectors of 12 bytes: 4 + 1 + 24
        // = 29.
        source.fromVar (withCount (sourceBlob, 29, count));
        EXPECT_EQ (source.getNumSpeakers(), expectedRecords);

        MicrophoneArray array;
        array.fromVar (withCount (arrayBlob, 32, count));
        EXPECT_EQ (array.getNumCapsules(), expectedRecords);

        RoomSimulatorRouting capsuleCount;
        // A wrong capsule count also moves the place where the speaker count is looked for, so
        // only limits can be checked. After byte 8 there are 52 bytes left, enough for 6 whole
        // records of 8 bytes.
        capsuleCount.fromVar (withCount (routingBlob, 4, count));
        EXPECT_LE (capsuleCount.getCapsuleWeights().size(), 6);
        EXPECT_LE (capsuleCount.getSourceWeights().size(), 6);

        RoomSimulatorRouting speakerCount;
        // The speaker count sits behind the 3 capsule weights, at byte 32, so damaging it must
        // leave those weights intact.
        speakerCount.fromVar (withCount (routingBlob, 8 + 8 * 3, count));
        EXPECT_EQ (speakerCount.getCapsuleWeights().size(), 3);
        EXPECT_EQ (speakerCount.getSourceWeights().size(), expectedRecords);
    }
}
