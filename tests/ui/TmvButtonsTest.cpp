/*
 * Tests the look and behaviour of the small widgets: buttons, label editors and faders. Button
 * states are checked pixel by pixel, with the shared images swapped for flat colours so that each
 * expected colour can be computed by overlaying tints. Other tests check default sizes, arrow
 * geometry, mouse clicks, editor fonts and the level fader's settings directly. The last one
 * renders the widgets together on a sheet and compares it with a stored picture, which relies on
 * the swapped images having been put back.
 */
#include "support/UiRender.h"

#include "ui/base/GuiResources.h"
#include "ui/base/TmvLabel.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/widgets/LevelFader.h"
#include "ui/widgets/TmvButtons.h"
#include "ui/widgets/TmvHorizontalFader.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
// Replaces a shared image with a flat colour for the lifetime of this object. It must outlive
// every paint that should see the replacement.
struct ImageSwap
{
    // juce::Image is a reference-counted handle, so saved keeps the original pixels alive while
    // the slot points elsewhere. The colour is painted into a new image and does not touch the
    // original.
    ImageSwap (juce::Image& slotToUse, int w, int h, juce::Colour colour) : slot (slotToUse), saved (slotToUse)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        slot = image;
    }
    ~ImageSwap() { slot = saved; }
    juce::Image& slot;
    juce::Image saved;
};

/** Renders a button in a state through the paint entry the framework uses. */
juce::Image paintInState (juce::Button& button, bool on, bool over, bool down)
{
    // The toggle state is stored in the button, whereas over and down go straight to paintButton,
    // so no mouse events are needed. paintButton is protected; Access re-exposes it so its address
    // can be taken, and the call through that pointer still dispatches virtually to the concrete
    // button.
    button.setToggleState (on, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    struct Access : juce::Button
    {
        using juce::Button::paintButton;
    };
    (button.*(&Access::paintButton)) (g, over, down);
    return image;
}

// Distinct opaque colours, so a sampled pixel tells which background image was drawn.
constexpr juce::uint32 upArgb = 0xff102030, downArgb = 0xff405060, largeArgb = 0xff203040;

juce::Colour over (juce::uint32 base, juce::Colour layer)
{
    return juce::Colour (base).overlaidWith (layer);
}

// Passes the alpha through tmvAlpha, so expected overlays get the same conversion the theme helper
// gives.
juce::Colour whiteAt (float alpha)
{
    return juce::Colours::white.withAlpha (tmvAlpha (alpha));
}

struct StateRow
{
    const char* name;
    // A factory rather than a finished button, so each row paints a new one with no state left
    // from the row before.
    std::function<std::unique_ptr<juce::Button>()> make;
    bool on, over, down;
    juce::Point<int> at;
    juce::Colour expected;
};

// Allows a difference of 1 in each channel, alpha included, to absorb rounding when translucent
// layers are blended.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
           && std::abs (a.getBlue() - b.getBlue()) <= 1 && std::abs (a.getAlpha() - b.getAlpha()) <= 1;
}

TEST (TmvButtons, StateTable)
{
    // These swaps stay in place until the test ends, so all rows paint with the flat images.
    ImageSwap up (buttonUpImage, 29, 29, juce::Colour (upArgb));
    ImageSwap down (buttonDownImage, 29, 29, juce::Colour (downArgb));
    ImageSwap large (buttonLargeImage, 70, 29, juce::Colour (largeArgb));
    // Fully transparent symbols add nothing, which leaves the background readable in the on/off
    // rows.
    ImageSwap onSymbol (onSymbolImage, 29, 29, juce::Colours::transparentBlack);
    ImageSwap offSymbol (offSymbolImage, 29, 29, juce::Colours::transparentBlack);
    ImageSwap toggleOn (toggleOnImage, 16, 16, juce::Colour (0xff00ff00));
    ImageSwap toggleOff (toggleOffImage, 16, 16, juce::Colour (0xff0000ff));

    auto plain = [] { return std::make_unique<TmvButton>(); };
    auto mute = [] { return std::make_unique<TmvMuteButton>(); };
    auto solo = [] { return std::make_unique<TmvSoloButton>(); };
    auto onOff = [] { return std::make_unique<TmvOnOffButton>(); };
    auto toggle = [] { return std::make_unique<TmvToggleButton>(); };
    auto largeButton = [] { return std::make_unique<TmvButtonLarge>(); };
    // The hover overlay covers only the content area: (4, 4) receives it, while (1, 1) in the
    // border keeps the plain image colour.
    const juce::Point<int> inside (4, 4), outside (1, 1);
    // The on tints are the off tints with a stronger alpha, 0x17 to 0x25 here and 0x1e to 0x30 for
    // solo. These are the same pairs strengthenedAlpha is tested with below.
    const auto muteTint = juce::Colour (0x17ff0000), muteOn = juce::Colour (0x25ff0000);
    const auto soloTint = juce::Colour (0x1ec28a12), soloOn = juce::Colour (0x30c28a12);

    // Plain and on/off buttons show the down image only while pressed; mute and solo show it when
    // on as well. Overlay order matters: a hovered mute button that is on gets its red tint first
    // and the white layer above it. The toggle is sampled at its centre (8, 8) for the dot, and at
    // (1, 1) to show that the dot leaves the corner alone.
    const StateRow rows[] = {
        { "button up", plain, false, false, false, inside, juce::Colour (upArgb) },
        { "button on, not pressed: up image", plain, true, false, false, inside, juce::Colour (upArgb) },
        { "button hovered", plain, false, true, false, inside, over (upArgb, whiteAt (0.1f)) },
        { "button hover outside content", plain, false, true, false, outside, juce::Colour (upArgb) },
        { "button pressed", plain, false, true, true, inside, over (downArgb, whiteAt (0.1f)) },
        { "mute off", mute, false, false, false, inside, over (upArgb, muteTint) },
        { "mute on: down image", mute, true, false, false, inside, over (downArgb, muteOn) },
        { "mute pressed", mute, false, false, true, inside, over (downArgb, muteTint) },
        { "mute hovered on", mute, true, true, false, inside, over (downArgb, muteOn).overlaidWith (whiteAt (0.1f)) },
        { "solo off", solo, false, false, false, inside, over (upArgb, soloTint) },
        { "solo on", solo, true, false, false, inside, over (downArgb, soloOn) },
        { "on/off pressed", onOff, true, false, true, inside, juce::Colour (downArgb) },
        { "on/off on, released", onOff, true, false, false, inside, juce::Colour (upArgb) },
        { "toggle on", toggle, true, false, false, { 8, 8 }, juce::Colour (0xff00ff00) },
        { "toggle off hovered", toggle, false, true, false, { 8, 8 }, over (0xff0000ff, whiteAt (0.2f)) },
        { "toggle pressed", toggle, false, true, true, { 8, 8 }, over (0xff0000ff, whiteAt (0.4f)) },
        { "toggle dot only in its circle", toggle, false, true, true, { 1, 1 }, juce::Colour (0xff0000ff) },
        { "large hovered", largeButton, false, true, false, { 10, 4 }, over (largeArgb, whiteAt (0.1f)) },
        { "large pressed, mouse away", largeButton, false, false, true, { 10, 4 }, over (largeArgb, whiteAt (0.2f)) },
        { "large on", largeButton, true, false, false, { 10, 4 }, over (largeArgb, accentColour.withAlpha (tmvAlpha (0.5f))) },
    };

    for (const auto& row : rows)
    {
        auto button = row.make();
        const auto image = paintInState (*button, row.on, row.over, row.down);
        const auto actual = image.getPixelAt (row.at.x, row.at.y);
        EXPECT_TRUE (near (actual, row.expected)) << row.name << ": got " << actual.toString() << ", want "
                                                  << row.expected.toString();
    }
}

TEST (TmvButtons, SizesAndStrengthenedAlpha)
{
    EXPECT_EQ (TmvButton().getBounds(), juce::Rectangle<int> (0, 0, 29, 29));
    EXPECT_EQ (TmvToggleButton().getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
    EXPECT_EQ (TmvButtonLarge().getBounds(), juce::Rectangle<int> (0, 0, 70, 29));
    EXPECT_EQ (TmvMuteButton().getBounds(), juce::Rectangle<int> (0, 0, 29, 29));
    EXPECT_EQ (TmvHorizontalFader().getBounds(), juce::Rectangle<int> (0, 0, 100, 44));
    // The three results fit a factor of 1.6 with rounding and a cap: 23 becomes 36.8 and so 37, 30
    // becomes 48, and 200 would become 320 but stops at 255.
    EXPECT_EQ (strengthenedAlpha (0x17), 0x25);
    EXPECT_EQ (strengthenedAlpha (0x1e), 0x30);
    EXPECT_EQ (strengthenedAlpha (200), 255);
}

// Directions 0 to 3 mean up, down, right and left, with y growing downwards as on screen. The row
// with 9 expects a value outside that range to point down.
TEST (TmvButtons, ArrowsPointTheirWay)
{
    // Tip of the arrow: the vertex farthest along the pointing direction.
    // clang-format off
    const std::pair<int, juce::Point<float>> rows[] = {
        { 0, { 0.0f, -1.0f } }, { 1, { 0.0f, 1.0f } }, { 2, { 1.0f, 0.0f } }, { 3, { -1.0f, 0.0f } }, { 9, { 0.0f, 1.0f } },
    };
    // clang-format on

    for (const auto& [direction, pointing] : rows)
    {
        TmvArrowButton arrow (direction);
        const auto box = arrow.getArrow().getBounds();
        // The triangle spans 1 along its direction and 1 across; its centroid lies a third from the base.
        juce::Path::Iterator it (arrow.getArrow());
        juce::Point<float> centroid;
        int n = 0;
        // Averages only the points that start or extend the outline; a close element carries no
        // vertex of its own and would distort the mean.
        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            {
                centroid += { it.x1, it.y1 };
                ++n;
            }
        centroid /= (float) n;
        // For an upward triangle with corners (0, 1), (1, 1) and (0.5, 0), the centroid is (0.5,
        // 0.67) and the box centre (0.5, 0.5). The shift of 0.17 points down to the base, so
        // negating it gives (0, -0.17). Its product with (0, -1) is 0.17, above the 0.1 limit; a
        // wrong direction gives zero or less.
        const auto centre = box.getCentre();
        const auto towards = (centroid - centre) * -1.0f;   // the tip lies opposite the centroid's shift
        EXPECT_GT (towards.x * pointing.x + towards.y * pointing.y, 0.1f) << "direction " << direction;
    }
}

TEST (TmvButtons, SymbolComponentSitsInItsAreaAndForwardsClicks)
{
    TmvButton button;
    juce::Component symbol;
    button.setSymbolComponent (&symbol, { 6, 6, 15, 15 });
    EXPECT_EQ (symbol.getParentComponent(), &button);
    EXPECT_EQ (symbol.getBounds(), juce::Rectangle<int> (6, 6, 15, 15));
    EXPECT_TRUE (symbol.isVisible());
    // The symbol is a local of this test, so the button has to let go of it and drop it as a child
    // before it goes out of scope.
    button.setSymbolComponent (nullptr, {});
    button.removeChildComponent (&symbol);
}

TEST (TmvButtons, MouseClicksToggleThroughJuceButtonLogic)
{
    TmvToggleButton toggle;
    // A juce::Button does not flip its toggle state on a click unless this is set.
    toggle.setClickingTogglesState (true);
    // A hidden juce::Button falls back to its normal state, so isDown below would fail without
    // this.
    toggle.setVisible (true);
    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };
    tmvtest::MouseDriver mouse (toggle);

    mouse.down ({ 8.0f, 8.0f });
    EXPECT_TRUE (toggle.isDown());
    // The click and the toggle take effect on release, which is why the state and count are read
    // after this line.
    mouse.up ({ 8.0f, 8.0f });
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);

    mouse.down ({ 8.0f, 8.0f });
    mouse.up ({ 8.0f, 8.0f });
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (clicks, 2);
}

// The component name picks the editor's text height and border, while the typeface stays that of
// the GUI font. The editor is created directly, without opening it on screen.
TEST (TmvLabel, EditorFonts)
{
    TmvLookAndFeel lookAndFeel;
    struct Row
    {
        const char* name;
        float height;
        juce::BorderSize<int> border;
    };
    const Row rows[] = { { "s", 14.0f, { 2, 3, 0, 3 } }, { "caption", 16.0f, { 2, 0, 0, 0 } } };

    for (const auto& row : rows)
    {
        TmvLabel label;
        label.setLookAndFeel (&lookAndFeel);
        label.setName (row.name);
        label.setText ("12.5", juce::dontSendNotification);
        label.setSize (60, 20);
        struct Access : TmvLabel
        {
            using TmvLabel::createEditorComponent;
        };
        // The caller owns the editor this returns. Declared after the label, the pointer is also
        // destroyed before it.
        std::unique_ptr<juce::TextEditor> editor ((label.*(&Access::createEditorComponent))());
        ASSERT_NE (editor, nullptr) << row.name;
        EXPECT_FLOAT_EQ (editor->getFont().getHeight(), row.height) << row.name;
        EXPECT_EQ (editor->getBorder(), row.border) << row.name;
        EXPECT_EQ (editor->getFont().getTypefaceName(), getGuiFont().getTypefaceName()) << row.name;
        label.setLookAndFeel (nullptr);
    }
}

TEST (LevelFader, SharedSetting)
{
    juce::Slider slider;
    setUpLevelFader (slider);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getMinimum(), -100.0);
    EXPECT_EQ (slider.getMaximum(), 12.0);
    EXPECT_EQ (slider.getInterval(), 0.1);
    // A skew above 1 gives more travel to the top of the range. At 0 db the linear proportion is
    // 100 / 112, about 0.89; raised to 2.2 it becomes about 0.78, leaving over a fifth of the
    // track for the 12 db above.
    EXPECT_DOUBLE_EQ (slider.getSkewFactor(), 2.2);
    EXPECT_EQ (slider.getTextValueSuffix(), "db");
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (slider.getTextBoxWidth(), 46);
    EXPECT_EQ (slider.getTextBoxHeight(), 20);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
}

/** Every button state, knobs and faders on one sheet. */
class WidgetSheet : public juce::Component
{
public:
    WidgetSheet()
    {
        // Set before any child is added, so that children can find it through their parent.
        setLookAndFeel (&lookAndFeel);
        int x = 10;

        // One column per state: 0 is normal, 1 on, 2 hovered, 3 on and held down. Columns start at
        // x = 10, 90, 170 and 250.
        for (int state = 0; state < 4; ++state)
        {
            // Captures x and state by reference, so each call uses their current values. Ownership
            // moves into the vector last, after the button has been placed and shown.
            auto add = [&] (std::unique_ptr<juce::Button> b, int y, const juce::String& text) {
                b->setButtonText (text);
                b->setTopLeftPosition (x, y);
                b->setToggleState (state == 1 || state == 3, juce::dontSendNotification);
                addAndMakeVisible (*b);    // (showing a button updates its state from the mouse)
                if (state >= 2)
                    b->setState (state == 2 ? juce::Button::buttonOver : juce::Button::buttonDown);
                buttons.push_back (std::move (b));
            };
            add (std::make_unique<TmvButton>(), 10, "A");
            add (std::make_unique<TmvMuteButton>(), 45, "M");
            add (std::make_unique<TmvSoloButton>(), 80, "S");
            add (std::make_unique<TmvOnOffButton>(), 115, {});
            add (std::make_unique<TmvToggleButton>(), 150, {});
            // The loop index also serves as the arrow's direction, so the four columns show all
            // four directions.
            add (std::make_unique<TmvArrowButton> (state), 175, {});
            buttons.back()->setSize (16, 16);
            x += 80;
            // Added after x has moved on, so the large buttons start at 90, 170, 250 and 330, one
            // column to the right of the others.
            add (std::make_unique<TmvButtonLarge>(), 200, "LARGE");
        }

        for (int i = 0; i < 3; ++i)
        {
            auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            // The first knob has a range around zero and sits at 40; the other two run from 0 to
            // 1, at the minimum and at 0.7. The range must come before the value, since a slider
            // limits values to its current range and 40 would not fit the default one.
            knob->setRange (i == 0 ? -100.0 : 0.0, i == 0 ? 100.0 : 1.0);
            // clang-format off
            knob->setValue (i == 0 ? 40.0 : i == 1 ? 0.0 : 0.7, juce::dontSendNotification);
            // clang-format on
            knob->setBounds (340 + i * 70, 10, 60, 60);
            addAndMakeVisible (*knob);
            sliders.push_back (std::move (knob));
        }

        auto fader = std::make_unique<TmvHorizontalFader>();
        fader->setRange (-20.0, 20.0, 0.1);
        fader->setValue (5.0, juce::dontSendNotification);
        fader->setTopLeftPosition (340, 90);
        addAndMakeVisible (*fader);
        sliders.push_back (std::move (fader));

        auto level = std::make_unique<juce::Slider>();
        setUpLevelFader (*level);
        level->setValue (-6.0, juce::dontSendNotification);
        level->setBounds (470, 80, 60, 200);
        addAndMakeVisible (*level);
        sliders.push_back (std::move (level));
        // Widgets built before they had a parent made their parts with the default look and
        // feel; the editor's containers send the same change to their new content.
        sendLookAndFeelChange();
        setSize (560, 290);
    }

    // The widgets go first, while the look and feel they use still exists. The sheet must then
    // drop its own pointer, because the lookAndFeel member is destroyed before the Component base
    // class.
    ~WidgetSheet() override
    {
        sliders.clear();
        buttons.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2b2d)); }

private:
    // Declared before the widget lists, so it is constructed before them and destroyed after them.
    TmvLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::Button>> buttons;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
};

// Any change to a position, value or colour in the sheet alters the rendering, so the stored
// picture has to be renewed with it.
TEST (WidgetSheet, Golden)
{
    WidgetSheet sheet;
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (sheet), "widget-sheet");
}
} // namespace
