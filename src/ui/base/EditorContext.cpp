/*
 * Sends a panel's alerts through the modals its editor tracks.
 */
#include "ui/base/EditorContext.h"

namespace tmv
{
void EditorContext::showAlert (const juce::MessageBoxOptions& options, juce::Component& owner,
                               std::function<void (int)> callback)
{
    // The association goes on a copy of the options; owner only gates the callback.
    getModals().showAlert (options.withAssociatedComponent (&getEditorComponent()), owner, std::move (callback));
}
} // namespace tmv
