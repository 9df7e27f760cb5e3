#pragma once

/** Sets Xlib up as a host does before its first X call: thread support, since a plug-in's own
    message thread opens its own connection and works beside the host's message thread, and an
    error handler that notes the error and goes on. Xlib's own handler ends the process at the
    first error, and JUCE installs its handler only in a standalone application, so without this a
    request about a plug-in window that has just gone (BadWindow) would end the run. Call first
    thing in main; does nothing more than return where Xlib cannot be set up. */
void prepareXlibForHosting();
