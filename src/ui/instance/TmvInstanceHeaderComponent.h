#pragma once

#include "state/AsyncParameterListener.h"
#include "ui/base/EditorContext.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/base/TmvLabel.h"
#include "ui/widgets/ColourComponent.h"
#include "ui/widgets/TmvButtons.h"

#include <functional>
#include <memory>

namespace tmv
{
/** The top row of the selected instance's controls, 676 × 30: bypass, colour, list number and
    name, solo, mute, the current preset's name with the "..." button of the preset menu, and
    "SAVE AS". Follows seven ids of its instance on the 100 ms timer and, given the watcher, the
    instance's place in the list. Reads and writes the instance only while it is in the process.
    Message thread. */
class TmvInstanceHeaderComponent : public PluginInstanceComponent,
                                   public AsyncParameterListener,
                                   public juce::Label::Listener,
                                   public juce::Button::Listener,
                                   public ColourListener,
                                   public InstanceListWatcher::Subscriber
{
public:
    /** Asks for a file to save to, starting in a folder; calls back with the chosen file, or
        with no file when the user cancelled. */
    using SaveChooser = std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> done)>;

    /** The preset menu, the swatch's palette and the alerts are the editor's. */
    TmvInstanceHeaderComponent (PluginInstance& instance, EditorContext& editor, InstanceListWatcher* watcher = nullptr);
    /** Deletes the preset menu first. */
    ~TmvInstanceHeaderComponent() override;

    /** A click on the preset name toggles the menu. */
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The swatch changed (picker): writes 'PiCo'. */
    void colourChanged() override;
    void handleParameterChanges() override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;
    /** Another instance moved: the number follows. */
    void instanceListChanged (const juce::Array<PluginInstance*>& instances) override;

    /** Shows or hides the preset menu, which the editor builds on first use. */
    void togglePresetMenu();

    /** "SAVE AS": asks for a file in the start folder (created when missing) and saves. */
    void saveAs();
    /** Saves to the chosen file (the preset extension appended when missing); a file that would
        be replaced without the chooser having asked is asked about first; a failure is shown. */
    void saveToChosenFile (const juce::File& chosen);

    /** Replaces the platform's chooser (tests). */
    void setSaveChooser (SaveChooser chooser) { saveChooser = std::move (chooser); }

    /** Where "SAVE AS" starts: the current preset's folder when that preset exists inside the
        presets folder, else the "User" folder of the presets folder. */
    static juce::File saveStartFolder (const juce::String& presetText);

    /** The name the preset label shows for a "Preset" text: "Default" when empty. */
    static juce::String presetDisplayName (const juce::String& presetText);

    int getNumber() const noexcept { return number; }
    /** The preset menu once built (a TmvPresetMenu in an editor), else null. */
    juce::Component* getPresetMenu() const noexcept { return presetMenu.get(); }
    TmvLabel& getNameLabel() noexcept { return nameLabel; }
    TmvLabel& getPresetLabel() noexcept { return presetLabel; }
    TmvOnOffButton& getOnOffButton() noexcept { return onOffButton; }
    TmvSoloButton& getSoloButton() noexcept { return soloButton; }
    TmvMuteButton& getMuteButton() noexcept { return muteButton; }
    TmvButton& getColourButton() noexcept { return colourButton; }
    ColourComponent& getSwatch() noexcept { return swatch; }
    TmvButton& getBrowseButton() noexcept { return browseButton; }
    TmvButtonLarge& getSaveButton() noexcept { return saveButton; }

private:
    /** The place in the database's list + 1, or 0 when absent. */
    void updateNumber();
    void writePreset (juce::File target);

    EditorContext& editor;
    InstanceListWatcher* watcher;
    int number = 0;
    int rememberedPosition = -1;
    TmvLabel nameLabel;
    TmvOnOffButton onOffButton;
    TmvButton colourButton;
    ColourComponent swatch { *this, editor };
    TmvSoloButton soloButton;
    TmvMuteButton muteButton;
    TmvLabel presetLabel;
    TmvButton browseButton;
    TmvButtonLarge saveButton;
    std::unique_ptr<juce::Component> presetMenu;
    SaveChooser saveChooser;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE (TmvInstanceHeaderComponent)
};
} // namespace tmv
