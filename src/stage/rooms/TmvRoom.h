#pragma once

#include "stage/geometry/Geometry.h"
#include "stage/geometry/RoomModel.h"
#include "state/ParameterDescriptor.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

namespace tmv
{
class SeatingPlanPreset;
class TmvRoomImage;
struct ReflectionTapRoomConstants;

/** The area in m covered by a room's picture: x in [-width/2, width/2], y in
    [-frontOffset, depth - frontOffset]; the third value is always 0. */
struct RoomImageExtents
{
    double width = 0.0;
    double depth = 0.0;
    double unused = 0.0;
    double frontOffset = 0.0;
};

/** What a room asks of the reflection renderer of each path: the number of path processors, the
    active flag, one maximum tap delay in ms per processor and the two built-in responses (complete
    WAV files in memory, not owned) with the number of spectra interpolated between them. */
struct RoomReflectionTail
{
    int pathCount = 0;
    int active = 0;
    juce::Array<float> maxTapDelaysMs;
    const void* responseA = nullptr;
    int sizeA = 0;
    const void* responseB = nullptr;
    int sizeB = 0;
    int interpolationSteps = 0;
};

/** One simulated room: a stateless constant singleton, safe on any thread. */
class TmvRoom
{
public:
    /** Seating-plan ids as stored in "Seating Plan". */
    enum SeatingPlanId
    {
        seatingNone = 0,
        seatingOrchestraLarge = 1,
        seatingOrchestraMedium = 2,
        seatingChamberOrchestra = 3,
        seatingOrchestraChoir = 4,
        seatingChoir = 5,
        seatingBigBand = 6
    };

    constexpr TmvRoom() noexcept = default;
    virtual ~TmvRoom() = default;
    TmvRoom (const TmvRoom&) = delete;
    TmvRoom& operator= (const TmvRoom&) = delete;

    /** Display name, e.g. "Concert Hall A". */
    virtual const char* getName() const noexcept = 0;
    virtual std::int32_t getId() const noexcept = 0;
    /** Fills the model, in an arena it owns, with the room's surfaces; Free Field leaves it empty. */
    virtual void createRoomModel (RoomModel& out) const = 0;
    /** The tail set-up for the reflection renderer; Free Field has no processor and is inactive. */
    virtual RoomReflectionTail getReflectionTail() const = 0;
    /** Exponent x of the reflection level 10^x of the tap builder (0 for Free Field, which has no taps). */
    virtual double getReflectionLevelExponent() const noexcept = 0;
    /** The constants of the room's tap builder (a static table); null for Free Field, which has no taps. */
    virtual const ReflectionTapRoomConstants* getReflectionTapConstants() const noexcept = 0;
    virtual StageSize getStageSize() const noexcept = 0;
    virtual RoomImageExtents getImageExtents() const noexcept = 0;
    /** Reverberation time, pre-delay and stage size, one line each. */
    virtual const char* getDescription() const noexcept = 0;
    /** Whether the seating plan of that id may be drawn in this room. */
    virtual bool acceptsSeatingPlan (int seatingPlanId) const noexcept;
    /** Decided on the plan's id. */
    bool acceptsSeatingPlan (const SeatingPlanPreset& plan) const noexcept;
    /** A new picture of the room, owned by the caller; Free Field gives its black image. */
    virtual std::unique_ptr<TmvRoomImage> createRoomImage() const = 0;
    /** The 36 x 36 picture of the room chooser, decoded once and shared (draw it, never into it);
        invalid when it does not decode. */
    virtual juce::Image getThumbnail() const = 0;
};

/** The room of a code; any other value, 0 included, gives Concert Hall A. */
const TmvRoom& getRoom (std::int32_t code) noexcept;
/** Concert Hall A. */
const TmvRoom& getDefaultRoom() noexcept;
/** Appends the ten rooms in the order of the room chooser. */
void getAllRooms (juce::Array<const TmvRoom*>& rooms);
} // namespace tmv
