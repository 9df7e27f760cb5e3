/*
 * Takes over the configuration in prepare; process has an empty body, so the mixer's channels stay
 * as they are.
 */
#include "audio/EarlyReflectionProcessor.h"

namespace tmv
{
void EarlyReflectionProcessor::prepare (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
}

void EarlyReflectionProcessor::process (const RoomSimulatorInputRouter&, MicrophoneMixer&, int) noexcept
{
}
} // namespace tmv
