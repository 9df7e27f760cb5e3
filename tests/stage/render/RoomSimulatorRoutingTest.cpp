/*
 * Checks how left and right weights of capsules and sources are multiplied into a list of routing
 * entries, and how that routing is encoded, compared and cached. Weights can be edited in place,
 * but the entries follow only once they are rebuilt by buildEntries, setDefaults or a decode. The
 * last test keeps a routing in a parameter and counts change calls to tell when the cache has
 * written defaults back.
 */
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/sources/SoundSourceSetup.h"

#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;
using tmvtest::SceneBytes;

namespace
{
const std::int32_t routingId = fourCharCode ("RSRo");

// Counts change calls for the routing id, so a test can tell whether a refresh wrote the parameter
// or left it alone.
struct CountingListener final : public ParameterListener
{
    CountingListener() { addParameterId (fourCharCode ("RSRo")); }
    void parametersChanged() override { ++calls; }
    int calls = 0;
};

MicrophoneArray arrayOf (int typeId)
{
    MicrophoneArray array;
    getMicrophoneSetup (typeId).getCapsules (array);
    return array;
}

SoundSourceSetup singleSource()
{
    SoundSourceSetup source;
    source.setSingle (0.5f);
    return source;
}

SoundSourceSetup stereoSource()
{
    SoundSourceSetup source;
    source.setStereoPair (1.0f, 0.5f);
    return source;
}

// clang-format off
struct EntryRow { int source, capsule; float left, right; };
// clang-format on

void expectEntries (const RoomSimulatorRouting& routing, const std::vector<EntryRow>& expected)
{
    // A failed assert leaves this helper but not the calling test. It keeps the loop from indexing
    // past the end of a shorter list.
    ASSERT_EQ (routing.getEntries().size(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = routing.getEntries().getReference ((int) i);
        EXPECT_EQ (e.sourceIndex, expected[i].source) << i;
        EXPECT_EQ (e.capsuleIndex, expected[i].capsule) << i;
        // Exact comparison works because the expected weights and products, such as 0.75 * 0.5 =
        // 0.375, have exact binary values.
        EXPECT_EQ (e.left, expected[i].left) << i;
        EXPECT_EQ (e.right, expected[i].right) << i;
    }
}
} // namespace

TEST (RoomSimulatorRouting, DefaultsOfAnOmniPairAndOneSpeaker)
{
    RoomSimulatorRouting routing;
    routing.setDefaults (arrayOf (2), singleSource());
    ASSERT_EQ (routing.getCapsuleWeights().size(), 2);
    EXPECT_EQ (routing.getCapsuleWeights()[0].left, 1.0f);
    EXPECT_EQ (routing.getCapsuleWeights()[0].right, 0.0f);
    EXPECT_EQ (routing.getCapsuleWeights()[1].right, 1.0f);
    ASSERT_EQ (routing.getSourceWeights().size(), 1);
    EXPECT_EQ (routing.getSourceWeights()[0].left, 1.0f);
    EXPECT_EQ (routing.getSourceWeights()[0].right, 1.0f);
    expectEntries (routing, { { 0, 0, 1, 0 }, { 0, 1, 0, 1 } });
    EXPECT_EQ (routing.getChannelCount(), 2);
}

// Two speakers and three capsules make six pairs. Left speaker (1, 0) times right capsule (0, 1)
// is silent on both sides and gets no entry, nor does the mirrored pair. The four left are ordered
// by source, then by capsule.
TEST (RoomSimulatorRouting, DefaultsOfAStereoSourceIntoTheDeccaTree)
{
    RoomSimulatorRouting routing;
    routing.setDefaults (arrayOf (1), stereoSource());
    expectEntries (routing, { { 0, 0, 1, 0 }, { 0, 1, 0.5f, 0 }, { 1, 1, 0, 0.5f }, { 1, 2, 0, 1 } });
}

TEST (RoomSimulatorRouting, ProductsThatAreNotANumberCountAsZero)
{
    RoomSimulatorRouting routing;
    const float nan = std::nanf ("");
    // With the source at (1, 1), capsule 0 yields (NaN, 0), which counts as (0, 0) and is dropped
    // like capsule 1. Capsule 2 stays because its right product is 2.
    routing.getCapsuleWeights().add ({ nan, 0.0f });
    routing.getCapsuleWeights().add ({ 0.0f, 0.0f });
    routing.getCapsuleWeights().add ({ nan, 2.0f });
    routing.getSourceWeights().add ({ 1.0f, 1.0f });
    routing.buildEntries();
    ASSERT_EQ (routing.getEntries().size(), 1);
    EXPECT_EQ (routing.getEntries()[0].capsuleIndex, 2);
    EXPECT_EQ (routing.getEntries()[0].right, 2.0f);
}

TEST (RoomSimulatorRouting, EncodingIsByteExactAndIgnoresTheStoredChannelCount)
{
    RoomSimulatorRouting routing;
    routing.setDefaults (arrayOf (2), singleSource());
    // The layout is channel count, capsule count, one left/right pair per capsule, source count,
    // one pair per source. Entries are not stored, as they follow from the weights.
    const auto expected = SceneBytes().i32 (2).i32 (2).f32 (1).f32 (0).f32 (0).f32 (1).i32 (1).f32 (1).f32 (1);
    EXPECT_EQ (tmvtest::blobBytes (routing.toVar()), expected.get());

    // The stored channel count of 7 must not replace the 3 set below. The one entry is 0.25 * 1 on
    // the left and 0.75 * 0.5 = 0.375 on the right.
    auto stored = SceneBytes().i32 (7).i32 (1).f32 (0.25f).f32 (0.75f).i32 (1).f32 (1).f32 (0.5f);
    RoomSimulatorRouting decoded;
    decoded.setChannelCount (3);
    decoded.fromVar (stored.toVar());
    EXPECT_EQ (decoded.getChannelCount(), 3);
    expectEntries (decoded, { { 0, 0, 0.25f, 0.375f } });

    // An empty value resets the channel count to 2 as well as clearing the lists.
    decoded.fromVar (juce::var());
    EXPECT_EQ (decoded.getChannelCount(), 2);
    EXPECT_TRUE (decoded.getEntries().isEmpty());
    EXPECT_TRUE (decoded.getCapsuleWeights().isEmpty());
}

TEST (RoomSimulatorRouting, EntryListsCompareByCountAndBytes)
{
    RoomSimulatorRouting a, b;
    a.setDefaults (arrayOf (2), singleSource());
    b.setDefaults (arrayOf (3), singleSource());
    EXPECT_FALSE (a.entriesDiffer (b)); // spacing is not part of the routing
    b.getCapsuleWeights().getReference (0).left = 0.5f;
    b.buildEntries();
    EXPECT_TRUE (a.entriesDiffer (b));
    // One source into three capsules gives three entries against two, so the counts alone decide
    // here.
    b.setDefaults (arrayOf (1), singleSource());
    EXPECT_TRUE (a.entriesDiffer (b));
}

TEST (RoutingCache, RefreshStoresDefaultsOnlyWhenTheRoutingNoLongerFits)
{
    ParameterSet set;
    // Stored before the listener is added, so this write is not counted.
    set.storeValue (routingId, juce::var());
    CountingListener listener;
    set.getListeners().addListener (&listener);

    RoutingCache cache (set);
    cache.setWantedChannelCount (2);
    const auto pair = arrayOf (5);
    const auto source = singleSource();

    const auto& first = cache.refresh (pair, source);
    EXPECT_EQ (first.getEntries().size(), 2);
    EXPECT_EQ (listener.calls, 1); // a new instance's empty routing is stored at its first rendering
    EXPECT_EQ (tmvtest::blobBytes (set.getValue (routingId)), tmvtest::blobBytes (first.toVar()));

    // A user's routing survives while the counts stay the same.
    RoomSimulatorRouting custom;
    custom.setDefaults (pair, source);
    // The entries need no rebuild here: toVar writes the weights, and the refresh below builds its
    // entries from the decoded value.
    custom.getCapsuleWeights().getReference (1).right = 0.5f;
    set.setValue (routingId, custom.toVar(), false);
    EXPECT_EQ (cache.refresh (pair, source).getEntries()[1].right, 0.5f);
    EXPECT_EQ (listener.calls, 1);

    // Changing to the three-capsule set-up replaces it by the defaults.
    const auto& decca = cache.refresh (arrayOf (1), source);
    EXPECT_EQ (decca.getCapsuleWeights().size(), 3);
    EXPECT_EQ (listener.calls, 2);

    // A channel count other than the wanted one also replaces it.
    cache.setWantedChannelCount (0);
    // The array and source are the same as in the previous refresh, so the third store comes from
    // the wanted channel count alone.
    cache.refresh (arrayOf (1), source);
    EXPECT_EQ (listener.calls, 3);
}
