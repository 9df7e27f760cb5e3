#include "audio/path/TmvAudioSignalPath.h"
#include "audio/reflections/ReflectionTapRenderer.h"
#include "audio/reflections/SharedReflectionTables.h"
#include "audio/room/RoomSimulator.h"
#include "audio/room/RoomSimulatorSignalPath.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/geometry/ImageSourceModel.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/MicrophoneManager.h"
#include "stage/render/RenderFrame.h"
#include "stage/render/RoomManager.h"
#include "stage/render/RoomRenderState.h"
#include "stage/render/SoundSourceManager.h"
#include "stage/rooms/TmvRooms.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "support/DispatchLoop.h"
#include "vector/base/ProcessorClass.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <memory>

using namespace tmv;

namespace
{
using tmvtest::runDispatchLoopFor;

/** The render state the pipeline holds for a room and a microphone set-up, built by its steps. */
void fillRenderState (RoomRenderState& state, std::int32_t roomCode, std::int32_t microphoneSetup)
{
    RoomManager::buildRoomModel (state, getRoom (roomCode));
    MicrophoneArray array;
    getMicrophoneSetup (microphoneSetup).getCapsules (array);
    MicrophoneManager::computeMirroredCapsules (state, array);
}

struct Scene
{
    std::int32_t room;
    std::int32_t microphoneSetup; // 1 Decca Tree, 2 AB 60
    bool stereoSource;
    bool moving;     // a new frame every render tick (250 ms)
    bool erMorphing;
    bool reflectionsOn = true; // off: the baseline of everything but the reflections
};

/** The instance's room simulator signal path for a scene, with the source's frames as its
    source manager renders them. */
struct SceneRig
{
    SceneRig (const Scene& s, std::int32_t rate, int block)
        : scene (s), sampleRate (rate), blockSize (block)
    {
        defineParameters();
        for (const auto* d : { &Parameters::directSignalLevel, &Parameters::earlyReflectionsLevel, &Parameters::roomSimulatorSetup,
                               &Parameters::roomSimulatorRouting, &Parameters::soundSourceSetup, &Parameters::airAbsorption,
                               &Parameters::removeTransients })
            instance.addParameter (*d);
        for (const auto* d : { &Parameters::microphoneMixerParameters, &Parameters::globalDryWet })
            global.addParameter (*d);

        path = std::make_unique<RoomSimulatorSignalPath> (instance, global);
        fillRenderState (state, scene.room, scene.microphoneSetup);
        if (scene.stereoSource)
            source.setStereoPair (1.0f, 0.5f);
        else
            source.setSingle (0.5f);
        source.setPosition ({ -1.5f, 4.0f, 1.5f });
        routing.setDefaults (*state.getMicrophoneArray(), source);

        path->prepare (PlaybackConfiguration (rate, 2, 2, block));
        current = makeFrame();
        path->rebuildFromFrame (*current);
        paths = current->getNumPaths();
        for (int p = 0; p < paths; ++p)
            reflections += current->getPath (p)->reflections.size() - 1;
        auto& er = path->getReflections();
        for (int r = 0; r < er.getNumRenderers(); ++r)
            if (er.getRenderer (r)->getNumProcessors() > 0)
                taps += (int) er.getRenderer (r)->getProcessor (0)->getTapRenderer().getExchange().getCurrent().size();

        buffer.setSize (2, block);
        juce::Random random (99);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    }

    std::unique_ptr<RenderFrame> makeFrame()
    {
        auto frame = std::make_unique<RenderFrame>();
        frame->copyRouting (routing);
        RoomSimulatorSetup setup;
        setup.setDirectOn (true);
        setup.setPositioningOn (true);
        setup.setReflectionsOn (scene.reflectionsOn);
        frame->setRoomSimulatorSetup (setup);
        frame->setErMorphing (scene.erMorphing);
        computeSourceCapsulePaths (*frame, state, source, 2);
        return frame;
    }

    /** The source walks 0.2 m per tick across the stage and back; message-thread work. */
    void moveSource()
    {
        ++ticks;
        const float x = -3.0f + 0.2f * (float) (ticks % 30);
        source.setPosition ({ x, 4.0f + 0.05f * (float) (ticks % 7), 1.5f });
        next = makeFrame();
        path->updateFromFrame (*next);
        current = std::move (next);
    }

    Scene scene;
    std::int32_t sampleRate;
    int blockSize;
    ParameterSet instance, global;
    std::unique_ptr<RoomSimulatorSignalPath> path;
    RoomRenderState state;
    SoundSourceSetup source;
    RoomSimulatorRouting routing;
    std::unique_ptr<RenderFrame> current, next;
    juce::AudioBuffer<float> buffer;
    int paths = 0;
    int reflections = 0;
    int taps = 0;
    int ticks = 0;
};

/** Per iteration: one second of audio in host blocks, with a new frame every 250 ms when the
    source moves (applied with timing paused: it is the message thread's work). Counters:
    "per_block" the time of one block, "rt_share" the share of one core in real time. */
void roomSimulatorOneSecond (benchmark::State& bench, const Scene& scene, std::int32_t rate, int block)
{
    vector::selectProcessorClass();
    SceneRig rig (scene, rate, block);
    const int blocksPerSecond = (rate + block - 1) / block;
    const int blocksPerTick = juce::jmax (1, juce::roundToInt (0.25 * rate / block));

    // Warm up past the first cross-fades and the fade-in of the gains.
    for (int b = 0; b < 2 * blocksPerSecond; ++b)
    {
        if (scene.moving && b % blocksPerTick == 0)
            rig.moveSource();
        rig.path->process (rig.buffer, rig.buffer, block);
    }

    int b = 0;
    for (auto _ : bench)
    {
        for (int i = 0; i < blocksPerSecond; ++i, ++b)
        {
            if (scene.moving && b % blocksPerTick == 0)
            {
                bench.PauseTiming();
                rig.moveSource();
                bench.ResumeTiming();
            }
            rig.path->process (rig.buffer, rig.buffer, block);
        }
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    bench.counters["per_block"] = benchmark::Counter (blocksPerSecond, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    bench.counters["rt_share"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    bench.counters["paths"] = rig.paths;
    bench.counters["reflections"] = rig.reflections;
    bench.counters["taps"] = rig.taps;
    bench.SetLabel ("class " + std::to_string ((int) vector::currentProcessorClass()));
}

const Scene concertHallAAb60Static { fourCharCode ("CoHA"), 2, false, false, true };
const Scene churchDeccaTreeMovingMorphing { fourCharCode ("Chur"), 1, true, true, true };
const Scene concertHallAAb60StaticDry { fourCharCode ("CoHA"), 2, false, false, true, false };
const Scene churchDeccaTreeMovingDry { fourCharCode ("Chur"), 1, true, true, true, false };

void BM_ConcertHallA_AB60_OneSpeaker_Static_48k_512 (benchmark::State& s) { roomSimulatorOneSecond (s, concertHallAAb60Static, 48000, 512); }
void BM_ConcertHallA_AB60_OneSpeaker_Static_96k_256 (benchmark::State& s) { roomSimulatorOneSecond (s, concertHallAAb60Static, 96000, 256); }
void BM_Church_DeccaTree_Stereo_Moving_Morphing_48k_512 (benchmark::State& s) { roomSimulatorOneSecond (s, churchDeccaTreeMovingMorphing, 48000, 512); }
void BM_Church_DeccaTree_Stereo_Moving_Morphing_96k_256 (benchmark::State& s) { roomSimulatorOneSecond (s, churchDeccaTreeMovingMorphing, 96000, 256); }
void BM_ConcertHallA_AB60_OneSpeaker_Static_NoReflections_48k_512 (benchmark::State& s) { roomSimulatorOneSecond (s, concertHallAAb60StaticDry, 48000, 512); }
void BM_Church_DeccaTree_Stereo_Moving_NoReflections_48k_512 (benchmark::State& s) { roomSimulatorOneSecond (s, churchDeccaTreeMovingDry, 48000, 512); }
/** A whole instance as a host runs it: the ensemble's pipeline renders the scene's room and
    microphones, the instance's source manager its frames, and every block goes through
    processBlock under the callback lock. Settings live in a private home folder. */
struct InstanceRig
{
    InstanceRig (const Scene& s, std::int32_t rate, int block)
        : scene (s), blockSize (block)
    {
        processor = createTmvAudioProcessor();
        auto* global = getPluginInstanceDatabase()->getGlobalProcessor();
        auto& globalSet = global->getGlobalParameters();
        globalSet.setValue (Parameters::roomId, scene.room);
        MicrophoneArray array;
        getMicrophoneSetup (scene.microphoneSetup).getCapsules (array);
        array.writeToParameters (globalSet);
        global->getRenderPipeline().getRoomManager().timerCallback();
        global->getRenderPipeline().getMicrophoneManager().timerCallback();

        SoundSourceSetup source;
        source.readFromParameters (processor->getInstanceParameters());
        if (scene.stereoSource)
            source.setStereoPair (1.0f, 0.5f);
        else
            source.setSingle (0.5f);
        source.setPosition ({ -1.5f, 4.0f, 1.5f });
        source.writeToParameters (processor->getInstanceParameters());

        processor->prepareToPlay ((double) rate, block);
        buffer.setSize (2, block);
        settled = settle();
    }

    TmvAudioSignalPath& path() { return *dynamic_cast<TmvAudioSignalPath*> (processor->getSignalPath().getSignalPath()); }
    RoomSimulator& room() { return *path().getRoomSimulator(); }

    void fill()
    {
        juce::Random random (99);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    }

    void processBlock()
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
    }

    /** Message loop and blocks until the newest frame is applied and faded in. */
    bool settle()
    {
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            runDispatchLoopFor (10);
            for (int samples = 0; samples < 40000; samples += blockSize)
            {
                fill();
                processBlock();
            }
            auto& frames = room().getFrameManager();
            if (frames.getCurrentFrame() != nullptr && frames.getPendingFrame() == nullptr
                && room().getSilence().getState() == SilenceCrossFadeBypasser::passing)
                return true;
        }
        return false;
    }

    /** The source walks 0.2 m per tick; rendered and applied at once, as the two 250 ms timers
        of the message thread would. */
    void moveSource()
    {
        ++ticks;
        SoundSourceSetup source;
        source.readFromParameters (processor->getInstanceParameters());
        source.setPosition ({ -3.0f + 0.2f * (float) (ticks % 30), 4.0f + 0.05f * (float) (ticks % 7), 1.5f });
        source.writeToParameters (processor->getInstanceParameters());
        room().getSourceManager().rebuildRenderRequest();
        room().getFrameManager().timerCallback();
    }

    int countTaps()
    {
        int taps = 0;
        auto& er = room().getSignalPath().getReflections();
        for (int r = 0; r < er.getNumRenderers(); ++r)
            if (er.getRenderer (r)->getNumProcessors() > 0)
                taps += (int) er.getRenderer (r)->getProcessor (0)->getTapRenderer().getExchange().getCurrent().size();
        return taps;
    }

    Scene scene;
    int blockSize;
    std::unique_ptr<TmvAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    bool settled = false;
    int ticks = 0;
};

/** Per iteration one second of audio through the whole instance, with a new frame every 250 ms
    when the source moves (applied with timing paused: message-thread work). */
void wholeInstanceOneSecond (benchmark::State& bench, const Scene& scene, std::int32_t rate, int block)
{
    // A private home: the first instance of the process opens and writes the global settings.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamvira-er-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    vector::selectProcessorClass();
    InstanceRig rig (scene, rate, block);
    if (! rig.settled)
    {
        bench.SkipWithError ("the room simulator did not settle");
        return;
    }

    const int blocksPerSecond = (rate + block - 1) / block;
    const int blocksPerTick = juce::jmax (1, juce::roundToInt (0.25 * rate / block));
    for (int b = 0; b < 2 * blocksPerSecond; ++b)
    {
        if (scene.moving && b % blocksPerTick == 0)
            rig.moveSource();
        rig.fill();
        rig.processBlock();
    }

    int b = 0;
    for (auto _ : bench)
    {
        for (int i = 0; i < blocksPerSecond; ++i, ++b)
        {
            if (scene.moving && b % blocksPerTick == 0)
            {
                bench.PauseTiming();
                rig.moveSource();
                bench.ResumeTiming();
            }
            rig.processBlock();
        }
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    bench.counters["per_block"] = benchmark::Counter (blocksPerSecond, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    bench.counters["rt_share"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    bench.counters["paths"] = rig.room().getSignalPath().getReflections().getNumRenderers();
    bench.counters["taps"] = rig.countTaps();
    auto& er = rig.room().getSignalPath().getReflections();
    if (er.getNumRenderers() > 0 && er.getRenderer (0)->getNumProcessors() > 0)
        bench.counters["fade"] = er.getRenderer (0)->getProcessor (0)->getTapRenderer().getFadeLength();
    bench.SetLabel ("class " + std::to_string ((int) vector::currentProcessorClass()));
    rig.processor.reset();
}

void BM_Instance_ConcertHallA_AB60_OneSpeaker_Static_48k_512 (benchmark::State& s) { wholeInstanceOneSecond (s, concertHallAAb60Static, 48000, 512); }
void BM_Instance_ConcertHallA_AB60_OneSpeaker_Static_96k_256 (benchmark::State& s) { wholeInstanceOneSecond (s, concertHallAAb60Static, 96000, 256); }
void BM_Instance_Church_DeccaTree_Stereo_Moving_Morphing_48k_512 (benchmark::State& s) { wholeInstanceOneSecond (s, churchDeccaTreeMovingMorphing, 48000, 512); }
void BM_Instance_Church_DeccaTree_Stereo_Moving_Morphing_96k_256 (benchmark::State& s) { wholeInstanceOneSecond (s, churchDeccaTreeMovingMorphing, 96000, 256); }

/** The multi-tap delay alone at 48 kHz in blocks of 512: 32 taps spread over 300 ms, either
    steady or always cross-fading ("ER-Morphing" on: every iteration is one whole fade of 19200
    samples, with a new set posted at its start while timing is paused). */
void tapRenderer (benchmark::State& bench, bool crossFading)
{
    vector::selectProcessorClass();
    constexpr int block = 512;
    const PlaybackConfiguration configuration (48000, 2, 2, block);
    ReflectionTapRenderer renderer;
    renderer.setConfiguration (configuration);
    renderer.setMaxDelay (14880);
    renderer.setCrossFadeMode (true);

    auto taps = [] (int seed) {
        juce::Random random (seed);
        SampleTapList set;
        for (int i = 0; i < 32; ++i)
            set.push_back ({ 4 * random.nextInt (14000 / 4), random.nextFloat() - 0.5f });
        return set;
    };
    renderer.postTaps (taps (1));
    renderer.reset();

    std::vector<float> input ((size_t) block), output ((size_t) block, 0.0f);
    juce::Random random (5);
    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    const int blocksPerFade = (renderer.getFadeLength() + block - 1) / block;
    int seed = 2;
    for (auto _ : bench)
    {
        if (crossFading)
        {
            bench.PauseTiming();
            renderer.postTaps (taps (seed++));
            bench.ResumeTiming();
        }
        for (int b = 0; b < blocksPerFade; ++b)
            renderer.process (input.data(), output.data(), block);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    bench.counters["per_block"] = benchmark::Counter (blocksPerFade, benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
    bench.SetLabel ("class " + std::to_string ((int) vector::currentProcessorClass()));
}

void BM_TapRenderer_32Taps_Steady_48k_512 (benchmark::State& s) { tapRenderer (s, false); }
void BM_TapRenderer_32Taps_CrossFading_48k_512 (benchmark::State& s) { tapRenderer (s, true); }

/** Many rings at once, as in an ensemble of instances, block after block over all of them at
    48 kHz in blocks of 512: pairs of renderers sharing a ring, 23 taps each between 930 and
    12400 samples, with the far taps rendered ahead (ahead:1) or every tap per block (ahead:0).
    Moving: every pair gets new sets every 250 ms, which keeps a cross-fade running. Reports
    the time per renderer and block; 512 pairs hold about 27 MB of rings, beyond the caches. */
void tapRendererEnsemble (benchmark::State& bench)
{
    vector::selectProcessorClass();
    const bool ahead = bench.range (0) != 0;
    const bool moving = bench.range (1) != 0;
    const auto pairs = (int) bench.range (2);
    constexpr int block = 512;
    const PlaybackConfiguration configuration (48000, 2, 2, block);

    auto taps = [] (int seed) {
        juce::Random random (seed);
        SampleTapList set;
        for (int i = 0; i < 23; ++i)
            set.push_back ({ 4 * ((930 + random.nextInt (12400 - 930)) / 4), random.nextFloat() - 0.5f });
        return set;
    };

    // The curves are shared by the whole ensemble, as the room simulator's renderers share them.
    SharedReflectionTables tables;
    std::vector<std::unique_ptr<ReflectionTapRenderer>> renderers;
    for (int p = 0; p < pairs; ++p)
        for (int k = 0; k < 2; ++k)
        {
            auto& r = *renderers.emplace_back (std::make_unique<ReflectionTapRenderer>());
            r.setSharedTables (&tables);
            r.setConfiguration (configuration);
            r.setMaxDelay (12800);
            r.setCrossFadeMode (true);
            r.setLookaheadEnabled (ahead);
            r.setBurstPhase (((p + k) % 4) * block);
            if (k == 1)
                r.shareHistoryOf (renderers[renderers.size() - 2].get());
            r.postTaps (taps (2 * p + k));
            r.reset();
        }

    std::vector<float> input ((size_t) block), output ((size_t) block, 0.0f);
    juce::Random random (5);
    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    const int blocksPerTick = juce::roundToInt (0.25 * 48000 / block);
    int seed = 1000, b = 0;
    auto cycle = [&] {
        std::fill (output.begin(), output.end(), 0.0f);
        // Each renderer asks for the next one's first lines while it plays, as the paths do.
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            if (i + 1 < renderers.size())
                renderers[i + 1]->prefetch (block);
            renderers[i]->process (input.data(), output.data(), block);
        }
    };
    for (int i = 0; i < 2 * blocksPerTick; ++i)
        cycle();

    for (auto _ : bench)
    {
        for (int i = 0; i < 4 * blocksPerTick; ++i, ++b)
        {
            if (moving && b % blocksPerTick == 0)
            {
                bench.PauseTiming();
                for (auto& r : renderers)
                    r->postTaps (taps (seed++));
                bench.ResumeTiming();
            }
            cycle();
        }
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    bench.counters["per_renderer_block"] = benchmark::Counter ((double) (4 * blocksPerTick) * (double) renderers.size(),
                                                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    bench.SetLabel ("class " + std::to_string ((int) vector::currentProcessorClass()));
}
} // namespace

// Whole instances: fixed iterations, since each run builds an ensemble and waits for it to settle.
BENCHMARK (BM_Instance_ConcertHallA_AB60_OneSpeaker_Static_48k_512)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_Instance_ConcertHallA_AB60_OneSpeaker_Static_96k_256)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_Instance_Church_DeccaTree_Stereo_Moving_Morphing_48k_512)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_Instance_Church_DeccaTree_Stereo_Moving_Morphing_96k_256)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_TapRenderer_32Taps_Steady_48k_512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TapRenderer_32Taps_CrossFading_48k_512)->Unit (benchmark::kMicrosecond);
BENCHMARK (tapRendererEnsemble)
    ->Name ("TapRenderers")
    ->ArgNames ({ "ahead", "moving", "pairs" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 1, 128, 512 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConcertHallA_AB60_OneSpeaker_Static_48k_512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConcertHallA_AB60_OneSpeaker_Static_96k_256)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Church_DeccaTree_Stereo_Moving_Morphing_48k_512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Church_DeccaTree_Stereo_Moving_Morphing_96k_256)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConcertHallA_AB60_OneSpeaker_Static_NoReflections_48k_512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Church_DeccaTree_Stereo_Moving_NoReflections_48k_512)->Unit (benchmark::kMillisecond);
