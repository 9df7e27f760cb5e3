/*
 * Keeps one generator that fits the frame's switches and passes preparation, resets and frames on
 * to it. The kind is decided only in rebuildFromFrame; before the first rebuild there is no
 * generator, and the other calls just skip it.
 */
#include "audio/room/DirectSignalProcessor.h"

#include "stage/render/RenderFrame.h"

namespace tmv
{
void DirectSignalProcessor::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);

    if (generator != nullptr)
    {
        generator->setConfiguration (configuration);
        generator->prepare (configuration);
    }
}

void DirectSignalProcessor::reset() noexcept
{
    if (generator != nullptr)
        generator->reset();
}

DirectSignalProcessor::Type DirectSignalProcessor::typeFor (const RenderFrame& frame) noexcept
{
    const auto& setup = frame.getRoomSimulatorSetup();

    // A frame without paths gives none even with direct sound switched on.
    if (! setup.isDirectOn() || frame.getNumPaths() == 0)
        return none;

    return setup.isPositioningOn() ? positioned : unpositioned;
}

void DirectSignalProcessor::rebuildFromFrame (const RenderFrame& frame)
{
    const auto wanted = typeFor (frame);

    if (wanted != type || generator == nullptr)
    {
        generator = createDirectSignalGenerator (wanted);
        type = wanted;
        // The new generator has seen no configuration yet, so it is prepared before it takes the
        // frame.
        prepare (configuration);
    }

    generator->rebuildFromFrame (frame);
}

void DirectSignalProcessor::updateFromFrame (const RenderFrame& frame)
{
    if (generator != nullptr)
        generator->updateFromFrame (frame);
}
} // namespace tmv
