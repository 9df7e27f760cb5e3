/*
 * Shows preset warnings and questions as asynchronous alert windows and hands each window to the
 * asker's editor for tracking. Both public functions only build the options; showTracked opens the
 * alert, guards the callback and finds the new window by comparing the modal component before and
 * after.
 */
#include "ui/presets/PresetAlerts.h"

#include "ui/TmvUserInterface.h"

namespace tmv
{
namespace
{
TmvUserInterface* editorOf (juce::Component& component)
{
    // The asker may be the editor itself, which the parent search below would miss. The result is
    // null when the asker is in no editor.
    if (auto* editor = dynamic_cast<TmvUserInterface*> (&component))
        return editor;

    return component.findParentComponentOfClass<TmvUserInterface>();
}

void showTracked (juce::Component& asker, const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    auto* editor = editorOf (asker);
    // Remembered so that a modal component already open is not tracked by mistake when no new
    // alert appears.
    auto* before = juce::Component::getCurrentlyModalComponent();
    // Becomes null if the asker is deleted while the alert is open; the answer is then dropped.
    juce::Component::SafePointer<juce::Component> guard (&asker);

    juce::AlertWindow::showAsync (options.withAssociatedComponent (editor),
                                  [guard, callback = std::move (callback)] (int result)
                                  {
                                      if (guard != nullptr && callback != nullptr)
                                          callback (result);
                                  });

    // On the message thread the alert enters its modal state before showAsync returns.
    auto* window = juce::Component::getCurrentlyModalComponent();

    if (editor != nullptr && window != nullptr && window != before)
        editor->getModals().track (window);
}
} // namespace

void showPresetFailure (juce::Component& asker, const juce::String& title, const juce::String& message)
{
    showTracked (asker,
                 juce::MessageBoxOptions()
                     .withIconType (juce::MessageBoxIconType::WarningIcon)
                     .withTitle (title)
                     .withMessage (message)
                     .withButton ("OK"),
                 {});
}

void askToOverwrite (juce::Component& asker, const juce::File& file, std::function<void (bool)> callback)
{
    // With two buttons the first returns 1 and the second 0, so only "Overwrite" gives true.
    showTracked (asker,
                 juce::MessageBoxOptions()
                     .withIconType (juce::MessageBoxIconType::QuestionIcon)
                     .withTitle ("Save as ...")
                     .withMessage ("\"" + file.getFileName() + "\" already exists. Replace it?")
                     .withButton ("Overwrite")
                     .withButton ("Cancel"),
                 [callback = std::move (callback)] (int result) { callback (result == 1); });
}
} // namespace tmv
