/*
 * Checks how a parameter set stores values, converts them on reading and tells listeners of
 * changes. Values enter with their default through addParameter, through setValue, which can
 * notify, or through storeValue, which also takes ids that were never added. The typed getters
 * read them back, and the last test fixes the order in which ids are listed.
 */
#include "core/CoreTestHelpers.h"

#include "state/ParameterTable.h"

#include <gtest/gtest.h>

using namespace tmv;
using tmvtest::CountingListener;

namespace
{
class ParameterSetTest : public ::testing::Test
{
protected:
    void SetUp() override { defineParameters(); }
};
} // namespace

TEST_F (ParameterSetTest, AbsentIdsReadAsVoidConversions)
{
    ParameterSet set;
    // Nothing was added, so the getters convert a void value. They do not fall back on the
    // parameter's default: the instance name reads as empty, not as "Unnamed".
    EXPECT_EQ (set.getInt (Parameters::roomId), 0);
    EXPECT_EQ (set.getDouble (Parameters::outputGain), 0.0);
    EXPECT_EQ (set.getFloat (Parameters::outputGain), 0.0f);
    EXPECT_FALSE (set.getBool (Parameters::bypass));
    EXPECT_TRUE (set.getString (Parameters::pluginInstanceName).isEmpty());
    EXPECT_TRUE (set.getValue (Parameters::pluginInstanceName).isVoid());
    EXPECT_FALSE (set.contains (Parameters::roomId.id));
}

TEST_F (ParameterSetTest, AddParameterStoresTheDefaultAndRegisteringAgainRestoresIt)
{
    ParameterSet set;
    set.addParameter (Parameters::preset);
    set.setValue (Parameters::preset, "/some/file.tmv2preset");
    // Replaces the stored path with the default in the same entry, so the size stays 1.
    set.addParameter (Parameters::preset);
    EXPECT_EQ (set.size(), 1);
    EXPECT_TRUE (set.getString (Parameters::preset).isEmpty());
    EXPECT_TRUE (set.getHostList().isEmpty());
}

TEST_F (ParameterSetTest, ReadersConvertStoredKindsByVarRules)
{
    ParameterSet set;
    set.addParameter (Parameters::outputGain);
    set.storeValue (Parameters::outputGain.id, -3.75);
    // Conversion cuts towards zero: -3.75 becomes -3, not -4.
    EXPECT_EQ (set.getInt (Parameters::outputGain), -3);
    EXPECT_FLOAT_EQ (set.getFloat (Parameters::outputGain), -3.75f);
    set.storeValue (Parameters::outputGain.id, "12.5dB");
    // Text gives its leading number, and the unit after it is ignored.
    EXPECT_DOUBLE_EQ (set.getDouble (Parameters::outputGain), 12.5);
}

TEST_F (ParameterSetTest, SetValueNotifiesOnlyListenersOfThatIdAndOnlyWhenAsked)
{
    ParameterSet set;
    set.addParameter (Parameters::bypass);
    set.addParameter (Parameters::mute);
    CountingListener bypassListener { Parameters::bypass.id };
    CountingListener muteListener { Parameters::mute.id };
    set.getListeners().addListener (&bypassListener);
    set.getListeners().addListener (&muteListener);

    set.setValue (Parameters::bypass, true);
    // The last argument turns off the notification but not the write, so the value changes while
    // the count stays at 1.
    set.setValue (Parameters::bypass, false, false);

    EXPECT_EQ (bypassListener.calls, 1);
    EXPECT_EQ (muteListener.calls, 0);
    EXPECT_FALSE (set.getBool (Parameters::bypass));
}

TEST_F (ParameterSetTest, ListenerMayReadTheSetWhileTheWriterHoldsTheWriteLock)
{
    ParameterSet set;
    set.addParameter (Parameters::mute);

    struct Reader : ParameterListener
    {
        explicit Reader (ParameterSet& s) : set (s) { addParameterId (Parameters::mute.id); }
        // Leaves the list while the members its callback uses still exist.
        ~Reader() override { leaveAllLists(); }
        void parametersChanged() override { seen = set.getBool (Parameters::mute); }
        ParameterSet& set;
        bool seen = false;
    } reader (set);

    set.getListeners().addListener (&reader);
    {
        // The callback runs on this same thread while the lock is held. JUCE's lock lets the
        // writing thread read as well; otherwise getBool would wait for ever.
        const juce::ScopedWriteLock sl (set.getLock());
        set.storeValue (Parameters::mute.id, true);
        set.getListeners().notifyParameter (Parameters::mute.id);
    }
    EXPECT_TRUE (reader.seen);
}

TEST_F (ParameterSetTest, IterationOrderFollowsSlotsAndLatestInsertionFirst)
{
    // Thirty slots; ids that share a slot come out newest first.
    const std::int32_t a = 30 * 1000 + 7, b = 30 * 2000 + 7, c = 30 * 3000 + 7, d = 30 * 5 + 2;
    ParameterSet set;
    for (auto id : { a, d, b, c })
        set.storeValue (id, 1);

    // Slots are the remainders by 30: d is 152 and falls in slot 2, the others in slot 7. Slot 2
    // comes first, then slot 7 from newest to oldest.
    const juce::Array<std::int32_t> expected { d, c, b, a };
    EXPECT_EQ (set.getIdsInOrder(), expected);
}
