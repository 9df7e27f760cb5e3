#include "audio/room/EarlyReflectionProcessor.h"

#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/SharedReflectionTables.h"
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
    transformScratch.setSize (2 * reflectionBlockSize (configuration.getSampleRate()));
    blockScratch.setSize (configuration.getBlockSize());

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
        renderers.clear();
        leadsOthers.clearQuick();
        sharedHistoryOwners.clearQuick();
        return;
    }

    if (renderers.size() != frame.getNumPaths())
    {
        renderers.clear();
        transformScratch.setSize (2 * reflectionBlockSize (configuration.getSampleRate()));
        if (blockScratch.sum.size() != juce::jmax (1, (int) configuration.getBlockSize()))
            blockScratch.setSize (configuration.getBlockSize());
        const auto g = gain.load();

        for (int i = 0; i < frame.getNumPaths(); ++i)
        {
            auto* renderer = renderers.add (new ReflectionRenderer());
            renderer->setSharedTables (sharedTables.get());
            renderer->useTransformScratch (&transformScratch);
            renderer->useBlockScratch (&blockScratch);
            renderer->setGainTarget (g);
            renderer->prepare (configuration);
        }
    }

    for (int i = 0; i < renderers.size(); ++i)
        renderers.getUnchecked (i)->rebuildFromFrame (frame, i);

    shareHistories (frame);
}

void EarlyReflectionProcessor::shareHistories (const RenderFrame& frame)
{
    // Paths whose inputs weight the same channels alike, up to one factor, get that factor times
    // the same samples from the router: one tap history serves them all, kept by the first of
    // them (which processes first), the others' taps scaled by the factor. A power of two scales
    // exactly; transient removal is not linear at its floor, so it shares equal weights only.
    const auto& entries = frame.getRoutingEntries();
    leadsOthers.clearQuick();
    leadsOthers.insertMultiple (0, false, renderers.size());
    sharedHistoryOwners.clearQuick();
    sharedHistoryOwners.insertMultiple (0, nullptr, renderers.size());

    for (int i = 0; i < renderers.size(); ++i)
    {
        auto* renderer = renderers.getUnchecked (i);
        const ReflectionRenderer* owner = nullptr;
        float scale = 1.0f;

        for (int j = 0; j < i && i < entries.size() && owner == nullptr; ++j)
        {
            auto* candidate = renderers.getUnchecked (j);
            if (sharedHistoryOwners[j] != nullptr || ! renderer->writesSameHistoryAs (*candidate))
                continue;

            // Of the weights the router mixes with, not the frame's raw ones: a stored weight
            // beyond 0..1 is clamped there, and the factor must hold between the real inputs.
            const auto factor = RoomSimulatorInputRouter::inputScale (RoomSimulatorInputRouter::usableEntry (entries.getReference (j)),
                                                                      RoomSimulatorInputRouter::usableEntry (entries.getReference (i)));
            if (factor > 0.0f && (factor == 1.0f || ! renderer->getRemoveTransients()))
            {
                owner = candidate;
                scale = factor;
                leadsOthers.set (j, true);
            }
        }

        renderer->shareHistoryOf (owner, scale);
        sharedHistoryOwners.set (i, owner);
    }

    staggerBursts();
}

void EarlyReflectionProcessor::staggerBursts()
{
    // The tap rings of this instance burst at phases spread evenly over the lookahead, from a
    // start drawn per instance, so neither one instance's blocks nor the instances of an
    // ensemble all carry their bursts in the same block. Readers of a shared ring burst with it.
    const auto blockSize = juce::jmax (1, (int) configuration.getBlockSize());
    juce::Array<ReflectionTapRenderer*> owners;
    for (int i = 0; i < renderers.size(); ++i)
        if (auto* path = renderers.getUnchecked (i)->getProcessor (0); path != nullptr && sharedHistoryOwners[i] == nullptr)
            owners.add (&path->getTapRenderer());

    if (owners.isEmpty())
        return;

    juce::Random random;
    if (seeded)
        random.setSeed (staggerSeed);
    const auto blocks = juce::jmax (1, owners.getFirst()->getLookahead() / blockSize);
    const auto start = random.nextInt (blocks);
    for (int k = 0; k < owners.size(); ++k)
        owners.getUnchecked (k)->setBurstPhase (((start + k * blocks / owners.size()) % blocks) * blockSize);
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
    const auto count = juce::jmin (renderers.size(), entries.size());
    const auto chunk = juce::jmax (1, (int) configuration.getBlockSize());

    // Block by block of the prepared size, so a shared history holds exactly the block its
    // readers expect.
    for (int done = 0; done < n;)
    {
        const auto m = juce::jmin (n - done, chunk);
        if (count > 0)
            renderers.getUnchecked (0)->prefetch (m);

        for (int i = 0; i < count; ++i)
        {
            auto* renderer = renderers.getUnchecked (i);
            // The next path's first reads come while this one works.
            if (i + 1 < count)
                renderers.getUnchecked (i + 1)->prefetch (m);
            const auto capsule = entries.getReference (i).capsuleIndex;

            if (capsule < 0 || capsule >= mixer.getChannelBuffer().getNumChannels())
            {
                if (leadsOthers[i])
                    renderer->keepHistory (router.inputForPath (i) + done, m);
                continue;
            }

            renderer->process (router.inputForPath (i) + done, mixer.channel (capsule) + done, m);
        }

        done += m;
    }
}

void EarlyReflectionProcessor::setSharedTables (std::shared_ptr<SharedReflectionTables> tables)
{
    sharedTables = std::move (tables);
    for (auto* renderer : renderers)
        renderer->setSharedTables (sharedTables.get());
}

void EarlyReflectionProcessor::setGain (float newGain) noexcept
{
    gain.store (newGain);

    for (auto* renderer : renderers)
        renderer->setGainTarget (newGain);
}
} // namespace tmv
