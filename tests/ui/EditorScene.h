#pragma once

#include "stage/StageTestSupport.h"

#include "state/ParameterTable.h"

namespace editortest
{
/** Calls timerCallback of every timer among the component and its descendants, parents first:
    one tick of every panel that follows its parameters, meters and stage items, without waiting. */
inline void tickTimers (juce::Component& root)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&root))
        timer->timerCallback();

    // A tick may rebuild children: walk the list as it stands after each one.
    for (int i = 0; i < root.getNumChildComponents(); ++i)
        if (auto* child = root.getChildComponent (i))
            tickTimers (*child);
}

/** The orchestra scene of the whole-editor images: Concert Hall A, the large orchestra plan and a
    Decca Tree; Violins (ffed1c24) at (-4, 4), Violas (ff00aeef) at (0, 5) and Celli (ff8dc63f) at
    (4, 4), Violins selected; zoom 20 and no stored view position. The editor is on Violins. */
struct OrchestraScene
{
    OrchestraScene()
    {
        using namespace stagetest;
        globalSet().setValue (zoomId, 20);
        globalSet().setValue (viewId, juce::var());
        const char* colours[] = { "ffed1c24", "ff00aeef", "ff8dc63f" };

        for (int i = 0; i < 3; ++i)
            setOf (fixture, i).setValue (tmv::Parameters::pluginInstanceColor, juce::String (colours[i]));

        fixture.openEditor();
        buildScene (fixture);
        settle (*fixture.editor());
    }

    /** Delivers what was posted, renders the ensemble's room and microphones (which sets the
        mixer's channels) and ticks every timer of the editor, twice (a change one tick writes is
        read by the next). */
    static void settle (juce::Component& editor)
    {
        auto& pipeline = tmv::getPluginInstanceDatabase()->getGlobalProcessor()->getRenderPipeline();

        for (int pass = 0; pass < 2; ++pass)
        {
            tmvtest::drainMessageQueue();
            pipeline.getMicrophoneManager().timerCallback();
            pipeline.getRoomManager().timerCallback();
            pipeline.timerCallback();
            tickTimers (editor);
        }

        tmvtest::drainMessageQueue();
    }

    tmvtest::EditorFixture fixture { 3, false };
};
} // namespace editortest
