/*
 * Gathers one room-simulator input by copying the routing's lists and decoding two settings from
 * the instance's parameters, so later changes to either leave the frame as it was. Paths are
 * owned, while the room is only pointed to. Two finished frames can then be compared to choose
 * between an update in place and a rebuild.
 */
#include "stage/render/RenderFrame.h"

#include "state/ParameterSet.h"

#include <cstring>

namespace tmv
{
RenderFrame::~RenderFrame()
{
    paths.clear (true);
}

void RenderFrame::copyRouting (const RoomSimulatorRouting& routing)
{
    routingEntries = routing.getEntries();
    capsuleWeights = routing.getCapsuleWeights();
    sourceWeights = routing.getSourceWeights();
    outputChannelCount = routing.getChannelCount();
}

void RenderFrame::readAirAbsorption (const ParameterSet& instanceParameters)
{
    airAbsorption.readFromParameters (instanceParameters);
}

void RenderFrame::readRoomSimulatorSetup (const ParameterSet& instanceParameters)
{
    roomSimulatorSetup.readFromParameters (instanceParameters);
}

const SourceCapsulePath* RenderFrame::getPath (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, paths.size()) ? paths.getUnchecked (index) : nullptr;
}

void RenderFrame::addPath (std::unique_ptr<SourceCapsulePath> path)
{
    // Null is dropped here, so the loop in minimumDelaySamples may dereference every element.
    if (path != nullptr)
        paths.add (path.release());
}

std::int32_t RenderFrame::minimumDelaySamples (std::int32_t sampleRate) const
{
    // 0 means not computed yet. A non-zero result is returned whatever the rate, so ask only once
    // all paths are in.
    if (minimumDelayCache != 0)
        return minimumDelayCache;

    float minimumMs = 10000.0f;
    for (const auto* path : paths)
    {
        const float delayMs = path->directDelayMs();
        if (delayMs < minimumMs)
            minimumMs = delayMs;
    }

    // A smallest delay of 5 ms at 48000 Hz gives 5 x 0.001 x 48000 = 240 samples.
    minimumDelayCache = juce::roundToInt ((double) minimumMs * 0.001 * (double) sampleRate);
    return minimumDelayCache;
}

bool RenderFrame::hasSameStructure (const RenderFrame& other) const noexcept
{
    if (reservedFlag != other.reservedFlag || erMorphing != other.erMorphing
        || removeTransients != other.removeTransients)
        return false;

    // The counts must match first, because the byte comparison takes its length from this frame
    // alone.
    if (routingEntries.size() != other.routingEntries.size()
        || (routingEntries.size() > 0
            && std::memcmp (routingEntries.begin(), other.routingEntries.begin(),
                            sizeof (RoutingEntry) * (std::size_t) routingEntries.size())
                   != 0))
        return false;

    if (roomSimulatorSetup != other.roomSimulatorSetup)
        return false;

    // Rooms are compared by code, with 0 standing for no room.
    const auto idOf = [] (const TmvRoom* r) { return r != nullptr ? r->getId() : 0; };
    return idOf (room) == idOf (other.room);
}
} // namespace tmv
