#include "EditorScene.h"

#include "ui/global/RoomSetupComponent.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/instance/LevelMeterComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/list/TmvListComponent.h"

#include <gtest/gtest.h>

namespace
{
struct GoldenRow
{
    int w, h;
    const char* name;
};

class EditorGoldenTest : public ::testing::TestWithParam<GoldenRow>
{
};

TEST_P (EditorGoldenTest, TheOrchestraSceneAtThisSize)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    editor.setSize (GetParam().w, GetParam().h);
    editortest::OrchestraScene::settle (editor);
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (editor), GetParam().name);
}

// The default size; the smallest (the instance controls scroll, the room chooser detailed and the
// microphone chooser compact); the tallest (both choosers detailed, the room list 430 pixels).
const GoldenRow goldenRows[] = { { 1350, 800, "editor-orchestra-1350x800" },
                                 { 1000, 700, "editor-orchestra-1000x700" },
                                 { 1600, 1100, "editor-orchestra-1600x1100" } };

const auto sizeName = [] (const ::testing::TestParamInfo<GoldenRow>& info) {
    return std::to_string (info.param.w) + "x" + std::to_string (info.param.h);
};

INSTANTIATE_TEST_SUITE_P (Sizes, EditorGoldenTest, ::testing::ValuesIn (goldenRows), sizeName);

/** A crowded process: 36 instances as a host adds them, named "Instance N" and placed one metre
    apart, more than the list shows at any size; Concert Hall A without a seating plan, the default
    microphones, zoom 20. The third instance is selected, so its tag stands over both neighbours',
    and the DRY/WET value is open for editing. */
struct CrowdedScene
{
    CrowdedScene()
    {
        using namespace stagetest;
        // The global set lives from the first instance on; the others are placed in its room.
        fixture.addProcessor();
        globalSet().setValue (roomId, tmv::getDefaultRoom().getId());
        globalSet().setValue (seatId, 0);
        globalSet().setValue (microphoneId, juce::var());
        globalSet().setValue (zoomId, 20);
        globalSet().setValue (viewId, juce::var());
        globalSet().setValue (tmv::fourCharCode ("DrWe"), 0.0);

        for (int i = 1; i < 36; ++i)
            fixture.addProcessor();

        fixture.openEditor();
        fixture.editor()->getSelection().select (&instanceOf (fixture, 2));
        editortest::OrchestraScene::settle (*fixture.editor());
    }

    tmvtest::EditorFixture fixture { 0, false };
};

class CrowdedEditorGoldenTest : public ::testing::TestWithParam<GoldenRow>
{
};

TEST_P (CrowdedEditorGoldenTest, TheCrowdedSceneAtThisSize)
{
    CrowdedScene scene;
    auto& editor = *scene.fixture.editor();
    editor.setSize (GetParam().w, GetParam().h);
    editortest::OrchestraScene::settle (editor);
    // The in-place editor takes the keyboard focus, which needs a window on the X display.
    editor.setVisible (true);
    editor.addToDesktop (0);
    auto& dryWet = editor.getGlobalColumn()->getRoomSetup().getDryWetKnob();
    dryWet.showTextBox();
    editortest::OrchestraScene::settle (editor);
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (editor), GetParam().name);
    dryWet.hideTextBox (true);
    editor.removeFromDesktop();
}

const GoldenRow crowdedRows[] = { { 1350, 800, "editor-crowded-1350x800" },
                                  { 1000, 700, "editor-crowded-1000x700" },
                                  { 1600, 1100, "editor-crowded-1600x1100" } };

INSTANTIATE_TEST_SUITE_P (Sizes, CrowdedEditorGoldenTest, ::testing::ValuesIn (crowdedRows), sizeName);
} // namespace

namespace
{
struct PointRow
{
    const char* what;
    juce::Point<int> actual, expected;
};

TEST (EditorGeometry, TheOrchestraSceneAtTheDefaultSizeStandsWhereItsImageShowsIt)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1350, 800));
    auto& stage = *editor.getStageView();
    auto& canvas = stage.getCanvas();
    const auto inEditor = [&] (juce::Component& c, juce::Point<int> p) { return editor.getLocalPoint (&c, p); };
    const auto centreOf = [&] (juce::Component& item) {
        return inEditor (*item.getParentComponent(), item.getBounds().getCentre());
    };
    auto& toolbar = editor.getToolbar();

    const PointRow rows[] = {
        { "view position", stage.getViewport().getViewPosition(), { 15, 190 } },
        { "stage origin", inEditor (canvas, canvas.stageToPixel (0.0f, 0.0f)), { 700, 357 } },
        { "Decca Tree", centreOf (canvas.getMicrophoneItem()), { 700, 417 } },
        { "Violins", centreOf (*canvas.findSoundSource (scene.fixture.processor (0).getPluginInstance())), { 620, 277 } },
        { "Violas", centreOf (*canvas.findSoundSource (scene.fixture.processor (1).getPluginInstance())), { 700, 257 } },
        { "Celli", centreOf (*canvas.findSoundSource (scene.fixture.processor (2).getPluginInstance())), { 780, 277 } },
        { "S", inEditor (toolbar, toolbar.getSizeButton (0).getPosition()), { 1170, 56 } },
        { "gear", inEditor (toolbar, toolbar.getPreferencesButton().getPosition()), { 1305, 56 } },
        { "grip", editor.getCornerResizer().getPosition(), { 1340, 790 } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what;

    // The list's rows in list order, with their numbers and names.
    auto& list = editor.getInstanceList().getList();
    ASSERT_EQ (list.getNumRows(), 3);
    const char* names[] = { "Violins", "Violas", "Celli" };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE (list.getRow (i), nullptr);
        EXPECT_EQ (list.getRow (i)->getNameLabel().getText(), names[i]);
    }

    // The instance controls' stack stands centred in the strip, unscrolled: no scroll bar.
    auto& controls = *editor.getInstanceControls().getControls();
    EXPECT_EQ (inEditor (controls.getModules(), {}).x, 362);
    EXPECT_FALSE (controls.getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_EQ (tmv::LevelMeterComponent::numSegments, 33);

    // At the tallest size the room chooser is a list 430 pixels tall.
    editor.setSize (1600, 1100);
    editortest::OrchestraScene::settle (editor);
    auto& rooms = editor.getGlobalColumn()->getRoomSetup().getRoomChooser();
    EXPECT_NE (rooms.getListBox(), nullptr);
    EXPECT_EQ (rooms.getHeight(), 430);
}

TEST (EditorPaint, TheWholeWindowIsPaintedAtTheTallestSize)
{
    // The background image is 1000 pixels tall; the editor grows to 1100.
    tmvtest::EditorFixture fixture (1);
    const auto image = tmvtest::renderComponent (*fixture.editor(), 1600, 1100);
    int unpainted = 0;

    for (int y = 990; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            unpainted += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;

    EXPECT_EQ (unpainted, 0);
}
} // namespace
