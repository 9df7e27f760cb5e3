#include "HostSession.h"

#include "AllocationCounter.h"
#include "HostedPlugin.h"
#include "PluginLoader.h"
#include "StateChunk.h"
#include "TestSignal.h"
#include "WavFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
void report (const juce::String& key, const juce::String& value)
{
    std::cout << key << ": " << value << std::endl;
}

int fail (const juce::String& message)
{
    std::cerr << "error: " << message << std::endl;
    return 1;
}

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

const char* formatName (PluginFormatKind format)
{
    return format == PluginFormatKind::vst3 ? "VST3" : "LV2";
}

/** Block lengths in samples covering totalSamples: all of blockSize (the last one shorter), or
    seeded random lengths in 1..blockSize. */
std::vector<int> planBlocks (const HostOptions& options, int totalSamples)
{
    std::vector<int> lengths;
    juce::Random random (options.varySeed);

    for (int done = 0; done < totalSamples;)
    {
        const auto wanted = options.varyBlocks ? 1 + random.nextInt (options.blockSize) : options.blockSize;
        lengths.push_back (juce::jmin (wanted, totalSamples - done));
        done += lengths.back();
    }

    return lengths;
}

bool loadInput (const HostOptions& options, juce::AudioBuffer<float>& input, juce::String& error)
{
    if (options.inputFile.isEmpty())
    {
        input = makeTestSignal (options.signal, 2, options.numBlocks * options.blockSize, options.sampleRate,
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

/** Feeds every block to every instance in turn, the way a host runs several instances in one
    callback; outputs[k] receives instance k's output channels. */
void render (std::vector<std::unique_ptr<HostedPlugin>>& plugins, const juce::AudioBuffer<float>& input,
             const std::vector<int>& lengths, int blockSize, std::vector<juce::AudioBuffer<float>>& outputs)
{
    outputs.clear();
    std::vector<juce::AudioBuffer<float>> io;

    for (auto& plugin : plugins)
    {
        outputs.emplace_back (plugin->numOutputs(), input.getNumSamples());
        io.emplace_back (juce::jmax (plugin->numInputs(), plugin->numOutputs()), blockSize);
    }

    int start = 0;

    for (const auto length : lengths)
    {
        for (size_t k = 0; k < plugins.size(); ++k)
        {
            auto& buffer = io[k];
            buffer.clear();

            for (int channel = 0; channel < juce::jmin (plugins[k]->numInputs(), input.getNumChannels()); ++channel)
                buffer.copyFrom (channel, 0, input, channel, start, length);

            plugins[k]->process (buffer, length);

            for (int channel = 0; channel < plugins[k]->numOutputs(); ++channel)
                outputs[k].copyFrom (channel, start, buffer, channel, 0, length);
        }

        start += length;
    }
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
    delivering messages: the plug-in and JUCE's hosting code may post to it or lock it meanwhile. */
void runOnAudioThread (const std::function<void()>& work)
{
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        work();
        finished = true;
    });

    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    audio.join();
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

/** MD5 of the chunk's global part as 32 lower-case hex digits, or "unknown". */
juce::String globalPartDigest (PluginFormatKind format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    size_t offset = 0;

    if (! extractPluginChunk (format, hostState, chunk) || ! findGlobalPart (chunk, offset))
        return "unknown";

    return juce::MD5 (static_cast<const char*> (chunk.getData()) + offset, chunk.getSize() - offset).toHexString();
}
} // namespace

int runHostSession (const HostOptions& options)
{
    juce::String error;
    PluginLoader loader (options.format); // outlives the instances: they use its lilv world and modules
    juce::PluginDescription description;

    if (! loader.findDescription (options.location, description, error))
        return fail (error);

    std::vector<std::unique_ptr<HostedPlugin>> plugins;

    for (int k = 0; k < options.numInstances; ++k)
    {
        auto instance = loader.createInstance (description, options.sampleRate, options.blockSize, error);

        if (instance == nullptr)
            return fail ("cannot create instance " + juce::String (k) + ": " + error);

        plugins.push_back (std::make_unique<HostedPlugin> (std::move (instance)));

        if (! plugins.back()->setLayout (error))
            return fail (error);
    }

    auto& first = *plugins.front();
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

    const auto isRestored = [&] (size_t k) { return options.stateInto < 0 || (int) k == options.stateInto; };

    if (options.loadStateFile.isNotEmpty())
    {
        juce::MemoryBlock state;

        if (! resolve (options.loadStateFile).loadFileAsData (state))
            return fail ("cannot read " + resolve (options.loadStateFile).getFullPathName());

        for (size_t k = 0; k < plugins.size(); ++k)
            if (isRestored (k))
                plugins[k]->setState (state);

        report ("loaded-state-size", juce::String ((juce::int64) state.getSize()));
    }

    if (options.loadChunkFile.isNotEmpty())
    {
        juce::MemoryBlock chunk;

        if (! resolve (options.loadChunkFile).loadFileAsData (chunk))
            return fail ("cannot read " + resolve (options.loadChunkFile).getFullPathName());

        for (size_t k = 0; k < plugins.size(); ++k)
        {
            if (! isRestored (k))
                continue;

            juce::MemoryBlock state;

            if (! wrapPluginChunk (options.format, plugins[k]->getState(), chunk, state))
                return fail ("instance " + juce::String ((int) k) + "'s host state has no chunk to replace");

            plugins[k]->setState (state);
        }

        report ("loaded-chunk-size", juce::String ((juce::int64) chunk.getSize()));
    }

    // Restored state first, prepared later, as a host opening a project does: a plug-in that
    // applies parameters on a message-thread timer gets the settling time to do so, and its
    // preparation then starts from the restored values instead of ramping to them.
    if (options.settleMs > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (options.settleMs);

    for (auto& plugin : plugins)
        plugin->prepare (options.sampleRate, options.blockSize);

    juce::AudioBuffer<float> input;

    if (! loadInput (options, input, error))
        return fail (error);

    const auto lengths = planBlocks (options, input.getNumSamples());
    std::vector<juce::AudioBuffer<float>> outputs;
    runOnAudioThread ([&] { render (plugins, input, lengths, options.blockSize, outputs); });

    // An LV2 plug-in reports its latency through an output port, known only after a run.
    report ("latency", juce::String (first.instance().getLatencySamples()));
    report ("blocks", juce::String ((int) lengths.size()));
    report ("samples", juce::String (input.getNumSamples()));
    report ("output-peak", juce::String (outputs.front().getMagnitude (0, outputs.front().getNumSamples()), 9));
    report ("allocation-counter", allocationCounterIsActive() ? "active" : "inactive");
    report ("process-allocations", juce::String ((juce::int64) first.processAllocations()));

    if (options.outputFile.isNotEmpty() && ! writeFloatWavFile (resolve (options.outputFile), outputs.front(), options.sampleRate, error))
        return fail (error);

    if (options.inputCopyFile.isNotEmpty() && ! writeFloatWavFile (resolve (options.inputCopyFile), input, options.sampleRate, error))
        return fail (error);

    const auto hostState = first.getState();
    juce::MemoryBlock chunk;
    const auto unwrapped = extractPluginChunk (options.format, hostState, chunk);
    report ("host-state-size", juce::String ((juce::int64) hostState.getSize()));
    report ("state-size", unwrapped ? juce::String ((juce::int64) chunk.getSize()) : juce::String ("unknown"));
    report ("state-head", hexHead (chunk, options.stateHexBytes));

    if (options.saveStateFile.isNotEmpty() && ! writeBlob (options.saveStateFile, hostState, error))
        return fail (error);

    if (options.saveChunkFile.isNotEmpty())
    {
        if (! unwrapped)
            return fail ("the plug-in's chunk could not be unwrapped from the host state");

        if (! writeBlob (options.saveChunkFile, chunk, error))
            return fail (error);
    }

    if (options.reloadState)
    {
        first.setState (hostState);
        report ("state-reload-identical", first.getState() == hostState ? "yes" : "no");
    }

    if (plugins.size() > 1)
    {
        report ("instances", juce::String ((int) plugins.size()));

        for (size_t k = 0; k < plugins.size(); ++k)
        {
            const auto prefix = "instance-" + juce::String ((int) k);
            report (prefix + "-state-size", chunkSize (options.format, plugins[k]->getState()));
            report (prefix + "-output-identical", sameAudio (outputs[k], outputs.front()) ? "yes" : "no");
            report (prefix + "-process-allocations", juce::String ((juce::int64) plugins[k]->processAllocations()));
        }
    }

    for (size_t k = 0; k < plugins.size(); ++k)
    {
        const auto prefix = "instance-" + juce::String ((int) k);
        report (prefix + "-global-part-md5", globalPartDigest (options.format, plugins[k]->getState()));
        report (prefix + "-output-peak", juce::String (outputs[k].getMagnitude (0, outputs[k].getNumSamples()), 9));
    }

    return 0;
}
