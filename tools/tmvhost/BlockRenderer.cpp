/*
 * Feeds the input through every instance block by block, then offers checks on what came out. The
 * constructor gives each instance an output buffer as long as the input and a work buffer as long
 * as the longest block. renderUpTo continues where the previous call stopped, since the next block
 * and its first sample are members. summarise and sameSamples work on finished buffers and share
 * no state with the renderer.
 */
#include "BlockRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

BlockRenderer::BlockRenderer (std::vector<std::unique_ptr<HostedPlugin>>& pluginsToUse,
                              const juce::AudioBuffer<float>& inputToUse, std::vector<int> blockLengths)
    : plugins (pluginsToUse), input (inputToUse), lengths (std::move (blockLengths))
{
    // An empty list has no maximum to dereference, so the work buffers fall back to one sample.
    const auto longest = lengths.empty() ? 1 : *std::max_element (lengths.begin(), lengths.end());

    for (auto& plugin : plugins)
    {
        outputs.emplace_back (plugin->numOutputs(), input.getNumSamples());
        outputs.back().clear();
        // Processing is in place, so the larger channel count is needed: 2 inputs and 6 outputs
        // take 6 channels.
        io.emplace_back (juce::jmax (plugin->numInputs(), plugin->numOutputs()), longest);
    }
}

void BlockRenderer::renderUpTo (int end, double sampleRate, bool realtime)
{
    const auto started = std::chrono::steady_clock::now();
    const auto firstSample = start;

    for (; next < end; ++next)
    {
        const auto length = lengths[(size_t) next];

        // Times count from this call's own start, so a pause between stretches is not caught up:
        // at 48000 Hz, a block 480 samples into the stretch waits until 10 ms.
        if (realtime)
            std::this_thread::sleep_until (started + std::chrono::duration<double> ((start - firstSample) / sampleRate));

        for (size_t k = 0; k < plugins.size(); ++k)
        {
            auto& buffer = io[k];
            // Input channels the signal does not fill must be silent, not hold the previous
            // block's output.
            buffer.clear();

            for (int channel = 0; channel < juce::jmin (plugins[k]->numInputs(), input.getNumChannels()); ++channel)
                buffer.copyFrom (channel, 0, input, channel, start, length);

            plugins[k]->process (buffer, length);

            for (int channel = 0; channel < plugins[k]->numOutputs(); ++channel)
                outputs[k].copyFrom (channel, start, buffer, channel, 0, length);
        }

        start += length;
        // Stored after the last instance, so a reader never counts a block that is still being
        // processed.
        blocksDone.store (next + 1);
    }
}

int BlockRenderer::blockStart (int index) const
{
    return std::accumulate (lengths.begin(), lengths.begin() + index, 0);
}

OutputSummary summarise (const std::vector<juce::AudioBuffer<float>>& outputs)
{
    OutputSummary summary;

    for (const auto& output : outputs)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const auto* samples = output.getReadPointer (channel);

            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto kind = std::fpclassify (samples[i]);

                if (kind == FP_NAN || kind == FP_INFINITE)
                    ++summary.nonFinite;
                else if (kind == FP_SUBNORMAL)
                    ++summary.denormals;
                else
                    summary.peak = juce::jmax (summary.peak, std::abs (samples[i]));
            }
        }
    }

    return summary;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length)
{
    // Bitwise comparison tells 0.0 from -0.0 and lets identical NaNs match.
    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        if (std::memcmp (a.getReadPointer (channel, start), b.getReadPointer (channel, start), sizeof (float) * (size_t) length) != 0)
            return false;

    return true;
}
