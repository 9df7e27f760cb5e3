#include "core/PluginInstanceDatabase.h"
#include "core/PluginInstanceSelection.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/TmvUserInterface.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/instance/LevelMeterComponent.h"
#include "ui/stage/StageComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

using namespace tmv;

namespace
{
/** Three sections in Concert Hall A with the large orchestra plan and a Decca Tree, in a stage
    view of 770 x 450 (canvas 800 x 640 at 20 pixels per m). */
struct StageScene
{
    StageScene()
    {
        for (int i = 0; i < 3; ++i)
            processors.push_back (createTmvAudioProcessor());

        auto& database = *getPluginInstanceDatabase();
        auto& global = database.getGlobalProcessor()->getGlobalParameters();
        global.setValue (fourCharCode ("RoID"), getDefaultRoom().getId());
        global.setValue (fourCharCode ("Seat"), (int) TmvRoom::seatingOrchestraLarge);
        for (std::int32_t id = 1; id <= 16; ++id)
            if (getMicrophoneSetup (id).getName() == "Decca Tree")
            {
                MicrophoneArray array;
                array.fromVar (juce::var());
                getMicrophoneSetup (id).getCapsules (array);
                global.setValue (fourCharCode ("MiSe"), array.toVar());
            }

        const char* names[] = { "Violins", "Violas", "Celli" };
        const float places[][2] = { { -4.0f, 4.0f }, { 0.0f, 5.0f }, { 4.0f, 4.0f } };
        for (int i = 0; i < 3; ++i)
        {
            auto& set = processors[(size_t) i]->getPluginInstance().getParameterSet();
            set.setValue (fourCharCode ("PiNa"), juce::String (names[i]));
            SoundSourceSetup setup;
            setup.setStereoPair (2.0f, 0.5f);
            setup.setPosition ({ places[i][0], places[i][1], 1.5f });
            set.setValue (fourCharCode ("SSSe"), setup.toVar());
        }

        auto& first = processors.front()->getPluginInstance();
        selection = std::make_unique<PluginInstanceSelection> (database, first);
        watcher = std::make_unique<InstanceListWatcher> (database);
        stage = std::make_unique<StageComponent> (*selection, *watcher, global);
        stage->setSize (770, 450);
        stage->getCanvas().timerCallback();
        for (int i = 0; i < stage->getCanvas().getNumSoundSources(); ++i)
            stage->getCanvas().getSoundSource (i)->handleParameterChanges();
    }

    ~StageScene()
    {
        stage.reset();
        watcher.reset();
        selection.reset();
        while (! processors.empty())
            processors.pop_back();
    }

    std::vector<std::unique_ptr<TmvAudioProcessor>> processors;
    std::unique_ptr<PluginInstanceSelection> selection;
    std::unique_ptr<InstanceListWatcher> watcher;
    std::unique_ptr<StageComponent> stage;
};

/** One repaint of the canvas's visible area with its items, as the viewport asks for it. */
void paintVisibleArea (StageCanvas& canvas, juce::Rectangle<int> view, juce::Image& target)
{
    juce::Graphics g (target);
    g.setOrigin (-view.getPosition());
    g.reduceClipRegion (view);
    canvas.paintEntireComponent (g, true);
    benchmark::DoNotOptimize (target.getPixelData());
}

/** Moves the first source by a metre to and fro through its parameter, as a host automation or
    another editor would, and lets the item take it over as its listener's tick does. */
void moveFirstSource (StageScene& scene, StageCanvas& canvas, int step)
{
    auto& instance = scene.processors.front()->getPluginInstance();
    auto& set = instance.getParameterSet();
    SoundSourceSetup setup;
    setup.fromVar (set.getValue (fourCharCode ("SSSe")));
    setup.setPosition ({ (step & 1) != 0 ? -3.0f : -4.0f, 4.0f, 1.5f });
    set.setValue (fourCharCode ("SSSe"), setup.toVar());
    if (auto* item = canvas.findSoundSource (instance))
        item->handleParameterChanges();
}

void BM_StageCanvasVisibleRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {
        StageScene scene;
        auto& canvas = scene.stage->getCanvas();
        const auto view = scene.stage->getViewport().getViewArea();
        juce::Image target (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
            paintVisibleArea (canvas, view, target);

        state.counters["zoom"] = canvas.getZoom();
        state.counters["canvasW"] = canvas.getWidth();
        state.counters["viewW"] = view.getWidth();
    }
}
BENCHMARK (BM_StageCanvasVisibleRepaint)->Unit (benchmark::kMillisecond);

/** As above, with one source moved before each repaint: the item re-renders and re-places itself,
    so what the canvas keeps between paints does not stand in for the work of a changed scene. */
void BM_StageCanvasRepaintAfterMove (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {
        StageScene scene;
        auto& canvas = scene.stage->getCanvas();
        const auto view = scene.stage->getViewport().getViewArea();
        juce::Image target (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
        int step = 0;

        for (auto _ : state)
        {
            moveFirstSource (scene, canvas, ++step);
            paintVisibleArea (canvas, view, target);
        }
        state.counters["viewW"] = view.getWidth();
    }
}
BENCHMARK (BM_StageCanvasRepaintAfterMove)->Unit (benchmark::kMillisecond);

/** For reference beside the canvas: one paint of a whole editor on the same scene, every panel
    and the stage with it, as a host's first expose or a window-wide repaint asks. Arguments: the
    editor's width and height, and whether a source moves before each paint. */
void BM_EditorWholeRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {
        StageScene scene;
        TmvUserInterface editor (*scene.processors.front());
        editor.setSize ((int) state.range (0), (int) state.range (1));
        const auto moving = state.range (2) != 0;

        if (auto* stage = editor.getStageView())
            stage->getCanvas().timerCallback();

        juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        int step = 0;

        for (auto _ : state)
        {
            if (moving)
                if (auto* stage = editor.getStageView())
                    moveFirstSource (scene, stage->getCanvas(), ++step);

            juce::Graphics g (target);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelData());
        }
        state.counters["editorW"] = editor.getWidth();
        state.counters["editorH"] = editor.getHeight();
    }
}
BENCHMARK (BM_EditorWholeRepaint)
    ->ArgNames ({ "w", "h", "moving" })
    ->Args ({ 1350, 800, 0 })
    ->Args ({ 1600, 1100, 0 })
    ->Args ({ 1600, 1100, 1 })
    ->Unit (benchmark::kMillisecond);

/** The first level meter among the component's descendants, or null. */
juce::Component* findMeter (juce::Component& root)
{
    if (dynamic_cast<LevelMeterComponent*> (&root) != nullptr)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* meter = findMeter (*child))
            return meter;
    return nullptr;
}

/** What a host paints after a meter's tick repainted it: the editor clipped to the meter's area
    (every component under it and over it, as the window's repaint of that region does). */
void BM_EditorMeterRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {
        StageScene scene;
        TmvUserInterface editor (*scene.processors.front());
        editor.setSize (1600, 1100);
        auto* meter = findMeter (editor);
        if (meter == nullptr)
        {
            state.SkipWithError ("no level meter in the editor");
            return;
        }

        const auto area = editor.getLocalArea (meter, meter->getLocalBounds());
        juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (target);
            editor.paintEntireComponent (g, true);
        }

        for (auto _ : state)
        {
            juce::Graphics g (target);
            g.reduceClipRegion (area);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelData());
        }
        state.counters["meterW"] = area.getWidth();
        state.counters["meterH"] = area.getHeight();
    }
}
BENCHMARK (BM_EditorMeterRepaint)->Unit (benchmark::kMillisecond);
} // namespace
