#include "ui/base/EditorModals.h"

namespace tmv
{
EditorModals::~EditorModals()
{
    dismissAll();
}

namespace
{
/** The callback, skipped once the owner is gone. */
std::function<void (int)> whileOwnerExists (juce::Component& owner, std::function<void (int)> callback)
{
    return [guard = juce::Component::SafePointer<juce::Component> (&owner), callback = std::move (callback)] (int result) {
        if (guard != nullptr && callback != nullptr)
            callback (result);
    };
}
} // namespace

void EditorModals::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, juce::Component& owner,
                             std::function<void (int)> callback)
{
    auto* before = juce::Component::getCurrentlyModalComponent();
    menu.showMenuAsync (options.withDeletionCheck (owner), whileOwnerExists (owner, std::move (callback)));

    // The menu window enters its modal state before showMenuAsync returns.
    trackNewModal (before);
}

void EditorModals::showAlert (const juce::MessageBoxOptions& options, juce::Component& owner,
                              std::function<void (int)> callback)
{
    auto* before = juce::Component::getCurrentlyModalComponent();
    juce::AlertWindow::showAsync (options, whileOwnerExists (owner, std::move (callback)));

    // On the message thread the alert enters its modal state before showAsync returns.
    trackNewModal (before);
}

void EditorModals::trackNewModal (juce::Component* before)
{
    auto* window = juce::Component::getCurrentlyModalComponent();

    if (window != nullptr && window != before)
        track (window);
}

void EditorModals::track (juce::Component* modal)
{
    if (modal == nullptr)
        return;

    for (int i = open.size(); --i >= 0;)
        if (open.getReference (i) == nullptr)
            open.remove (i);

    open.add (juce::Component::SafePointer<juce::Component> (modal));
}

void EditorModals::dismissAll()
{
    while (! open.isEmpty())
    {
        auto modal = open.removeAndReturn (open.size() - 1);

        if (modal != nullptr && modal->isCurrentlyModal (false))
        {
            // The menu or alert is deleted by its own modal callback, later; it must not keep
            // drawing with a look and feel that goes with the editor.
            modal->setLookAndFeel (nullptr);
            modal->setVisible (false);
            modal->exitModalState (0);
        }
    }
}

int EditorModals::getNumOpen() const
{
    int count = 0;

    for (auto& modal : open)
        if (modal != nullptr && modal->isCurrentlyModal (false))
            ++count;

    return count;
}
} // namespace tmv
