/*
 * Lays out and paints a settings panel and keeps its toggle in step with the shared settings. The
 * rows, fields and labels are derived from two boxes set in resized, so paint and the child
 * components share one geometry. A click goes through buttonClicked into the settings, and a
 * change message comes back through changeListenerCallback, which sets the toggle silently so that
 * the two cannot trigger each other. The settings may be null; otherwise they must outlive the
 * panel, which stays registered with them until its destructor.
 */
#include "ui/toolbar/TmvPreferences.h"

#include "state/TmvGlobalSettings.h"
#include "ui/base/GuiResources.h"
#include "ui/toolbar/UserGuide.h"

namespace tmv
{
namespace
{
const char* const morphingNote = "(This can cause CPU spikes during initialization)";

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height,
               juce::Justification justification)
{
    g.setFont (getGuiFont().withHeight (height));
    g.drawText (text, area, justification, false);
}

/** A row label, right-aligned in its area; one wider than the area ("ER Position Morphing" needs
    about 128 of its 122 pixels) is narrowed to fit instead of losing its last letters. */
void drawRowLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setFont (getGuiFont().withHeight (16.0f));
    // One line, squeezed to no less than 0.8 of its width; fitting 128 pixels into 122 needs about
    // 0.95.
    g.drawFittedText (text, area, juce::Justification::topRight, 1, 0.8f);
}
} // namespace

TmvPreferences::TmvPreferences (TmvGlobalSettings* settingsToUse) : settings (settingsToUse)
{
    setName ("preferences");
    // This calls resized at once, so the boxes and child positions are set before the children are
    // added.
    setSize (panelWidth, panelHeight);

    closeButton.setButtonText ("CLOSE");
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    morphingToggle.addListener (this);
    // The button flips its state before it calls buttonClicked, which can therefore store
    // getToggleState as the new value.
    morphingToggle.setClickingTogglesState (true);
    keepFocusOffWhenClicked ({ &morphingToggle });
    // The listener is already attached, so a notification here could write the value just read
    // back into the settings.
    morphingToggle.setToggleState (settings == nullptr || settings->getErMorphing(), juce::dontSendNotification);
    addAndMakeVisible (morphingToggle);

    supportLabel.setText (aboutSupportText(), juce::dontSendNotification);
    addAndMakeVisible (supportLabel);
    websiteLabel.setText (aboutWebsiteText(), juce::dontSendNotification);
    addAndMakeVisible (websiteLabel);

    if (settings != nullptr)
        settings->addChangeListener (this);
}

TmvPreferences::~TmvPreferences()
{
    // Without this the settings would later call a deleted panel.
    if (settings != nullptr)
        settings->removeChangeListener (this);
}

juce::Rectangle<int> TmvPreferences::row (juce::Rectangle<int> box, int index) noexcept
{
    // The first 22 pixels hold the box's heading, and the step of 26 leaves 4 between rows. The
    // audio box (10, 34, 580, 64) gives row 0 as (14, 56, 556, 22).
    return { box.getX() + 4, box.getY() + 22 + 26 * index, box.getWidth() - 24, 22 };
}

juce::Rectangle<int> TmvPreferences::labelArea (juce::Rectangle<int> r) noexcept
{
    return r.withWidth ((int) (r.getWidth() * 0.22));
}

juce::Rectangle<int> TmvPreferences::valueArea (juce::Rectangle<int> r) noexcept
{
    // For a row 556 wide the shift is 128 and the width 427, both truncated, so the area ends 1
    // pixel short of the row.
    return r.translated ((int) (r.getWidth() * 0.22 + 6), 0).withWidth ((int) (r.getWidth() * 0.78 - 6));
}

juce::Rectangle<int> TmvPreferences::valueLabelBounds (juce::Rectangle<int> r) noexcept
{
    return valueArea (r).translated (0, 1).reduced (6, 0);
}

void TmvPreferences::resized()
{
    const auto w = getWidth(), h = getHeight();
    closeButton.setTopLeftPosition (2, 1);
    audioBox = { 10, 34, w - 20, 64 };
    // At the panel height of 310 the box is 90 high and ends at 302, 8 pixels above the lower
    // edge.
    aboutBox = { 10, 212, w - 20, h - 220 };
    supportLabel.setBounds (valueLabelBounds (row (aboutBox, 0)));
    websiteLabel.setBounds (valueLabelBounds (row (aboutBox, 1)));
    morphingToggle.setTopLeftPosition (valueArea (row (audioBox, 0)).getPosition().translated (-2, 2));
}

void TmvPreferences::paint (juce::Graphics& g)
{
    g.setColour (overlayBackgroundColour);
    g.fillRect (g.getClipBounds());
    g.setColour (overlayOutlineColour);
    g.drawRect (getLocalBounds(), 1);

    // The three rectangles end at y = 34, 98 and 212: the audio box's top, its bottom and the
    // about box's top. The last one repeats numbers from resized, so the two must change together.
    drawSeparatorGroove (g, audioBox.translated (0, -audioBox.getHeight()));
    drawSeparatorGroove (g, audioBox);
    drawSeparatorGroove (g, { 10, 98, getWidth() - 20, 114 });
    drawOverlayTitle (g, "PREFERENCES", getLocalBounds());

    for (int i = 0; i < 2; ++i)
        drawInsetField (g, valueArea (row (aboutBox, i)), true);

    g.setColour (panelTextColour);
    const auto topLeft = juce::Justification::topLeft;
    drawText (g, "AUDIO", audioBox.translated (8, 4), 16.0f, topLeft);
    drawText (g, "ABOUT", aboutBox.translated (8, 4), 16.0f, topLeft);
    drawRowLabel (g, "ER Position Morphing", labelArea (row (audioBox, 0)).translated (0, 2));
    drawRowLabel (g, "Support", labelArea (row (aboutBox, 0)).translated (0, 2));
    drawRowLabel (g, "Website", labelArea (row (aboutBox, 1)).translated (0, 2));
    drawText (g, morphingNote, valueArea (row (audioBox, 0)).translated (16, 2), 13.0f, topLeft);
}

void TmvPreferences::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        setVisible (false);
    else if (button == &morphingToggle && settings != nullptr)
        settings->setErMorphing (morphingToggle.getToggleState());
}

void TmvPreferences::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (settings != nullptr)
        morphingToggle.setToggleState (settings->getErMorphing(), juce::dontSendNotification);
}
} // namespace tmv
