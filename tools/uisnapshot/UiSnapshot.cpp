// uisnapshot: builds real processors as the plug-in factory makes them, opens the editor on the
// first and writes its offscreen render as a PNG; --help says how.

#include "core/TmvAudioProcessor.h"
#include "state/ParameterTable.h"
#include "ui/EditorFactory.h"
#include "ui/TmvUserInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// One row of the table that both the help text and the --scenario lookup read.
struct Scenario
{
    const char* name;
    const char* description;
    // Must be at least 1, because run() opens the editor on the first processor.
    int instances;
};

const Scenario scenarios[] = {
    { "empty-editor", "two fresh instances, Instance 1 and Instance 2", 2 },
    { "single-instance", "one fresh instance, Instance 1", 1 },
};

void printHelp (std::FILE* stream)
{
    std::fprintf (stream,
                  "usage: tamvira_uisnapshot --scenario NAME [--size WxH] --out FILE.png\n"
                  "Builds plug-in instances as the plug-in's factory makes them, opens the editor on the\n"
                  "first, lays it out at the size and writes its offscreen render (no window, no host) as PNG.\n"
                  "  --scenario NAME  the instances to build, one of the scenarios below\n"
                  "  --size WxH       the editor's size in pixels, each side 1 to 8000 (default 1350x800)\n"
                  "  --out FILE.png   the file to write, relative to the working directory\n"
                  "  --help           this text\n"
                  "scenarios:\n");

    for (const auto& s : scenarios)
        std::fprintf (stream, "  %-16s %s\n", s.name, s.description);
}

// Exit code 2 marks a bad command line, apart from the 1 that run() returns when writing fails.
int usage()
{
    printHelp (stderr);
    return 2;
}

// Splits at "x", so "1350x800" gives 1350 and 800, while "1350x800x2" has three parts and fails.
// Signs and spaces fail the digit test; an empty side, as in "x800", passes it but reads as 0 and
// fails the range test. w and h may be changed even when the result is false.
bool parseSize (const juce::String& text, int& w, int& h)
{
    const auto parts = juce::StringArray::fromTokens (text, "x", {});

    if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789") || ! parts[1].containsOnly ("0123456789"))
        return false;

    w = parts[0].getIntValue();
    h = parts[1].getIntValue();
    return w > 0 && h > 0 && w <= 8000 && h <= 8000;
}

int run (const juce::StringArray& args)
{
    juce::String scenarioName, sizeText = "1350x800", outPath;

    // Index 0 is the program name. An option without a value after it falls through to usage(),
    // and a repeated option keeps its last value.
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--scenario" && i + 1 < args.size())
            scenarioName = args[++i];
        else if (args[i] == "--size" && i + 1 < args.size())
            sizeText = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            outPath = args[++i];
        else
            return usage();
    }

    const Scenario* scenario = nullptr;

    for (const auto& s : scenarios)
        if (scenarioName == s.name)
            scenario = &s;

    int w = 0, h = 0;

    // Everything is checked before any processor is built; an absent --scenario or --out ends here
    // too.
    if (scenario == nullptr || outPath.isEmpty() || ! parseSize (sizeText, w, h))
        return usage();

    // Holds all instances until run() returns, so the others still exist while the first one's
    // editor is rendered.
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;

    for (int i = 0; i < scenario->instances; ++i)
    {
        processors.emplace_back (tmv::createTmvAudioProcessor (&tmv::createTmvEditor));
        // A reference cast throws std::bad_cast on a wrong type instead of giving null.
        auto& set = dynamic_cast<tmv::TmvAudioProcessor&> (*processors.back()).getInstanceParameters();
        set.setValue (tmv::Parameters::pluginInstanceName, "Instance " + juce::String (i + 1));
    }

    // The inner block destroys the editor before the processor it refers to; the image is declared
    // outside so it outlasts both uses.
    juce::Image image;
    {
        tmv::TmvUserInterface editor (dynamic_cast<tmv::TmvAudioProcessor&> (*processors.front()));
        editor.setSize (w, h);
        // At scale 1.0 the image has one pixel per editor unit, so a 1350x800 editor gives a
        // 1350x800 PNG.
        image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (outPath));
    // FileOutputStream appends to an existing file, which would leave the new PNG behind the old
    // bytes.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "uisnapshot: cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s %dx%d -> %s\n", scenario->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    // The program name stays at index 0, as the loop in run() expects.
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The help needs no display.
    if (args.contains ("--help"))
    {
        printHelp (stdout);
        return 0;
    }

    // Must outlive every JUCE GUI object; run() destroys its editor and processors before this
    // goes.
    const juce::ScopedJuceInitialiser_GUI juce;
    return run (args);
}
