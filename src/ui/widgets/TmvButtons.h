#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace tmv
{
// The editor's image buttons. Each adds only its painting and its fixed size (given with setSize,
// keeping the position) to juce::Button; clicking, toggling, listeners and tooltips belong to the
// panel that owns the button. A button is "on" when its toggle state is set. Message thread.

/** 29 × 29 button: up or down image, hover highlight, its text in the accent colour when on; an
    optional symbol component drawn on top. */
class TmvButton : public juce::Button
{
public:
    TmvButton();
    ~TmvButton() override;

    /** Adds the component (not owned) as the button's visible symbol in the area; clicks on it
        reach the button. */
    void setSymbolComponent (juce::Component* symbol, juce::Rectangle<int> area);

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Component::SafePointer<juce::Component> symbol;    // may go before the button

    JUCE_DECLARE_NON_COPYABLE (TmvButton)
};

/** 16 × 16 toggle: on or off image with a press or hover dot. */
class TmvToggleButton : public juce::Button
{
public:
    TmvToggleButton();
    ~TmvToggleButton() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvToggleButton)
};

/** 70 × 29 button with a highlight while pressed or hovered and an accent fill when on. */
class TmvButtonLarge : public juce::Button
{
public:
    TmvButtonLarge();
    ~TmvButtonLarge() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvButtonLarge)
};

/** 29 × 29 mute button: red tint, stronger and with red text when on. */
class TmvMuteButton : public juce::Button
{
public:
    TmvMuteButton();
    ~TmvMuteButton() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvMuteButton)
};

/** 29 × 29 solo button: amber tint, stronger and with accent text when on. */
class TmvSoloButton : public juce::Button
{
public:
    TmvSoloButton();
    ~TmvSoloButton() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvSoloButton)
};

/** 29 × 29 on/off button: the face image with the on or off symbol. */
class TmvOnOffButton : public juce::Button
{
public:
    TmvOnOffButton();
    ~TmvOnOffButton() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvOnOffButton)
};

/** A translucent button with a white arrow in an 8 × 8 square at its centre. */
class TmvArrowButton : public juce::Button
{
public:
    /** 0 up, 1 down, 2 right, 3 left; any other value points down. */
    explicit TmvArrowButton (int direction);
    ~TmvArrowButton() override;

    const juce::Path& getArrow() const noexcept { return arrow; }

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Path arrow;

    JUCE_DECLARE_NON_COPYABLE (TmvArrowButton)
};

/** A click on one of these switches leaves the keyboard focus where it was, so a Return or space
    pressed afterwards does not switch it again; Tab still reaches each of them. */
void keepFocusOffWhenClicked (std::initializer_list<juce::Button*> switches);

/** An alpha byte times 1.6, rounded to nearest and limited to 255. */
juce::uint8 strengthenedAlpha (juce::uint8 alpha) noexcept;
} // namespace tmv
