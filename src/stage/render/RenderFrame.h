#pragma once

#include "stage/render/RoomSimulatorRouting.h"
#include "stage/render/RoomSimulatorSetup.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SourceCapsulePath.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tmv
{
class ParameterSet;

/** The complete input of one instance's room simulator: its routing, one path per routing entry,
    its air-absorption and room-simulator settings, the room rendered and three flags. Built on
    the message thread, then handed over whole; read-only once handed over (apart from the delay
    cache, which only the taker fills). */
class RenderFrame
{
public:
    RenderFrame() = default;
    /** Deletes the paths from the last to the first. */
    ~RenderFrame();

    /** Copies entries, capsule weights, source weights and channel count. */
    void copyRouting (const RoomSimulatorRouting& routing);
    void readAirAbsorption (const ParameterSet& instanceParameters);
    void readRoomSimulatorSetup (const ParameterSet& instanceParameters);

    const juce::Array<RoutingEntry>& getRoutingEntries() const noexcept { return routingEntries; }
    const juce::Array<ChannelWeights>& getCapsuleWeights() const noexcept { return capsuleWeights; }
    const juce::Array<ChannelWeights>& getSourceWeights() const noexcept { return sourceWeights; }
    std::int32_t getOutputChannelCount() const noexcept { return outputChannelCount; }

    int getNumPaths() const noexcept { return paths.size(); }
    /** Null for an index outside the paths, negative ones included. */
    const SourceCapsulePath* getPath (int index) const noexcept;
    void addPath (std::unique_ptr<SourceCapsulePath> path);

    const AirAbsorptionSetting& getAirAbsorption() const noexcept { return airAbsorption; }
    void setAirAbsorption (const AirAbsorptionSetting& setting) noexcept { airAbsorption = setting; }
    const RoomSimulatorSetup& getRoomSimulatorSetup() const noexcept { return roomSimulatorSetup; }
    void setRoomSimulatorSetup (const RoomSimulatorSetup& setup) noexcept { roomSimulatorSetup = setup; }

    /** Not owned: rooms are constant singletons. */
    const TmvRoom* getRoom() const noexcept { return room; }
    void setRoom (const TmvRoom* newRoom) noexcept { room = newRoom; }

    bool getReservedFlag() const noexcept { return reservedFlag; }
    void setReservedFlag (bool flag) noexcept { reservedFlag = flag; }
    bool getErMorphing() const noexcept { return erMorphing; }
    void setErMorphing (bool shouldMorph) noexcept { erMorphing = shouldMorph; }
    bool getRemoveTransients() const noexcept { return removeTransients; }
    void setRemoveTransients (bool shouldRemove) noexcept { removeTransients = shouldRemove; }

    /** The smallest direct delay over all paths in samples at the rate (Hz), cached once non-zero;
        round (10 s x rate) without paths. */
    std::int32_t minimumDelaySamples (std::int32_t sampleRate) const;
    std::int32_t getMinimumDelayCache() const noexcept { return minimumDelayCache; }

    /** Whether the other frame can be applied in place: same reserved flag, routing entries (count
        and bytes), switches and reserved value of the room-simulator set-up, room code, erMorphing
        and removeTransients. Anything else needs a rebuild. */
    bool hasSameStructure (const RenderFrame& other) const noexcept;

private:
    juce::Array<RoutingEntry> routingEntries;
    juce::Array<ChannelWeights> capsuleWeights;
    juce::Array<ChannelWeights> sourceWeights;
    std::int32_t outputChannelCount = 2;
    juce::OwnedArray<SourceCapsulePath> paths;
    AirAbsorptionSetting airAbsorption;
    RoomSimulatorSetup roomSimulatorSetup;
    const TmvRoom* room = nullptr;
    mutable std::int32_t minimumDelayCache = 0; // filled by the taker of a handed-over frame
    bool reservedFlag = false;
    bool erMorphing = false;
    bool removeTransients = false;

    JUCE_DECLARE_NON_COPYABLE (RenderFrame)
};
} // namespace tmv
