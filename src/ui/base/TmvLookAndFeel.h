#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The editor's look: the built-in typeface for every text, image sliders and knobs, a fixed
    colour table for JUCE's standard widgets and a few drawing overrides. Its construction loads the
    process-wide images and typeface when they are not loaded yet. Message thread. */
class TmvLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** Colour id of the look and feel's own button colour. */
    static constexpr int buttonColourId = 0xdf0001;

    /** Loads the resources, makes the combo-box font and sets the colour table. */
    TmvLookAndFeel();
    ~TmvLookAndFeel() override;

    /** The built-in typeface for every font (null only when it could not be loaded). */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    /** A rounded track in the scroll bar's track colour and over it a filled thumb in its thumb
        colour, lighter while the mouse is over it or drags it. */
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    /** Text editors are transparent: their owner draws the field behind them. */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** The file name without its extension in the accent colour when selected; no icon, size or date. */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    /** Overlay background at 0.8 with a 1-pixel outline. */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** Slider text boxes ("s") on an inset field; no text while editing. */
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    /** The track image centred in the slider's area. */
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    /** The thumb image at the value position. */
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    /** Knob image, pointer and the lit ring shown through the value arc. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    /** A TmvLabel named "s", centred, edited on double click. */
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The value arc's start and end angles (radians, clockwise from 12 o'clock) for a pointer angle. */
    static std::pair<float, float> rotaryArcAngles (float pointerAngle, bool symmetricRange) noexcept;

private:
    /** The colours of the framework's file chooser dialog, file browser, file list and tree. */
    void setFileChooserColours();

    juce::Font comboBoxFont;

    JUCE_DECLARE_NON_COPYABLE (TmvLookAndFeel)
};
} // namespace tmv
