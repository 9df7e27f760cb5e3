#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tmv
{
/** Keeps the X11 size hints of the window an LV2 host embeds the editor in: base size = the
    window's current size, minimum and maximum = the editor's limits. JUCE's window writes only a
    position and a size there, while the GTK wrapper of an LV2 host (suil) takes its natural size
    from the base size and clamps its allocation to the minimum and maximum; with these hints a
    host window that does not let the user resize follows each size of the editor, smaller ones
    included. Rewritten whenever the top-level component (the wrapper's window) moves or is
    resized, which happens right after the wrapper asked the host for the new size and before the
    host lays out its window, and whenever JUCE may have written its own hints over them (see
    editorPainted). Does nothing off Linux or when the editor is not on the desktop.
    Message thread only. */
class HostWindowSizeHints : private juce::ComponentListener
{
public:
    /** Follows the editor's top-level component from now on; the limits are the editor's own. */
    HostWindowSizeHints (juce::Component& editor, juce::Rectangle<int> minimumSize,
                         juce::Rectangle<int> maximumSize);
    ~HostWindowSizeHints() override;

    /** The hints the top-level window gets now: base, minimum and maximum sizes in the window's
        pixels, and whether there is a window to give them to. */
    struct Hints
    {
        juce::Rectangle<int> base, minimum, maximum;
    };
    std::optional<Hints> hintsNow() const;

    /** Writes the hints on the top-level component's native window. */
    void write() const;

    /** Called at the start of each paint of the editor. JUCE's window writes its own hints once
        more when it makes a new back buffer, right before it paints: at its first paint, and at
        the first after three seconds without one (it frees the buffer then). That paint may come
        after a resize and before the host lays out its window, so the hints go back on here
        whenever the editor has not been painted for a while. */
    void editorPainted();

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void followTopLevel();

    juce::Component& editor;
    const juce::Rectangle<int> minimumSize, maximumSize;
    juce::Component::SafePointer<juce::Component> topLevel;
    bool paintedBefore = false;
    juce::uint32 lastPaint = 0;
    static constexpr juce::uint32 idleBeforeNewBuffer = 2000;    // ms; JUCE frees it after 3000

    JUCE_DECLARE_NON_COPYABLE (HostWindowSizeHints)
};
} // namespace tmv
