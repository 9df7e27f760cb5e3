#include "HostOptions.h"
#include "HostSession.h"
#include "StandaloneSession.h"
#include "WindowManagerAtoms.h"
#include "XlibHosting.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    prepareXlibForHosting();
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;
    juce::String error;

    if (! parseHostOptions (args, options, error))
    {
        std::cerr << "error: " << error << "\n"
                  << hostUsage();
        return 2;
    }

    if (options.showHelp)
    {
        std::cout << hostUsage();
        return 0;
    }

    if (options.editorCycles > 0 || options.editorOpen)
        ensureWindowManagerAtoms();

    if (options.standaloneProgram.isNotEmpty())
        return runStandaloneSession (options);

    // Hosting needs a message manager; this thread is the message thread and also plays the
    // audio thread, so every call reaches the plug-in from one thread unless a session adds more.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return runHostSession (options);
}
