#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tmv
{
/** The menus, call-outs and alerts that one editor opened, so that closing the editor dismisses
    exactly those (result 0), the last opened first, and leaves other editors' ones open. All are
    asynchronous; a callback runs only while the component that asked for it still exists.
    Message thread. */
class EditorModals
{
public:
    EditorModals() = default;
    /** Dismisses what is still open. */
    ~EditorModals();

    /** Shows the menu asynchronously for the owner (a component of this editor): the menu watches
        the owner for deletion and the callback is skipped once the owner is gone. */
    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, juce::Component& owner,
                   std::function<void (int)> callback);

    /** Shows the alert asynchronously and tracks it; the callback is skipped once the owner (a
        component of this editor) is gone. */
    void showAlert (const juce::MessageBoxOptions& options, juce::Component& owner, std::function<void (int)> callback);

    /** Tracks a modal component this editor has opened (an alert window, a call-out box). */
    void track (juce::Component* modal);

    /** Dismisses every tracked component that is still open and modal, the last first. */
    void dismissAll();

    /** Number of tracked components that are still open. */
    int getNumOpen() const;

private:
    /** Tracks the component that is modal now when it is not the one that was before. */
    void trackNewModal (juce::Component* before);

    juce::Array<juce::Component::SafePointer<juce::Component>> open;

    JUCE_DECLARE_NON_COPYABLE (EditorModals)
};
} // namespace tmv
