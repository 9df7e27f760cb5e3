/*
 * Checks how a signed gain offset in dB and a signed delay offset in ms become one gain and one
 * delay for each channel, and how the pair travels through a ParameterSet. Two table-driven tests
 * vary one value while the other stays 0. The third writes a setting into a set while a listener
 * records both stored values at every notification, so the order of storing is checked along with
 * the result, and then reads the pair back.
 */
#include "audio/path/InputOffsetSetting.h"
#include "state/ParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tmv;

namespace
{
constexpr auto gainOffsetId = fourCharCode ("GoLR");
constexpr auto delayOffsetId = fourCharCode ("DoLR");

struct OrderListener : ParameterListener
{
    OrderListener (ParameterSet& set)
    {
        addParameterId (gainOffsetId);
        addParameterId (delayOffsetId);
        set.getListeners().addListener (this);
        parameters = &set;
    }
    // In the test the listener is declared after the set and is destroyed first, so it has to
    // leave the set's list here or the set would keep a pointer to a dead object.
    ~OrderListener() override { leaveAllLists(); }

    void parametersChanged() override
    {
        // Both values as this thread sees them at each notification.
        seen.push_back ({ parameters->getFloat (gainOffsetId), parameters->getFloat (delayOffsetId) });
    }

    ParameterSet* parameters = nullptr;
    std::vector<std::pair<float, float>> seen;
};
} // namespace

TEST (InputOffsetSetting, GainAttenuatesTheLouderChannelOnly)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // clang-format off
    struct Row { const char* name; float gainDb; double left, right; };
    // A positive offset lowers the left channel: +6 dB gives it 10^(-6/20) = 0.501187 while the
    // right stays at 1. At 100 dB the plain formula would still give 0.00001, which the 1.0e-6
    // tolerance below tells apart from the expected 0.
    const Row rows[] = {
        { "0 dB leaves both", 0.0f, 1.0, 1.0 },
        { "+6 dB: left louder, attenuated by 6 dB", 6.0f, 0.501187233627, 1.0 },
        { "-6 dB: right louder, attenuated by 6 dB", -6.0f, 1.0, 0.501187233627 },
        { "+20 dB", 20.0f, 0.1, 1.0 },
        { "-20 dB", -20.0f, 1.0, 0.1 },
        { "+100 dB mutes the left", 100.0f, 0.0, 1.0 },
        { "-100 dB mutes the right", -100.0f, 1.0, 0.0 },
        { "-250 dB mutes the right", -250.0f, 1.0, 0.0 },
        { "NaN acts as 0 dB", std::nanf (""), 1.0, 1.0 },
        { "infinity acts as 0 dB", inf, 1.0, 1.0 },
        { "minus infinity acts as 0 dB", -inf, 1.0, 1.0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const InputOffsetSetting s (row.gainDb, 0.0f);
        EXPECT_NEAR (s.channelGain (0), row.left, 1.0e-6);
        EXPECT_NEAR (s.channelGain (1), row.right, 1.0e-6);
        // Channel numbers other than 0 and 1 answer with silence, on both sides of the range.
        EXPECT_EQ (s.channelGain (2), 0.0f);
        EXPECT_EQ (s.channelGain (-1), 0.0f);
    }
}

TEST (InputOffsetSetting, DelayHoldsBackTheEarlierChannelOnly)
{
    // clang-format off
    struct Row { const char* name; float delayMs; float left, right; };
    const Row rows[] = {
        { "0 ms delays neither", 0.0f, 0.0f, 0.0f },
        { "+1 ms: left earlier, delayed", 1.0f, 1.0f, 0.0f },
        { "-2 ms: right earlier, delayed", -2.0f, 0.0f, 2.0f },
        { "+15 ms", 15.0f, 15.0f, 0.0f },
        { "-40 ms passes unlimited (the stage caps it)", -40.0f, 0.0f, 40.0f },
        { "NaN acts as 0 ms", std::nanf (""), 0.0f, 0.0f },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const InputOffsetSetting s (0.0f, row.delayMs);
        EXPECT_EQ (s.channelDelayMs (0), row.left);
        EXPECT_EQ (s.channelDelayMs (1), row.right);
        EXPECT_EQ (s.channelDelayMs (2), 0.0f);
    }
}

TEST (InputOffsetSetting, DefaultsAreZeroAndValuesRoundTripThroughTheSet)
{
    const InputOffsetSetting defaults;
    EXPECT_EQ (defaults.gainOffsetDb, 0.0f);
    EXPECT_EQ (defaults.delayOffsetMs, 0.0f);

    ParameterSet set;
    OrderListener listener (set);
    InputOffsetSetting (-6.0f, 1.5f).writeToParameters (set);

    // 'GoLR' is stored and told first, then 'DoLR'.
    ASSERT_EQ (listener.seen.size(), 2u);
    // The 0 for the delay shows that the gain's notification goes out before the delay is stored.
    // Storing both values first and telling afterwards would put 1.5 here.
    EXPECT_EQ (listener.seen[0], std::make_pair (-6.0f, 0.0f));
    EXPECT_EQ (listener.seen[1], std::make_pair (-6.0f, 1.5f));
    // The stored type is double although the setting holds floats. Both -6 and 1.5 are exact in
    // either type, so the round trip below can be compared exactly.
    EXPECT_TRUE (set.getValue (gainOffsetId).isDouble());

    InputOffsetSetting read;
    read.readFromParameters (set);
    EXPECT_EQ (read.gainOffsetDb, -6.0f);
    EXPECT_EQ (read.delayOffsetMs, 1.5f);
}
