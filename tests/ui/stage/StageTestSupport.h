/*
 * Shared helpers for the stage tests: short ways from a fixture to its parameter sets, stage and
 * items, functions that store and read back setups, and a listener that counts notifications. They
 * return references into live objects, so a fixture must exist, and for the stage and its items
 * its editor must be open too. After a store, the tests call the update method of the canvas or
 * item themselves to make the change visible.
 */
#pragma once

#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/AudioProcessorAdapter.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/TmvUserInterface.h"
#include "ui/stage/StageComponent.h"

#include <cmath>

namespace stagetest
{
// The tests use setupId and nameId with an instance's own set, and the microphone, room, seat,
// zoom and view ids with the global set.
inline const auto setupId = tmv::fourCharCode ("SSSe");
inline const auto microphoneId = tmv::fourCharCode ("MiSe");
inline const auto roomId = tmv::fourCharCode ("RoID");
inline const auto seatId = tmv::fourCharCode ("Seat");
inline const auto zoomId = tmv::fourCharCode ("UiZo");
inline const auto viewId = tmv::fourCharCode ("UiVP");
inline const auto bypassId = tmv::fourCharCode ("PiBy");
inline const auto nameId = tmv::fourCharCode ("PiNa");

// The database pointer is null until a processor exists, so this may be called only while one is
// alive.
inline tmv::ParameterSet& globalSet()
{
    return tmv::getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters();
}

inline tmv::PluginInstance& instanceOf (tmvtest::EditorFixture& fixture, int index)
{
    return fixture.processor (index).getPluginInstance();
}

inline tmv::ParameterSet& setOf (tmvtest::EditorFixture& fixture, int index)
{
    return instanceOf (fixture, index).getParameterSet();
}

// Dereferences the editor's stage without a check. The reference ends with the editor, so fetch it
// again after closing and reopening.
inline tmv::StageComponent& stageOf (tmvtest::EditorFixture& fixture)
{
    return *fixture.editor()->getStageView();
}

// The item is looked up by instance, not by child index, because selecting an item changes the
// order of the canvas's children.
inline tmv::SoundSourceComponent& itemOf (tmvtest::EditorFixture& fixture, int index)
{
    return *stageOf (fixture).getCanvas().findSoundSource (instanceOf (fixture, index));
}

/** A single speaker (width 0) or a pair of the width in m, at (x, y, 1.5), facing the front. */
inline void storeSource (tmv::ParameterSet& set, float x, float y, float width = 0.0f, float directivity = 0.25f)
{
    tmv::SoundSourceSetup setup;
    if (width > 0.0f)
        setup.setStereoPair (width, directivity);
    else
        setup.setSingle (directivity);
    setup.setPosition ({ x, y, 1.5f });
    set.setValue (setupId, setup.toVar());
}

inline tmv::SoundSourceSetup storedSource (const tmv::ParameterSet& set)
{
    tmv::SoundSourceSetup setup;
    setup.fromVar (set.getValue (setupId));
    return setup;
}

inline tmv::MicrophoneArray storedArray()
{
    tmv::MicrophoneArray array;
    array.fromVar (globalSet().getValue (microphoneId));
    return array;
}

/** The canvas pixel at the centre of an item. */
inline juce::Point<int> centreOf (const tmv::StageControl& item)
{
    return item.getBounds().getCentre();
}

/** Local point of an item's handle for a canvas pixel. */
inline juce::Point<float> handlePoint (const tmv::StageControl& item, juce::Point<int> canvasPixel)
{
    return (canvasPixel - item.getPosition()).toFloat();
}

// The edges count as inside, and the height is not checked. NaN and infinite coordinates are
// refused, so a drag that divided by zero fails here.
inline bool insideStage (tmv::Vector3 p, const tmv::StageSize& s)
{
    const auto lo = s.minCorner(), hi = s.maxCorner();
    return std::isfinite (p.x) && std::isfinite (p.y) && p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

/** The 1350 x 800 scene: Concert Hall A, the large orchestra plan, a Decca Tree, and Violins,
    Violas and Celli at (-4, 4), (0, 5) and (4, 4), Violins selected. Needs three instances. */
inline void buildScene (tmvtest::EditorFixture& fixture)
{
    using namespace tmv;
    globalSet().setValue (roomId, getDefaultRoom().getId());
    globalSet().setValue (seatId, (int) TmvRoom::seatingOrchestraLarge);
    // Searches the ids by name, so the scene does not depend on which id the setup has.
    for (std::int32_t id = 1; id <= 16; ++id)
    {
        if (getMicrophoneSetup (id).getName() != "Decca Tree")
            continue;
        MicrophoneArray array;
        array.fromVar (juce::var());
        getMicrophoneSetup (id).getCapsules (array);
        globalSet().setValue (microphoneId, array.toVar());
    }

    const char* names[] = { "Violins", "Violas", "Celli" };
    // At 20 pixels per metre these are the pixels (320, 380), (400, 360) and (480, 380).
    const float places[][2] = { { -4.0f, 4.0f }, { 0.0f, 5.0f }, { 4.0f, 4.0f } };
    for (int i = 0; i < 3; ++i)
    {
        setOf (fixture, i).setValue (nameId, juce::String (names[i]));
        storeSource (setOf (fixture, i), places[i][0], places[i][1], 2.0f, 0.5f);
    }

    // All values are stored by now. The canvas updates first, then the microphones and sources,
    // and the selection comes last because it brings the chosen item to the front.
    auto& stage = stageOf (fixture);
    stage.getCanvas().timerCallback();
    stage.getCanvas().getMicrophoneItem().handleParameterChanges();
    for (int i = 0; i < 3; ++i)
        itemOf (fixture, i).handleParameterChanges();
    fixture.editor()->getSelection().select (&instanceOf (fixture, 0));
}

/** Counts notifications of one id of a set. */
struct WriteCounter : tmv::ParameterListener
{
    WriteCounter (tmv::ParameterSet& set, std::int32_t id)
    {
        // The id is added before the listener joins the list, so there is no moment at which it
        // listens without its id.
        addParameterId (id);
        set.getListeners().addListener (this);
    }
    // Leaves the list before the object goes. The counter must therefore be destroyed before the
    // set, which declaring it after the fixture ensures.
    ~WriteCounter() override { leaveAllLists(); }
    void parametersChanged() override { ++writes; }
    int writes = 0;
};
} // namespace stagetest
