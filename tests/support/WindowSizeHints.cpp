// JUCE's X11 declarations (its window system and the X functions it loads) come with its GUI
// header only when asked for before the first JUCE include; kept to this file, since X's macros
// (None, Success) clash with names elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/WindowSizeHints.h"

namespace tmvtest
{
WindowSizeHints readWindowSizeHints (juce::Component& window)
{
    WindowSizeHints result;
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return result;

    auto* x = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xSync (display, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;

    // The property holds 18 longs: flags, x, y, width, height, minimum, maximum, increments,
    // aspect ratios, base size, gravity.
    if (x->xGetWindowProperty (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                               XA_WM_NORMAL_HINTS, 0, 18, False, XA_WM_SIZE_HINTS, &type, &format, &count,
                               &after, &data)
            == Success
        && data != nullptr && format == 32 && count == 18)
    {
        const auto* v = reinterpret_cast<const long*> (data);
        const auto given = [&] (long flag, int first) {
            const auto size = juce::Rectangle<int> ((int) v[first], (int) v[first + 1]);
            return (v[0] & flag) != 0 ? size : juce::Rectangle<int>();
        };
        result.hasMinimum = (v[0] & PMinSize) != 0;
        result.hasMaximum = (v[0] & PMaxSize) != 0;
        result.hasBase = (v[0] & PBaseSize) != 0;
        result.minimum = given (PMinSize, 5);
        result.maximum = given (PMaxSize, 7);
        result.base = given (PBaseSize, 15);
    }

    if (data != nullptr)
        x->xFree (data);
#else
    juce::ignoreUnused (window);
#endif
    return result;
}
} // namespace tmvtest
