#include "audio/path/TmvAudioSignalPath.h"
#include "audio/room/RoomSimulator.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/MicrophoneManager.h"
#include "stage/render/RoomManager.h"
#include "stage/render/SoundSourceManager.h"
#include "stage/rooms/TmvRooms.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterTable.h"
#include "support/DispatchLoop.h"
#include "vector/base/ProcessorClass.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tmv;

namespace
{
constexpr int blockSize = 512;

/** CPU time of this thread in s: the cycles' own cost, without the time other processes take
    the core away (the machine may be shared). */
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Resident set of the process in bytes (Linux). */
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

/** Bytes the allocator hands out, small and mapped blocks together. */
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

/** Clears the pages' referenced bits, so referencedBytes counts what runs after it (Linux). */
bool clearReferenced()
{
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "1";
    return (bool) clear;
}

double referencedBytes()
{
    std::ifstream rollup ("/proc/self/smaps_rollup");
    std::string key;
    double kilobytes = 0.0;
    while (rollup >> key)
    {
        if (key == "Referenced:")
        {
            rollup >> kilobytes;
            return kilobytes * 1024.0;
        }
    }
    return 0.0;
}

/** The ensemble's stage: Concert Hall A and the Decca Tree, set in the global processor. */
void setUpStage()
{
    auto* global = getPluginInstanceDatabase()->getGlobalProcessor();
    auto& globalSet = global->getGlobalParameters();
    globalSet.setValue (Parameters::roomId, fourCharCode ("CoHA"));
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    array.writeToParameters (globalSet);
    global->getRenderPipeline().getRoomManager().timerCallback();
    global->getRenderPipeline().getMicrophoneManager().timerCallback();
}

/** One instance of the ensemble as a host runs it: processBlock under the callback lock. */
struct Member
{
    Member (int index, std::int32_t rate)
    {
        processor = createTmvAudioProcessor();

        // The first instance brings the global processor; the stage is set before any instance
        // routes its source, so every one routes to the tree's three capsules alike (a routing
        // made for the default pair would still fit the tree and be kept, with half the paths).
        if (index == 0)
            setUpStage();

        // A stereo section on its own seat: eight columns across, rows towards the back.
        SoundSourceSetup source;
        source.readFromParameters (processor->getInstanceParameters());
        source.setStereoPair (1.0f, 0.5f);
        home = { -7.0f + 2.0f * (float) (index % 8), 3.0f + 1.5f * (float) ((index / 8) % 8), 1.5f };
        source.setPosition (home);
        source.writeToParameters (processor->getInstanceParameters());

        processor->prepareToPlay ((double) rate, blockSize);
        buffer.setSize (2, blockSize);
        juce::Random random (99 + index);
        for (auto& channel : input)
        {
            channel.resize (blockSize);
            for (auto& x : channel)
                x = random.nextFloat() - 0.5f;
        }
    }

    TmvAudioSignalPath& path() { return *dynamic_cast<TmvAudioSignalPath*> (processor->getSignalPath().getSignalPath()); }
    RoomSimulator& room() { return *path().getRoomSimulator(); }

    void processBlock()
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[(size_t) c].data(), blockSize);
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
    }

    bool isSettled()
    {
        auto& frames = room().getFrameManager();
        return frames.getCurrentFrame() != nullptr && frames.getPendingFrame() == nullptr
               && room().getSilence().getState() == SilenceCrossFadeBypasser::passing;
    }

    /** The source walks 0.2 m per tick around its seat; rendered and applied at once, as the two
        250 ms timers of the message thread would. */
    void moveSource (int tick)
    {
        SoundSourceSetup source;
        source.readFromParameters (processor->getInstanceParameters());
        source.setPosition ({ home.x + 0.2f * (float) (tick % 5) - 0.4f, home.y + 0.05f * (float) (tick % 7), home.z });
        source.writeToParameters (processor->getInstanceParameters());
        room().getSourceManager().rebuildRenderRequest();
        room().getFrameManager().timerCallback();
    }

    std::unique_ptr<TmvAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    std::vector<float> input[2];
    juce::MidiBuffer midi;
    Vector3 home;
};

/** The whole ensemble: one global processor (Concert Hall A, Decca Tree) and N members. */
struct Ensemble
{
    Ensemble (int count, std::int32_t rate)
    {
        residentBefore = residentBytes();
        heapBefore = heapBytes();
        for (int i = 0; i < count; ++i)
            members.push_back (std::make_unique<Member> (i, rate));
        settled = settle();
        residentPerMember = (residentBytes() - residentBefore) / (double) count;
        heapPerMember = (heapBytes() - heapBefore) / (double) count;
    }

    ~Ensemble()
    {
        while (! members.empty())
            members.pop_back();
    }

    void cycle()
    {
        for (auto& m : members)
            m->processBlock();
    }

    bool settle()
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            tmvtest::runDispatchLoopFor (10);
            for (int samples = 0; samples < 40000; samples += blockSize)
                cycle();

            bool all = true;
            for (auto& m : members)
                all = all && m->isSettled();
            if (all)
                return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<Member>> members;
    double residentBefore = 0.0, heapBefore = 0.0;
    double residentPerMember = 0.0, heapPerMember = 0.0;
    bool settled = false;
};

/** Per iteration one second of block cycles over every member; when moving, every source takes a
    new position every 250 ms (with timing paused: message-thread work). Counters (CPU time of the
    thread): the mean cost of one member's block, that of the block cycle right after a move and of
    the others, the slowest cycle, the heap bytes each member holds, the resident bytes building
    the ensemble added per member (fewer when an earlier case's freed pages are reused, so compare
    them as the first case of a run), the bytes (whole pages) one block cycle touches per member
    and the reflection paths a member renders (equal instances have equal counts). solo_us is the
    cost of the first member's block when it runs alone, block after block, right after the
    cycles, and x_solo the cost per instance over it: the growth read within one run. */
void ensemble (benchmark::State& bench, bool moving)
{
    const auto count = (int) bench.range (0);
    const auto rate = (std::int32_t) bench.range (1);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamvira-ensemble-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Small pages only, so the referenced bits count the pages a block really touches.
    if (getenv ("TMV_KEEP_THP") == nullptr) prctl (PR_SET_THP_DISABLE, 1, 0, 0, 0);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    vector::selectProcessorClass();
    auto rig = std::make_unique<Ensemble> (count, rate);
    if (! rig->settled)
    {
        bench.SkipWithError ("the ensemble did not settle");
        return;
    }

    const int blocksPerSecond = (rate + blockSize - 1) / blockSize;
    const int blocksPerTick = juce::jmax (1, juce::roundToInt (0.25 * rate / blockSize));
    int tick = 0;
    auto moveAll = [&] {
        ++tick;
        for (auto& m : rig->members)
            m->moveSource (tick);
    };

    for (int b = 0; b < blocksPerSecond; ++b)
    {
        if (moving && b % blocksPerTick == 0)
            moveAll();
        rig->cycle();
    }

    double afterMoveSeconds = 0.0, steadySeconds = 0.0, worstSeconds = 0.0;
    long afterMoveBlocks = 0, steadyBlocks = 0;
    int b = 0;
    for (auto _ : bench)
    {
        for (int i = 0; i < blocksPerSecond; ++i, ++b)
        {
            const bool afterMove = moving && b % blocksPerTick == 0;
            if (afterMove)
            {
                bench.PauseTiming();
                moveAll();
                bench.ResumeTiming();
            }
            const auto start = threadSeconds();
            rig->cycle();
            const auto seconds = threadSeconds() - start;
            worstSeconds = juce::jmax (worstSeconds, seconds);
            (afterMove ? afterMoveSeconds : steadySeconds) += seconds;
            ++(afterMove ? afterMoveBlocks : steadyBlocks);
        }
        benchmark::DoNotOptimize (rig->members.back()->buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // The first member (the one-instance case's) alone, block after block, right after the cycles:
    // the same clock and neighbours, so the growth of the cost per instance is read in one run.
    double soloSeconds = 0.0;
    long soloBlocks = 0;
    {
        auto& solo = *rig->members.front();
        for (int i = 0; i < 3 * blocksPerSecond; ++i)
        {
            if (moving && i % blocksPerTick == 0)
                solo.moveSource (++tick);
            const auto start = threadSeconds();
            solo.processBlock();
            const auto seconds = threadSeconds() - start;
            if (i >= blocksPerSecond) // the first second warms its caches
            {
                soloSeconds += seconds;
                ++soloBlocks;
            }
        }
    }

    // One more steady cycle, whose touched pages are counted.
    double touched = 0.0;
    if (clearReferenced())
    {
        rig->cycle();
        touched = referencedBytes() / (double) count;
    }

    auto perMember = [count] (double seconds, long blocks) { return blocks > 0 ? 1.0e6 * seconds / (double) blocks / (double) count : 0.0; };
    bench.counters["us_per_instance"] = perMember (steadySeconds + afterMoveSeconds, steadyBlocks + afterMoveBlocks);
    const auto soloMicroseconds = soloBlocks > 0 ? 1.0e6 * soloSeconds / (double) soloBlocks : 0.0;
    bench.counters["solo_us"] = soloMicroseconds;
    bench.counters["x_solo"] = soloMicroseconds > 0.0 ? bench.counters["us_per_instance"].value / soloMicroseconds : 0.0;
    bench.counters["steady_us_per_instance"] = perMember (steadySeconds, steadyBlocks);
    if (moving)
    {
        bench.counters["after_move_us_per_instance"] = perMember (afterMoveSeconds, afterMoveBlocks);
        bench.counters["after_move_ratio"] = steadySeconds > 0.0 ? perMember (afterMoveSeconds, afterMoveBlocks) / perMember (steadySeconds, steadyBlocks) : 0.0;
    }
    bench.counters["worst_cycle_ms"] = 1.0e3 * worstSeconds;
    bench.counters["rt_share"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    bench.counters["resident_kb_per_instance"] = rig->residentPerMember / 1024.0;
    bench.counters["heap_kb_per_instance"] = rig->heapPerMember / 1024.0;
    bench.counters["touched_kb_per_instance"] = touched / 1024.0;
    double paths = 0.0;
    for (auto& m : rig->members)
        paths += (double) m->room().getSignalPath().getReflections().getNumRenderers();
    bench.counters["paths_per_instance"] = paths / (double) count;
    bench.SetLabel ("class " + std::to_string ((int) vector::currentProcessorClass()));
    rig.reset();
}

void ensembleSizes (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "", "rate" });
    for (const auto rate : { 48000, 96000 })
        for (const auto count : { 1, 8, 32, 64, 128 })
            b->Args ({ count, rate });
}

void BM_EnsembleStatic (benchmark::State& s) { ensemble (s, false); }
void BM_EnsembleMoving (benchmark::State& s) { ensemble (s, true); }
} // namespace

// Each run builds and settles a whole ensemble: few, fixed iterations of one second of audio each.
BENCHMARK (BM_EnsembleStatic)->Name ("Ensemble/static")->Apply (ensembleSizes)->Iterations (4)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EnsembleMoving)->Name ("Ensemble/moving")->Apply (ensembleSizes)->Iterations (4)->Unit (benchmark::kMillisecond);
