/*
 * Turns a command line into HostOptions and writes the usage text, both from one table. Each row
 * of optionTable pairs an option's name with a closure that checks and stores its value, so
 * readOptions needs to know no option by itself. parseHostOptions runs readOptions, which ends at
 * the first refusal, and then combinationRefusal, which looks at the finished options and so does
 * not depend on their order on the line. ParseState links the two steps: it refers to the caller's
 * options and notes what those alone cannot tell.
 */
#include "HostOptions.h"

#include "CallTraces.h"

#include <functional>
#include <limits>

namespace
{
// Bounds the number of blocks times the block length: with blocks of 512 samples, 131072 blocks
// reach it. The product has to be formed in 64 bits, because the largest values the options accept
// on their own, 1048576 blocks of 65536 samples, give 2^36 and would overflow an int.
constexpr juce::int64 maxGeneratedSamples = juce::int64 (1) << 26; // about 23 minutes at 48 kHz
constexpr juce::int64 maxSeed = std::numeric_limits<juce::int64>::max();
constexpr juce::int64 maxCount = 1 << 20; // the largest count, index or length most options take
constexpr int helpColumn = 26; // where an option's help text starts in the usage text

bool parseInteger (const juce::String& text, juce::int64 minimum, juce::int64 maximum, juce::int64& value)
{
    // Surrounding blanks are ignored; after an optional minus only digits may follow, so "+5",
    // "1.5" and "0x10" are refused rather than read in part.
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.substring (trimmed.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789"))
        return false;

    // Written before the range check, so value can hold an out-of-range number when the result is
    // false. Callers pass a local variable and copy it into the options only on success.
    value = trimmed.getLargeIntValue();
    return value >= minimum && value <= maximum;
}

/** The options read so far, and what the checks of their combination need besides. */
struct ParseState
{
    // Refers to the caller's structure, so options stored before a refusal stay changed there.
    HostOptions& options;
    // Set by --standalone as well as by --vst3 and --lv2.
    bool haveFormat = false;
    // The block count has a default, so its value alone cannot show whether --blocks was given.
    bool haveBlocks = false;
    juce::String error; // a refusal other than a bad value, set by the option that refuses
};

/** Stores an option's value (empty for a switch) into the options; false refuses it, with the
    state's error, or as a bad value where that is empty. */
using StoreOption = std::function<bool (ParseState&, const juce::String&)>;

/** One command-line option: its name, the form of its value (nullptr for a switch), its help
    text (lines after the first indented under it; nullptr for the options the usage lines name)
    and how it is stored. */
struct OptionRow
{
    const char* name;
    const char* argument;
    const char* help;
    // Called by readOptions when the option is met. A row without an argument gets an empty
    // string, and its result is not looked at.
    StoreOption store;
};

StoreOption setSwitch (bool HostOptions::* field)
{
    // The pointer to member names the field without needing an object, so the table can be built
    // before any options exist; the field is resolved against the options of the parse in
    // progress.
    return [field] (ParseState& parse, const juce::String&) {
        parse.options.*field = true;
        return true;
    };
}

StoreOption setText (juce::String HostOptions::* field)
{
    return [field] (ParseState& parse, const juce::String& value) {
        // Any text is accepted, and a repeated option replaces the earlier value. The later checks
        // treat an empty text as the option not given.
        parse.options.*field = value;
        return true;
    };
}

/** A whole number in minimum..maximum, stored as the field's type. */
template <typename Number>
StoreOption setNumber (Number HostOptions::* field, juce::int64 minimum, juce::int64 maximum)
{
    return [field, minimum, maximum] (ParseState& parse, const juce::String& value) {
        juce::int64 number = 0;

        // The range is checked in 64 bits before the cast to the field's type, so a row's limits
        // must fit that type. The state's error stays empty here, which makes readOptions report a
        // bad value.
        if (! parseInteger (value, minimum, maximum, number))
            return false;

        parse.options.*field = (Number) number;
        return true;
    };
}

/** A seed that also switches on what it seeds. */
StoreOption setSeeded (bool HostOptions::* enabled, juce::int64 HostOptions::* seed)
{
    const auto storeSeed = setNumber (seed, 0, maxSeed);

    return [enabled, storeSeed] (ParseState& parse, const juce::String& value) {
        // The switch is set only once the seed has been accepted. Seed 0 is a valid seed, which is
        // why a separate switch is needed to say that one was given.
        if (! storeSeed (parse, value))
            return false;

        parse.options.*enabled = true;
        return true;
    };
}

/** One of the named values of an enumeration. */
template <typename Kind>
StoreOption setChoice (Kind HostOptions::* field, std::vector<std::pair<juce::String, Kind>> names)
{
    return [field, names] (ParseState& parse, const juce::String& value) {
        // Names must match exactly, case included: with the signal names, "sine" is found, while
        // "Sine" falls through and is refused as a bad value.
        for (const auto& [name, kind] : names)
        {
            if (value == name)
            {
                parse.options.*field = kind;
                return true;
            }
        }

        return false;
    };
}

/** Comma-separated file names, at least one. */
StoreOption setFileList (juce::StringArray HostOptions::* field)
{
    return [field] (ParseState& parse, const juce::String& value) {
        // Empty items are dropped, so "a,,b" gives two files, and "," gives none and is refused. A
        // repeated option replaces the list instead of extending it, unlike addEditorSizes.
        auto files = juce::StringArray::fromTokens (value, ",", {});
        files.removeEmptyStrings();

        if (files.isEmpty())
            return false;

        parse.options.*field = files;
        return true;
    };
}

StoreOption setPlugin (PluginFormatKind format)
{
    return [format] (ParseState& parse, const juce::String& value) {
        // A second plug-in option is refused even when it repeats the first: --vst3 A --vst3 B
        // does not let the last one win.
        if (parse.haveFormat)
            parse.error = "give exactly one of --vst3 and --lv2";
        else if (parse.options.standaloneProgram.isNotEmpty())
            parse.error = "give exactly one of --vst3, --lv2 and --standalone";

        // The error doubles as the sign of a refusal. That works because it is empty on entry:
        // readOptions stops at the first option that sets it.
        if (parse.error.isNotEmpty())
            return false;

        parse.options.format = format;
        parse.options.location = value;
        parse.haveFormat = true;
        return true;
    };
}

bool setStandalone (ParseState& parse, const juce::String& value)
{
    // The mirror of the check in setPlugin, so a conflict is found whichever option comes first.
    if (parse.haveFormat)
    {
        parse.error = "give exactly one of --vst3, --lv2 and --standalone";
        return false;
    }

    // With editorOpen set here, --editor-drive, --editor-snapshot and --editor-sizes pass
    // combinationRefusal without --editor-open, and --editor-cycles is refused.
    parse.options.standaloneProgram = value;
    parse.options.editorOpen = true; // its window is the editor's
    // Counts as the choice of a plug-in, so combinationRefusal does not ask for --vst3 or --lv2 as
    // well.
    parse.haveFormat = true;
    return true;
}

bool setBlocks (ParseState& parse, const juce::String& value)
{
    // Builds the ordinary number check and calls it at once. The flag is set only after it
    // succeeds, and 0 is a valid count that still counts as given.
    if (! setNumber (&HostOptions::numBlocks, 0, maxCount) (parse, value))
        return false;

    parse.haveBlocks = true;
    return true;
}

/** WxH,WxH,...: each side a whole number of 1 to 10000 pixels; added to those given before. */
bool addEditorSizes (ParseState& parse, const juce::String& value)
{
    auto& sizes = parse.options.editorSizes;

    // "800x600,1024x768" adds two sizes. Items before a bad one have already been added when the
    // option is refused, which does not matter as long as a refusal ends the parse.
    for (const auto& item : juce::StringArray::fromTokens (value, ",", ""))
    {
        const auto sides = juce::StringArray::fromTokens (item, "x", "");
        juce::int64 w = 0, h = 0;

        // The separator is a lower-case x: "800X600" stays one piece and is refused, as is
        // "800x600x2" with three.
        if (sides.size() != 2 || ! parseInteger (sides[0], 1, 10000, w) || ! parseInteger (sides[1], 1, 10000, h))
            return false;

        sizes.emplace_back ((int) w, (int) h);
    }

    // Looks at the whole list, including sizes from an earlier --editor-sizes, not just at those
    // added by this call.
    return ! sizes.empty();
}

/** Every option, in the order the usage text lists them. */
const std::vector<OptionRow>& optionTable()
{
    using O = HostOptions;
    // Built on the first call and never changed afterwards, so the row pointers findOption returns
    // stay valid for the rest of the run. An option added here is parsed and, if it has a help
    // text, listed in the usage without further changes.
    static const std::vector<OptionRow> table {
        // Named in the usage lines above the list.
        { "--help", nullptr, nullptr, setSwitch (&O::showHelp) },
        { "-h", nullptr, nullptr, setSwitch (&O::showHelp) },
        { "--vst3", "<bundle>", nullptr, setPlugin (PluginFormatKind::vst3) },
        { "--lv2", "<bundle-folder-or-URI>", nullptr, setPlugin (PluginFormatKind::lv2) },
        { "--standalone", "<program>", nullptr, setStandalone },
        { "--standalone-end", "close|sigint|sigterm", nullptr,
          setChoice (&O::standaloneEnd, { { "close", StandaloneEnd::close },
                                          { "sigint", StandaloneEnd::interrupt },
                                          { "sigterm", StandaloneEnd::terminate } }) },

        { "--rate", "HZ", "sample rate (default 48000)", setNumber (&O::sampleRate, 8000, 768000) },
        { "--block", "N", "largest block in samples (default 512)", setNumber (&O::blockSize, 1, 65536) },
        { "--blocks", "N", "blocks of generated signal (default 8)", setBlocks },
        { "--in", "FILE.wav", "process this file instead of a generated signal", setText (&O::inputFile) },
        { "--signal", "KIND",
          "impulse | sine | noise | silence | burst (default impulse); burst is\n"
          "noise in the first quarter, then silence",
          setChoice (&O::signal, { { "impulse", SignalKind::impulse },
                                   { "sine", SignalKind::sine },
                                   { "noise", SignalKind::noise },
                                   { "silence", SignalKind::silence },
                                   { "burst", SignalKind::burst } }) },
        { "--seed", "N", "seed of the noise signal (default 1)", setNumber (&O::signalSeed, 0, maxSeed) },
        { "--vary-blocks", "SEED", "random block lengths in 1..block from this seed",
          setSeeded (&O::varyBlocks, &O::varySeed) },
        { "--instances", "N", "instances in this process, each fed the same signal", setNumber (&O::numInstances, 1, 256) },
        { "--out", "FILE.wav", "first instance's output, 32-bit float", setText (&O::outputFile) },
        { "--out-instance", "K", "write instance K's output with --out instead (default 0)",
          setNumber (&O::outputInstance, 0, maxCount) },
        { "--write-input", "FILE.wav", "the signal as fed in, 32-bit float", setText (&O::inputCopyFile) },
        { "--load-state", "FILE", "host-level state restored before processing", setText (&O::loadStateFile) },
        { "--save-state", "FILE", "host-level state after processing", setText (&O::saveStateFile) },
        { "--save-chunk", "FILE", "the plug-in's own state chunk after processing", setText (&O::saveChunkFile) },
        { "--save-chunks", "PREFIX", "every instance K's chunk after processing, to PREFIX-K.chunk",
          setText (&O::saveChunksPrefix) },
        { "--load-chunk", "FILE",
          "the plug-in's own state chunk, wrapped into the format's host-level\n"
          "state (the instance's current one with its chunk replaced), restored\n"
          "before processing",
          setText (&O::loadChunkFile) },
        { "--state-into", "K", "restore the loaded state or chunk into instance K only (default: all)",
          setNumber (&O::stateInto, 0, 255) },
        { "--settle-ms", "MS",
          "run the message loop this long after restoring, before preparing\n"
          "(default 0); instances are always prepared after any restore",
          setNumber (&O::settleMs, 0, 60000) },
        { "--prepared-settle-ms", "MS",
          "run the message loop this long after preparing, before the first block\n"
          "(default 0): timer-driven set-up finishes before audio starts",
          setNumber (&O::preparedSettleMs, 0, 60000) },
        { "--preroll-ms", "MS",
          "after preparing, process silent blocks paced in real time for this\n"
          "long while the message loop runs, then the input; the pre-roll's\n"
          "output is dropped (a host's transport running before the region)",
          setNumber (&O::prerollMs, 0, 60000) },
        { "--reload-state", nullptr, "restore the saved state and report whether a second save matches",
          setSwitch (&O::reloadState) },
        { "--print-state-hex", "N", "leading chunk bytes printed as state-head (default 8)",
          setNumber (&O::stateHexBytes, 0, maxCount) },
        { "--info", nullptr,
          "print the machine-readable \"key: value\" report (description, bus\n"
          "layout, counters, digests) instead of the short summary",
          setSwitch (&O::printInfo) },
        { "--realtime", nullptr, "pace the blocks at the sample rate's wall-clock time, as a sound card does",
          setSwitch (&O::realtime) },
        { "--warm-up-blocks", "N", "leading blocks per instance left out of the *-after-warm-up counts (default 0)",
          setNumber (&O::warmUpBlocks, 0, maxCount) },
        { "--trace-allocations", "N", "print on stderr the call stacks of the first N allocations after the warm-up",
          setNumber (&O::allocationTraces, 0, maxCallTraces) },
        { "--trace-locks", "N", "the same for lock calls (with --trace-allocations, N of both together)",
          setNumber (&O::lockTraces, 0, maxCallTraces) },
        { "--load-chunks", "F1,F2,..", "one plug-in chunk per instance in turn (instance K gets file K mod count)",
          setFileList (&O::loadChunkFiles) },
        { "--automate-chunks", "F1,..", "plug-in chunks set into every instance in turn while audio runs",
          setFileList (&O::automationChunkFiles) },
        { "--roundtrip-while-processing", nullptr, "get, set and get the first instance's state while audio runs",
          setSwitch (&O::roundTripWhileProcessing) },
        { "--automate-every", "N", "blocks between two of those background actions (default 16)",
          setNumber (&O::automateEvery, 1, maxCount) },
        { "--state-thread", "KIND", "message | worker: the thread of the background actions (default worker)",
          setChoice (&O::stateThread, { { "message", StateThreadKind::message }, { "worker", StateThreadKind::worker } }) },
        { "--oversize-block", "K", "block K holds twice the prepared block size (LV2 only)",
          setNumber (&O::oversizeBlock, 0, maxCount) },
        { "--reprepare-rate", "HZ", "prepare again at this rate, without a release, after --reprepare-at blocks",
          setNumber (&O::reprepareRate, 8000, 768000) },
        { "--reprepare-at", "K", "blocks before the re-preparation (default: half of them)",
          setNumber (&O::reprepareAt, 0, maxCount) },
        { "--destroy-order", "SEED", "destroy the instances in a random order from this seed",
          setSeeded (&O::randomDestroyOrder, &O::destroySeed) },
        { "--editor-cycles", "N", "open and close the first instance's editor N times while audio runs",
          setNumber (&O::editorCycles, 0, maxCount) },
        { "--editor-open", nullptr, "keep the first instance's editor open for the whole run", setSwitch (&O::editorOpen) },
        { "--editor-close-button", nullptr,
          "end the editor where the host would close it by its window's close\n"
          "button instead (the window manager's close request), as a user does",
          setSwitch (&O::editorCloseButton) },
        { "--editor-drive", nullptr,
          "play a fixed pointer script on that editor through XTest while audio\n"
          "runs: drag the first source, turn the wheel on the stage, click the\n"
          "room arrow, drag a mixer fader, open and close the preferences\n"
          "(the screen must hold the whole editor: xvfb-run -s \"-screen 0 1920x1200x24\")",
          setSwitch (&O::editorDrive) },
        { "--editor-snapshot", "FILE", "write the editor window's pixels as PNG at the end of the run",
          setText (&O::editorSnapshotFile) },
        { "--editor-sizes", "W1xH1,..",
          "at the end of the run give the open editor each size in turn, as a\n"
          "host resizing its window does, and report the size the plug-in's\n"
          "view settled at after each (editor-sizes-settled)",
          addEditorSizes },
    };

    return table;
}

const OptionRow* findOption (const juce::String& name)
{
    // Only the full name matches; abbreviations and the form --name=value do not.
    for (const auto& row : optionTable())
        if (name == row.name)
            return &row;

    return nullptr;
}

/** Reads the arguments into the options, up to the end or a request for help. */
bool readOptions (const juce::StringArray& args, ParseState& parse)
{
    // Arguments after --help are not looked at, so "--help --rate x" asks for help, while "--rate
    // x --help" is refused at the rate.
    for (int i = 0; i < args.size() && ! parse.options.showHelp; ++i)
    {
        const auto& option = args[i];
        const auto* row = findOption (option);

        if (row != nullptr && row->argument == nullptr)
        {
            // The result can be ignored because every row without an argument uses setSwitch,
            // which never refuses.
            row->store (parse, {});
            continue;
        }

        // Reached by options that take a value and by anything unknown. Those in the table all
        // start with two dashes, so this catches bare words and unknown single-dash options.
        if (! option.startsWith ("--"))
        {
            parse.error = "unexpected argument '" + option + "'";
            return false;
        }

        // An unknown option is taken to have a value too: last on the line, it is refused as lacking one.
        if (i + 1 >= args.size())
        {
            parse.error = "option " + option + " needs a value";
            return false;
        }

        // The next argument is taken as it stands, even if it looks like an option: "--out --info"
        // names a file "--info". The extra increment keeps the loop from reading it again.
        const auto value = args[++i];

        if (row == nullptr)
        {
            parse.error = "unknown option " + option;
            return false;
        }

        if (! row->store (parse, value))
        {
            // An option that set its own reason keeps it; the general message is for those that
            // just returned false.
            if (parse.error.isEmpty())
                parse.error = "bad value '" + value + "' for " + option;

            return false;
        }
    }

    return true;
}

/** Why the options cannot go together, the first reason of those checked in turn; empty when
    they can. */
juce::String combinationRefusal (const ParseState& parse)
{
    // The checks run in sequence and the first that applies is reported, so a line with several
    // conflicts shows them one at a time. Messages that name a value are built from the stored
    // option.
    const auto& options = parse.options;

    if (! parse.haveFormat)
        return "give one of --vst3 <bundle> and --lv2 <bundle-folder-or-URI>";

    // Uses the flag rather than numBlocks, whose default would look like a conflict for every
    // input file.
    if (parse.haveBlocks && options.inputFile.isNotEmpty())
        return "give either --blocks or --in, not both";

    // Adds up the three conditions as 0 or 1, so any two of them together are enough to refuse.
    if ((int) options.loadStateFile.isNotEmpty() + (int) options.loadChunkFile.isNotEmpty()
            + (int) ! options.loadChunkFiles.isEmpty()
        > 1)
        return "give only one of --load-state, --load-chunk and --load-chunks";

    // A negative stateInto is read as not given, since the option itself accepts 0 and up. The
    // checks of oversizeBlock and reprepareAt follow the same convention.
    if (! options.loadChunkFiles.isEmpty() && options.stateInto >= 0)
        return "--load-chunks restores every instance; --state-into does not apply";

    // JUCE's VST3 client copies each block into a buffer of the processing set-up's maximum size
    // before the plug-in sees it, and the format forbids longer blocks: only LV2 may get one.
    if (options.oversizeBlock >= 0 && options.format == PluginFormatKind::vst3)
        return "--oversize-block needs --lv2: a VST3 host may not exceed the maximum block size it set up";

    // Block numbers count from 0: with 8 blocks, 7 is the last valid one and 8 is refused.
    if (options.oversizeBlock >= 0 && options.oversizeBlock >= options.numBlocks)
        return "--oversize-block " + juce::String (options.oversizeBlock) + " is not among the "
               + juce::String (options.numBlocks) + " blocks";

    if ((options.oversizeBlock >= 0 || options.reprepareRate > 0.0) && options.inputFile.isNotEmpty())
        return "--oversize-block and --reprepare-rate need a generated signal, not --in";

    // The table lets --out-instance go far beyond any possible number of instances, because the
    // real limit is known only once --instances has been read. With 4 instances, 0 to 3 are valid.
    if (options.outputInstance >= options.numInstances)
        return "--out-instance " + juce::String (options.outputInstance) + " names no instance of "
               + juce::String (options.numInstances);

    // Each of the three acts on an editor that stays open to the end of the run, which the cycles
    // do not provide.
    if ((options.editorDrive || options.editorSnapshotFile.isNotEmpty() || ! options.editorSizes.empty())
        && ! options.editorOpen)
        return "--editor-drive, --editor-snapshot and --editor-sizes need --editor-open";

    // Either way of showing an editor will do here, since both end with a close that the button
    // can replace.
    if (options.editorCloseButton && ! options.editorOpen && options.editorCycles == 0)
        return "--editor-close-button needs --editor-open or --editor-cycles";

    if (options.editorOpen && options.editorCycles > 0)
        return "give at most one of --editor-open and --editor-cycles";

    // A rate of 0 or less is read as no re-preparation; the option itself accepts nothing below
    // 8000.
    if (options.reprepareAt >= 0 && options.reprepareRate <= 0.0)
        return "--reprepare-at needs --reprepare-rate";

    // --load-chunks is missing from the message because it was already refused together with
    // --state-into above.
    if (options.stateInto >= 0 && options.loadStateFile.isEmpty() && options.loadChunkFile.isEmpty())
        return "--state-into needs --load-state or --load-chunk";

    // The same late check as for --out-instance: the table admits 0 to 255, the number of
    // instances decides.
    if (options.stateInto >= options.numInstances)
        return "--state-into " + juce::String (options.stateInto) + " names no instance of "
               + juce::String (options.numInstances);

    // Generated signals live in memory whole: 2 channels of 32-bit samples.
    if ((juce::int64) (options.numBlocks + (options.oversizeBlock >= 0 ? 1 : 0)) * options.blockSize > maxGeneratedSamples)
        return "--blocks times --block exceeds " + juce::String (maxGeneratedSamples) + " samples";

    // An empty text means no objection; parseHostOptions turns it into its result.
    return {};
}

/** An option's lines in the usage text: name and value form, then the help text from the help
    column on (two spaces further where the name reaches it). */
juce::String usageLines (const OptionRow& row)
{
    juce::String label ("  ");
    label << row.name;

    if (row.argument != nullptr)
        label << " " << row.argument;

    // Continuation lines start at the help column even when the first line had to begin further
    // right.
    const auto indent = juce::String::repeatedString (" ", helpColumn);
    // "  --rate HZ" has 11 characters and is padded to 26. "  --roundtrip-while-processing" has
    // 30, so its help follows after two spaces, at column 32.
    auto text = (label.length() < helpColumn ? label.paddedRight (' ', helpColumn) : label + "  ");
    text << juce::String (row.help).replace ("\n", "\n" + indent) << "\n";
    return text;
}
} // namespace

bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error)
{
    // Binds to the caller's options, which should hold their defaults on entry: options absent
    // from the line are left as they are.
    ParseState parse { options, false, false, {} };

    if (! readOptions (args, parse))
    {
        error = parse.error;
        return false;
    }

    // Returns before the combination checks, since a lone --help names no plug-in and would be
    // refused by them. The caller has to look at showHelp before using the other options.
    if (options.showHelp)
        return true;

    // On success this also clears whatever text the caller's error held.
    error = combinationRefusal (parse);
    return error.isEmpty();
}

juce::String hostUsage()
{
    // The options named in these lines have no help text in the table, so a new one of that kind
    // must be added here by hand.
    juce::String usage ("usage: tmvhost (--vst3 <bundle> | --lv2 <bundle-folder-or-URI>) [options]\n"
                        "       tmvhost --standalone <program> [--editor-drive] [--editor-snapshot FILE]\n"
                        "                          [--standalone-end close|sigint|sigterm]\n"
                        "                          start the Standalone, drive and snapshot its editor, then close its\n"
                        "                          window (default) or send its process the signal, and report\n"
                        "                          standalone-window editor-events editor-events-off-screen\n"
                        "                          [editor-snapshot] standalone-end standalone-exit-code\n");

    // Rows appear in table order, so moving a row moves its line in the usage text.
    for (const auto& row : optionTable())
        if (row.help != nullptr)
            usage << usageLines (row);

    // This description of the report is plain text that nothing derives from the printing code, so
    // a key added, renamed or moved there has to be changed here too.
    return usage
           + "Prints 'key: value' lines on stdout, in this order: format identifier name manufacturer\n"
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
             "[editor-sizes-settled]] [editor-closed-by-button] host-state-size\n"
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
