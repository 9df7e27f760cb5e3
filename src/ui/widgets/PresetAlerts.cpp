/*
 * Builds the two message boxes for preset files and passes them to the editor's showAlert with the
 * asking component. The failure box has nothing to decide and gives an empty callback, while the
 * overwrite box reduces the button result to a yes or no.
 */
#include "ui/widgets/PresetAlerts.h"

namespace tmv
{
void showPresetFailure (EditorContext& editor, juce::Component& asker, const juce::String& title,
                        const juce::String& message)
{
    editor.showAlert (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                          .withTitle (title)
                          .withMessage (message)
                          .withButton ("OK"),
                      asker, {});
}

void askToOverwrite (EditorContext& editor, juce::Component& asker, const juce::File& file,
                     std::function<void (bool)> callback)
{
    // Result 1 is the first button, "Overwrite". Every other result counts as a refusal, so the
    // order of the two buttons must stay.
    editor.showAlert (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                          .withTitle ("Save as ...")
                          .withMessage ("\"" + file.getFileName() + "\" already exists. Replace it?")
                          .withButton ("Overwrite")
                          .withButton ("Cancel"),
                      asker, [callback = std::move (callback)] (int result) { callback (result == 1); });
}
} // namespace tmv
