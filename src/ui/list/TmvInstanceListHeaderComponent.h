#pragma once

#include "state/AsyncParameterListener.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/base/TmvLabel.h"
#include "ui/widgets/ColourComponent.h"
#include "ui/widgets/TmvButtons.h"

namespace tmv
{
/** One row of the instance list, bound to one instance: its number, colour, name, bypass, solo
    and mute, edited in place. Follows the five ids on its 100 ms timer; reads and writes the
    instance only while it is still in the process (under the database lock). Named
    "TMV Instance", the only drag source the list accepts. Message thread. */
class TmvInstanceListHeaderComponent : public PluginInstanceComponent,
                                       public juce::Label::Listener,
                                       public juce::Button::Listener,
                                       public AsyncParameterListener,
                                       public ColourListener
{
public:
    /** Builds the controls, reads the instance once and registers with its set. rowIndex is the
        0-based row it was built for; the swatch's palette is one of the editor's. */
    TmvInstanceListHeaderComponent (PluginInstance& instance, int rowIndex, EditorContext& editor,
                                    InstanceListWatcher* watcher = nullptr);
    ~TmvInstanceListHeaderComponent() override;

    /** Passed to the list box's row, so a press selects the row. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Starts dragging the row, unless its name is being edited. */
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The swatch changed (picker): writes 'PiCo'. */
    void colourChanged() override;
    void labelTextChanged (juce::Label* label) override;
    /** The name's editor closed by Return or Escape left the focus nowhere: the row takes it
        back (once the label is done), so the arrows and Return go on working in the list. */
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void handleParameterChanges() override;

    /** Whether a drag may start now: not while the name is being edited. */
    bool canStartDrag() const;

    int getRowIndex() const noexcept { return rowIndex; }
    /** The colour last read from 'PiCo'. */
    juce::Colour getInstanceColour() const noexcept { return swatch.getColour(); }

    TmvLabel& getNameLabel() noexcept { return nameLabel; }
    TmvOnOffButton& getOnOffButton() noexcept { return onOffButton; }
    TmvSoloButton& getSoloButton() noexcept { return soloButton; }
    TmvMuteButton& getMuteButton() noexcept { return muteButton; }
    TmvButton& getColourButton() noexcept { return colourButton; }
    ColourComponent& getSwatch() noexcept { return swatch; }

private:
    const int rowIndex;
    TmvLabel nameLabel;
    TmvOnOffButton onOffButton;
    TmvSoloButton soloButton;
    TmvMuteButton muteButton;
    TmvButton colourButton;
    ColourComponent swatch;

    JUCE_DECLARE_NON_COPYABLE (TmvInstanceListHeaderComponent)
};
} // namespace tmv
