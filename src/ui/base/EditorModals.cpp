#include "ui/base/EditorModals.h"

namespace tmv
{
EditorModals::~EditorModals()
{
    dismissAll();
}

void EditorModals::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, juce::Component& owner,
                             std::function<void (int)> callback)
{
    auto* before = juce::Component::getCurrentlyModalComponent();
    juce::Component::SafePointer<juce::Component> guard (&owner);

    menu.showMenuAsync (options.withDeletionCheck (owner),
                        [guard, callback = std::move (callback)] (int result)
                        {
                            if (guard != nullptr && callback != nullptr)
                                callback (result);
                        });

    // The menu window enters its modal state before showMenuAsync returns.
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
