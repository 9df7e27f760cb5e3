#include "EditorScene.h"

#include "ui/base/GuiResources.h"
#include "ui/base/TmvLabel.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/global/RoomSetupComponent.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/instance/DirectSignalControls.h"
#include "ui/instance/InputOffsetComponent.h"
#include "ui/instance/SoundSourceSetupComponent.h"
#include "ui/instance/TmvInstanceControlsComponent.h"
#include "ui/instance/TmvModulesComponent.h"
#include "ui/list/TmvInstanceListComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/list/TmvListComponent.h"
#include "ui/widgets/PositionControls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace
{
/** A software renderer that also notes where each glyph lands: the bounds of its outline in the
    image's pixels. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setOrigin (juce::Point<int> o) override
    {
        current = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (current);
        juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        current = t.followedBy (current);
        juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    void saveState() override
    {
        saved.push_back (current);
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            current = saved.back();
            saved.pop_back();
        }
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        juce::Path outline;
        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyphNumber, outline);
        const auto h = font.getHeight();
        outline.applyTransform (juce::AffineTransform::scale (h * font.getHorizontalScale(), h).followedBy (t).followedBy (current));
        if (! outline.isEmpty())
            glyphs.push_back (outline.getBounds());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<juce::Rectangle<float>> glyphs;

private:
    juce::AffineTransform current;
    std::vector<juce::AffineTransform> saved;
};

/** The glyphs that the component's own paint draws (not its children's), in its coordinates. */
std::vector<juce::Rectangle<float>> glyphsPaintedBy (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        component.paint (g);
    }
    return recorder.glyphs;
}

/** The union of the glyphs whose centres lie in the area (empty when none do). */
juce::Rectangle<float> inkIn (const std::vector<juce::Rectangle<float>>& glyphs, juce::Rectangle<float> area)
{
    juce::Rectangle<float> ink;
    for (const auto& glyph : glyphs)
        if (area.contains (glyph.getCentre()))
            ink = ink.isEmpty() ? glyph : ink.getUnion (glyph);
    return ink;
}

juce::Label& textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::logic_error ("slider without a text box");
}

struct TextRow
{
    juce::String what;
    juce::Rectangle<float> ink;
    float left, right; // the span the text keeps within
};

/** Glyph outlines may reach this far past the box the text was fitted into. */
constexpr float outlineSlack = 0.25f;

void addPositionRows (std::vector<TextRow>& rows, const juce::String& panel, tmv::PositionControls& controls)
{
    const auto glyphs = glyphsPaintedBy (controls);
    const auto left = controls.getXSlider().getBounds().toFloat();
    const auto right = controls.getHeightSlider().getBounds().toFloat();
    const auto gap = juce::Rectangle<float>::leftTopRightBottom (left.getRight(), 0.0f, right.getX(), 40.0f);
    rows.push_back ({ panel + " HEIGHT", inkIn (glyphs, gap.withHeight (20.0f)), left.getRight() + 3.0f, right.getX() - 3.0f });
    rows.push_back ({ panel + " ANGLE", inkIn (glyphs, gap.withTrimmedTop (20.0f)), left.getRight() + 3.0f, right.getX() - 3.0f });
}

// Texts drawn into a box keep within it and clear of the controls beside them, squeezed where the
// typeface is too wide: in the editor as a host opens it, at its default size.
TEST (Legibility, TextsKeepClearOfTheirNeighboursAndBorders)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    auto& modules = editor.getInstanceControls().getControls()->getModules();
    std::vector<TextRow> rows;

    // The two captions beside their toggles: PRELISTEN ends 2 pixels before the AUTO-DETECT LED.
    auto& offset = modules.getInputOffset();
    const auto prelisten = offset.getPrelistenButton().getBounds().toFloat();
    const auto detect = offset.getDetectButton().getBounds().toFloat();
    const auto offsetGlyphs = glyphsPaintedBy (offset);
    const auto band = prelisten.withX (0.0f).withWidth ((float) offset.getWidth()).withHeight (20.0f);
    rows.push_back ({ "PRELISTEN", inkIn (offsetGlyphs, band.withRight (detect.getX())), prelisten.getRight(), detect.getX() - 2.0f });
    rows.push_back ({ "AUTO-DETECT", inkIn (offsetGlyphs, band.withLeft (detect.getX())), detect.getRight(),
                      (float) offset.getWidth() - 3.0f });

    // A title keeps 4 pixels to the 29-pixel on/off button and to the panel's right edge.
    auto& direct = modules.getDirectSignal();
    rows.push_back ({ "DIRECT SIGNAL", inkIn (glyphsPaintedBy (direct), { 0.0f, 0.0f, (float) direct.getWidth(), 30.0f }),
                      29.0f + 4.0f, (float) direct.getWidth() - 4.0f });

    // HEIGHT and ANGLE keep 3 pixels to the bars on both sides, in both panels that show them.
    addPositionRows (rows, "speaker", modules.getSoundSourceSetup().getPositionControls());
    addPositionRows (rows, "microphone", editor.getGlobalColumn()->getMicrophoneSetup().getPositionControls());

    // The DRY/WET value 100/100 keeps inside the field's side borders.
    auto& dryWet = textBoxOf (editor.getGlobalColumn()->getRoomSetup().getDryWetKnob());
    ASSERT_EQ (dryWet.getText(), "100/100");
    rows.push_back ({ "DRY/WET value", inkIn (glyphsPaintedBy (dryWet), dryWet.getLocalBounds().toFloat()),
                      (float) tmv::TmvLabel::textBoxBorder, (float) (dryWet.getWidth() - tmv::TmvLabel::textBoxBorder) });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ASSERT_FALSE (row.ink.isEmpty());
        EXPECT_GE (row.ink.getX(), row.left - outlineSlack);
        EXPECT_LE (row.ink.getRight(), row.right + outlineSlack);
    }
}

// The in-place editor of a slider text box squeezes its font while the text is wider than the
// field, as it is typed, so that all of the value shows; never narrower than the floor.
TEST (Legibility, ATextBoxEditorSqueezesAValueWiderThanItsField)
{
    // The in-place editor takes the keyboard focus, which needs a window: the test process's own X display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    tmv::TmvLookAndFeel lookAndFeel;
    tmv::TmvLabel label;
    label.setLookAndFeel (&lookAndFeel);
    label.setName ("s");
    label.setText ("100/100", juce::dontSendNotification);
    label.setBounds (0, 0, 46, 20);
    label.setVisible (true);
    label.addToDesktop (0);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    const auto room = (float) (46 - 2 * tmv::TmvLabel::textBoxBorder);

    const struct
    {
        const char* typed;
        bool squeezed, atFloor;
    // clang-format off
    } rows[] = { { nullptr, true, false }, { "5", false, false }, { "100/0", false, false },
                 { "100/100", true, false }, { "100/100/100/100", true, true } };
    // clang-format on

    for (const auto& row : rows)
    {
        if (row.typed != nullptr)
        {
            editor->setText (row.typed, true);
            tmvtest::drainMessageQueue();
        }
        SCOPED_TRACE (editor->getText());
        const auto font = editor->getFont();
        EXPECT_EQ (font.getHeight(), 14.0f);
        EXPECT_EQ (font.getHorizontalScale() < 1.0f, row.squeezed);
        EXPECT_EQ (font.getHorizontalScale() == tmv::minimumTextScale, row.atFloor);
        if (! row.atFloor)
        {
            EXPECT_LE (font.getStringWidthFloat (editor->getText()), room);
        }
    }

    label.hideEditor (true);
    label.removeFromDesktop();
    label.setLookAndFeel (nullptr);
}

int levelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

// A scroll bar's thumb is filled in the field outline's grey over a track in the field colour,
// lighter under the mouse: not a one-pixel outline on the dark list.
TEST (Legibility, AScrollBarThumbIsFilledAndStandsOutFromItsTrack)
{
    tmv::TmvLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setRangeLimits (0.0, 100.0);
    bar.setCurrentRange (0.0, 25.0);
    const auto image = tmvtest::renderComponent (bar, 13, 200);
    const auto thumb = image.getPixelAt (6, 25), track = image.getPixelAt (6, 150);

    // Across the thumb's middle, every row is the thumb colour: filled, not outlined.
    for (int y = 10; y < 40; ++y)
        EXPECT_LE (levelDifference (image.getPixelAt (6, y), tmv::fieldOutlineColour), 2) << "row " << y;
    EXPECT_LE (levelDifference (track, tmv::fieldBackgroundColour), 2);
    EXPECT_GE (levelDifference (thumb, track), 90) << "the thumb stands out from its track";

    juce::Image hovered (juce::Image::ARGB, 13, 200, true);
    {
        juce::Graphics g (hovered);
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 13, 200, true, 0, 50, true, false);
    }
    EXPECT_GT (hovered.getPixelAt (6, 25).getBrightness(), thumb.getBrightness() + 0.1f);
    bar.setLookAndFeel (nullptr);
}

// The selected row of the instance list is framed in its instance's colour where the row's own
// controls leave its edges bare: plainly different from the same row unselected.
TEST (Legibility, TheSelectedRowIsFramedInItsColour)
{
    tmvtest::EditorFixture fixture (2);
    auto& list = fixture.editor()->getInstanceList().getList();
    ASSERT_NE (list.getRow (0), nullptr);
    const auto colour = list.getRow (0)->getInstanceColour();
    const int w = 250, h = 30;
    auto paintRow = [&] (bool selected) {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1e1e1e));
        list.paintListBoxItem (0, g, w, h, selected);
        return image;
    };
    const auto selected = paintRow (true), plain = paintRow (false);
    const juce::Point<int> edges[] = { { w / 2, 0 }, { w / 2, h - 1 }, { 0, h / 2 }, { w - 1, h / 2 } };

    for (const auto edge : edges)
    {
        SCOPED_TRACE (edge.toString());
        const auto shown = selected.getPixelAt (edge.x, edge.y);
        EXPECT_GE (levelDifference (shown, plain.getPixelAt (edge.x, edge.y)), 100);
        EXPECT_LT (levelDifference (shown, colour), levelDifference (plain.getPixelAt (edge.x, edge.y), colour));
    }
}

// Each name tag stands on an opaque backing in the stage's dark, 2 pixels wider on every side,
// so that a tag covering part of a neighbour's keeps a gap between the two names.
TEST (Legibility, ANameTagStandsOnAnOpaqueBacking)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = stagetest::itemOf (fixture, 0);
    stagetest::stageOf (fixture).getZoomValue().setValue (20.0, juce::sendNotificationSync);
    item.handleParameterChanges();
    const auto& image = item.getCachedImage();
    const auto tagColour = juce::Colour (0xffe0533c);

    // The tag: the opaque pixels of the instance's colour in the upper half.
    juce::Rectangle<int> tag;
    for (int y = 0; y < image.getHeight() / 2; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (levelDifference (image.getPixelAt (x, y), tagColour) <= 2)
                tag = tag.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : tag.getUnion ({ x, y, 1, 1 });
    ASSERT_GT (tag.getWidth(), 20);

    const juce::Colour stage (0xff2a2927);
    const auto middle = tag.getCentreY();
    // The tag's edges fall between pixels: its blended edge row or column comes first, then the backing.
    // clang-format off
    const juce::Point<int> backing[] = { { tag.getX() - 2, middle }, { tag.getRight() + 1, middle },
                                         { tag.getCentreX(), tag.getY() - 2 }, { tag.getCentreX(), tag.getBottom() + 1 } };
    // clang-format on
    for (const auto p : backing)
        EXPECT_LE (levelDifference (image.getPixelAt (p.x, p.y), stage), 2) << p.toString();
}

// In the detailed header of a gallery the item's name stands between the field's top and the
// separator line at y = 22, 3 pixels clear of the line (as the description below it is), so the
// line does not underline it; a compact gallery keeps the name where it was.
TEST (Legibility, TheSeparatorOfAGalleryHeaderKeepsClearOfTheName)
{
    editortest::OrchestraScene scene;
    auto& editor = *scene.fixture.editor();
    auto& rooms = editor.getGlobalColumn()->getRoomSetup().getRoomChooser();
    ASSERT_GE (rooms.getHeight(), 68);
    ASSERT_EQ (rooms.getShownName(), "Concert Hall A");
    const auto name = inkIn (glyphsPaintedBy (rooms), { 0.0f, 0.0f, (float) rooms.getWidth(), 22.0f });
    ASSERT_FALSE (name.isEmpty());
    EXPECT_LE (name.getBottom(), 22.0f - 3.0f + outlineSlack);
    EXPECT_GE (name.getY(), 4.0f + 4.0f - outlineSlack) << "clear of the field's glow";

    auto& seating = editor.getGlobalColumn()->getRoomSetup().getSeatingPlanChooser();
    ASSERT_EQ (seating.getHeight(), 30);
    const auto compact = inkIn (glyphsPaintedBy (seating), seating.getLocalBounds().toFloat());
    ASSERT_FALSE (compact.isEmpty());
    // Both names have an l or h, the tallest letters: their tops are 4 pixels apart.
    EXPECT_NEAR (compact.getY() - name.getY(), 4.0f, 0.5f) << "the compact name stays 6 pixels down";
}
} // namespace
