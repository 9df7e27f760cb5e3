/*
 * Pushes a table of edits through writeParameter and checks what follows each one: the stored
 * value, a single call to a listener on that id, and the count of non-parameter state changes each
 * of two processors reports. Instance rows write to processor 0's own set, and the other rows
 * write to the global set both share. The size, zoom and view position rows expect the value to be
 * stored without either project being marked modified.
 */
#include "support/UiRender.h"

#include "core/CoreTestHelpers.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "ui/base/ParameterWrite.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct HostDisplayListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Adds only when the change is flagged as non-parameter state, so other display updates
        // leave the count alone.
        modified += details.nonParameterStateChanged ? 1 : 0;
    }
    int modified = 0;
};

struct WriteRow
{
    const char* name;
    bool global;
    std::int32_t id;
    juce::var value;
    EditEnd end;
    // Expected counts for processors 0 and 1: a global edit gives 1 and 1, an instance edit 1 and
    // 0.
    int firstModified, secondModified;
};

TEST (WriteParameter, StoresNotifiesAndMarksTheOwnersProjectModified)
{
    // Rows share one fixture and run in order, so PiOG already holds -3.0 when the drag end writes
    // -4.0.
    const WriteRow rows[] = {
        { "instance edit", false, fourCharCode ("PiMu"), true, EditEnd::finished, 1, 0 },
        { "drag step", false, fourCharCode ("PiOG"), -3.0, EditEnd::continuing, 0, 0 },
        { "drag end", false, fourCharCode ("PiOG"), -4.0, EditEnd::finished, 1, 0 },
        { "global edit", true, fourCharCode ("GOLv"), -2.0, EditEnd::finished, 1, 1 },
        { "size", true, fourCharCode ("UiSz"), juce::String ("0 0 1000 700"), EditEnd::finished, 0, 0 },
        { "zoom", true, fourCharCode ("UiZo"), 25, EditEnd::finished, 0, 0 },
        { "view position", true, fourCharCode ("UiVP"), juce::var(), EditEnd::finished, 0, 0 },
    };
    tmvtest::EditorFixture fixture (2, false);
    auto& global = getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // New listeners per row start again from zero; both are removed below before they go out
        // of scope.
        HostDisplayListener first, second;
        fixture.processor (0).addListener (&first);
        fixture.processor (1).addListener (&second);
        auto& set = row.global ? global : fixture.processor (0).getInstanceParameters();
        tmvtest::CountingListener listener ({ row.id });
        set.getListeners().addListener (&listener);

        writeParameter (set, row.id, row.value, row.end);

        EXPECT_EQ (set.getValue (row.id), row.value);
        EXPECT_EQ (listener.calls.load(), 1);
        EXPECT_EQ (first.modified, row.firstModified);
        EXPECT_EQ (second.modified, row.secondModified);
        fixture.processor (0).removeListener (&first);
        fixture.processor (1).removeListener (&second);
    }
}
} // namespace
