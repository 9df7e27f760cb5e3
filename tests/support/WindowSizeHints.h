#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmvtest
{
/** A window's WM_NORMAL_HINTS as a host's toolkit reads them: which of the minimum, maximum and
    base sizes are given, and their values (zero when not given). */
struct WindowSizeHints
{
    bool hasMinimum = false, hasMaximum = false, hasBase = false;
    juce::Rectangle<int> minimum, maximum, base;
};

/** Reads the hints of the component's native window from the X server; all empty when the
    component is not on the desktop or the window has none. Message thread. */
WindowSizeHints readWindowSizeHints (juce::Component& window);
} // namespace tmvtest
