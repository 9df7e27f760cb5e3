/*
 * Sizes the fade from the inherited configuration, so the base class's prepare has to run first.
 */
#include "audio/room/SilenceCrossFadeBypasser.h"

namespace tmv
{
void SilenceCrossFadeBypasser::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    fade.prepare (CrossFade::lengthFor (configuration.getSampleRate()));
}
} // namespace tmv
