#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tmv
{
class TmvRoom;

/** One outline of a seating plan in stage m (x right, y into the stage, origin at the stage
    origin), non-zero winding; it may hold several closed sub-paths. The stage view draws it in its
    own colours; the stored colour is for other views. */
struct SeatingPlanArea
{
    juce::Path outline;
    juce::Colour colour { juce::Colours::white };
};

/** A seating plan drawn over the stage: a stateless constant singleton, message thread. */
class SeatingPlanPreset
{
public:
    constexpr SeatingPlanPreset() noexcept = default;
    virtual ~SeatingPlanPreset() = default;
    SeatingPlanPreset (const SeatingPlanPreset&) = delete;
    SeatingPlanPreset& operator= (const SeatingPlanPreset&) = delete;

    /** The id stored in "Seating Plan", 0 to 6. */
    virtual std::int32_t getId() const noexcept = 0;
    virtual juce::String getName() const = 0;
    /** Empties the array, then appends the plan's areas, built afresh on every call. */
    virtual void fillAreas (juce::Array<SeatingPlanArea>& areas) const = 0;
};

namespace TmvSeatingPlans
{
#define TAMVIRA_DECLARE_SEATING_PLAN(ClassName)                              \
    class ClassName final : public SeatingPlanPreset                         \
    {                                                                        \
    public:                                                                  \
        constexpr ClassName() noexcept = default;                            \
        std::int32_t getId() const noexcept override;                        \
        juce::String getName() const override;                               \
        void fillAreas (juce::Array<SeatingPlanArea>& areas) const override; \
    };

TAMVIRA_DECLARE_SEATING_PLAN (None)
TAMVIRA_DECLARE_SEATING_PLAN (LargeOrchestra)
TAMVIRA_DECLARE_SEATING_PLAN (MediumOrchestra)
TAMVIRA_DECLARE_SEATING_PLAN (SmallOrchestra)
TAMVIRA_DECLARE_SEATING_PLAN (OrchestraChoir)
TAMVIRA_DECLARE_SEATING_PLAN (Choir)
TAMVIRA_DECLARE_SEATING_PLAN (BigBand)

#undef TAMVIRA_DECLARE_SEATING_PLAN
} // namespace TmvSeatingPlans

/** The plan of ids 1 to 6; any other id, 0 included, gives None. */
const SeatingPlanPreset& getSeatingPlanPreset (int id) noexcept;
/** The seven plans in id order 0 to 6. */
juce::Array<const SeatingPlanPreset*> getAllSeatingPlanPresets();
/** Appends a copy of the outline as a new area. */
void addSeatingPlanArea (juce::Array<SeatingPlanArea>& areas, const juce::Path& outline);
/** What the stage view shows of a plan in a room: the plan's areas when the room accepts the plan
    of that id (unknown ids give None), otherwise none. */
void fillSeatingPlanAreas (juce::Array<SeatingPlanArea>& areas, const TmvRoom& room, int seatingPlanId);
} // namespace tmv
