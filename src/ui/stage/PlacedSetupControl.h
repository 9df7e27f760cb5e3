#pragma once

#include "stage/geometry/StagePlacement.h"
#include "state/ParameterSet.h"
#include "ui/base/ParameterWrite.h"
#include "ui/stage/StageControl.h"

#include <cstdint>

namespace tmv
{
/** A stage item that shows a stored set-up (the microphone array, an instance's sound source) and
    places it: the item stands at the set-up's position as the set-up keeps itself on the stage,
    and dragging its handles moves or turns the set-up and writes it into its parameter. Setup
    offers getOrientation, setPosition, setOrientation, constrainedPosition, fromVar and toVar.
    Message thread. */
template <typename Setup>
class PlacedSetupControl : public StageControl
{
public:
    /** The set-up is stored in the parameter of the id in the set. */
    PlacedSetupControl (StageCanvas& canvasToUse, ParameterSet& set, std::int32_t idToWrite)
        : StageControl (canvasToUse), setupParameters (set), setupParameterId (idToWrite)
    {
    }

    /** The held set-up's position with the whole set-up on the stage. */
    Vector3 getStagePosition() override { return setup.constrainedPosition (stageSize); }

    /** Moves the set-up to the point at the height it is shown at; writes it only when the shown
        position changes. */
    void setPosition (Vector3 p) override
    {
        if (! isEditable())
            return;

        const auto shown = getStagePosition();
        auto moved = setup;
        p.z = shown.z;
        moved.setPosition (p);
        const auto constrained = moved.constrainedPosition (stageSize);

        // A held handle repeats every 10 ms; only a real move is written.
        if (! samePoint (constrained, shown))
            writeSetup (constrained, setup.getOrientation());

        updatePosition();
    }

    /** Turns the set-up towards the horizontal part of the direction and writes it; a direction
        without one changes nothing. */
    void setDirection (Vector3 d) override
    {
        if (! isEditable())
            return;

        Vector3 orientation;
        if (! horizontalUnitVector (d.x, d.y, orientation))
            return;

        setup.setOrientation (orientation);
        renderCachedImage();
        writeSetup (getStagePosition(), orientation);
    }

protected:
    /** Whether a move or a turn may change the set-up now. */
    virtual bool isEditable() const { return true; }

    /** The stored set-up as it is now, with the position and orientation applied, becomes the held
        one and is written as a continuing edit. It is re-read just before the write: what another
        panel changed since the last tick (capsules, patterns, a width) stays. */
    virtual void writeSetup (Vector3 position, Vector3 orientation)
    {
        auto stored = setup;
        stored.fromVar (setupParameters.getValue (setupParameterId));
        stored.setPosition (position);
        stored.setOrientation (orientation);
        setup = stored;
        writeParameter (setupParameters, setupParameterId, setup.toVar(), EditEnd::continuing);
        noteDragEdit (setupParameters);
    }

    Setup setup;
    StageSize stageSize { 50.0, 50.0, 20.0, 25.0 };

private:
    static bool samePoint (Vector3 a, Vector3 b) noexcept { return a.x == b.x && a.y == b.y && a.z == b.z; }

    ParameterSet& setupParameters;
    const std::int32_t setupParameterId;
};
} // namespace tmv
