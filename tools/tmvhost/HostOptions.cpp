#include "HostOptions.h"

#include "CallTraces.h"

namespace
{
constexpr juce::int64 maxGeneratedSamples = juce::int64 (1) << 26; // about 23 minutes at 48 kHz

bool parseInteger (const juce::String& text, juce::int64 minimum, juce::int64 maximum, juce::int64& value)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.substring (trimmed.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789"))
        return false;

    value = trimmed.getLargeIntValue();
    return value >= minimum && value <= maximum;
}

bool parseSignal (const juce::String& text, SignalKind& signal)
{
    static const std::pair<const char*, SignalKind> names[] = { { "impulse", SignalKind::impulse },
                                                               { "sine", SignalKind::sine },
                                                               { "noise", SignalKind::noise },
                                                               { "silence", SignalKind::silence },
                                                               { "burst", SignalKind::burst } };
    for (const auto& [name, kind] : names)
    {
        if (text == name)
        {
            signal = kind;
            return true;
        }
    }

    return false;
}
} // namespace

bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error)
{
    bool haveFormat = false;
    bool haveBlocks = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];

        if (option == "--help" || option == "-h")
        {
            options.showHelp = true;
            return true;
        }

        if (option == "--info" || option == "--reload-state" || option == "--realtime"
            || option == "--roundtrip-while-processing" || option == "--editor-open" || option == "--editor-drive")
        {
            (option == "--info"           ? options.printInfo
             : option == "--reload-state" ? options.reloadState
             : option == "--realtime"     ? options.realtime
             : option == "--editor-open"  ? options.editorOpen
             : option == "--editor-drive" ? options.editorDrive
                                          : options.roundTripWhileProcessing) = true;
            continue;
        }

        if (! option.startsWith ("--"))
        {
            error = "unexpected argument '" + option + "'";
            return false;
        }

        if (i + 1 >= args.size())
        {
            error = "option " + option + " needs a value";
            return false;
        }

        const auto value = args[++i];
        juce::int64 number = 0;
        const auto badValue = [&] { error = "bad value '" + value + "' for " + option; return false; };

        if (option == "--vst3" || option == "--lv2")
        {
            if (haveFormat)
            {
                error = "give exactly one of --vst3 and --lv2";
                return false;
            }

            if (options.standaloneProgram.isNotEmpty())
            {
                error = "give exactly one of --vst3, --lv2 and --standalone";
                return false;
            }

            options.format = option == "--vst3" ? PluginFormatKind::vst3 : PluginFormatKind::lv2;
            options.location = value;
            haveFormat = true;
        }
        else if (option == "--rate")
        {
            if (! parseInteger (value, 8000, 768000, number))
                return badValue();
            options.sampleRate = (double) number;
        }
        else if (option == "--block")
        {
            if (! parseInteger (value, 1, 65536, number))
                return badValue();
            options.blockSize = (int) number;
        }
        else if (option == "--blocks")
        {
            if (! parseInteger (value, 0, 1 << 20, number))
                return badValue();
            options.numBlocks = (int) number;
            haveBlocks = true;
        }
        else if (option == "--signal")
        {
            if (! parseSignal (value, options.signal))
                return badValue();
        }
        else if (option == "--seed")
        {
            if (! parseInteger (value, 0, std::numeric_limits<juce::int64>::max(), number))
                return badValue();
            options.signalSeed = number;
        }
        else if (option == "--vary-blocks")
        {
            if (! parseInteger (value, 0, std::numeric_limits<juce::int64>::max(), number))
                return badValue();
            options.varyBlocks = true;
            options.varySeed = number;
        }
        else if (option == "--instances")
        {
            if (! parseInteger (value, 1, 256, number))
                return badValue();
            options.numInstances = (int) number;
        }
        else if (option == "--print-state-hex")
        {
            if (! parseInteger (value, 0, 1 << 20, number))
                return badValue();
            options.stateHexBytes = (int) number;
        }
        else if (option == "--in")
            options.inputFile = value;
        else if (option == "--out")
            options.outputFile = value;
        else if (option == "--editor-snapshot")
            options.editorSnapshotFile = value;
        else if (option == "--editor-sizes")
        {
            // WxH,WxH,...: each side a whole number of 1 to 10000 pixels.
            for (const auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                const auto sides = juce::StringArray::fromTokens (item, "x", "");
                juce::int64 w = 0, h = 0;

                if (sides.size() != 2 || ! parseInteger (sides[0], 1, 10000, w) || ! parseInteger (sides[1], 1, 10000, h))
                    return badValue();

                options.editorSizes.emplace_back ((int) w, (int) h);
            }

            if (options.editorSizes.empty())
                return badValue();
        }
        else if (option == "--standalone")
        {
            if (haveFormat)
            {
                error = "give exactly one of --vst3, --lv2 and --standalone";
                return false;
            }

            options.standaloneProgram = value;
            options.editorOpen = true;    // its window is the editor's
            haveFormat = true;
        }
        else if (option == "--write-input")
            options.inputCopyFile = value;
        else if (option == "--save-state")
            options.saveStateFile = value;
        else if (option == "--load-state")
            options.loadStateFile = value;
        else if (option == "--save-chunk")
            options.saveChunkFile = value;
        else if (option == "--save-chunks")
            options.saveChunksPrefix = value;
        else if (option == "--load-chunk")
            options.loadChunkFile = value;
        else if (option == "--preroll-ms")
        {
            if (! parseInteger (value, 0, 60000, number))
                return badValue();
            options.prerollMs = (int) number;
        }
        else if (option == "--settle-ms" || option == "--prepared-settle-ms")
        {
            if (! parseInteger (value, 0, 60000, number))
                return badValue();
            (option == "--settle-ms" ? options.settleMs : options.preparedSettleMs) = (int) number;
        }
        else if (option == "--load-chunks" || option == "--automate-chunks")
        {
            auto files = juce::StringArray::fromTokens (value, ",", {});
            files.removeEmptyStrings();

            if (files.isEmpty())
                return badValue();

            (option == "--load-chunks" ? options.loadChunkFiles : options.automationChunkFiles) = files;
        }
        else if (option == "--automate-every" || option == "--warm-up-blocks" || option == "--oversize-block"
                 || option == "--reprepare-at" || option == "--editor-cycles" || option == "--trace-allocations"
                 || option == "--trace-locks" || option == "--out-instance")
        {
            const auto minimum = option == "--automate-every" ? 1 : 0;
            const auto maximum = option.startsWith ("--trace-") ? maxCallTraces : 1 << 20;

            if (! parseInteger (value, minimum, maximum, number))
                return badValue();

            (option == "--automate-every"   ? options.automateEvery
             : option == "--warm-up-blocks" ? options.warmUpBlocks
             : option == "--oversize-block" ? options.oversizeBlock
             : option == "--reprepare-at"   ? options.reprepareAt
             : option == "--editor-cycles"  ? options.editorCycles
             : option == "--trace-locks"    ? options.lockTraces
             : option == "--out-instance"   ? options.outputInstance
                                            : options.allocationTraces) = (int) number;
        }
        else if (option == "--reprepare-rate")
        {
            if (! parseInteger (value, 8000, 768000, number))
                return badValue();
            options.reprepareRate = (double) number;
        }
        else if (option == "--destroy-order")
        {
            if (! parseInteger (value, 0, std::numeric_limits<juce::int64>::max(), number))
                return badValue();
            options.randomDestroyOrder = true;
            options.destroySeed = number;
        }
        else if (option == "--state-thread")
        {
            if (value != "message" && value != "worker")
                return badValue();
            options.stateThread = value == "message" ? StateThreadKind::message : StateThreadKind::worker;
        }
        else if (option == "--standalone-end")
        {
            if (value != "close" && value != "sigint" && value != "sigterm")
                return badValue();
            options.standaloneEnd = value == "close" ? StandaloneEnd::close
                                  : value == "sigint" ? StandaloneEnd::interrupt : StandaloneEnd::terminate;
        }
        else if (option == "--state-into")
        {
            if (! parseInteger (value, 0, 255, number))
                return badValue();
            options.stateInto = (int) number;
        }
        else
        {
            error = "unknown option " + option;
            return false;
        }
    }

    if (! haveFormat)
    {
        error = "give one of --vst3 <bundle> and --lv2 <bundle-folder-or-URI>";
        return false;
    }

    if (haveBlocks && options.inputFile.isNotEmpty())
    {
        error = "give either --blocks or --in, not both";
        return false;
    }

    if ((int) options.loadStateFile.isNotEmpty() + (int) options.loadChunkFile.isNotEmpty()
            + (int) ! options.loadChunkFiles.isEmpty() > 1)
    {
        error = "give only one of --load-state, --load-chunk and --load-chunks";
        return false;
    }

    if (! options.loadChunkFiles.isEmpty() && options.stateInto >= 0)
    {
        error = "--load-chunks restores every instance; --state-into does not apply";
        return false;
    }

    // JUCE's VST3 client copies each block into a buffer of the processing set-up's maximum size
    // before the plug-in sees it, and the format forbids longer blocks: only LV2 may get one.
    if (options.oversizeBlock >= 0 && options.format == PluginFormatKind::vst3)
    {
        error = "--oversize-block needs --lv2: a VST3 host may not exceed the maximum block size it set up";
        return false;
    }

    if (options.oversizeBlock >= 0 && options.oversizeBlock >= options.numBlocks)
    {
        error = "--oversize-block " + juce::String (options.oversizeBlock) + " is not among the "
                + juce::String (options.numBlocks) + " blocks";
        return false;
    }

    if ((options.oversizeBlock >= 0 || options.reprepareRate > 0.0) && options.inputFile.isNotEmpty())
    {
        error = "--oversize-block and --reprepare-rate need a generated signal, not --in";
        return false;
    }

    if (options.outputInstance >= options.numInstances)
    {
        error = "--out-instance " + juce::String (options.outputInstance) + " names no instance of "
                + juce::String (options.numInstances);
        return false;
    }

    if ((options.editorDrive || options.editorSnapshotFile.isNotEmpty() || ! options.editorSizes.empty())
        && ! options.editorOpen)
    {
        error = "--editor-drive, --editor-snapshot and --editor-sizes need --editor-open";
        return false;
    }

    if (options.editorOpen && options.editorCycles > 0)
    {
        error = "give at most one of --editor-open and --editor-cycles";
        return false;
    }

    if (options.reprepareAt >= 0 && options.reprepareRate <= 0.0)
    {
        error = "--reprepare-at needs --reprepare-rate";
        return false;
    }

    if (options.stateInto >= 0 && options.loadStateFile.isEmpty() && options.loadChunkFile.isEmpty())
    {
        error = "--state-into needs --load-state or --load-chunk";
        return false;
    }

    if (options.stateInto >= options.numInstances)
    {
        error = "--state-into " + juce::String (options.stateInto) + " names no instance of "
                + juce::String (options.numInstances);
        return false;
    }

    // Generated signals live in memory whole: 2 channels of 32-bit samples.
    if ((juce::int64) (options.numBlocks + (options.oversizeBlock >= 0 ? 1 : 0)) * options.blockSize > maxGeneratedSamples)
    {
        error = "--blocks times --block exceeds " + juce::String (maxGeneratedSamples) + " samples";
        return false;
    }

    return true;
}

juce::String hostUsage()
{
    return "usage: tmvhost (--vst3 <bundle> | --lv2 <bundle-folder-or-URI>) [options]\n"
           "       tmvhost --standalone <program> [--editor-drive] [--editor-snapshot FILE]\n"
           "                          [--standalone-end close|sigint|sigterm]\n"
           "                          start the Standalone, drive and snapshot its editor, then close its\n"
           "                          window (default) or send its process the signal, and report\n"
           "                          standalone-window editor-events editor-events-off-screen\n"
           "                          [editor-snapshot] standalone-end standalone-exit-code\n"
           "  --rate HZ               sample rate (default 48000)\n"
           "  --block N               largest block in samples (default 512)\n"
           "  --blocks N              blocks of generated signal (default 8)\n"
           "  --in FILE.wav           process this file instead of a generated signal\n"
           "  --signal KIND           impulse | sine | noise | silence | burst (default impulse); burst is\n"
           "                          noise in the first quarter, then silence\n"
           "  --seed N                seed of the noise signal (default 1)\n"
           "  --vary-blocks SEED      random block lengths in 1..block from this seed\n"
           "  --instances N           instances in this process, each fed the same signal\n"
           "  --out FILE.wav          first instance's output, 32-bit float\n"
           "  --out-instance K        write instance K's output with --out instead (default 0)\n"
           "  --write-input FILE.wav  the signal as fed in, 32-bit float\n"
           "  --load-state FILE       host-level state restored before processing\n"
           "  --save-state FILE       host-level state after processing\n"
           "  --save-chunk FILE       the plug-in's own state chunk after processing\n"
           "  --save-chunks PREFIX    every instance K's chunk after processing, to PREFIX-K.chunk\n"
           "  --load-chunk FILE       the plug-in's own state chunk, wrapped into the format's host-level\n"
           "                          state (the instance's current one with its chunk replaced), restored\n"
           "                          before processing\n"
           "  --state-into K          restore the loaded state or chunk into instance K only (default: all)\n"
           "  --settle-ms MS          run the message loop this long after restoring, before preparing\n"
           "                          (default 0); instances are always prepared after any restore\n"
           "  --prepared-settle-ms MS run the message loop this long after preparing, before the first block\n"
           "                          (default 0): timer-driven set-up finishes before audio starts\n"
           "  --preroll-ms MS         after preparing, process silent blocks paced in real time for this\n"
           "                          long while the message loop runs, then the input; the pre-roll's\n"
           "                          output is dropped (a host's transport running before the region)\n"
           "  --reload-state          restore the saved state and report whether a second save matches\n"
           "  --print-state-hex N     leading chunk bytes printed as state-head (default 8)\n"
           "  --info                  print the machine-readable \"key: value\" report (description, bus\n"
           "                          layout, counters, digests) instead of the short summary\n"
           "  --realtime              pace the blocks at the sample rate's wall-clock time, as a sound card does\n"
           "  --warm-up-blocks N      leading blocks per instance left out of the *-after-warm-up counts (default 0)\n"
           "  --trace-allocations N   print on stderr the call stacks of the first N allocations after the warm-up\n"
           "  --trace-locks N         the same for lock calls (with --trace-allocations, N of both together)\n"
           "  --load-chunks F1,F2,..  one plug-in chunk per instance in turn (instance K gets file K mod count)\n"
           "  --automate-chunks F1,.. plug-in chunks set into every instance in turn while audio runs\n"
           "  --roundtrip-while-processing  get, set and get the first instance's state while audio runs\n"
           "  --automate-every N      blocks between two of those background actions (default 16)\n"
           "  --state-thread KIND     message | worker: the thread of the background actions (default worker)\n"
           "  --oversize-block K      block K holds twice the prepared block size (LV2 only)\n"
           "  --reprepare-rate HZ     prepare again at this rate, without a release, after --reprepare-at blocks\n"
           "  --reprepare-at K        blocks before the re-preparation (default: half of them)\n"
           "  --destroy-order SEED    destroy the instances in a random order from this seed\n"
           "  --editor-cycles N       open and close the first instance's editor N times while audio runs\n"
           "  --editor-open           keep the first instance's editor open for the whole run\n"
           "  --editor-drive          play a fixed pointer script on that editor through XTest while audio\n"
           "                          runs: drag the first source, turn the wheel on the stage, click the\n"
           "                          room arrow, drag a mixer fader, open and close the preferences\n"
           "                          (the screen must hold the whole editor: xvfb-run -s \"-screen 0 1920x1200x24\")\n"
           "  --editor-snapshot FILE  write the editor window's pixels as PNG at the end of the run\n"
           "  --editor-sizes W1xH1,.. at the end of the run give the open editor each size in turn, as a\n"
           "                          host resizing its window does, and report the size the plug-in's\n"
           "                          view settled at after each (editor-sizes-settled)\n"
           "Prints 'key: value' lines on stdout, in this order: format identifier name manufacturer\n"
           "version inputs outputs parameters plugin-parameters sample-rate block-size, the --info keys,\n"
           "[loaded-state-size | loaded-chunk-size] [chunk-md5-before-reprepare reprepared-rate] latency blocks\n"
           "samples input-peak output-peak, over every instance's output outputs-peak output-nonfinite\n"
           "output-denormals, [oversize-block-length oversize-block-untouched] allocation-counter lock-counter\n"
           "process-allocations (first instance, every block), then summed over the instances after the warm-up\n"
           "warm-up-blocks process-allocations-after-warm-up process-frees-after-warm-up\n"
           "process-allocating-blocks-after-warm-up process-last-allocating-block process-locks\n"
           "process-locks-after-warm-up process-try-locks-after-warm-up process-waits-after-warm-up and, the\n"
           "largest of any instance, process-max-locks-in-a-block process-lock-objects; [background-thread\n"
           "background-state-sets background-roundtrips background-roundtrip-mismatches\n"
           "background-roundtrip-chunk-mismatches] [editor editor-cycles | editor editor-events editor-width\n"
           "editor-height [editor-events-off-screen editor-changed-chunk] [editor-snapshot]\n"
           "[editor-sizes-settled]] host-state-size\n"
           "state-size state-head\n"
           "[state-reload-identical] [instances and, per instance K, instance-K-state-size\n"
           "instance-K-output-identical instance-K-process-allocations], then for every instance K\n"
           "instance-K-global-part-md5 instance-K-chunk-md5 instance-K-output-peak, and last destroy-order\n"
           "and destroyed once every instance is gone. Traced call stacks go to stderr as trace-N.\n"
           "The global part is the chunk's tail after the magic and the instance part's set stream;\n"
           "its digest is 32 lower-case hex digits, or 'unknown' when the instance part does not parse.\n"
           "state-size and state-head describe the plug-in's own chunk, unwrapped from the host-level state.\n"
           "On failure prints 'error: ...' on stderr; exit code 1, or 2 for a bad command line.\n"
           "LV2 plug-ins are found by URI: a bundle folder's parent is searched and the URI read from\n"
           "its manifest; for a URI the folders in LV2_PATH are searched as well as the defaults.\n";
}
