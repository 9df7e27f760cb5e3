/*
 * Gives the plugin's JUCE widgets their colours, fonts and drawing. The constructor loads the
 * shared GUI resources and fills the colour table; the framework then calls the overrides while it
 * builds, lays out and paints widgets. Some of them look colours up in that table, others use the
 * GUI constants and images directly. Slider text boxes tie several methods together:
 * createSliderTextBox names the label "s", and drawLabel and TmvLabel recognise it by that name.
 */
#include "ui/base/TmvLookAndFeel.h"

#include "ui/base/GuiResources.h"
#include "ui/base/TmvLabel.h"

namespace tmv
{
namespace
{
const juce::Colour transparent (0x00000000);

juce::Font guiFont (float height)
{
    return getGuiFont().withHeight (height);
}

bool isSliderTextBox (const juce::Label& label)
{
    return label.getName() == "s";
}
} // namespace

TmvLookAndFeel::TmvLookAndFeel()
{
    // Comes before the first request for a GUI font and before any widget can be drawn with the
    // images.
    loadGuiResources();
    comboBoxFont = guiFont (12.0f);

    // Must be set before the TextButton entry further down, which reads this id back through
    // findColour.
    setColour (buttonColourId, buttonColour);
    // Transparent entries leave the list without a fill or outline of its own, so whatever its
    // parent painted shows through.
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::outlineColourId, transparent);
    setColour (juce::ListBox::textColourId, lookAndFeelTextColour);
    // Scroll bars of lists and galleries: a thumb in the field outline's grey on a field-dark track.
    setColour (juce::ScrollBar::trackColourId, fieldBackgroundColour);
    setColour (juce::ScrollBar::thumbColourId, fieldOutlineColour);
    setColour (juce::Label::backgroundColourId, transparent);
    setColour (juce::Label::outlineColourId, transparent);
    setColour (juce::Label::textColourId, captionColour);
    setColour (juce::TextEditor::textColourId, lookAndFeelTextColour);
    setColour (juce::TextEditor::highlightedTextColourId, lookAndFeelTextColour);
    setColour (juce::TextEditor::highlightColourId, fieldOutlineColour);
    // No focus ring: a label's in-place editor should look like the label it covers.
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::CaretComponent::caretColourId, lookAndFeelTextColour);
    setColour (juce::ToggleButton::textColourId, lookAndFeelTextColour);
    setColour (juce::TextButton::buttonColourId, findColour (buttonColourId));
    setColour (juce::TextButton::buttonOnColourId, buttonOnColour);
    setColour (juce::TextButton::textColourOnId, lookAndFeelTextColour);
    setColour (juce::TextButton::textColourOffId, lookAndFeelTextColour);
    // Linear sliders and knobs are painted from images below, and those methods never read these
    // three colours.
    setColour (juce::Slider::trackColourId, transparent);
    setColour (juce::Slider::thumbColourId, transparent);
    setColour (juce::Slider::rotarySliderFillColourId, transparent);
    setColour (juce::Slider::textBoxTextColourId, sliderTextColour);
    setColour (juce::Slider::textBoxBackgroundColourId, fieldBackgroundColour);
    setColour (juce::Slider::textBoxOutlineColourId, fieldOutlineColour);
    setColour (juce::Slider::textBoxHighlightColourId, textHighlightColour);
    setColour (juce::AlertWindow::backgroundColourId, overlayBackgroundColour);
    setColour (juce::AlertWindow::textColourId, panelTextColour);
    setColour (juce::ComboBox::backgroundColourId, fieldBackgroundColour);
    setColour (juce::ComboBox::outlineColourId, fieldOutlineColour);
    setColour (juce::ComboBox::textColourId, lookAndFeelTextColour);
    // drawPopupMenuBackground fills with overlayBackgroundColour and does not read this entry. The
    // framework still looks at it to decide whether the menu's window is opaque, so its alpha
    // matters.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white.withAlpha (tmvAlpha (0.3f)));
    setColour (juce::PopupMenu::textColourId, captionColour);
    setColour (juce::PopupMenu::headerTextColourId, captionColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour.withAlpha (tmvAlpha (0.1f)));
    setColour (juce::PopupMenu::highlightedTextColourId, accentColour);
    setFileChooserColours();
}

void TmvLookAndFeel::setFileChooserColours()
{
    // The framework's own save dialog (no desktop dialog): its title as an alert's text, its
    // path box and file name as the editor's fields, its list and tree rows as the preset browser's.
    setColour (juce::FileChooserDialogBox::titleTextColourId, panelTextColour);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, fieldBackgroundColour);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, lookAndFeelTextColour);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, lookAndFeelTextColour);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, fieldBackgroundColour);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, lookAndFeelTextColour);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, textHighlightColour);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, captionColour);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, accentColour);
    setColour (juce::TreeView::linesColourId, fieldOutlineColour);
    setColour (juce::TreeView::selectedItemBackgroundColourId, textHighlightColour);
}

TmvLookAndFeel::~TmvLookAndFeel() = default;

// The GUI typeface replaces whatever family the font names, so text drawn by widgets without an
// override here matches too. The base class is asked only while there is no GUI typeface.
juce::Typeface::Ptr TmvLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = getGuiTypeface())
        return typeface;

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

// The button's height is ignored: text stays 12 high however tall the button is.
juce::Font TmvLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return comboBoxFont.withHeight (12.0f);
}

void TmvLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                    bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                    bool isMouseDown)
{
    // Track and thumb take the middle half of the bar's thickness, as the framework's thumb does.
    const auto bar = juce::Rectangle<int> (x, y, width, height).toFloat();
    // A vertical bar 16 wide gets an indent of 4 on each side, a track 8 wide and a corner radius
    // of 4, which makes the ends half circles.
    const auto indent = (float) (isScrollbarVertical ? width : height) * 0.25f;
    const auto track = isScrollbarVertical ? bar.reduced (indent, 0.0f) : bar.reduced (0.0f, indent);
    const auto corner = (isScrollbarVertical ? track.getWidth() : track.getHeight()) * 0.5f;

    g.setColour (scrollbar.findColour (juce::ScrollBar::trackColourId, true));
    g.fillRoundedRectangle (track, corner);

    // With no thumb to show, the empty track is still drawn.
    if (thumbSize <= 0)
        return;

    // The start position replaces the track's own y or x, so it counts in the same coordinates as
    // the bar's x and y, not from the start of the track.
    const auto thumb = isScrollbarVertical ? track.withY ((float) thumbStartPosition).withHeight ((float) thumbSize)
                                           : track.withX ((float) thumbStartPosition).withWidth ((float) thumbSize);
    const auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId, true);
    g.setColour (isMouseOver || isMouseDown ? colour.brighter (0.4f) : colour);
    g.fillRoundedRectangle (thumb, corner);
}

// Deliberately paints nothing: a slider text box's field is drawn by drawLabel, and a fill here
// would cover it while the value is edited.
void TmvLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void TmvLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                         const juce::String& filename, juce::Image*, const juce::String&,
                                         const juce::String&, bool, bool isItemSelected, int,
                                         juce::DirectoryContentsDisplayComponent&)
{
    // A row 200 wide and 20 high gives text from x 5, 189 wide, and from y 2, 18 high.
    const auto area = juce::Rectangle<int> (1, 0, width - 3, height).reduced (4, 0).withTrimmedTop (2);
    // Only the last extension is cut: "a.b.c" shows as "a.b", and a name without a dot is shown
    // whole. The icon, size and date passed in are not drawn.
    const auto dot = filename.lastIndexOfChar ('.');
    const auto text = dot >= 0 ? filename.substring (0, dot) : filename;

    g.setColour (isItemSelected ? accentColour : captionColour);
    g.setFont (guiFont (14.0f));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

juce::Font TmvLookAndFeel::getAlertWindowMessageFont()
{
    return guiFont (16.0f);
}

juce::Font TmvLookAndFeel::getAlertWindowFont()
{
    return guiFont (12.0f);
}

void TmvLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (overlayBackgroundColour.withAlpha (tmvAlpha (0.8f)));
    g.fillRect (0, 0, width, height);
    // The outline follows the fill, which covers the same edge pixels.
    g.setColour (overlayOutlineColour);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font TmvLookAndFeel::getPopupMenuFont()
{
    return guiFont (14.0f);
}

juce::Font TmvLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return comboBoxFont;
}

// Draws a label in one of two styles, chosen by its name: a slider text box gets an inset field
// and 14 high text, any other label bare text 16 high.
void TmvLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto textBox = isSliderTextBox (label);

    // Drawn before the editing check, so the field stays visible behind the open editor.
    if (textBox)
        drawInsetField (g, label.getLocalBounds(), true);

    // The editor is a child that shows the text itself; drawing it here as well would show it
    // twice.
    if (label.isBeingEdited())
        return;

    // With false, a colour comes from the label itself or else its look and feel; parent
    // components are not asked.
    g.setColour (label.findColour (juce::Label::textColourId, false));
    g.setFont (guiFont (textBox ? 14.0f : 16.0f));
    // The area keeps the full height but starts 2 lower, so vertically centred text moves down by
    // 2: in a label 20 high its middle is at 12 instead of 10.
    const juce::Rectangle<int> area (0, 2, label.getWidth(), label.getHeight());

    // A value wider than its field is squeezed inside the field's side borders, as it is edited.
    if (textBox)
        drawFittedLine (g, label.getText(), area.reduced (TmvLabel::textBoxBorder, 0), label.getJustificationType());
    else
        g.drawText (label.getText(), area, label.getJustificationType(), false);
}

juce::Font TmvLookAndFeel::getLabelFont (juce::Label&)
{
    return guiFont (16.0f);
}

void TmvLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                 float, juce::Slider::SliderStyle style, juce::Slider&)
{
    // clang-format off
    const juce::Image* image = style == juce::Slider::LinearHorizontal ? &horizontalTrackImage
                             : style == juce::Slider::LinearVertical   ? &verticalTrackImage
                                                                       : nullptr;
    // clang-format on

    if (image == nullptr || ! image->isValid())
        return;

    // Centres the track image in the slider area and drops the fraction: an image 41 wide in an
    // area 100 wide at x 0 starts at 29, not 29.5. An image larger than the area hangs over on
    // both sides.
    drawGuiImage (g, *image, (int) ((float) (width - image->getWidth()) * 0.5f + (float) x),
                  (int) ((float) (height - image->getHeight()) * 0.5f + (float) y));
}

// Places the thumb image by its top left corner. In an area 40 by 40 at y 0 with sliderPos 100,
// the horizontal thumb goes to (78, 9) and the vertical one to (8, 76). Other styles get no thumb.
void TmvLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float, float, juce::Slider::SliderStyle style, juce::Slider&)
{
    // The horizontal thumb sits 22 pixels left of the value position and 11 above the middle.
    if (style == juce::Slider::LinearHorizontal)
        drawGuiImage (g, horizontalThumbImage, (int) (sliderPos - 22.0f), (int) ((float) height * 0.5f + (float) y - 11.0f));
    else if (style == juce::Slider::LinearVertical)
        drawGuiImage (g, verticalThumbImage, (int) ((float) width * 0.5f - 12.0f), (int) (sliderPos - 24.0f));
    juce::ignoreUnused (x);
}

// The framework shortens the slider's travel by this much at both ends. For a horizontal slider 25
// exceeds the 22 pixels the thumb image reaches left of its position, so the image is not cut off
// at the minimum. Changing the thumb offsets means checking these values as well.
int TmvLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    return slider.getSliderStyle() == juce::Slider::LinearHorizontal ? 25 : 22;
}

// Start and end angle of the lit part of the knob's ring, in radians clockwise from the top. a is
// the pointer's angle, from -135 to 135 degrees.
std::pair<float, float> TmvLookAndFeel::rotaryArcAngles (float a, bool symmetricRange) noexcept
{
    const auto degree = juce::MathConstants<float>::pi / 180.0f;

    // A symmetric range lights up from the top towards the pointer. The limits of 2.5 degrees keep
    // a sliver 5 degrees wide at the centre: a pointer at 0 gives -2.5 to 2.5, one at 45 gives
    // -2.5 to 45, one at -90 gives -90 to 2.5.
    if (symmetricRange)
        return { juce::jmin (a, -2.5f * degree), juce::jmax (a, 2.5f * degree) };

    // Any other range lights up from the left stop. At the minimum the arc still runs from -135 to
    // -130 degrees, so the ring is never wholly dark.
    return { -135.0f * degree, juce::jmax (a, -130.0f * degree) };
}

// Paints in layers: knob image, pointer, then the ring image clipped to a pie slice that ends at
// the pointer. The images go to (0, 0) and the pointer turns about (30, 30), so the pie shares
// that centre when the area passed in is, for example, 0, 0, 60, 60.
void TmvLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPosProportional, float, float, juce::Slider& slider)
{
    const auto pi = juce::MathConstants<float>::pi;
    drawGuiImage (g, knobImage, 0, 0);

    juce::Path pointer;
    // Upright pointer centred on x 30, from y 16 to 24, above the pivot. The outline is the same
    // shape grown by half a pixel on each side, and both take the same rotation so they stay
    // aligned.
    pointer.addRoundedRectangle (29.5f, 16.0f, 1.0f, 8.0f, 0.5f);
    juce::Path outline;
    outline.addRoundedRectangle (29.0f, 15.5f, 2.0f, 9.0f, 1.0f);

    // Maps the proportion to a sweep of 270 degrees: 0 gives -135, 0.5 gives 0 (straight up) and 1
    // gives 135. The slider's own start and end angles are not used.
    const auto angle = sliderPosProportional * 1.5f * pi - 0.75f * pi;
    const auto rotation = juce::AffineTransform::rotation (angle, 30.0f, 30.0f);
    pointer.applyTransform (rotation);
    outline.applyTransform (rotation);

    g.setColour (juce::Colour (0xfffbff43));
    g.fillPath (pointer);
    g.setColour (juce::Colour (0xfff4802a).withAlpha (tmvAlpha (0.5f)));
    g.strokePath (outline, juce::PathStrokeType (0.6f));

    // A range of -12 to 12 counts as symmetric, 0 to 10 or -12 to 6 does not.
    const auto symmetric = slider.getMinimum() == -slider.getMaximum();
    const auto [from, to] = rotaryArcAngles (angle, symmetric);

    juce::Path segment;
    segment.addPieSegment ((float) x, (float) y, (float) width, (float) height, from, to, 0.0f);

    // Restores the clip region and opacity on return, so the slice does not limit later drawing.
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (segment);
    // The outline's translucent colour is still current, and JUCE draws images with the current
    // opacity; without this the ring could come out faded.
    g.setOpacity (1.0f);
    drawGuiImage (g, knobRingImage, 0, 0);
}

// The slider takes ownership of the returned button.
juce::Button* TmvLookAndFeel::createSliderButton (juce::Slider&, bool isIncrement)
{
    return new juce::TextButton (isIncrement ? "+" : "-");
}

juce::Label* TmvLookAndFeel::createSliderTextBox (juce::Slider&)
{
    auto* label = new TmvLabel();
    // This name is a switch, not a caption: without it the label loses its inset field, the
    // squeezed text, the editor's side borders and the reading of a decimal comma.
    label->setName ("s");
    // Colours set on the label itself take precedence over the look and feel's entries for the
    // same ids.
    label->setColour (juce::TextEditor::textColourId, valueTextColour);
    label->setColour (juce::TextEditor::highlightedTextColourId, valueTextColour);
    label->setColour (juce::Label::textColourId, valueTextColour);
    label->setJustificationType (juce::Justification::centred);
    // A single click does not open the editor, a double click does, and losing the focus keeps the
    // typed text instead of discarding it.
    label->setEditable (false, true, false);
    return label;
}
} // namespace tmv
