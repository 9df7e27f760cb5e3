#pragma once

#include "ui/base/TmvLabel.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class TmvGlobalSettings;

/** The 600 × 310 preferences overlay: CLOSE, the AUDIO box with the "ER Position Morphing"
    toggle and the ABOUT box with the support and website rows. The toggle writes the global
    settings and follows their change messages, so a change made in another editor shows here
    without being written again. Message thread. */
class TmvPreferences : public juce::Component,
                       public juce::Button::Listener,
                       private juce::ChangeListener
{
public:
    /** Builds the panel on the settings (none: the toggle shows on and writes nothing). */
    explicit TmvPreferences (TmvGlobalSettings* settings);
    ~TmvPreferences() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** CLOSE hides the panel; the toggle stores its new state in the settings. */
    void buttonClicked (juce::Button* button) override;

    /** Row i of a box: (x + 4, y + 22 + 26 i, w − 24, 22). */
    static juce::Rectangle<int> row (juce::Rectangle<int> box, int index) noexcept;
    /** The row's first 22 % (truncated), where its label stands. */
    static juce::Rectangle<int> labelArea (juce::Rectangle<int> row) noexcept;
    /** The rest of the row after the label and a gap of 6. */
    static juce::Rectangle<int> valueArea (juce::Rectangle<int> row) noexcept;
    /** The value area moved down by 1 and reduced by 6 on both sides. */
    static juce::Rectangle<int> valueLabelBounds (juce::Rectangle<int> row) noexcept;

    juce::Rectangle<int> getAudioBox() const noexcept { return audioBox; }
    juce::Rectangle<int> getAboutBox() const noexcept { return aboutBox; }
    TmvButtonLarge& getCloseButton() noexcept { return closeButton; }
    TmvToggleButton& getMorphingToggle() noexcept { return morphingToggle; }
    TmvLabel& getSupportLabel() noexcept { return supportLabel; }
    TmvLabel& getWebsiteLabel() noexcept { return websiteLabel; }

    static constexpr int panelWidth = 600, panelHeight = 310;

private:
    /** The settings changed (here or in another editor): show their value, write nothing. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    TmvGlobalSettings* settings = nullptr;
    TmvButtonLarge closeButton;
    TmvToggleButton morphingToggle;
    TmvLabel supportLabel;
    TmvLabel websiteLabel;
    juce::Rectangle<int> audioBox, aboutBox;

    JUCE_DECLARE_NON_COPYABLE (TmvPreferences)
};
} // namespace tmv
