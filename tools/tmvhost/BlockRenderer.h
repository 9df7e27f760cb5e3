#pragma once

#include "HostedPlugin.h"

#include <atomic>
#include <memory>
#include <vector>

/** The audio side of a run: feeds every block to every instance in turn, the way a host runs
    several instances in one callback; output k receives instance k's output channels. Blocks can
    be rendered in several stretches (with a re-preparation in between), and paced at the
    wall-clock time of the sample rate. Constructed on the message thread, rendered on the audio
    thread, read when that has stopped. */
class BlockRenderer
{
public:
    /** The block lengths in samples cover the input; buffers are sized for the longest block. */
    BlockRenderer (std::vector<std::unique_ptr<HostedPlugin>>& plugins, const juce::AudioBuffer<float>& input,
                   std::vector<int> blockLengths);

    /** Audio thread: blocks from the next one up to (not including) end, at sampleRate in Hz;
        realtime: no block starts before its time on the wall clock. */
    void renderUpTo (int end, double sampleRate, bool realtime);

    int numBlocks() const { return (int) lengths.size(); }
    const std::vector<int>& blockLengths() const { return lengths; }
    /** Blocks finished so far (any thread). */
    const std::atomic<int>& progress() const { return blocksDone; }
    const std::vector<juce::AudioBuffer<float>>& allOutputs() const { return outputs; }

    /** First sample of block index. */
    int blockStart (int index) const;

private:
    std::vector<std::unique_ptr<HostedPlugin>>& plugins;
    const juce::AudioBuffer<float>& input;
    std::vector<int> lengths;
    std::vector<juce::AudioBuffer<float>> outputs;
    std::vector<juce::AudioBuffer<float>> io;
    int next = 0;
    int start = 0;
    std::atomic<int> blocksDone { 0 };
};

/** What a host checks of every output sample. */
struct OutputSummary
{
    juce::int64 nonFinite = 0;
    juce::int64 denormals = 0;
    float peak = 0.0f; // of the finite samples
};

/** Counts the non-finite and the subnormal samples of all outputs and finds their peak. */
OutputSummary summarise (const std::vector<juce::AudioBuffer<float>>& outputs);

/** True when the channels the two buffers share agree bit for bit from start for length samples. */
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length);
