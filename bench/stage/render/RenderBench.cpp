#include "stage/geometry/ImageSourceModel.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/MicrophoneManager.h"
#include "stage/render/RenderFrame.h"
#include "stage/render/RoomManager.h"
#include "stage/render/RoomRenderState.h"
#include "stage/render/SoundSourceManager.h"
#include "stage/rooms/TmvRooms.h"

#include <benchmark/benchmark.h>

using namespace tmv;

namespace
{
/** The render state the pipeline holds for the Church with the Decca Tree, built by the same
    model steps. */
void fillChurchWithDeccaTree (RoomRenderState& state)
{
    RoomManager::buildRoomModel (state, getRoom (fourCharCode ("Chur")));
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    MicrophoneManager::computeMirroredCapsules (state, array);
}

/** A stereo source on the stage; every speaker-capsule pair routed when allPairs is set,
    otherwise the default routing (left speaker to left and centre, right to right and centre). */
RoomSimulatorRouting stereoRouting (const RoomRenderState& state, const SoundSourceSetup& source, bool allPairs)
{
    RoomSimulatorRouting routing;
    routing.setDefaults (*state.getMicrophoneArray(), source);
    if (allPairs)
    {
        for (auto& w : routing.getCapsuleWeights())
            w = { 1.0f, 1.0f };
        for (auto& w : routing.getSourceWeights())
            w = { 1.0f, 1.0f };
        routing.buildEntries();
    }
    return routing;
}

void sourceRender (benchmark::State& bench, bool allPairs)
{
    RoomRenderState state;
    fillChurchWithDeccaTree (state);
    SoundSourceSetup source;
    source.setStereoPair (1.0f, 0.5f);
    source.setPosition ({ -1.5f, 4.0f, 1.5f });
    const auto routing = stereoRouting (state, source, allPairs);

    int reflections = 0;
    for (auto _ : bench)
    {
        RenderFrame frame;
        frame.copyRouting (routing);
        computeSourceCapsulePaths (frame, state, source, 2);
        reflections = 0;
        for (int p = 0; p < frame.getNumPaths(); ++p)
            reflections += frame.getPath (p)->reflections.size();
        benchmark::DoNotOptimize (reflections);
    }
    bench.counters["paths"] = (double) routing.getEntries().size();
    bench.counters["images"] = (double) state.getImageNodeCount();
    bench.counters["visible"] = (double) reflections;
}

void BM_ChurchDeccaTreeStereoSourceDefaultRouting (benchmark::State& bench)
{
    sourceRender (bench, false);
}

void BM_ChurchDeccaTreeStereoSourceAllPairs (benchmark::State& bench)
{
    sourceRender (bench, true);
}

/** The pipeline's room rendering: model, tree and grid of the Church with the Decca Tree. */
void BM_ChurchDeccaTreeRoomRender (benchmark::State& bench)
{
    for (auto _ : bench)
    {
        RoomRenderState state;
        fillChurchWithDeccaTree (state);
        benchmark::DoNotOptimize (state.getImageNodeCount());
    }
}
} // namespace

BENCHMARK (BM_ChurchDeccaTreeStereoSourceDefaultRouting)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChurchDeccaTreeStereoSourceAllPairs)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChurchDeccaTreeRoomRender)->Unit (benchmark::kMicrosecond);
