/*
 * Tests how the handler translates between a parameter's own range and the host's 0 to 1, and how
 * a descriptor marked host-visible becomes host index 0. A host write goes through the handler
 * into the set, whose listeners are then notified, and the handler itself reports back through
 * onHostValueChanged.
 */
#include "CoreTestHelpers.h"

#include "core/HostParameterHandler.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
ParameterDescriptor visibleGain()
{
    // The comma operator runs defineParameters() before outputGain is copied, so the copy is taken
    // from a defined table.
    ParameterDescriptor d = (defineParameters(), Parameters::outputGain); // -100 .. 12 dB
    d.id = fourCharCode ("TsHv");
    d.hostVisible = true;
    return d;
}
} // namespace

TEST (HostParameterHandler, RangeEndsMapToZeroAndOneAndBack)
{
    const auto d = visibleGain();
    // clang-format off
    struct Row { float value, normalised; };
    // clang-format on
    for (auto row : { Row { -100.0f, 0.0f }, Row { 12.0f, 1.0f }, Row { -44.0f, 0.5f } })
    {
        // The mapping is linear over the width of 112 dB: -44 gives (-44 + 100) / 112 = 0.5, and
        // 0.5 leads back to -44.
        EXPECT_FLOAT_EQ (HostParameterHandler::normalise (row.value, d), row.normalised) << row.value;
        EXPECT_FLOAT_EQ (HostParameterHandler::denormalise (row.normalised, d), row.value) << row.value;
    }

    auto narrow = d;
    narrow.minimum = 1.0;
    narrow.maximum = 1.00005;
    // A width of 0.00005 counts as no range, so the result is exactly 0 and not the 0.4 a division
    // would give.
    EXPECT_EQ (HostParameterHandler::normalise (1.00002f, narrow), 0.0f);
    EXPECT_EQ (HostParameterHandler::normalise (5.0f, Parameters::earlyReflectionsLevel), 0.0f); // no range
}

TEST (HostParameterHandler, PublishesAHostVisibleDescriptorWithoutFurtherCode)
{
    const auto d = visibleGain();
    ParameterSet set;
    set.addParameter (d);
    HostParameterHandler handler (set);
    tmvtest::CountingListener listener { d.id };
    set.getListeners().addListener (&listener);

    std::vector<std::pair<int, float>> told;
    handler.onHostValueChanged = [&] (int index, float value) { told.push_back ({ index, value }); };

    ASSERT_EQ (handler.getNumParameters(), 1);
    EXPECT_EQ (handler.getName (0), "Output Gain");
    EXPECT_FLOAT_EQ (handler.getDefaultValue (0), 100.0f / 112.0f);

    handler.setHostValue (0, 1.0f);
    EXPECT_DOUBLE_EQ (set.getDouble (d), 12.0);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (handler.getText (0), "12");

    ASSERT_EQ (told.size(), 1u); // the handler follows its host ids, so the host hears it
    EXPECT_EQ (told[0].first, 0);
    EXPECT_FLOAT_EQ (told[0].second, 1.0f);
    // Notifying without a changed value still makes the handler report to the host, hence the
    // second entry.
    set.getListeners().notifyAll();
    EXPECT_EQ (told.size(), 2u);

    handler.setHostValue (1, 0.0f); // outside the host list: nothing happens
    EXPECT_DOUBLE_EQ (set.getDouble (d), 12.0);
}
