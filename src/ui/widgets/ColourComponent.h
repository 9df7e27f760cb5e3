#pragma once

#include "ui/base/EditorContext.h"
#include "ui/widgets/TmvColourPicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** Told after the picker changed a swatch's colour. Its one operation has the name and form of
    juce::Component::colourChanged, so a component owner overrides both at once. */
class ColourListener
{
public:
    virtual ~ColourListener() = default;
    virtual void colourChanged() = 0;
};

/** An instance's colour swatch: a mouse-up opens the palette in a call-out box pointing at it.
    Its owner sets the colour from the parameter and hears picks through its ColourListener. The
    swatch dismisses its open box when it goes (rows are rebuilt under an open box), and so does
    closing the editor it is handed. Message thread. */
class ColourComponent : public juce::Component
{
public:
    /** The palette of one swatch: a pick that differs from the swatch's colour is given to the
        swatch and its listener; nothing once the swatch is gone. */
    class ColourPicker : public TmvColourPicker,
                         public juce::ChangeListener
    {
    public:
        explicit ColourPicker (ColourComponent& swatch);
        ~ColourPicker() override;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        juce::Component::SafePointer<ColourComponent> swatch;

        JUCE_DECLARE_NON_COPYABLE (ColourPicker)
    };

    /** Colour 0 (transparent black) until the owner sets one; listener and editor are not owned. */
    ColourComponent (ColourListener& listener, EditorContext& editor);
    /** Dismisses the box this swatch opened, when it is still open. */
    ~ColourComponent() override;

    /** Opens a 100 × 100 picker at the swatch's colour in a call-out box on the desktop. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::Colour getColour() const noexcept { return colour; }
    void setColour (juce::Colour newColour) noexcept { colour = newColour; }
    ColourListener& getListener() const noexcept { return listener; }

    /** The box opened last, while it exists. */
    juce::CallOutBox* getOpenBox() const noexcept { return box.getComponent(); }

private:
    juce::Colour colour;
    ColourListener& listener;
    EditorContext& editor;
    juce::Component::SafePointer<juce::CallOutBox> box;

    JUCE_DECLARE_NON_COPYABLE (ColourComponent)
};

/** An instance colour as the parameter stores it: eight lower-case hex digits, alpha first. */
juce::String colourToParameterText (juce::Colour colour);
} // namespace tmv
