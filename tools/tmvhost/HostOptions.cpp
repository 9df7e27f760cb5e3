#include "HostOptions.h"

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
                                                               { "silence", SignalKind::silence } };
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

        if (option == "--info" || option == "--reload-state")
        {
            (option == "--info" ? options.printInfo : options.reloadState) = true;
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
        else if (option == "--write-input")
            options.inputCopyFile = value;
        else if (option == "--save-state")
            options.saveStateFile = value;
        else if (option == "--load-state")
            options.loadStateFile = value;
        else if (option == "--save-chunk")
            options.saveChunkFile = value;
        else if (option == "--load-chunk")
            options.loadChunkFile = value;
        else if (option == "--settle-ms")
        {
            if (! parseInteger (value, 0, 60000, number))
                return badValue();
            options.settleMs = (int) number;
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

    if (options.loadStateFile.isNotEmpty() && options.loadChunkFile.isNotEmpty())
    {
        error = "give either --load-state or --load-chunk, not both";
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
    if ((juce::int64) options.numBlocks * options.blockSize > maxGeneratedSamples)
    {
        error = "--blocks times --block exceeds " + juce::String (maxGeneratedSamples) + " samples";
        return false;
    }

    return true;
}

juce::String hostUsage()
{
    return "usage: tmvhost (--vst3 <bundle> | --lv2 <bundle-folder-or-URI>) [options]\n"
           "  --rate HZ               sample rate (default 48000)\n"
           "  --block N               largest block in samples (default 512)\n"
           "  --blocks N              blocks of generated signal (default 8)\n"
           "  --in FILE.wav           process this file instead of a generated signal\n"
           "  --signal KIND           impulse | sine | noise | silence (default impulse)\n"
           "  --seed N                seed of the noise signal (default 1)\n"
           "  --vary-blocks SEED      random block lengths in 1..block from this seed\n"
           "  --instances N           instances in this process, each fed the same signal\n"
           "  --out FILE.wav          first instance's output, 32-bit float\n"
           "  --write-input FILE.wav  the signal as fed in, 32-bit float\n"
           "  --load-state FILE       host-level state restored before processing\n"
           "  --save-state FILE       host-level state after processing\n"
           "  --save-chunk FILE       the plug-in's own state chunk after processing\n"
           "  --load-chunk FILE       the plug-in's own state chunk, wrapped into the format's host-level\n"
           "                          state (the instance's current one with its chunk replaced), restored\n"
           "                          before processing\n"
           "  --state-into K          restore the loaded state or chunk into instance K only (default: all)\n"
           "  --settle-ms MS          run the message loop this long after restoring, before preparing\n"
           "                          (default 0); instances are always prepared after any restore\n"
           "  --reload-state          restore the saved state and report whether a second save matches\n"
           "  --print-state-hex N     leading chunk bytes printed as state-head (default 8)\n"
           "  --info                  also print the plug-in description and bus layout\n"
           "Prints 'key: value' lines on stdout, in this order: format identifier name manufacturer\n"
           "version inputs outputs parameters plugin-parameters sample-rate block-size, the --info keys,\n"
           "[loaded-state-size | loaded-chunk-size] latency blocks samples output-peak allocation-counter process-allocations\n"
           "host-state-size state-size state-head [state-reload-identical] [instances and, per instance K,\n"
           "instance-K-state-size instance-K-output-identical instance-K-process-allocations], then for\n"
           "every instance K instance-K-global-part-md5 and instance-K-output-peak.\n"
           "The global part is the chunk's tail after the magic and the instance part's set stream;\n"
           "its digest is 32 lower-case hex digits, or 'unknown' when the instance part does not parse.\n"
           "state-size and state-head describe the plug-in's own chunk, unwrapped from the host-level state.\n"
           "On failure prints 'error: ...' on stderr; exit code 1, or 2 for a bad command line.\n"
           "LV2 plug-ins are found by URI: a bundle folder's parent is searched and the URI read from\n"
           "its manifest; for a URI the folders in LV2_PATH are searched as well as the defaults.\n";
}
