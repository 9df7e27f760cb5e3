#include "HostSession.h"

#include "AllocationCounter.h"
#include "BackgroundActivity.h"
#include "BlockRenderer.h"
#include "CallTraces.h"
#include "HostedPlugin.h"
#include "LockCounter.h"
#include "PluginLoader.h"
#include "StateChunk.h"
#include "TestSignal.h"
#include "WavFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <iostream>
#include <numeric>
#include <thread>

namespace
{
using Instances = std::vector<std::unique_ptr<HostedPlugin>>;

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// The "key: value" report (counters, digests, sizes) is for the tests and is printed with --info
// only; a person gets the short summary of printSummary instead.
bool reportLines = false;

void report (const juce::String& key, const juce::String& value)
{
    if (reportLines)
        std::cout << key << ": " << value << std::endl;
}

const char* signalName (const HostOptions& options)
{
    if (options.inputFile.isNotEmpty())
        return "the input file";

    switch (options.signal)
    {
        // clang-format off
        case SignalKind::impulse: return "an impulse";
        case SignalKind::sine:    return "a sine";
        case SignalKind::noise:   return "noise";
        case SignalKind::silence: return "silence";
        case SignalKind::burst:   return "a burst";
        // clang-format on
    }

    return "a signal";
}

juce::String decibelsText (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS" : juce::String ("silent");
}

/** What a person wants to know after a render: what went through which plug-in, where the WAV
    is, its length, and peak and RMS of each channel. */
void printSummary (const HostOptions& options, const juce::String& pluginName,
                   const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    const auto seconds = input.getNumSamples() / options.sampleRate;
    std::cout << "Rendered " << signalName (options) << " (" << juce::String (seconds, 2) << " s at "
              << juce::String (options.sampleRate, 0) << " Hz, blocks of " << options.blockSize << " samples) through "
              << pluginName << " (" << (options.format == PluginFormatKind::vst3 ? "VST3" : "LV2") << ")";

    if (options.numInstances > 1)
        std::cout << ", " << options.numInstances << " instances";

    std::cout << "." << std::endl;

    if (options.outputFile.isEmpty())
    {
        std::cout << "No WAV written (--out FILE.wav writes one)." << std::endl;
        return;
    }

    std::cout << "Output: " << resolve (options.outputFile).getFullPathName() << std::endl
              << "  " << output.getNumChannels() << " channels, 32-bit float, "
              << juce::String (output.getNumSamples() / options.sampleRate, 3) << " s (" << output.getNumSamples()
              << " samples)" << std::endl;

    for (int c = 0; c < output.getNumChannels(); ++c)
        std::cout << "  channel " << c + 1 << ": peak " << decibelsText (output.getMagnitude (c, 0, output.getNumSamples()))
                  << ", RMS " << decibelsText (output.getRMSLevel (c, 0, output.getNumSamples())) << std::endl;
}

int fail (const juce::String& message)
{
    std::cerr << "error: " << message << std::endl;
    return 1;
}

const char* formatName (PluginFormatKind format)
{
    return format == PluginFormatKind::vst3 ? "VST3" : "LV2";
}

/** Block lengths in samples covering totalSamples: all of blockSize (the last one shorter), or
    seeded random lengths in 1..blockSize; block options.oversizeBlock, if any, holds twice
    blockSize. */
std::vector<int> planBlocks (const HostOptions& options, int totalSamples)
{
    std::vector<int> lengths;
    juce::Random random (options.varySeed);

    for (int done = 0; done < totalSamples;)
    {
        auto wanted = options.varyBlocks ? 1 + random.nextInt (options.blockSize) : options.blockSize;

        if ((int) lengths.size() == options.oversizeBlock)
            wanted = 2 * options.blockSize;

        lengths.push_back (juce::jmin (wanted, totalSamples - done));
        done += lengths.back();
    }

    return lengths;
}

int generatedSamples (const HostOptions& options)
{
    return (options.numBlocks + (options.oversizeBlock >= 0 ? 1 : 0)) * options.blockSize;
}

bool loadInput (const HostOptions& options, juce::AudioBuffer<float>& input, juce::String& error)
{
    if (options.inputFile.isEmpty())
    {
        input = makeTestSignal (options.signal, 2, generatedSamples (options), options.sampleRate,
                                options.signalSeed);
        return true;
    }

    double fileRate = 0.0;

    if (! readWavFile (resolve (options.inputFile), input, fileRate, error))
        return false;

    if (! juce::approximatelyEqual (fileRate, options.sampleRate))
        report ("input-file-rate", juce::String (fileRate));

    return true;
}

void reportInfo (const juce::PluginDescription& description, HostedPlugin& plugin)
{
    auto& instance = plugin.instance();
    report ("category", description.category);
    report ("uid", juce::String::toHexString (description.uniqueId));
    report ("is-instrument", description.isInstrument ? "yes" : "no");
    report ("accepts-midi", instance.acceptsMidi() ? "yes" : "no");
    report ("produces-midi", instance.producesMidi() ? "yes" : "no");
    report ("tail-seconds", juce::String (instance.getTailLengthSeconds()));
    report ("programs", juce::String (instance.getNumPrograms()));

    for (const auto isInput : { true, false })
        for (int bus = 0; bus < instance.getBusCount (isInput); ++bus)
            report (juce::String (isInput ? "input-bus-" : "output-bus-") + juce::String (bus),
                    instance.getBus (isInput, bus)->getCurrentLayout().getDescription());

    const auto& parameters = instance.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        report ("parameter-" + juce::String (i), parameters[i]->getName (256));
}

/** Host-visible parameters other than a bypass switch, which a format wrapper may add on its own
    (the JUCE VST3 wrapper always does). */
int countPluginParameters (juce::AudioPluginInstance& instance)
{
    const auto* bypass = instance.getBypassParameter();
    int count = 0;

    for (const auto* parameter : instance.getParameters())
        if (parameter != bypass)
            ++count;

    return count;
}

/** Runs the work on a thread of its own, the host's audio thread, while this message thread keeps
    delivering messages: the plug-in and JUCE's hosting code may post to it or lock it meanwhile,
    and the background activity gets its turns between them. */
void runOnAudioThread (const std::function<void()>& work, BackgroundActivity& activity)
{
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        work();
        finished = true;
    });

    while (! finished)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        activity.onMessageThread();
    }

    audio.join();
}

/** Feeds silent blocks to every instance for the given wall-clock time, no faster than real time,
    on an audio thread of its own while this message thread keeps delivering messages, as a host's
    running transport does before the region to render: whatever a plug-in settles on its message
    thread meanwhile is in force when the input starts. The blocks' output is dropped. */
void preroll (Instances& plugins, int blockSize, double sampleRate, int milliseconds)
{
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        std::vector<juce::AudioBuffer<float>> io;

        for (auto& plugin : plugins)
            io.emplace_back (juce::jmax (plugin->numInputs(), plugin->numOutputs()), blockSize);

        const auto started = std::chrono::steady_clock::now();
        double renderedSeconds = 0.0;

        while (renderedSeconds * 1000.0 < milliseconds)
        {
            for (size_t k = 0; k < plugins.size(); ++k)
            {
                io[k].clear();
                plugins[k]->process (io[k], blockSize);
            }

            renderedSeconds += blockSize / sampleRate;
            std::this_thread::sleep_until (started + std::chrono::duration<double> (renderedSeconds));
        }

        finished = true;
    });

    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    audio.join();
}

/** One traced call stack as "module+0xoffset symbol" frames, innermost first; the symbol where
    the module exports one (addr2line -f -C -i -e module offset names the rest). */
juce::String describeCallTrace (int index)
{
    int depth = 0;
    auto* const* frames = callTraceFrames (index, depth);
    juce::StringArray lines;

    // Frame 0 is the tracing function itself; the interposed entry follows.
    for (int i = 1; i < depth; ++i)
    {
        Dl_info info {};
        // A return address points after the call; step back into the calling instruction.
        auto* address = static_cast<char*> (frames[i]) - 1;

        if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        {
            lines.add ("  ?");
            continue;
        }

        // The loader gives the program's path as it was started, which may be relative: juce::File
        // takes only absolute paths.
        auto line = "  " + juce::String (info.dli_fname).fromLastOccurrenceOf ("/", false, false) + "+0x"
                    + juce::String::toHexString ((juce::pointer_sized_int) (address - static_cast<char*> (info.dli_fbase)));

        if (info.dli_sname != nullptr)
        {
            int status = 0;
            auto* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
            line << " " << (status == 0 && demangled != nullptr ? juce::String (demangled) : juce::String (info.dli_sname));
            std::free (demangled);
        }

        lines.add (line);
    }

    return lines.joinIntoString ("\n");
}

/** The host-level state of each instance with its chunk replaced by each automation chunk:
    states[i][k] for chunk i and instance k. */
bool wrapAutomationStates (const HostOptions& options, Instances& plugins,
                           std::vector<std::vector<juce::MemoryBlock>>& states, juce::String& error)
{
    for (const auto& path : options.automationChunkFiles)
    {
        juce::MemoryBlock chunk;

        if (! resolve (path).loadFileAsData (chunk))
        {
            error = "cannot read " + resolve (path).getFullPathName();
            return false;
        }

        states.emplace_back();

        for (auto& plugin : plugins)
        {
            states.back().emplace_back();

            if (! wrapPluginChunk (options.format, plugin->getState(), chunk, states.back().back()))
            {
                error = "an instance's host state has no chunk to replace";
                return false;
            }
        }
    }

    return true;
}

/** The order in which the instances are destroyed: last created first, or seeded random. */
std::vector<size_t> destructionOrder (const HostOptions& options, size_t numInstances)
{
    std::vector<size_t> order (numInstances);
    std::iota (order.rbegin(), order.rend(), size_t (0));

    if (options.randomDestroyOrder)
    {
        juce::Random random (options.destroySeed);

        for (auto i = order.size(); i > 1; --i)
            std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);
    }

    return order;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

bool writeBlob (const juce::String& path, const juce::MemoryBlock& data, juce::String& error)
{
    const auto file = resolve (path);

    if (file.replaceWithData (data.getData(), data.getSize()))
        return true;

    error = "cannot write " + file.getFullPathName();
    return false;
}

juce::String chunkSize (PluginFormatKind format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    return extractPluginChunk (format, hostState, chunk) ? juce::String ((juce::int64) chunk.getSize())
                                                         : juce::String ("unknown");
}

/** MD5 of the whole plug-in chunk as 32 lower-case hex digits, or "unknown". */
juce::String chunkDigest (PluginFormatKind format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    return extractPluginChunk (format, hostState, chunk) ? juce::MD5 (chunk).toHexString() : juce::String ("unknown");
}

/** MD5 of the chunk's global part as 32 lower-case hex digits, or "unknown". */
juce::String globalPartDigest (PluginFormatKind format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    size_t offset = 0;

    if (! extractPluginChunk (format, hostState, chunk) || ! findGlobalPart (chunk, offset))
        return "unknown";

    return juce::MD5 (static_cast<const char*> (chunk.getData()) + offset, chunk.getSize() - offset).toHexString();
}

/** Finds the plug-in and creates options.numInstances instances of it, each with its layout set. */
bool createInstances (const HostOptions& options, PluginLoader& loader, juce::PluginDescription& description,
                      Instances& plugins, juce::String& error)
{
    if (! loader.findDescription (options.location, description, error))
        return false;

    for (int k = 0; k < options.numInstances; ++k)
    {
        auto instance = loader.createInstance (description, options.sampleRate, options.blockSize, error);

        if (instance == nullptr)
        {
            error = "cannot create instance " + juce::String (k) + ": " + error;
            return false;
        }

        plugins.push_back (std::make_unique<HostedPlugin> (std::move (instance)));

        if (! plugins.back()->setLayout (error))
            return false;
    }

    return true;
}

void reportDescription (const HostOptions& options, const juce::PluginDescription& description, HostedPlugin& first)
{
    report ("format", formatName (options.format));
    report ("identifier", description.fileOrIdentifier);
    report ("name", first.instance().getName());
    report ("manufacturer", description.manufacturerName);
    report ("version", description.version);
    report ("inputs", juce::String (first.numInputs()));
    report ("outputs", juce::String (first.numOutputs()));
    report ("parameters", juce::String (first.instance().getParameters().size()));
    report ("plugin-parameters", juce::String (countPluginParameters (first.instance())));
    report ("sample-rate", juce::String (options.sampleRate));
    report ("block-size", juce::String (options.blockSize));

    if (options.printInfo)
        reportInfo (description, first);
}

/** Whether instance k gets the loaded state or chunk: all do unless --state-into names one. */
bool isRestored (const HostOptions& options, size_t k)
{
    return options.stateInto < 0 || (int) k == options.stateInto;
}

/** Sets the --load-state blob into the instances it is for. */
bool restoreHostState (const HostOptions& options, Instances& plugins, juce::String& error)
{
    juce::MemoryBlock state;

    if (! resolve (options.loadStateFile).loadFileAsData (state))
    {
        error = "cannot read " + resolve (options.loadStateFile).getFullPathName();
        return false;
    }

    for (size_t k = 0; k < plugins.size(); ++k)
        if (isRestored (options, k))
            plugins[k]->setState (state);

    report ("loaded-state-size", juce::String ((juce::int64) state.getSize()));
    return true;
}

/** Wraps each instance's chunk of the given files (instance k gets file k mod count) into its
    host state and sets that, for the instances it is for. */
bool restoreChunks (const HostOptions& options, const juce::StringArray& chunkFiles, Instances& plugins,
                    juce::String& error)
{
    std::vector<juce::MemoryBlock> chunks;

    for (const auto& path : chunkFiles)
    {
        chunks.emplace_back();

        if (! resolve (path).loadFileAsData (chunks.back()))
        {
            error = "cannot read " + resolve (path).getFullPathName();
            return false;
        }
    }

    for (size_t k = 0; k < plugins.size(); ++k)
    {
        if (! isRestored (options, k))
            continue;

        juce::MemoryBlock state;

        if (! wrapPluginChunk (options.format, plugins[k]->getState(), chunks[k % chunks.size()], state))
        {
            error = "instance " + juce::String ((int) k) + "'s host state has no chunk to replace";
            return false;
        }

        plugins[k]->setState (state);
    }

    report ("loaded-chunk-size", juce::String ((juce::int64) chunks.front().getSize()));
    return true;
}

/** Restores what --load-state, --load-chunk or --load-chunks give, before any preparation. */
bool restoreState (const HostOptions& options, Instances& plugins, juce::String& error)
{
    if (options.loadStateFile.isNotEmpty() && ! restoreHostState (options, plugins, error))
        return false;

    juce::StringArray chunkFiles (options.loadChunkFiles);

    if (options.loadChunkFile.isNotEmpty())
        chunkFiles.add (options.loadChunkFile);

    return chunkFiles.isEmpty() || restoreChunks (options, chunkFiles, plugins, error);
}

/** Restored state first, prepared later, as a host opening a project does: a plug-in that
    applies parameters on a message-thread timer gets the settling time to do so, and its
    preparation then starts from the restored values instead of ramping to them. */
void prepareInstances (const HostOptions& options, Instances& plugins)
{
    if (options.settleMs > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (options.settleMs);

    for (auto& plugin : plugins)
    {
        plugin->prepare (options.sampleRate, options.blockSize);
        plugin->setWarmUp (options.warmUpBlocks, options.allocationTraces > 0, options.lockTraces > 0);
    }

    if (options.preparedSettleMs > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (options.preparedSettleMs);

    if (options.prerollMs > 0)
        preroll (plugins, options.blockSize, options.sampleRate, options.prerollMs);
}

/** Renders every block on the audio thread while the background activity runs, in one stretch,
    or in two with a re-preparation at --reprepare-rate between them. */
void renderBlocks (const HostOptions& options, Instances& plugins, BlockRenderer& renderer, BackgroundActivity& activity)
{
    activity.begin (renderer.progress());

    // Without a re-preparation the whole run is one stretch.
    const auto reprepare = options.reprepareRate > 0.0;
    const auto stretchEnd = reprepare ? (options.reprepareAt >= 0 ? juce::jmin (options.reprepareAt, renderer.numBlocks())
                                                                  : renderer.numBlocks() / 2)
                                      : renderer.numBlocks();
    runOnAudioThread ([&] { renderer.renderUpTo (stretchEnd, options.sampleRate, options.realtime); }, activity);

    if (reprepare)
    {
        // Prepared again while prepared, as a host switching its device's rate does; audio has
        // stopped meanwhile, as the formats require.
        report ("chunk-md5-before-reprepare", chunkDigest (options.format, plugins.front()->getState()));

        for (auto& plugin : plugins)
            plugin->prepare (options.reprepareRate, options.blockSize);

        report ("reprepared-rate", juce::String (options.reprepareRate));
        runOnAudioThread ([&] { renderer.renderUpTo (renderer.numBlocks(), options.reprepareRate, options.realtime); },
                          activity);
    }

    activity.end();
}

/** What the run gave: latency and tail after it, lengths, peaks and the check of every output sample. */
void reportRender (const HostOptions& options, HostedPlugin& first, const juce::AudioBuffer<float>& input,
                   const BlockRenderer& renderer)
{
    const auto& outputs = renderer.allOutputs();

    // An LV2 plug-in reports its latency through an output port, known only after a run.
    report ("latency", juce::String (first.instance().getLatencySamples()));
    // Prepared and rendered, the tail covers the scene in force.
    report ("tail-seconds-after-run", juce::String (first.instance().getTailLengthSeconds(), 6));
    report ("blocks", juce::String (renderer.numBlocks()));
    report ("samples", juce::String (input.getNumSamples()));
    report ("input-peak", juce::String (input.getMagnitude (0, input.getNumSamples()), 9));
    report ("output-peak", juce::String (outputs.front().getMagnitude (0, outputs.front().getNumSamples()), 9));

    const auto summary = summarise (outputs);
    report ("outputs-peak", juce::String (summary.peak, 9));
    report ("output-nonfinite", juce::String (summary.nonFinite));
    report ("output-denormals", juce::String (summary.denormals));

    if (options.oversizeBlock >= 0)
    {
        const auto start = renderer.blockStart (options.oversizeBlock);
        const auto length = renderer.blockLengths()[(size_t) options.oversizeBlock];
        report ("oversize-block-length", juce::String (length));
        report ("oversize-block-untouched", sameSamples (input, outputs.front(), start, length) ? "yes" : "no");
    }
}

/** The counts of all instances after the warm-up summed; the block and object counts the largest
    of any one instance. */
ProcessCounts totalProcessCounts (const Instances& plugins)
{
    ProcessCounts total;

    for (const auto& plugin : plugins)
    {
        const auto& c = plugin->processCounts();
        total.allocationsAfterWarmUp += c.allocationsAfterWarmUp;
        total.freesAfterWarmUp += c.freesAfterWarmUp;
        total.allocatingBlocksAfterWarmUp += c.allocatingBlocksAfterWarmUp;
        total.lastAllocatingBlock = juce::jmax (total.lastAllocatingBlock, c.lastAllocatingBlock);
        total.locks.locks += c.locks.locks;
        total.locksAfterWarmUp.locks += c.locksAfterWarmUp.locks;
        total.locksAfterWarmUp.tryLocks += c.locksAfterWarmUp.tryLocks;
        total.locksAfterWarmUp.waits += c.locksAfterWarmUp.waits;
        total.maxLocksInABlock = juce::jmax (total.maxLocksInABlock, c.maxLocksInABlock);
        total.lockObjects = juce::jmax (total.lockObjects, c.lockObjects);
    }

    return total;
}

/** What the allocation and lock counters saw inside the process calls, then the traced call stacks. */
void reportProcessCounts (const HostOptions& options, const Instances& plugins)
{
    report ("allocation-counter", allocationCounterIsActive() ? "active" : "inactive");
    report ("lock-counter", lockCounterIsActive() ? "active" : "inactive");
    report ("process-allocations", juce::String ((juce::int64) plugins.front()->processAllocations()));

    const auto total = totalProcessCounts (plugins);
    report ("warm-up-blocks", juce::String (options.warmUpBlocks));
    report ("process-allocations-after-warm-up", juce::String ((juce::int64) total.allocationsAfterWarmUp));
    report ("process-frees-after-warm-up", juce::String ((juce::int64) total.freesAfterWarmUp));
    report ("process-allocating-blocks-after-warm-up", juce::String (total.allocatingBlocksAfterWarmUp));
    report ("process-last-allocating-block", juce::String (total.lastAllocatingBlock));
    report ("process-locks", juce::String ((juce::int64) total.locks.locks));
    report ("process-locks-after-warm-up", juce::String ((juce::int64) total.locksAfterWarmUp.locks));
    report ("process-try-locks-after-warm-up", juce::String ((juce::int64) total.locksAfterWarmUp.tryLocks));
    report ("process-waits-after-warm-up", juce::String ((juce::int64) total.locksAfterWarmUp.waits));
    report ("process-max-locks-in-a-block", juce::String (total.maxLocksInABlock));
    report ("process-lock-objects", juce::String (total.lockObjects));

    for (int i = 0; i < numCallTraces(); ++i)
        std::cerr << "trace-" << i << " (" << callTraceLabel (i) << ", " << callTraceSize (i) << " bytes):\n"
                  << describeCallTrace (i) << std::endl;
}

void reportBackground (const HostOptions& options, const BackgroundActivity& activity)
{
    if (! activity.hasWork())
        return;

    report ("background-thread", options.stateThread == StateThreadKind::worker ? "worker" : "message");
    report ("background-state-sets", juce::String (activity.stateSets()));
    report ("background-roundtrips", juce::String (activity.roundTrips()));
    report ("background-roundtrip-mismatches", juce::String (activity.roundTripMismatches()));
    report ("background-roundtrip-chunk-mismatches", juce::String (activity.roundTripChunkMismatches()));
}

/** What the editor kept open for the whole run received, its size, snapshot and the sizes it
    settled at. */
void reportOpenEditor (const HostOptions& options, const BackgroundActivity& activity)
{
    report ("editor", activity.editorMissing() ? "none" : "yes");
    report ("editor-events", juce::String (activity.editorEvents()));
    report ("editor-width", juce::String (activity.editorSize().getWidth()));
    report ("editor-height", juce::String (activity.editorSize().getHeight()));

    if (options.editorDrive)
    {
        report ("editor-events-off-screen", juce::String (activity.editorEventsOffScreen()));
        report ("editor-changed-chunk", activity.editorChangedChunk() ? "yes" : "no");
    }

    if (options.editorSnapshotFile.isNotEmpty())
        report ("editor-snapshot", activity.snapshotWritten() ? "written" : "failed");

    if (! options.editorSizes.empty())
        report ("editor-sizes-settled", activity.editorSettledSizes().joinIntoString (" "));
}

/** What became of the first instance's editor: its cycles, or what the open editor received,
    and how often its window's close button ended it. */
void reportEditor (const HostOptions& options, const BackgroundActivity& activity)
{
    if (options.editorCycles > 0)
    {
        report ("editor", activity.editorMissing() ? "none" : "yes");
        report ("editor-cycles", juce::String (activity.editorCyclesDone()));
    }

    if (options.editorOpen)
        reportOpenEditor (options, activity);

    if (options.editorCloseButton)
        report ("editor-closed-by-button", juce::String (activity.editorClosesByButton()));
}

/** Writes --out and --write-input. */
bool writeAudio (const HostOptions& options, const juce::AudioBuffer<float>& input,
                 const std::vector<juce::AudioBuffer<float>>& outputs, juce::String& error)
{
    if (options.outputFile.isNotEmpty()
        && ! writeFloatWavFile (resolve (options.outputFile), outputs[(size_t) options.outputInstance], options.sampleRate, error))
        return false;

    return options.inputCopyFile.isEmpty() || writeFloatWavFile (resolve (options.inputCopyFile), input, options.sampleRate, error);
}

/** Reports the first instance's state after the run, saves it with --save-state and --save-chunk
    and, with --reload-state, sets it again and compares a second save. */
bool reportFirstState (const HostOptions& options, HostedPlugin& first, juce::String& error)
{
    const auto hostState = first.getState();
    juce::MemoryBlock chunk;
    const auto unwrapped = extractPluginChunk (options.format, hostState, chunk);
    report ("host-state-size", juce::String ((juce::int64) hostState.getSize()));
    report ("state-size", unwrapped ? juce::String ((juce::int64) chunk.getSize()) : juce::String ("unknown"));
    report ("state-head", hexHead (chunk, options.stateHexBytes));

    if (options.saveStateFile.isNotEmpty() && ! writeBlob (options.saveStateFile, hostState, error))
        return false;

    if (options.saveChunkFile.isNotEmpty())
    {
        if (! unwrapped)
        {
            error = "the plug-in's chunk could not be unwrapped from the host state";
            return false;
        }

        if (! writeBlob (options.saveChunkFile, chunk, error))
            return false;
    }

    if (options.reloadState)
    {
        first.setState (hostState);
        report ("state-reload-identical", first.getState() == hostState ? "yes" : "no");
    }

    return true;
}

/** With several instances, how each compares with the first. */
void reportInstanceComparison (const HostOptions& options, const Instances& plugins,
                               const std::vector<juce::AudioBuffer<float>>& outputs)
{
    if (plugins.size() <= 1)
        return;

    report ("instances", juce::String ((int) plugins.size()));

    for (size_t k = 0; k < plugins.size(); ++k)
    {
        const auto prefix = "instance-" + juce::String ((int) k);
        report (prefix + "-state-size", chunkSize (options.format, plugins[k]->getState()));
        report (prefix + "-output-identical", sameAudio (outputs[k], outputs.front()) ? "yes" : "no");
        report (prefix + "-process-allocations", juce::String ((juce::int64) plugins[k]->processAllocations()));
    }
}

/** Every instance's state digests and output peak; with --save-chunks its chunk saved too. */
bool reportInstanceStates (const HostOptions& options, const Instances& plugins,
                           const std::vector<juce::AudioBuffer<float>>& outputs, juce::String& error)
{
    for (size_t k = 0; k < plugins.size(); ++k)
    {
        const auto prefix = "instance-" + juce::String ((int) k);
        const auto state = plugins[k]->getState();
        report (prefix + "-global-part-md5", globalPartDigest (options.format, state));
        report (prefix + "-chunk-md5", chunkDigest (options.format, state));

        if (options.saveChunksPrefix.isNotEmpty())
        {
            juce::MemoryBlock instanceChunk;

            if (! extractPluginChunk (options.format, state, instanceChunk)
                || ! writeBlob (options.saveChunksPrefix + "-" + juce::String ((int) k) + ".chunk", instanceChunk, error))
            {
                error = "cannot save instance " + juce::String ((int) k) + "'s chunk";
                return false;
            }
        }
        report (prefix + "-output-peak", juce::String (outputs[k].getMagnitude (0, outputs[k].getNumSamples()), 9));
    }

    return true;
}

/** Destroys the instances in the order --destroy-order gives, delivering messages after each. */
void destroyInstances (const HostOptions& options, Instances& plugins)
{
    const auto order = destructionOrder (options, plugins.size());
    juce::StringArray orderText;

    for (const auto k : order)
        orderText.add (juce::String ((int) k));

    report ("destroy-order", orderText.joinIntoString (" "));

    for (const auto k : order)
    {
        plugins[k] = nullptr;
        // Whatever an instance posted while it went away is delivered before the next one goes.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    report ("destroyed", juce::String ((int) order.size()));
}
} // namespace

int runHostSession (const HostOptions& options)
{
    reportLines = options.printInfo;
    juce::String error;
    PluginLoader loader (options.format); // outlives the instances: they use its lilv world and modules
    juce::PluginDescription description;
    Instances plugins;

    if (! createInstances (options, loader, description, plugins, error))
        return fail (error);

    auto& first = *plugins.front();
    reportDescription (options, description, first);

    if (! restoreState (options, plugins, error))
        return fail (error);

    prepareInstances (options, plugins);

    juce::AudioBuffer<float> input;
    std::vector<std::vector<juce::MemoryBlock>> automationStates;

    if (! loadInput (options, input, error) || ! wrapAutomationStates (options, plugins, automationStates, error))
        return fail (error);

    if (options.allocationTraces > 0 || options.lockTraces > 0)
        enableCallTraces (options.allocationTraces + options.lockTraces);

    BlockRenderer renderer (plugins, input, planBlocks (options, input.getNumSamples()));
    BackgroundActivity activity (plugins, options, std::move (automationStates), renderer.numBlocks());
    renderBlocks (options, plugins, renderer, activity);

    const auto& outputs = renderer.allOutputs();
    reportRender (options, first, input, renderer);
    reportProcessCounts (options, plugins);
    reportBackground (options, activity);
    reportEditor (options, activity);

    if (! writeAudio (options, input, outputs, error) || ! reportFirstState (options, first, error))
        return fail (error);

    reportInstanceComparison (options, plugins, outputs);

    if (! reportInstanceStates (options, plugins, outputs, error))
        return fail (error);

    // The instances go below; the summary keeps what it reports.
    const auto summaryOutput = outputs[(size_t) options.outputInstance];
    const auto summaryName = plugins[(size_t) options.outputInstance]->instance().getName();
    destroyInstances (options, plugins);

    if (! options.printInfo)
        printSummary (options, summaryName, input, summaryOutput);

    return 0;
}
