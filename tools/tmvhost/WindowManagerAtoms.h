#pragma once

/** Creates the window-manager atoms JUCE relies on (WM_PROTOCOLS, WM_STATE, _NET_WM_STATE and
    the like) on the X display when no window manager has, as on a bare Xvfb: JUCE 7.0.5 looks
    them up without creating them and passes the missing atom (0) to XChangeProperty, which the
    server refuses (BadAtom) as soon as a window opens. A connection of its own stays open for the process's
    life, so the server keeps the atoms. Call before JUCE opens the display; does nothing
    without a display or libX11. */
void ensureWindowManagerAtoms();
