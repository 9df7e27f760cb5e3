/*
 * Declares ten concrete rooms that differ only in the constant record they hand out. TmvTableRoom
 * overrides the TmvRoom queries once for all of them, and a concrete room adds nothing but data(),
 * through which those answers reach its RoomData. The classes declare no fields of their own, so
 * the type of a room is what tells it from the others.
 */
#pragma once

#include "stage/rooms/TmvRoom.h"

namespace tmv
{
struct RoomData;

/** A room whose every answer comes from one constant data record. */
class TmvTableRoom : public TmvRoom
{
public:
    constexpr TmvTableRoom() noexcept = default;

    const char* getName() const noexcept override;
    std::int32_t getId() const noexcept override;
    void createRoomModel (RoomModel& out) const override;
    RoomReflectionTail getReflectionTail() const override;
    double getReflectionLevelExponent() const noexcept override;
    const ReflectionTapRoomConstants* getReflectionTapConstants() const noexcept override;
    StageSize getStageSize() const noexcept override;
    RoomImageExtents getImageExtents() const noexcept override;
    const char* getDescription() const noexcept override;
    // Overriding one overload hides the base's others of this name, so the using-declaration below
    // brings them back.
    bool acceptsSeatingPlan (int seatingPlanId) const noexcept override;
    using TmvRoom::acceptsSeatingPlan;
    std::unique_ptr<TmvRoomImage> createRoomImage() const override;
    juce::Image getThumbnail() const override;

protected:
    virtual const RoomData& data() const noexcept = 0;
};

// data() is only declared here, so each room named below needs its own definition or the program
// does not link.
#define TAMVIRA_DECLARE_ROOM(ClassName)                 \
    class ClassName final : public TmvTableRoom         \
    {                                                   \
    public:                                             \
        constexpr ClassName() noexcept = default;       \
                                                        \
    protected:                                          \
        const RoomData& data() const noexcept override; \
    };

TAMVIRA_DECLARE_ROOM (TmvCathedral)
TAMVIRA_DECLARE_ROOM (TmvChamber)
TAMVIRA_DECLARE_ROOM (TmvChurch)
TAMVIRA_DECLARE_ROOM (TmvConcertHallA)
TAMVIRA_DECLARE_ROOM (TmvConcertHallB)
TAMVIRA_DECLARE_ROOM (TmvFreeField)
TAMVIRA_DECLARE_ROOM (TmvOpera)
TAMVIRA_DECLARE_ROOM (TmvScoringStageA)
TAMVIRA_DECLARE_ROOM (TmvScoringStageB)
TAMVIRA_DECLARE_ROOM (TmvStudio)

#undef TAMVIRA_DECLARE_ROOM
} // namespace tmv
