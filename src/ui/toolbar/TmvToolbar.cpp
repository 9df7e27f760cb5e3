/*
 * Places six buttons at the right end of a bar and turns their clicks into a fixed editor size,
 * the preferences toggle or the opening of the user guide. The guide's address goes to a
 * replaceable launcher, which answers through a callback, and a failure ends in an alert that
 * names where the guide lies. The default launcher keeps its BrowserLaunch in a member, because
 * that object goes on polling after the click has returned. The button tables in the constructor
 * and in resized pair with texts and positions by index, so their order must match.
 */
#include "ui/toolbar/TmvToolbar.h"

#include "ui/base/GuiResources.h"
#include "ui/toolbar/UserGuide.h"

namespace tmv
{
namespace
{
/** Eight teeth on a ring of radius 1 about the origin, with a round hole of radius 0.32. */
juce::Path makeGearOutline()
{
    constexpr int teeth = 8;
    constexpr float outer = 1.0f, inner = 0.74f, hole = 0.32f;
    const auto step = juce::MathConstants<float>::twoPi / (float) teeth;
    juce::Path gear;

    for (int i = 0; i < teeth; ++i)
    {
        // A tooth is 40 % of its step wide at the tip and rises over 15 % on either side.
        const auto start = (float) i * step;
        // With a step of 45 degrees, tooth 0 rises from 0 to 6.75, keeps its tip until 24.75 and
        // is down at 31.5; the line to the next tooth's start at 45 forms the gap.
        const float angles[] = { start, start + 0.15f * step, start + 0.55f * step, start + 0.7f * step };
        const float radii[] = { inner, outer, outer, inner };

        for (int k = 0; k < 4; ++k)
        {
            // Angle 0 points up and angles grow clockwise, since y runs downwards.
            const juce::Point<float> p (radii[k] * std::sin (angles[k]), -radii[k] * std::cos (angles[k]));

            if (i == 0 && k == 0)
                gear.startNewSubPath (p);
            else
                gear.lineTo (p);
        }
    }

    gear.closeSubPath();
    gear.addEllipse (-hole, -hole, 2.0f * hole, 2.0f * hole);
    // Even-odd filling leaves the hole open whichever way round the ellipse is drawn.
    gear.setUsingNonZeroWinding (false);
    return gear;
}
} // namespace

//==============================================================================
TmvToolbar::PreferencesSymbol::PreferencesSymbol() : outline (makeGearOutline())
{
    setName ("preferencesSymbol");
}

void TmvToolbar::PreferencesSymbol::paint (juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty() || outline.isEmpty())
        return;

    g.setColour (symbolColour);
    g.fillPath (outline);
}

void TmvToolbar::PreferencesSymbol::resized()
{
    // Each resize starts from the outline as last fitted; the fit only moves and scales evenly, so
    // repeated resizes do not distort the gear.
    outline.applyTransform (outline.getTransformToScaleToFit (getLocalBounds().toFloat(), true));
}

//==============================================================================
TmvToolbar::TmvToolbar (EditorContext& editorToWorkOn)
    : editor (editorToWorkOn),
      launcher ([this] (const juce::URL& address, BrowserLaunch::Done done) {
          // A new launch replaces one still being polled. The replaced one stops its timer and
          // never calls back, which the launcher's promise of at most one call allows.
          if (address.isLocalFile())
              browserLaunch = std::make_unique<BrowserLaunch> (BrowserLaunch::commandFor (address.getLocalFile()),
                                                               std::move (done));
          else
              done (address.launchInDefaultBrowser());
      }),
      documentationAddress (userGuideAddress())
{
    setName ("toolbar");
    const char* const texts[] = { "S", "M", "L", "XL", "?", "" };
    TmvButton* const buttons[] = { &sizeS, &sizeM, &sizeL, &sizeXL, &documentation, &preferences };

    for (int i = 0; i < 6; ++i)
    {
        addAndMakeVisible (buttons[i]);
        buttons[i]->addListener (this);
        buttons[i]->setButtonText (texts[i]);
    }

    preferences.setSymbolComponent (&symbol, buttonContentArea().reduced (3));
}

TmvToolbar::~TmvToolbar() = default;

juce::Rectangle<int> TmvToolbar::sizeOfButton (int index) noexcept
{
    const juce::Rectangle<int> sizes[] = { { 1200, 700 }, { 1350, 800 }, { 1500, 900 }, { 1600, 1000 } };
    // An index outside the table takes the nearest end: -1 gives the size of S and 9 that of XL.
    // Only width and height are given, so each rectangle lies at the origin.
    return sizes[juce::jlimit (0, 3, index)];
}

juce::Rectangle<int> TmvToolbar::getCaptionArea() const noexcept
{
    // Relies on resized having placed S: in a bar 1200 wide S starts at 1040 and the caption ends
    // at 1037.
    return getLocalBounds().withRight (sizeS.getX() - 3).withTop (5);
}

void TmvToolbar::resized()
{
    const auto w = getWidth();
    // Buttons are 25 wide and touch within a group; XL ends at w - 60 and "?" starts at w - 50,
    // which leaves a gap of 10. The gear ends at the right edge.
    const int xs[] = { w - 160, w - 135, w - 110, w - 85, w - 50, w - 25 };
    TmvButton* const buttons[] = { &sizeS, &sizeM, &sizeL, &sizeXL, &documentation, &preferences };

    for (int i = 0; i < 6; ++i)
        buttons[i]->setBounds (xs[i], 0, 25, 25);
}

void TmvToolbar::paint (juce::Graphics& g)
{
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (16.0f));
    g.drawText ("SCREEN SIZE", getCaptionArea(), juce::Justification::centredRight, false);
}

void TmvToolbar::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 4; ++i)
    {
        // The position in sizeButtons is also the index into sizeOfButton, so both must list the
        // sizes in the same order.
        if (button == sizeButtons[i])
        {
            // Exact sizes, past the editor's snapping; its layout stores them in 'UiSz'.
            editor.getEditorComponent().setSize (sizeOfButton (i).getWidth(), sizeOfButton (i).getHeight());
            return;
        }
    }

    if (button == &documentation)
        openDocumentation();
    else if (button == &preferences)
        editor.togglePreferences();
}

void TmvToolbar::setLauncher (Launcher newLauncher)
{
    launcher = std::move (newLauncher);
}

void TmvToolbar::setDocumentationAddress (const juce::URL& address)
{
    documentationAddress = address;
}

namespace
{
juce::String placeOf (const juce::URL& address)
{
    // A local file is shown as a plain path that can be pasted into a file manager, and another
    // address without its query parameters.
    return address.isLocalFile() ? address.getLocalFile().getFullPathName() : address.toString (false);
}
} // namespace

juce::String TmvToolbar::launchFailureMessage (const juce::URL& address)
{
    return "Couldn't open Web Browser\n\nThe documentation can be found at :\n" + placeOf (address);
}

juce::String TmvToolbar::missingGuideMessage (const juce::URL& address)
{
    return "Couldn't find the user guide\n\nIt belongs at :\n" + placeOf (address);
}

void TmvToolbar::openDocumentation()
{
    // A browser would only show an error page for a guide that is not there.
    if (documentationAddress.isLocalFile() && ! documentationAddress.getLocalFile().existsAsFile())
    {
        showDocumentationAlert (missingGuideMessage (documentationAddress));
        return;
    }

    // setLauncher accepts an empty function, and calling one would throw.
    if (launcher == nullptr)
    {
        showDocumentationAlert (launchFailureMessage (documentationAddress));
        return;
    }

    // The answer may come after the toolbar is gone, for instance when the editor was closed
    // meanwhile; the safe pointer is then null and no alert is shown.
    juce::Component::SafePointer<TmvToolbar> safe (this);
    // Copied, because setDocumentationAddress may change the member before the answer comes and
    // the alert must name the address that was tried.
    const auto address = documentationAddress;
    launcher (address, [safe, address] (bool shown) {
        if (safe != nullptr && ! shown)
            safe->showDocumentationAlert (launchFailureMessage (address));
    });
}

void TmvToolbar::showDocumentationAlert (const juce::String& message)
{
    editor.showAlert (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::NoIcon)
                          .withTitle ({})
                          .withMessage (message)
                          .withButton (TRANS ("OK")),
                      *this, {});
}
} // namespace tmv
