// JUCE's X11 declarations (its window system and the X functions it loads) come with its GUI
// header only when asked for before the first JUCE include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/base/HostWindowSizeHints.h"

namespace tmv
{
HostWindowSizeHints::HostWindowSizeHints (juce::Component& editorToFollow, juce::Rectangle<int> minimum,
                                          juce::Rectangle<int> maximum)
    : editor (editorToFollow), minimumSize (minimum), maximumSize (maximum)
{
    // Listening to the editor itself reports later changes of its parents; the call below then
    // picks the current top-level component and writes the first hints.
    editor.addComponentListener (this);
    followTopLevel();
}

HostWindowSizeHints::~HostWindowSizeHints()
{
    // An editor without a parent is its own top-level component and has just the one registration,
    // removed below. The safe pointer is null if the window was deleted first.
    if (topLevel != nullptr && topLevel.getComponent() != &editor)
        topLevel->removeComponentListener (this);

    editor.removeComponentListener (this);
}

void HostWindowSizeHints::followTopLevel()
{
    auto* top = editor.getTopLevelComponent();

    if (top != topLevel.getComponent())
    {
        if (topLevel != nullptr && topLevel.getComponent() != &editor)
            topLevel->removeComponentListener (this);

        // Stored before the final write, which reads the window from it. The old window was
        // released above, so at most one foreign component is listened to.
        topLevel = top;

        if (top != &editor)
            top->addComponentListener (this);
    }

    // Also done when the top-level component is unchanged, since its native window may have been
    // replaced meanwhile.
    write();
}

void HostWindowSizeHints::editorPainted()
{
    const auto now = juce::Time::getMillisecondCounter();

    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xffffff00 to
    // 0x00000100 gives 512.
    if (! paintedBefore || now - lastPaint >= idleBeforeNewBuffer)
        write();

    paintedBefore = true;
    lastPaint = now;
}

void HostWindowSizeHints::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Size changes of the editor inside a wrapper are ignored here; the hints follow the window's
    // own bounds.
    if (&component == topLevel.getComponent())
        write();
}

void HostWindowSizeHints::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component == &editor)
        followTopLevel();
}

std::optional<HostWindowSizeHints::Hints> HostWindowSizeHints::hintsNow() const
{
    auto* peer = topLevel != nullptr ? topLevel->getPeer() : nullptr;

    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return {};

    // The editor's limits in the top-level component's coordinates (the wrapper may scale the
    // editor), then in the window's pixels.
    const auto scale = peer->getPlatformScaleFactor();
    // Only the size is kept. A limit of 800 × 500 in an editor the wrapper scales by 1.5, at
    // platform scale 2, becomes 1200 × 750 and then 2400 × 1500.
    const auto inWindow = [&] (juce::Rectangle<int> editorArea) {
        const auto local = topLevel.getComponent() == &editor ? editorArea
                                                              : topLevel->getLocalArea (&editor, editorArea);
        return juce::Rectangle<int> (juce::roundToInt (local.getWidth() * scale),
                                     juce::roundToInt (local.getHeight() * scale));
    };

    const auto bounds = topLevel->getBounds();
    return Hints { juce::Rectangle<int> (juce::roundToInt (bounds.getWidth() * scale),
                                         juce::roundToInt (bounds.getHeight() * scale)),
                   inWindow (minimumSize), inWindow (maximumSize) };
}

void HostWindowSizeHints::write() const
{
#if JUCE_LINUX || JUCE_BSD
    const auto hints = hintsNow();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    // A value from hintsNow also proves that the top-level component, its peer and its native
    // handle exist, which the next line relies on.
    if (! hints.has_value() || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    const auto window = (::Window) (juce::pointer_sized_uint) topLevel->getPeer()->getNativeHandle();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (auto* sizeHints = x->xAllocSizeHints())
    {
        // What JUCE's window writes (its position and size in its parent) stays.
        const auto position = topLevel->getPosition();
        // The flags tell readers which fields count; a size set below without its flag would be
        // ignored.
        sizeHints->flags = USPosition | USSize | PMinSize | PMaxSize | PBaseSize;
        sizeHints->x = position.x;
        sizeHints->y = position.y;
        sizeHints->width = sizeHints->base_width = hints->base.getWidth();
        sizeHints->height = sizeHints->base_height = hints->base.getHeight();
        sizeHints->min_width = hints->minimum.getWidth();
        sizeHints->min_height = hints->minimum.getHeight();
        sizeHints->max_width = hints->maximum.getWidth();
        sizeHints->max_height = hints->maximum.getHeight();
        x->xSetWMNormalHints (windowSystem->getDisplay(), window, sizeHints);
        // Xlib queues requests, so without the flush the hints could reach the server only after
        // the host has laid out its window.
        x->xFlush (windowSystem->getDisplay());
        x->xFree (sizeHints);
    }
#endif
}
} // namespace tmv
