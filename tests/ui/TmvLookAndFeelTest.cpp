/*
 * Checks the look and feel against literal tables and against pixels it draws. Colours, fonts and
 * factory results are compared directly, while drawing goes into transparent images that are then
 * sampled at chosen points or compared with an image painted by hand. The built-in images are
 * global, so drawing tests put single-colour ones in their place through ImageSwap, which makes a
 * position readable from colour alone. Components that are given the local look and feel drop it
 * again at the end of their loop pass, and it outlives them because it is declared first.
 */
#include "support/UiRender.h"

#include "ui/base/GuiResources.h"
#include "ui/base/TmvLabel.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/widgets/TmvHorizontalFader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;

namespace
{
/** Puts a plain image in place of a built-in one for the scope. */
struct ImageSwap
{
    // The initialiser list copies the old image into saved before the body overwrites the slot. A
    // juce::Image is a counted handle to shared pixels, so no pixels are copied and the built-in
    // ones stay alive while replaced.
    ImageSwap (juce::Image& slotToUse, juce::Image replacement) : slot (slotToUse), saved (slotToUse)
    {
        slot = std::move (replacement);
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so a
    // later test finds the global as it was.
    ~ImageSwap() { slot = saved; }
    juce::Image& slot;
    juce::Image saved;
};

// Filling with transparentBlack gives an image that is valid yet paints nothing, which is how the
// knob is hidden further down.
juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// argb is laid out as 0xAARRGGBB, so a plain 0 means fully transparent and 0x4cffffff is white at
// 76 of 255, about 30 percent.
struct ColourRow
{
    int id;
    juce::uint32 argb;
};

// JUCE answers a colour id nobody has set with opaque black. No row expects 0xff000000, so an id
// missing from the look and feel fails here, even where the row expects transparent.
TEST (TmvLookAndFeel, ColourTable)
{
    // clang-format off
    const ColourRow rows[] = {
        { TmvLookAndFeel::buttonColourId, 0xff1a1a1b },
        { juce::ListBox::backgroundColourId, 0 }, { juce::ListBox::outlineColourId, 0 },
        { juce::ListBox::textColourId, 0xffdddddd },
        { juce::Label::backgroundColourId, 0 }, { juce::Label::outlineColourId, 0 },
        { juce::Label::textColourId, 0xffdddddd },
        { juce::TextEditor::textColourId, 0xffdddddd }, { juce::TextEditor::highlightedTextColourId, 0xffdddddd },
        { juce::TextEditor::highlightColourId, 0xff888877 }, { juce::TextEditor::focusedOutlineColourId, 0 },
        { juce::CaretComponent::caretColourId, 0xffdddddd }, { juce::ToggleButton::textColourId, 0xffdddddd },
        { juce::TextButton::buttonColourId, 0xff1a1a1b }, { juce::TextButton::buttonOnColourId, 0xffffc600 },
        { juce::TextButton::textColourOnId, 0xffdddddd }, { juce::TextButton::textColourOffId, 0xffdddddd },
        { juce::Slider::trackColourId, 0 }, { juce::Slider::thumbColourId, 0 },
        { juce::Slider::rotarySliderFillColourId, 0 }, { juce::Slider::textBoxTextColourId, 0xff555555 },
        { juce::Slider::textBoxBackgroundColourId, 0xff222223 }, { juce::Slider::textBoxOutlineColourId, 0xff888877 },
        { juce::Slider::textBoxHighlightColourId, 0xff333230 },
        { juce::AlertWindow::backgroundColourId, 0xff232425 }, { juce::AlertWindow::textColourId, 0xffdbdbdb },
        { juce::ComboBox::backgroundColourId, 0xff222223 }, { juce::ComboBox::outlineColourId, 0xff888877 },
        { juce::ComboBox::textColourId, 0xffdddddd },
        { juce::PopupMenu::backgroundColourId, 0x4cffffff }, { juce::PopupMenu::textColourId, 0xffdddddd },
        { juce::PopupMenu::headerTextColourId, 0xffdddddd },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x19ffc231 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffc231 },
    };
    // clang-format on
    TmvLookAndFeel lookAndFeel;

    // The id is printed in hexadecimal because that is how JUCE's headers write colour ids, so a
    // failing row can be searched for.
    for (const auto& row : rows)
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.argb) << "colour id 0x" << std::hex << row.id;
}

// Each getter is checked for two things, its own height and the shared face. The 20 given to
// getTextButtonFont is the button's height, and it is the one height tried.
TEST (TmvLookAndFeel, FontsAreTheGuiFaceAtTheirHeights)
{
    TmvLookAndFeel lookAndFeel;
    juce::Label label;
    juce::ComboBox combo;
    juce::TextButton button;
    // The name is read from the font rather than written out, so replacing the built-in face needs
    // no change here.
    const auto face = getGuiFont().getTypefaceName();
    // clang-format off
    const std::pair<juce::Font, float> rows[] = {
        { lookAndFeel.getLabelFont (label), 16.0f },       { lookAndFeel.getAlertWindowMessageFont(), 16.0f },
        { lookAndFeel.getPopupMenuFont(), 14.0f },          { lookAndFeel.getComboBoxFont (combo), 12.0f },
        { lookAndFeel.getAlertWindowFont(), 12.0f },        { lookAndFeel.getTextButtonFont (button, 20), 12.0f },
    };
    // clang-format on

    for (const auto& [font, height] : rows)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefaceName(), face);
    }

    // Any font resolves to the built-in face, so renders do not depend on the machine's fonts.
    ASSERT_NE (getGuiTypeface(), nullptr);
    // Both sides are pointers, so the null check before this is what keeps two missing typefaces
    // from comparing equal.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Some Other Face", 13.0f, 0)), getGuiTypeface());
    // The temporary fader lives until the end of the full expression, which covers the call. The
    // two radii differ by slider kind: 25 for this fader and 22 for a plain vertical slider.
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (*std::make_unique<TmvHorizontalFader>()), 25);
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (vertical), 22);
}

TEST (TmvLookAndFeel, SliderTextBoxIsAnEditableOnDoubleClickLabel)
{
    TmvLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The factory hands back a raw pointer that the caller owns, so the unique_ptr takes it at
    // once. The two buttons below are held in the same way.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    // Also fails on a null result, since dynamic_cast of null is null. It has to be an ASSERT
    // because the lines after it dereference the box.
    ASSERT_NE (dynamic_cast<TmvLabel*> (box.get()), nullptr);
    // The name matters to drawing: a label called "s" gets an inset field while it is edited, and
    // one called "caption" does not, as the last test of this program part shows.
    EXPECT_EQ (box->getName(), "s");
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xffbbbbbbu);
    // The editor's text colour is set beside the label's own so that the text keeps its colour
    // when editing starts. Both are darker than the 0xffdddddd the colour table gives labels and
    // editors in general.
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xffbbbbbbu);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (box->isEditableOnSingleClick());
    EXPECT_TRUE (box->isEditableOnDoubleClick());
    // False means that clicking elsewhere keeps the typed text instead of throwing it away.
    EXPECT_FALSE (box->doesLossOfFocusDiscardChanges());

    // The flag selects the button: true gives the one that increments, false the one that
    // decrements.
    std::unique_ptr<juce::Button> plus (lookAndFeel.createSliderButton (slider, true));
    std::unique_ptr<juce::Button> minus (lookAndFeel.createSliderButton (slider, false));
    EXPECT_EQ (plus->getButtonText(), "+");
    EXPECT_EQ (minus->getButtonText(), "-");
}

/** Whether the pixel at the angle (degrees clockwise from 12 o'clock) and radius 25 of a 60 × 60
    render is lit by the ring. */
bool litAt (const juce::Image& image, float degrees)
{
    // Image y grows downwards, so the cosine is subtracted and the sine added. From the centre
    // (30, 30), 0 degrees gives pixel (30, 5), 6 degrees gives (32, 5) and -1.5 degrees gives (29,
    // 5).
    const auto a = degrees * juce::MathConstants<float>::pi / 180.0f;
    const auto x = (int) std::floor (30.0f + 25.0f * std::sin (a));
    const auto y = (int) std::floor (30.0f - 25.0f * std::cos (a));
    // The ring is swapped for solid white, so a covered pixel reads close to 255. Pixels at an
    // edge that are only partly covered may fall below 200 and then count as dark.
    return image.getPixelAt (x, y).getRed() > 200;
}

// Angles in lit must fall on the drawn arc and those in dark must miss it. An empty list asks for
// nothing, as in the full-circle row.
struct ArcRow
{
    double minimum, maximum, value;
    std::vector<float> lit, dark;
};

// A range of -100 to 100 draws its arc from 12 o'clock, and 0 to 1 draws it from the left end at
// -135 degrees. At the starting value a mark 5 degrees wide remains: value 0 in the first row
// covers -2.5 to 2.5, so 1.5 is lit and 6 is dark. At 100 the arc keeps the half mark behind its
// start, which is why -1.5 is still lit there.
TEST (TmvLookAndFeel, RotaryArcSampledFromRenders)
{
    const ArcRow rows[] = {
        { -100.0, 100.0, 0.0, { -1.5f, 0.0f, 1.5f }, { -6.0f, 6.0f, 90.0f } },
        { -100.0, 100.0, 100.0, { -1.5f, 0.0f, 90.0f, 133.0f }, { -6.0f, -90.0f } },
        { -100.0, 100.0, -100.0, { -133.0f, -90.0f, 1.5f }, { 6.0f, 90.0f } },
        { 0.0, 1.0, 0.0, { -133.0f, -131.0f }, { -128.0f, 0.0f } },
        { 0.0, 1.0, 1.0, { -133.0f, 0.0f, 133.0f }, {} },
    };
    TmvLookAndFeel lookAndFeel;
    // A transparent knob cannot cover the ring or add bright pixels of its own. Both swaps are
    // undone before the look and feel is destroyed, since locals go in reverse order.
    ImageSwap knob (knobImage, solid (60, 60, juce::Colours::transparentBlack));
    ImageSwap ring (knobRingImage, solid (60, 60, juce::Colours::white));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.minimum) + ".." + juce::String (row.maximum) + " at " + juce::String (row.value));
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        // The range has to come before the value: a new JUCE slider runs from 0 to 10 and would
        // clamp 100 to 10.
        slider.setRange (row.minimum, row.maximum);
        slider.setValue (row.value, juce::dontSendNotification);
        const auto image = tmvtest::renderComponent (slider, 60, 60);

        for (auto degrees : row.lit)
            EXPECT_TRUE (litAt (image, degrees)) << degrees << " degrees";
        for (auto degrees : row.dark)
            EXPECT_FALSE (litAt (image, degrees)) << degrees << " degrees";

        slider.setLookAndFeel (nullptr);
    }

    const auto degree = juce::MathConstants<float>::pi / 180.0f;
    // With true the 5 degrees are centred on the given angle, so 0 becomes -2.5 to 2.5. With false
    // they begin at it, so -135 becomes -135 to -130.
    const auto [from, to] = TmvLookAndFeel::rotaryArcAngles (0.0f, true);
    EXPECT_NEAR (from, -2.5f * degree, 1e-6f);
    EXPECT_NEAR (to, 2.5f * degree, 1e-6f);
    const auto [start, end] = TmvLookAndFeel::rotaryArcAngles (-135.0f * degree, false);
    EXPECT_NEAR (start, -135.0f * degree, 1e-6f);
    EXPECT_NEAR (end, -130.0f * degree, 1e-6f);
}

/** Leftmost and topmost opaque red pixel of a render. */
juce::Point<int> firstRedPixel (const juce::Image& image)
{
    // The pair (-1, -1) stands for no red at all. Callers compare with coordinates that are never
    // below 0, so a thumb that was not drawn cannot pass.
    juce::Point<int> found { -1, -1 };

    // Scans row by row and keeps only y. The break leaves the inner loop, and the found.y test in
    // the outer condition then ends the scan.
    for (int y = 0; y < image.getHeight() && found.y < 0; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 50)
            {
                found.y = y;
                break;
            }

    // A second scan, column by column, finds x. The two values may come from different pixels, but
    // for a filled rectangle they are its top left corner.
    for (int x = 0; x < image.getWidth() && found.x < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 50)
            {
                found.x = x;
                break;
            }

    return found;
}

// Draws both fader kinds at the two ends and the middle of their range, and works out where the
// thumb's corner should be from the slider's own layout and value position.
TEST (TmvLookAndFeel, ThumbPositions)
{
    TmvLookAndFeel lookAndFeel;
    // A null image paints nothing in JUCE, so with the tracks gone the red thumb is what the pixel
    // search finds.
    ImageSwap horizontalTrack (horizontalTrackImage, juce::Image());
    ImageSwap verticalTrack (verticalTrackImage, juce::Image());
    ImageSwap horizontalThumb (horizontalThumbImage, solid (52, 30, juce::Colours::red));
    ImageSwap verticalThumb (verticalThumbImage, solid (30, 54, juce::Colours::red));

    for (const double value : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (value);
        TmvHorizontalFader fader;
        fader.setLookAndFeel (&lookAndFeel);
        fader.setRange (0.0, 1.0);
        fader.setValue (value, juce::dontSendNotification);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setBounds (0, 0, 200, 44);
        const auto image = tmvtest::renderComponent (fader);
        const auto area = lookAndFeel.getSliderLayout (fader).sliderBounds;
        const auto position = fader.getPositionOfValue (value);
        // The corner lies 22 left of the value's position and 11 above the middle of the slider
        // area. For an area at y 0 with height 44 that is 22 - 11 = 11. The casts drop the
        // fraction.
        const auto expected = juce::Point<int> ((int) (position - 22.0f), (int) ((float) area.getHeight() * 0.5f + (float) area.getY() - 11.0f));
        // A thumb that starts left of or above the image is cut off there, so its first visible
        // pixel is at 0 and the expectation is raised to match.
        EXPECT_EQ (firstRedPixel (image), juce::Point<int> (juce::jmax (0, expected.x), juce::jmax (0, expected.y)));
        fader.setLookAndFeel (nullptr);

        juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        vertical.setLookAndFeel (&lookAndFeel);
        vertical.setRange (0.0, 1.0);
        vertical.setValue (value, juce::dontSendNotification);
        vertical.setBounds (0, 0, 40, 200);
        const auto verticalImage = tmvtest::renderComponent (vertical);
        const auto verticalArea = lookAndFeel.getSliderLayout (vertical).sliderBounds;
        const auto y = vertical.getPositionOfValue (value);
        // Here the value moves y and the middle of the area fixes x. For an area 40 wide, x is 20
        // - 12 = 8, and the top is 24 above the value's position.
        const auto expectedVertical = juce::Point<int> ((int) ((float) verticalArea.getWidth() * 0.5f - 12.0f), (int) (y - 24.0f));
        EXPECT_EQ (firstRedPixel (verticalImage), juce::Point<int> (juce::jmax (0, expectedVertical.x), juce::jmax (0, expectedVertical.y)));
        vertical.setLookAndFeel (nullptr);
    }
}

TEST (TmvLookAndFeel, PopupMenuBackgroundAndOutline)
{
    TmvLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        // The inner scope ends the graphics context before any pixel is read back.
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 20, 10, juce::PopupMenu::Options());
    }
    // Premultiplied storage rounds each channel by up to three levels over two layers.
    auto near = [] (juce::Colour a, juce::Colour b) {
        // The channel getters return bytes, which are promoted to int before the subtraction, so a
        // difference can go negative and std::abs sees it correctly.
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
               && std::abs (a.getBlue() - b.getBlue()) <= 3 && std::abs (a.getAlpha() - b.getAlpha()) <= 3;
    };
    // The middle shows the fill alone: dark grey at alpha 0xcc, which is 204 of 255 or 80 percent.
    EXPECT_TRUE (near (image.getPixelAt (10, 5), juce::Colour (0xcc232425))) << image.getPixelAt (10, 5).toString();
    // The corner also carries the outline, white at 0x33 or 20 percent laid over the fill, which
    // lifts the alpha from 204 to about 215.
    EXPECT_TRUE (near (image.getPixelAt (0, 0), juce::Colour (0xcc232425).overlaidWith (juce::Colour (0x33ffffff))))
        << image.getPixelAt (0, 0).toString();
}
} // namespace

namespace
{
/** The row as the preset browser draws it, and the text it should show drawn plainly. */
TEST (TmvLookAndFeel, FileBrowserRowShowsTheNameWithoutItsExtension)
{
    // clang-format off
    const std::pair<const char*, const char*> rows[] = {
        { "Strings.tmv2preset", "Strings" }, { "a.b.tmv2preset", "a.b" }, { "NoExtension", "NoExtension" },
    };
    // clang-format on
    TmvLookAndFeel lookAndFeel;
    // The thread is not started and no folder is scanned. The three objects exist because
    // drawFileBrowserRow takes a list component, and each refers to the one before it, so their
    // order matters.
    juce::TimeSliceThread thread ("unused");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);

    for (const auto& [file, shown] : rows)
    {
        for (const bool selected : { false, true })
        {
            juce::Image drawn (juce::Image::ARGB, 200, 20, true), expected (juce::Image::ARGB, 200, 20, true);
            {
                juce::Graphics g (drawn);
                // A size and a date are passed in although the expected image holds neither, so
                // drawing them would fail the comparison.
                lookAndFeel.drawFileBrowserRow (g, 200, 20, juce::File(), file, nullptr, "1 KB", "today", false,
                                                selected, 0, list);
            }
            {
                juce::Graphics g (expected);
                // Selection changes the text colour and nothing else: no highlight is painted
                // behind the expected text.
                g.setColour (selected ? accentColour : captionColour);
                g.setFont (getGuiFont().withHeight (14.0f));
                // The text area starts at 5 and ends at 194 of the 200 pixels. The final true
                // shortens a name that is too long with an ellipsis.
                g.drawText (shown, juce::Rectangle<int> (5, 2, 189, 18), juce::Justification::centredLeft, true);
            }
            EXPECT_EQ (tmvtest::matchingShare (drawn, expected, 0), 1.0) << file << (selected ? " selected" : "");
        }
    }
}
} // namespace

namespace
{
/** The label's own painting, without its children (the in-place editor). */
juce::Image drawnLabel (TmvLookAndFeel& lookAndFeel, juce::Label& label)
{
    // The image takes the label's size, so the label needs its bounds before this is called.
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    lookAndFeel.drawLabel (g, label);
    return image;
}

/** Whether any pixel of the image is not fully transparent. */
bool anythingDrawn (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}

TEST (TmvLookAndFeel, ALabelBeingEditedDrawsOnlyItsField)
{
    // The in-place editor takes the keyboard focus, which needs a window: the test process's own X display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    TmvLookAndFeel lookAndFeel;

    // The two names take different paths: "s" is the name createSliderTextBox gives its label, and
    // "caption" stands for any other label.
    for (const auto* name : { "s", "caption" })
    {
        SCOPED_TRACE (name);
        TmvLabel label;
        label.setLookAndFeel (&lookAndFeel);
        label.setName (name);
        label.setText ("12.5", juce::dontSendNotification);
        label.setBounds (0, 0, 60, 20);
        label.setVisible (true);
        // Visible and on the desktop, the label has a native window, without which the editor
        // could not take the focus.
        label.addToDesktop (0);

        // Taken before the editor opens, so that the last check proves the text is normally drawn
        // and the empty result is due to editing.
        const auto idle = drawnLabel (lookAndFeel, label);
        label.showEditor();
        ASSERT_TRUE (label.isBeingEdited());
        const auto editing = drawnLabel (lookAndFeel, label);

        juce::Image field (juce::Image::ARGB, 60, 20, true);
        {
            juce::Graphics g (field);
            drawInsetField (g, { 0, 0, 60, 20 }, true);
        }

        if (juce::String (name) == "s")
            EXPECT_EQ (tmvtest::matchingShare (editing, field, 0), 1.0) << "only the field, no text";
        else
            EXPECT_FALSE (anythingDrawn (editing)) << "nothing of its own";

        EXPECT_TRUE (anythingDrawn (idle)) << "the text shows while not editing";
        // True discards the editor's text. The setup is undone in reverse: the editor first, then
        // the window, then the look and feel.
        label.hideEditor (true);
        label.removeFromDesktop();
        label.setLookAndFeel (nullptr);
    }
}
} // namespace
