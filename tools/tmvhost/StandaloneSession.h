#pragma once

#include "HostOptions.h"

/** Starts the Standalone program, waits for its window, plays the editor's pointer script on it
    (with --editor-drive), writes its snapshot (with --editor-snapshot), closes the window as a
    window manager would or sends the process SIGINT or SIGTERM (--standalone-end), and waits for
    the program to end. Prints the program's own output, then standalone-window [editor-snapshot]
    standalone-end editor-events editor-events-off-screen standalone-exit-code.
    Returns 0 when all of that happened and the program ended with 0. */
int runStandaloneSession (const HostOptions& options);
