#include "EditorScene.h"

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

INSTANTIATE_TEST_SUITE_P (Sizes, EditorGoldenTest, ::testing::ValuesIn (goldenRows),
                          [] (const ::testing::TestParamInfo<GoldenRow>& info) {
                              return std::to_string (info.param.w) + "x" + std::to_string (info.param.h);
                          });
} // namespace

namespace
{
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
