#pragma once

#include "HostOptions.h"

/** Runs one tmvhost invocation on the message thread: loads the instances, restores state,
    renders the signal block by block through every instance, writes the files and prints the
    report as "key: value" lines on stdout. Returns the process exit code (0 or 1); failures
    are printed as "error: ..." on stderr. */
int runHostSession (const HostOptions& options);
