#include "HostRun.h"

#include <gtest/gtest.h>

namespace
{
using tmvtest::BundleFormat;
using tmvtest::BundleHost;

const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

// The pointer script has 28 steps a person's pace apart (about 1.3 s with the window's mapping);
// 400 blocks of 256 samples run 2.1 s in real time, so the whole script plays while audio runs.
const juce::StringArray runWithoutEditor { "--instances", "3", "--realtime", "--signal", "noise", "--block", "256",
                                           "--blocks", "400", "--warm-up-blocks", "8", "--prepared-settle-ms", "600" };

class EditorDriveTest : public ::testing::TestWithParam<const BundleFormat*>
{
};

TEST_P (EditorDriveTest, AnEditorInUseWhileAudioRunsCostsTheAudioThreadNothing)
{
    BundleHost host (*GetParam());
    ASSERT_TRUE (host.ready());
    auto withEditor = runWithoutEditor;
    withEditor.addArray ({ "--editor-open", "--editor-drive" });

    const auto driven = host.run (withEditor, true);
    const auto plain = host.run (runWithoutEditor, true);
    ASSERT_EQ (driven.exitCode, 0) << tmvtest::describeRun (driven);
    ASSERT_EQ (plain.exitCode, 0) << tmvtest::describeRun (plain);

    EXPECT_EQ (driven.value ("editor"), "yes");
    EXPECT_EQ (driven.value ("editor-width"), "1350");
    EXPECT_EQ (driven.value ("editor-height"), "800");
    EXPECT_EQ (tmvtest::numberValue (driven, "editor-events"), 28.0) << tmvtest::describeRun (driven);
    EXPECT_EQ (driven.value ("editor-events-off-screen"), "0");
    EXPECT_EQ (driven.value ("editor-changed-chunk"), "yes") << "the drag reached the first source";

    // The wrapper's own per-block cost (JUCE's VST3 client copies a channel mapping in every
    // block) is the same with and without the editor; the plug-in adds nothing to it.
    for (const auto* key : { "process-allocations-after-warm-up", "process-frees-after-warm-up",
                             "process-locks-after-warm-up", "process-lock-objects" })
        EXPECT_EQ (driven.value (key), plain.value (key)) << key << "\n"
                                                          << tmvtest::describeRun (driven);

    EXPECT_EQ (driven.value ("process-waits-after-warm-up"), "0");

    if (GetParam()->isLv2)
    {
        EXPECT_EQ (driven.value ("process-allocations-after-warm-up"), "0");
    }

    tmvtest::expectCleanOutput (driven);
}

TEST (EditorSizeTest, AVst3HostResizingTheViewIsKeptWithinTheEditorsLimits)
{
    // JUCE's VST3 hosting asks the view canResize and checkSizeConstraint on every resize of its
    // window and takes the size the plug-in allows: any size from 1000 x 700 to 1600 x 1100.
    BundleHost host (tmvtest::vst3Bundle);
    ASSERT_TRUE (host.ready());
    const auto run = host.run ({ "--blocks", "4", "--editor-open", "--editor-sizes",
                                 "800x500,2400x1500,1234x777,999x1101,1600x1000,1000x700" },
                               true);
    ASSERT_EQ (run.exitCode, 0) << tmvtest::describeRun (run);
    EXPECT_EQ (run.value ("editor-sizes-settled"), "1000x700 1600x1100 1234x777 1000x1100 1600x1000 1000x700")
        << tmvtest::describeRun (run);
}

TEST (EditorSizeTest, TheLv2BundleTellsHostsThatTheEditorResizesItsWindowItself)
{
    // jalv and Ardour look for ui:noUserResize in what lilv loads with the manifest (ui.ttl, where
    // JUCE puts the UI's data, is not read for it): a host window that the user may resize grows
    // with the editor but never shrinks to a smaller size button.
    const auto manifest = juce::File (tmvtest::lv2Bundle.location).getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (manifest.contains ("a ui:X11UI")) << manifest;
    EXPECT_TRUE (manifest.contains ("<" TMV_LV2_URI ":UI>\n\tlv2:optionalFeature ui:noUserResize .\n"))
        << manifest;
    EXPECT_EQ (manifest.indexOf ("ui:noUserResize"), manifest.lastIndexOf ("ui:noUserResize")) << "stated once";
}

INSTANTIATE_TEST_SUITE_P (Fast, EditorDriveTest, ::testing::ValuesIn (bothFormats), formatName);
} // namespace

namespace
{
TEST (StandaloneSmokeTest, OpensItsEditorTakesThePointerScriptAndQuitsCleanly)
{
    // No audio device: the program runs on its own X server and is closed as a window manager's
    // close button would; sound through it is checked by hand.
    tmvtest::Sandbox sandbox;
    const auto result = tmvtest::runProgram (tmvtest::onOwnScreen (
        { TMV_TMVHOST_PATH, "--standalone", TMV_STANDALONE_PROGRAM, "--editor-drive" }));

    EXPECT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("standalone-window"), "found") << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("editor-events"), "28");
    EXPECT_EQ (result.value ("editor-events-off-screen"), "0");
    EXPECT_EQ (result.value ("standalone-exit-code"), "0") << tmvtest::describeRun (result);
}
} // namespace
