/*
 * Feeds damaged blobs to the scene decoders: cut at each length, with false counts, above the size
 * caps, and with NaN or infinite fields. The usual path is to encode a good object, spoil its
 * bytes, decode into an object that already holds something else, and look at which of the two
 * states remains. For sources, arrays and routing, a record with a whole header but missing data
 * is refused whole and the earlier state stays, while too short a header gives defaults. A
 * non-finite field costs just that field. isStorable() is checked beside fromVar(), so that both
 * agree on what is acceptable.
 */
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/render/RoomSimulatorSetup.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SoundSourceSetup.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace tmv;

namespace
{
/** A blob cut to n bytes, or with the int32 at an offset replaced by a damaged count. */
juce::var cut (const juce::var& blob, size_t n)
{
    const auto bytes = tmvtest::blobBytes (blob);
    // A cut to 0 bytes is still a binary value of length zero, not an empty var. Lengths beyond
    // the blob are held at its size.
    return juce::var (juce::MemoryBlock (bytes.data(), juce::jmin (n, bytes.size())));
}

// Overwrites the four bytes at the offset in little-endian order, so 1000 becomes E8 03 00 00. The
// caller must pass an offset with four bytes left in the blob, as no bounds are checked. The cast
// to unsigned makes the shift of a negative count bring in zero bits.
juce::var withCount (const juce::var& blob, size_t offset, std::int32_t count)
{
    auto bytes = tmvtest::blobBytes (blob);
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (std::uint8_t) ((std::uint32_t) count >> (8 * i));
    return juce::var (juce::MemoryBlock (bytes.data(), bytes.size()));
}

// The pair gives two speakers and resize() adds the third. The reserved flag is set because its
// default is false, which lets the truncation test tell decoded data from defaults.
SoundSourceSetup threeSpeakerSource()
{
    SoundSourceSetup source;
    source.setStereoPair (2.0f, 0.4f);
    source.resize (3);
    source.getSpeaker (2).position = { 0, 1, 0 };
    source.setPosition ({ 1, 2, 1 });
    source.setReservedFlag (true);
    return source;
}

// Three capsules, so its blob carries the same count 3 as the speaker blob, which lets one list of
// damaged counts serve both.
MicrophoneArray deccaArray()
{
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    array.setPosition ({ 2, -4, 3 });
    return array;
}
} // namespace

namespace
{
/** A set-up the decoder had before a damaged blob came. */
SoundSourceSetup previousSource()
{
    // Two speakers, a different place and no reserved flag, so it cannot be mistaken for
    // threeSpeakerSource().
    SoundSourceSetup source;
    source.setStereoPair (0.5f, 0.1f);
    source.setPosition ({ -3, 4, 2 });
    return source;
}

// Compares the encoded bytes, so a difference in any stored field counts, not just in those a test
// names.
void expectSameSource (const SoundSourceSetup& actual, const SoundSourceSetup& expected)
{
    EXPECT_EQ (tmvtest::blobBytes (actual.toVar()), tmvtest::blobBytes (expected.toVar()));
}
} // namespace

// The fields up to and including the count take 4 + 1 + 12 + 12 + 4 = 33 bytes and a speaker 28,
// so the whole blob has 33 + 3 * 28 = 117. The last pass, n == size, is the intact blob and proves
// that the refusals come from the cut.
TEST (DamagedSceneBlob, SoundSourceTruncatedAtEveryByte)
{
    const auto original = threeSpeakerSource();
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    for (size_t n = 0; n <= size; ++n)
    {
        SCOPED_TRACE (n);
        auto decoded = previousSource();
        decoded.fromVar (cut (blob, n));
        // Decoded a second time into a new object, since a refused blob leaves it without an
        // earlier set-up to fall back on.
        SoundSourceSetup fresh;
        fresh.fromVar (cut (blob, n));
        if (n < (size_t) SoundSourceSetup::headerBytes)
        {
            // No whole header: the fixed defaults of an empty value, nothing of the set-up before.
            EXPECT_FALSE (decoded.getReservedFlag());
            // The count is asserted first because the next line reads speaker 0.
            ASSERT_EQ (decoded.getNumSpeakers(), 1);
            EXPECT_EQ (decoded.getSpeaker (0).directivity, 0.25f);
            EXPECT_EQ (decoded.getPosition().x, 0.0f);
            EXPECT_EQ (decoded.getPosition().y, 3.0f);
            continue;
        }
        if (n < size)
        {
            // Fewer records than the count promises: refused whole, the set-up stays; a set-up
            // without speakers still gets one to sound from.
            expectSameSource (decoded, previousSource());
            ASSERT_EQ (fresh.getNumSpeakers(), 1);
            EXPECT_EQ (fresh.getSpeaker (0).directivity, 0.25f);
            continue;
        }
        expectSameSource (decoded, original);
        expectSameSource (fresh, original);
    }
}

// Three outcomes by length: below 4 bytes there is no magic and nothing changes, from 4 to 35 the
// header is cut and EBS is loaded, and from 36 to 131 records are missing and nothing changes
// again. The full blob has 36 + 3 * 32 = 132 bytes.
TEST (DamagedSceneBlob, MicrophoneArrayTruncatedAtEveryByte)
{
    const auto original = deccaArray();
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    for (size_t n = 0; n <= size; ++n)
    {
        SCOPED_TRACE (n);
        MicrophoneArray decoded;
        // Set-up 13 has two capsules like EBS, so the type id is what tells an unchanged array
        // from one reset to the defaults.
        getMicrophoneSetup (13).getCapsules (decoded);
        decoded.fromVar (cut (blob, n));
        // Two separate ranges share this outcome. Merging them into one comparison would swallow
        // the damaged-header range that lies between them.
        if (n < 4 || (n >= (size_t) MicrophoneArray::headerBytes && n < size))
        {
            EXPECT_EQ (decoded.getTypeId(), 13); // no magic, or records cut short: unchanged
            EXPECT_EQ (decoded.getNumCapsules(), 2);
            // The blob holds y = -4, so -3 shows that no part of it was taken over.
            EXPECT_EQ (decoded.getPosition().y, -3.0f);
            continue;
        }
        if (n < (size_t) MicrophoneArray::headerBytes)
        {
            EXPECT_EQ (decoded.getTypeId(), 5); // damaged header: the EBS defaults
            EXPECT_EQ (decoded.getNumCapsules(), 2);
            continue;
        }
        EXPECT_EQ (tmvtest::blobBytes (decoded.toVar()), tmvtest::blobBytes (blob));
    }
}

TEST (DamagedSceneBlob, RoutingTruncatedAtEveryByte)
{
    RoomSimulatorRouting original;
    original.setDefaults (deccaArray(), threeSpeakerSource());
    RoomSimulatorRouting previous;
    MicrophoneArray pair;
    pair.setSpacedPair (1.0f);
    // Two capsules and two speakers against three and three in the original, so both weight lists
    // differ in length.
    previous.setDefaults (pair, previousSource());
    const auto blob = original.toVar();
    const auto size = tmvtest::blobBytes (blob).size();
    // Three int32 values, two of them counts, plus 8 bytes for each of the 3 capsule and 3 speaker
    // weights: 60 bytes.
    ASSERT_EQ (size, 12u + 8u * 6u);
    for (size_t n = 0; n <= size; ++n)
    {
        SCOPED_TRACE (n);
        auto decoded = previous;
        decoded.fromVar (cut (blob, n));
        if (n < (size_t) RoomSimulatorRouting::headerBytes)
        {
            // A cut header empties both weight lists, even though the object held a valid routing
            // before.
            EXPECT_TRUE (decoded.getCapsuleWeights().isEmpty());
            EXPECT_TRUE (decoded.getSourceWeights().isEmpty());
            continue;
        }
        const auto& expected = n < size ? previous : original;
        EXPECT_EQ (tmvtest::blobBytes (decoded.toVar()), tmvtest::blobBytes (expected.toVar()));
        // The blob holds just the weights, so equal bytes do not prove that the entries match.
        // They are compared separately.
        EXPECT_FALSE (decoded.entriesDiffer (expected));
    }
}

// Records of fixed size have no count to check and no earlier state to keep: too few bytes mean
// defaults. Before decoding, the targets are moved off their defaults, so that a decoder which
// simply returned early would fail.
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
        decodedAir.setAmount (1.0);
        decodedAir.fromVar (cut (air.toVar(), n));
        // The air setting is judged up to 8 bytes. The loop runs on to 10 for the room set-up,
        // which must still read as its default there.
        if (n < 9)
        {
            EXPECT_EQ (decodedAir.getAmount(), 0.0);
            EXPECT_FALSE (decodedAir.isOff());
        }
        RoomSimulatorSetup decodedSetup;
        decodedSetup.setReflectionsOn (false);
        decodedSetup.fromVar (cut (setup.toVar(), n));
        EXPECT_TRUE (decodedSetup == RoomSimulatorSetup());
    }

    MixerChannelSettings channel;
    channel.level = -9.0f;
    channel.solo = true;
    for (size_t n = 0; n < 10; ++n)
    {
        // This fromVar() returns a new channel instead of changing one, and a channel needs all
        // ten bytes, so lengths 0 to 9 give the default.
        const auto decoded = MixerChannelSettings::fromVar (cut (channel.toVar(), n));
        EXPECT_EQ (decoded.level, 0.0f) << n;
        EXPECT_FALSE (decoded.solo) << n;
    }
}

TEST (DamagedSceneBlob, CountsBeyondTheBytesOrTheCapRefuseTheRecord)
{
    const auto sourceBlob = threeSpeakerSource().toVar();
    const auto arrayBlob = deccaArray().toVar();
    RoomSimulatorRouting routing;
    routing.setDefaults (deccaArray(), threeSpeakerSource());
    const auto routingBlob = routing.toVar();
    RoomSimulatorRouting previousRouting;
    // Same array but another source, so it has three capsule weights as well and differs from the
    // good routing in its speaker weights.
    previousRouting.setDefaults (deccaArray(), previousSource());

    // 3 is what the blobs hold; every other count claims records that are not there.
    for (const auto count : { 3, 4, 1000, 2000, 0x7FFFFFFF, (std::int32_t) 0x80000000, -1 })
    {
        SCOPED_TRACE (count);
        const bool sane = count == 3;

        auto source = previousSource();
        // The count follows the magic (4), the flag (1), the position (12) and the orientation
        // (12), which puts it at 29.
        const auto damagedSource = withCount (sourceBlob, 29, count);
        source.fromVar (damagedSource);
        EXPECT_EQ (SoundSourceSetup::isStorable (damagedSource), sane);
        expectSameSource (source, sane ? threeSpeakerSource() : previousSource());

        MicrophoneArray array;
        getMicrophoneSetup (13).getCapsules (array);
        // Here magic and type id take 8 bytes and the two vectors 24, so the count is at 32.
        const auto damagedArray = withCount (arrayBlob, 32, count);
        array.fromVar (damagedArray);
        EXPECT_EQ (MicrophoneArray::isStorable (damagedArray), sane);
        EXPECT_EQ (array.getTypeId(), sane ? 1 : 13);
        EXPECT_EQ (array.getNumCapsules(), sane ? 3 : 2);

        // A routing blob has two counts. The capsule count is at 4, and the speaker count comes
        // after 8 bytes of header and three weights of 8 bytes, at 32. Either one alone must be
        // enough to refuse the blob.
        for (const size_t offset : { (size_t) 4, (size_t) (8 + 8 * 3) })
        {
            SCOPED_TRACE (offset);
            auto decoded = previousRouting;
            const auto damagedRouting = withCount (routingBlob, offset, count);
            decoded.fromVar (damagedRouting);
            EXPECT_EQ (RoomSimulatorRouting::isStorable (damagedRouting), sane);
            EXPECT_FALSE (decoded.entriesDiffer (sane ? routing : previousRouting));
        }
    }
}

// In these blobs the bytes for all records are present, so a refusal can come from the cap alone
// and not from a length check. The values 64 and 65 pin down the limit for speakers.
TEST (DamagedSceneBlob, CountsAboveTheCapAreRefusedEvenWhenTheBytesHoldThem)
{
    // clang-format off
    struct Row { const char* what; int records; bool storable; };
    const Row rows[] = {
        { "one", 1, true }, { "at the cap", 64, true }, { "above the cap", 65, false }, { "2000", 2000, false },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SoundSourceSetup many;
        many.setSingle (0.3f);
        many.resize (row.records);
        // toVar() writes any number of speakers. The cap is applied on reading.
        const auto blob = many.toVar();
        EXPECT_EQ (SoundSourceSetup::isStorable (blob), row.storable);
        auto decoded = previousSource();
        decoded.fromVar (blob);
        // 2 is the speaker count of previousSource(), which stays when the blob is refused.
        EXPECT_EQ (decoded.getNumSpeakers(), row.storable ? row.records : 2);

        // Routing weights: a speaker list of the same length, and a capsule list of a quarter.
        RoomSimulatorRouting routing;
        // The capsule list stays empty, which routing allows, so the speaker cap is tested alone.
        routing.getSourceWeights().resize (row.records);
        EXPECT_EQ (RoomSimulatorRouting::isStorable (routing.toVar()), row.storable);
    }

    // The capsule cap is 16. An empty list splits the types: an array without capsules is refused,
    // while routing and mixer accept 0 records.
    for (const auto& [capsules, storable] : { std::pair<int, bool> { 16, true }, { 17, false }, { 0, false } })
    {
        SCOPED_TRACE (capsules);
        MicrophoneArray array;
        array.setSpacedPair (1.0f);
        array.resize (capsules);
        EXPECT_EQ (MicrophoneArray::isStorable (array.toVar()), storable);
        MicrophoneArray decoded;
        getMicrophoneSetup (1).getCapsules (decoded);
        decoded.fromVar (array.toVar());
        // 3 is the Decca tree loaded before. It remains for 17 capsules and for 0.
        EXPECT_EQ (decoded.getNumCapsules(), storable ? capsules : 3);

        RoomSimulatorRouting routing;
        routing.getCapsuleWeights().resize (capsules);
        EXPECT_EQ (RoomSimulatorRouting::isStorable (routing.toVar()), storable || capsules == 0);

        MicrophoneMixerSettings mixer;
        mixer.resize (capsules);
        EXPECT_EQ (MicrophoneMixerSettings::isStorable (mixer.toVar()), storable || capsules == 0);
        MicrophoneMixerSettings decodedMixer;
        decodedMixer.resize (2);
        decodedMixer.fromVar (mixer.toVar());
        // Reads as (storable or empty) ? capsules : 2. An empty array is a valid mixer with no
        // channels and clears the list, whereas 17 channels are refused and the two earlier ones
        // stay.
        EXPECT_EQ (decodedMixer.getNumChannels(), storable || capsules == 0 ? capsules : 2);
    }
}

// The bytes agree with the count 0 here, so neither a length check nor the cap would catch it. A
// lower limit of one speaker has to.
TEST (DamagedSceneBlob, ASourceWithoutSpeakersIsRefused)
{
    SoundSourceSetup none;
    none.setSingle (0.25f);
    none.resize (0);
    const auto blob = none.toVar();
    EXPECT_FALSE (SoundSourceSetup::isStorable (blob));
    auto decoded = previousSource();
    decoded.fromVar (blob);
    expectSameSource (decoded, previousSource());
    SoundSourceSetup fresh;
    fresh.fromVar (blob);
    // A new set-up that refuses the blob still ends with one speaker.
    EXPECT_EQ (fresh.getNumSpeakers(), 1);
}

// Guards against limits that are too strict: whatever the set-ups and default routings write must
// pass isStorable(). Adding a set-up means raising the last id in this loop.
TEST (DamagedSceneBlob, EveryBlobThePlugInWritesIsStorable)
{
    for (int id = 1; id <= 16; ++id)
    {
        SCOPED_TRACE (id);
        MicrophoneArray array;
        getMicrophoneSetup (id).getCapsules (array);
        EXPECT_TRUE (MicrophoneArray::isStorable (array.toVar()));
        MicrophoneMixerSettings mixer;
        getMicrophoneSetup (id).getDefaultMixerSettings (mixer);
        EXPECT_TRUE (MicrophoneMixerSettings::isStorable (mixer.toVar()));
        for (const auto& source : { previousSource(), threeSpeakerSource() })
        {
            RoomSimulatorRouting routing;
            routing.setDefaults (array, source);
            EXPECT_TRUE (RoomSimulatorRouting::isStorable (routing.toVar()));
            EXPECT_TRUE (SoundSourceSetup::isStorable (source.toVar()));
        }
    }
    // An empty value counts as storable for these four types, although it holds no record. It
    // decodes to the defaults rather than being refused as damage.
    for (const auto& value : tmvtest::emptyValues())
    {
        EXPECT_TRUE (SoundSourceSetup::isStorable (value));
        EXPECT_TRUE (MicrophoneArray::isStorable (value));
        EXPECT_TRUE (MicrophoneMixerSettings::isStorable (value));
        EXPECT_TRUE (RoomSimulatorRouting::isStorable (value));
    }
}

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

bool isFinite (Vector3 v)
{
    return std::isfinite (v.x) && std::isfinite (v.y) && std::isfinite (v.z);
}

// Exact comparison by component. NaN is unequal to itself, so a NaN on either side makes this
// false, even when both vectors hold it at the same place.
bool same (Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/** 'SSSe' bytes of one speaker with the given fields. */
juce::var sourceBlob (Vector3 position, Vector3 orientation, Vector3 speakerPosition, Vector3 direction, float directivity)
{
    // clang-format off
    return tmvtest::SceneBytes().i32 (SoundSourceSetup::blobMagic).u8 (0)
        .vec (position.x, position.y, position.z).vec (orientation.x, orientation.y, orientation.z).i32 (1)
        .vec (speakerPosition.x, speakerPosition.y, speakerPosition.z).vec (direction.x, direction.y, direction.z)
        .f32 (directivity).toVar();
    // clang-format on
}

/** 'MiSe' bytes of one capsule with the given fields. */
juce::var arrayBlob (Vector3 position, Vector3 orientation, Vector3 capsulePosition, Vector3 direction, float pattern)
{
    // clang-format off
    return tmvtest::SceneBytes().i32 (MicrophoneArray::blobMagic).i32 (9)
        .vec (position.x, position.y, position.z).vec (orientation.x, orientation.y, orientation.z).i32 (1)
        .vec (capsulePosition.x, capsulePosition.y, capsulePosition.z).vec (direction.x, direction.y, direction.z)
        .f32 (pattern).i32 (MicrophoneCapsule::leftChannel).toVar();
    // clang-format on
}
} // namespace

TEST (DamagedSceneBlob, NonFiniteSourceFieldsReadAsTheirDefaults)
{
    // The values used for the intact row. In each further row one field is replaced, and the
    // others must come through as given here.
    const Vector3 p { 1, 4, 2 }, o { 1, 0, 0 }, sp { 0.5f, 0, 0 }, d { 0, 1, 0 };
    // Expected fallbacks are read from default objects, so this table need not change when a
    // default does.
    const SoundSourceSetup defaults;
    const SoundSourceSpeaker defaultSpeaker;
    // clang-format off
    struct Row { const char* what; juce::var blob; Vector3 position, orientation, speakerPosition, direction; float directivity; };
    // A vector falls back as a whole if one component is not finite. The zero orientation is
    // finite but has no direction, so it is replaced as well.
    const Row rows[] = {
        { "intact", sourceBlob (p, o, sp, d, 0.3f), p, o, sp, d, 0.3f },
        { "position NaN", sourceBlob ({ notANumber, 3, 1.5f }, o, sp, d, 0.3f), defaults.getPosition(), o, sp, d, 0.3f },
        { "position infinity", sourceBlob ({ infinity, 3, 1.5f }, o, sp, d, 0.3f), defaults.getPosition(), o, sp, d, 0.3f },
        { "orientation NaN", sourceBlob (p, { notANumber, notANumber, 0 }, sp, d, 0.3f), p, defaults.getOrientation(), sp, d, 0.3f },
        { "orientation zero", sourceBlob (p, { 0, 0, 0 }, sp, d, 0.3f), p, defaults.getOrientation(), sp, d, 0.3f },
        { "speaker position -infinity", sourceBlob (p, o, { 0, -infinity, 0 }, d, 0.3f), p, o, defaultSpeaker.position, d, 0.3f },
        { "speaker direction NaN", sourceBlob (p, o, sp, { 0, notANumber, 0 }, 0.3f), p, o, sp, defaultSpeaker.direction, 0.3f },
        { "directivity NaN", sourceBlob (p, o, sp, d, notANumber), p, o, sp, d, defaultSpeaker.directivity },
        { "directivity infinity", sourceBlob (p, o, sp, d, infinity), p, o, sp, d, defaultSpeaker.directivity },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SoundSourceSetup decoded;
        decoded.fromVar (row.blob);
        // The record itself is accepted: one bad field must not cost the speaker.
        ASSERT_EQ (decoded.getNumSpeakers(), 1);
        EXPECT_TRUE (same (decoded.getPosition(), row.position));
        EXPECT_TRUE (same (decoded.getOrientation(), row.orientation));
        EXPECT_TRUE (same (decoded.getSpeaker (0).position, row.speakerPosition));
        EXPECT_TRUE (same (decoded.getSpeaker (0).direction, row.direction));
        EXPECT_EQ (decoded.getSpeaker (0).directivity, row.directivity);

        // The decoded set-up then passes the stage clamp as any other.
        const auto stage = getDefaultRoom().getStageSize();
        const auto speaker = decoded.constrainedWorldSpeaker (0, stage);
        EXPECT_TRUE (isFinite (speaker.position));
        EXPECT_TRUE (isFinite (speaker.direction));
        // Clamping a position that already lies on the stage changes nothing, so equality shows
        // that it is inside.
        EXPECT_TRUE (same (stage.clamp (speaker.position), speaker.position));
    }
}

TEST (DamagedSceneBlob, NonFiniteMicrophoneFieldsReadAsTheirDefaults)
{
    const Vector3 p { 1, -4, 2 }, o { 0, 1, 0 }, cp { -0.2f, 0, 0 }, d { 1, 0, 0 };
    const MicrophoneArray defaults;
    const MicrophoneCapsule defaultCapsule;
    // clang-format off
    struct Row { const char* what; juce::var blob; Vector3 position, orientation, capsulePosition, direction; float pattern; };
    // The row with z = -infinity shows that the whole vector is replaced: y was a valid 0, yet the
    // default y of -3 is expected.
    const Row rows[] = {
        { "intact", arrayBlob (p, o, cp, d, 0.5f), p, o, cp, d, 0.5f },
        { "position NaN", arrayBlob ({ 0, notANumber, 2 }, o, cp, d, 0.5f), defaults.getPosition(), o, cp, d, 0.5f },
        { "position -infinity", arrayBlob ({ 0, 0, -infinity }, o, cp, d, 0.5f), defaults.getPosition(), o, cp, d, 0.5f },
        { "orientation infinity", arrayBlob (p, { infinity, 0, 0 }, cp, d, 0.5f), p, defaults.getOrientation(), cp, d, 0.5f },
        { "capsule position NaN", arrayBlob (p, o, { notANumber, 0, 0 }, d, 0.5f), p, o, defaultCapsule.getPosition(), d, 0.5f },
        { "capsule direction -infinity", arrayBlob (p, o, cp, { -infinity, 0, 0 }, 0.5f), p, o, cp, defaultCapsule.getDirection(), 0.5f },
        { "polar pattern NaN", arrayBlob (p, o, cp, d, notANumber), p, o, cp, d, defaultCapsule.getPolarPattern() },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        MicrophoneArray decoded;
        decoded.fromVar (row.blob);
        ASSERT_EQ (decoded.getNumCapsules(), 1);
        // Type id 9 is kept with the single capsule from the blob. Decoding does not reload the
        // two capsules that set-up 9 would bring.
        EXPECT_EQ (decoded.getTypeId(), 9);
        EXPECT_TRUE (same (decoded.getPosition(), row.position));
        EXPECT_TRUE (same (decoded.getOrientation(), row.orientation));
        EXPECT_TRUE (same (decoded.getCapsule (0).getPosition(), row.capsulePosition));
        EXPECT_TRUE (same (decoded.getCapsule (0).getDirection(), row.direction));
        EXPECT_EQ (decoded.getCapsule (0).getPolarPattern(), row.pattern);
        EXPECT_EQ (decoded.getCapsule (0).getChannel(), MicrophoneCapsule::leftChannel);

        const auto stage = getDefaultRoom().getStageSize();
        const auto capsule = decoded.constrainedWorldCapsule (0, stage);
        EXPECT_TRUE (isFinite (capsule.position));
        // Position and direction are finite for each spoiled field, because the defaults were put
        // in before any rotation or shift was computed.
        EXPECT_TRUE (isFinite (capsule.direction));
    }
}

TEST (DamagedSceneBlob, NonFiniteMixerAndRoutingFieldsReadAsTheirDefaults)
{
    // clang-format off
    struct Row { const char* what; float level, pan; float expectedLevel, expectedPan; };
    // Level falls back to 0 and pan to 0.5, independently of each other.
    const Row rows[] = {
        { "intact", -6.0f, 0.25f, -6.0f, 0.25f },   { "level +infinity", infinity, 0.25f, 0.0f, 0.25f },
        { "level -infinity", -infinity, 0.25f, 0.0f, 0.25f }, { "level NaN", notANumber, 0.25f, 0.0f, 0.25f },
        { "pan NaN", -6.0f, notANumber, -6.0f, 0.5f },     { "pan infinity", -6.0f, infinity, -6.0f, 0.5f },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto element = tmvtest::SceneBytes().f32 (row.level).f32 (row.pan).u8 (1).u8 (0).toVar();
        MicrophoneMixerSettings decoded;
        // The same element twice, with the checks on the second, so a decoder that stopped after a
        // spoiled first channel would fail.
        decoded.fromVar (juce::Array<juce::var> { element, element });
        ASSERT_EQ (decoded.getNumChannels(), 2);
        EXPECT_EQ (decoded.getChannel (1).level, row.expectedLevel);
        EXPECT_EQ (decoded.getChannel (1).pan, row.expectedPan);
        // The solo byte lies behind the spoiled floats and must still be read.
        EXPECT_TRUE (decoded.getChannel (1).solo);
    }

    // clang-format off
    struct WeightRow { const char* what; float capsuleLeft, speakerRight; float expectedCapsuleLeft, expectedSpeakerRight; };
    // A non-finite weight becomes 0, so that path falls silent, while the finite weight beside it
    // keeps its value of 1.
    const WeightRow weightRows[] = {
        { "intact", 1.0f, 1.0f, 1.0f, 1.0f },        { "capsule weight +infinity", infinity, 1.0f, 0.0f, 1.0f },
        { "capsule weight NaN", notANumber, 1.0f, 0.0f, 1.0f }, { "speaker weight -infinity", 1.0f, -infinity, 1.0f, 0.0f },
    };
    // clang-format on
    for (const auto& row : weightRows)
    {
        SCOPED_TRACE (row.what);
        // clang-format off
        const auto blob = tmvtest::SceneBytes().i32 (2).i32 (1).f32 (row.capsuleLeft).f32 (0.0f)
                              .i32 (1).f32 (1.0f).f32 (row.speakerRight).toVar();
        // clang-format on
        RoomSimulatorRouting decoded;
        decoded.fromVar (blob);
        ASSERT_EQ (decoded.getCapsuleWeights().size(), 1);
        ASSERT_EQ (decoded.getSourceWeights().size(), 1);
        EXPECT_EQ (decoded.getCapsuleWeights()[0].left, row.expectedCapsuleLeft);
        EXPECT_EQ (decoded.getSourceWeights()[0].right, row.expectedSpeakerRight);
        // The entries are what the weights lead to, and one infinite or NaN weight would spread
        // into them, so they are checked as well.
        for (const auto& entry : decoded.getEntries())
            EXPECT_TRUE (std::isfinite (entry.left) && std::isfinite (entry.right));
    }
}

// Covers positions that are set directly and not decoded. Comparisons with NaN are false, so a
// clamp built on them alone lets NaN pass, and infinity minus infinity turns into NaN when an
// overshoot is subtracted.
TEST (DamagedSceneBlob, TheStageClampNeverLetsANonFinitePositionThrough)
{
    const auto stage = getDefaultRoom().getStageSize();
    // The last centre is an ordinary one. Combined with the NaN orientation, it shows that a bad
    // direction cannot spoil a good position through the rotated speaker offsets.
    const Vector3 centres[] = { { notANumber, 3, 1.5f }, { infinity, 3, 1.5f }, { 0, -infinity, 1.5f }, { notANumber, notANumber, notANumber }, { 0, 3, 1.5f } };
    const Vector3 orientations[] = { { 0, -1, 0 }, { notANumber, notANumber, 0 } };
    for (const auto centre : centres)
        for (const auto orientation : orientations)
        {
            SCOPED_TRACE (std::to_string (centre.x) + ", " + std::to_string (centre.y) + " facing " + std::to_string (orientation.x));
            SoundSourceSetup source;
            source.setStereoPair (1.0f, 0.25f);
            source.setOrientation (orientation);
            source.setPositionConstrained (centre, stage);
            EXPECT_TRUE (isFinite (source.getPosition()));
            // isFinite() is not enough here: the source's centre must also lie on the stage. For
            // the array below, finiteness is what is asked.
            EXPECT_TRUE (same (stage.clamp (source.getPosition()), source.getPosition()));

            MicrophoneArray array;
            array.setSpacedPair (1.0f);
            array.setOrientation (orientation);
            array.setPositionConstrained (centre, stage);
            EXPECT_TRUE (isFinite (array.getPosition()));
        }
}
