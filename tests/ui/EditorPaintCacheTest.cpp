#include "EditorScene.h"

#include "state/ParameterTable.h"
#include "ui/base/PaintCache.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/list/TmvInstanceListComponent.h"
#include "ui/list/TmvListComponent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace stagetest;

/** The editor with its children painted into an image at a scale (a display's scale factor). */
juce::Image paintAtScale (juce::Component& editor, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return tmvtest::matchingShare (a, b, 0) == 1.0;
}

/** One input of what the editor keeps between paints, changed as a user or a host changes it. */
struct InputChange
{
    const char* name;
    std::function<void (tmvtest::EditorFixture&)> change;
    float scale = 1.0f;
    bool galleryScrolls = false;
    /** The state before the change, set before the first paint (none: the orchestra scene). */
    std::function<void (tmvtest::EditorFixture&)> setUp = [] (tmvtest::EditorFixture&) {};
};

void setZoom (tmvtest::EditorFixture& f, double zoom)
{
    stageOf (f).getZoomValue().setValue (zoom, juce::sendNotificationSync);
}

/** At 10 pixels per m the small rooms' canvases are as large as the view, whatever the zoom or
    room: a change then leaves the canvas's size as it was. The choir plan fits these rooms. */
void smallRoomZoomedOut (tmvtest::EditorFixture& f)
{
    globalSet().setValue (roomId, tmv::fourCharCode ("Cham"));
    globalSet().setValue (seatId, (int) tmv::TmvRoom::seatingChoir);
    editortest::OrchestraScene::settle (*f.editor());
    setZoom (f, 10.0);
}

const InputChange inputChanges[] = {
    { "zoom", [] (tmvtest::EditorFixture& f) { setZoom (f, 35.0); } },
    { "zoom at the same canvas size", [] (tmvtest::EditorFixture& f) { setZoom (f, 15.0); }, 1.0f, true,
      smallRoomZoomedOut },
    { "view offset",
      [] (tmvtest::EditorFixture& f) {
          auto& viewport = stageOf (f).getViewport();
          viewport.setViewPosition (viewport.getViewPosition() + juce::Point<int> (-60, 45));
      } },
    { "room", [] (tmvtest::EditorFixture&) { globalSet().setValue (roomId, tmv::fourCharCode ("Stdi")); }, 1.0f, true },
    { "room at the same canvas size", [] (tmvtest::EditorFixture&) { globalSet().setValue (roomId, tmv::fourCharCode ("Stdi")); },
      1.0f, true, smallRoomZoomedOut },
    { "free field", [] (tmvtest::EditorFixture&) { globalSet().setValue (roomId, tmv::fourCharCode ("FrFi")); }, 1.0f,
      true },
    { "seating plan", [] (tmvtest::EditorFixture&) { globalSet().setValue (seatId, (int) tmv::TmvRoom::seatingChoir); } },
    { "editor size", [] (tmvtest::EditorFixture& f) { f.editor()->setSize (1600, 1100); } },
    { "source moved", [] (tmvtest::EditorFixture& f) { storeSource (setOf (f, 1), 2.5f, 7.0f, 2.0f); } },
    { "instance colour",
      [] (tmvtest::EditorFixture& f) { setOf (f, 0).setValue (tmv::Parameters::pluginInstanceColor, juce::String ("ff40c0a0")); } },
    { "selection", [] (tmvtest::EditorFixture& f) { f.editor()->getSelection().select (&instanceOf (f, 2)); } },
    { "scale factor", [] (tmvtest::EditorFixture&) {}, 2.0f },
};

class EditorPaintCacheTest : public ::testing::TestWithParam<InputChange>
{
};

// An editor that painted once, then saw the input change, paints what a fresh editor shows for the
// same state on its first paint: a cached layer that missed the change would still show the old one.
TEST_P (EditorPaintCacheTest, ARepaintAfterTheChangeEqualsAFreshEditor)
{
    editortest::OrchestraScene scene;
    auto& fixture = scene.fixture;
    const auto& input = GetParam();

    auto* editor = fixture.editor();
    input.setUp (fixture);
    editortest::OrchestraScene::settle (*editor);
    const auto before = paintAtScale (*editor, 1.0f);
    input.change (fixture);
    editortest::OrchestraScene::settle (*editor);
    auto repainted = paintAtScale (*editor, input.scale);
    ASSERT_TRUE (input.scale != 1.0f || ! samePixels (before, repainted)) << "the change shows in the picture";

    // The stage view stores its zoom and view when it goes; the new editor restores them.
    fixture.closeEditor();
    editor = &fixture.openEditor();
    editortest::OrchestraScene::settle (*editor);
    input.setUp (fixture);
    editortest::OrchestraScene::settle (*editor);
    input.change (fixture);
    editortest::OrchestraScene::settle (*editor);
    auto fresh = paintAtScale (*editor, input.scale);

    if (input.galleryScrolls)
    {
        // The room gallery scrolls to the chosen room, a fresh one opens at the top: that part of
        // the global column is no cache's and is left out of the comparison.
        const auto column = editor->getGlobalControls().getBounds() * input.scale;
        juce::Graphics (repainted).fillRect (column);
        juce::Graphics (fresh).fillRect (column);
    }
    EXPECT_TRUE (samePixels (repainted, fresh)) << tmvtest::matchingShare (repainted, fresh, 0);
}

INSTANTIATE_TEST_SUITE_P (Inputs, EditorPaintCacheTest, ::testing::ValuesIn (inputChanges),
                          [] (const ::testing::TestParamInfo<InputChange>& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

// After a scaled paint (which draws the layers straight) the unscaled picture is the one it was.
TEST (EditorPaintCache, AScaledPaintLeavesTheUnscaledPictureAsItWas)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    const auto first = paintAtScale (editor, 1.0f);
    paintAtScale (editor, 2.0f);
    EXPECT_TRUE (samePixels (first, paintAtScale (editor, 1.0f)));
}

// Each cache is one image no larger than what it stands for, opaque so that a blit copies it.
TEST (EditorPaintCache, EachCacheIsOneOpaqueImageWithinItsComponent)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    auto& canvas = stageOf (scene.fixture).getCanvas();

    const double zooms[] = { 20.0, 50.0, 10.0 };
    for (const auto zoom : zooms)
    {
        SCOPED_TRACE (zoom);
        stageOf (scene.fixture).getZoomValue().setValue (zoom, juce::sendNotificationSync);
        paintAtScale (editor, 1.0f);

        const auto& frame = editor.getFrameImage();
        EXPECT_EQ (frame.getBounds(), editor.getLocalBounds());
        EXPECT_FALSE (frame.hasAlphaChannel());

        const auto& backdrop = canvas.getBackdrop();
        ASSERT_TRUE (backdrop.isValid());
        EXPECT_FALSE (backdrop.hasAlphaChannel());
        EXPECT_LE (backdrop.getWidth(), canvas.getWidth());
        EXPECT_LE (backdrop.getHeight(), canvas.getHeight());
    }
}
} // namespace

// The panels whose backgrounds the editor's frame image holds skip their own drawing only while
// the editor paints from it: drawn on their own afterwards they draw their backgrounds again.
TEST (EditorPaintCache, APanelDrawnOnItsOwnAfterTheEditorPaintedDrawsItsBackground)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    juce::Component* panels[] = { &editor.getInstanceList(), &editor.getInstanceList().getList(),
                                  editor.getGlobalColumn(), &editor.getInstanceControls(),
                                  editor.getInstanceControls().getControls() };

    std::vector<juce::Image> alone;
    for (auto* panel : panels)
        alone.push_back (panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f));

    paintAtScale (editor, 1.0f);
    ASSERT_TRUE (editor.getFrameImage().isValid());

    for (size_t i = 0; i < alone.size(); ++i)
    {
        SCOPED_TRACE (panels[i]->getName());
        EXPECT_FALSE (tmv::PaintCache::isHeld (*panels[i]));
        EXPECT_TRUE (samePixels (alone[i], panels[i]->createComponentSnapshot (panels[i]->getLocalBounds(), true, 1.0f)));
    }
}
