/*
 * Keeps one reflection renderer per path of the render frame and runs each from its routed input
 * into its microphone channel. A rebuild matches the number of renderers to the frame and passes
 * them its content, while an update only refreshes taps. Renderer, path and router entry share the
 * same index.
 */
#include "audio/reflections/EarlyReflectionProcessor.h"

#include "audio/room/MicrophoneMixer.h"
#include "audio/room/RoomSimulatorInputRouter.h"
#include "stage/render/RenderFrame.h"

namespace tmv
{
void EarlyReflectionProcessor::prepare (const PlaybackConfiguration& newConfiguration)
{
    if (newConfiguration == configuration)
        return;

    configuration.copyFrom (newConfiguration);

    // Rings, curves, responses and tap delays depend on the rate and the block size.
    for (auto* renderer : renderers)
        renderer->reprepare (configuration);
}

void EarlyReflectionProcessor::reset() noexcept
{
    for (auto* renderer : renderers)
        renderer->reset();
}

void EarlyReflectionProcessor::rebuildFromFrame (const RenderFrame& frame)
{
    enabled = frame.getRoomSimulatorSetup().isReflectionsOn();

    if (! enabled)
    {
        // An empty list also makes the next enabled frame with paths create its renderers afresh,
        // since the counts then differ.
        renderers.clear();
        return;
    }

    // With an unchanged path count the existing renderers are kept and only rebuilt below.
    if (renderers.size() != frame.getNumPaths())
    {
        renderers.clear();
        const auto g = gain.load();

        for (int i = 0; i < frame.getNumPaths(); ++i)
        {
            auto* renderer = renderers.add (new ReflectionRenderer());
            // A new renderer missed earlier setGain calls, so it takes the stored value before it
            // is prepared.
            renderer->setGainTarget (g);
            renderer->prepare (configuration);
        }
    }

    for (int i = 0; i < renderers.size(); ++i)
        renderers.getUnchecked (i)->rebuildFromFrame (frame, i);
}

void EarlyReflectionProcessor::updateFromFrame (const RenderFrame& frame)
{
    for (int i = 0; i < renderers.size(); ++i)
        renderers.getUnchecked (i)->updateTaps (frame, i);
}

void EarlyReflectionProcessor::process (const RoomSimulatorInputRouter& router, MicrophoneMixer& mixer, int n) noexcept
{
    if (! enabled)
        return;

    const auto& entries = router.getEntries();
    // The smaller count keeps the index valid in both lists when their sizes differ.
    const auto count = juce::jmin (renderers.size(), entries.size());

    for (int i = 0; i < count; ++i)
    {
        const auto capsule = entries.getReference (i).capsuleIndex;
        if (capsule < 0 || capsule >= mixer.getChannelBuffer().getNumChannels())
            continue;

        renderers.getUnchecked (i)->process (router.inputForPath (i), mixer.channel (capsule), n);
    }
}

void EarlyReflectionProcessor::setGain (float newGain) noexcept
{
    gain.store (newGain);

    for (auto* renderer : renderers)
        renderer->setGainTarget (newGain);
}
} // namespace tmv
