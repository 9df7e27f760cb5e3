#pragma once

#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/reflections/TapSetExchange.h"

#include <cstdint>
#include <memory>

namespace tmv
{
class SharedReflectionTables;

/** Block-length work buffers the reflection renderers of one instance take turns with: each
    renderer uses them only within one call of its own process, one renderer after the other on
    one thread. Sized on the message thread while the owner is silent. */
struct ReflectionBlockScratch
{
    /** Every buffer to the block size in samples (at least 1), zeroed. */
    void setSize (std::int32_t blockSize) noexcept;
    /** True when every buffer holds the block size in samples. */
    bool fits (std::int32_t blockSize) const noexcept;
    /** Exchanges the memory of every buffer with the other's (no copy, no allocation). */
    void swap (ReflectionBlockScratch& other) noexcept;

    FloatBuffer transientFree, sum, taps, fade;
};

/** The two cross-fade curves of a rate, block size and mode, constant once built and shared by
    every tap renderer of an ensemble that uses them. */
struct CrossFadeCurves
{
    /** F = round(2 x rate x 0.2) when morphing, else twice the block size, made even and at least
        2; curves of block size + F floats along c = F (morphing) or F / 2 samples. Null when
        memory runs out. Any thread but the audio thread. */
    static std::shared_ptr<const CrossFadeCurves> build (std::int32_t sampleRate, std::int32_t blockSize, bool morph);

    FloatBuffer fadeIn;  // sqrt (k / c) for k below c, then 1
    FloatBuffer fadeOut; // sqrt (1 - k / c) for k below c, then 0
    std::int32_t fadeLength = 0;
};
/** The multi-tap delay of one reflection path: a ring of the input history read at every tap of
    the set in force, and cross-fades to each newly posted set, either simultaneous along
    equal-power curves over 0.4 s ("ER-Morphing" on) or by fading the old set out within one block
    and the new one in within the next.

    Taps of at least the lookahead (about 43 ms) are far: their sum over the next lookahead's worth
    of samples reads only input already written, so it is rendered ahead in one burst per set in
    use, each tap reading one long window of the ring instead of a short one per block. The near
    taps are played per block on top of it. Bursts fall on a grid of the lookahead shifted by the
    burst phase; where they fall does not change the output.

    Threading: setConfiguration, setMaxDelay and setCrossFadeMode allocate and run on the message
    thread while the room simulator is silent; postTaps on the message thread also while audio runs;
    process on the audio thread, for blocks of at most the block size that the ring and the curves
    were last sized with. */
class ReflectionTapRenderer
{
public:
    ReflectionTapRenderer() = default;

    /** The configuration for later sizing; sizes the scratch buffer to the block size. */
    void setConfiguration (const PlaybackConfiguration& newConfiguration);

    /** Where later cross-fade modes take their curves from (null: curves of its own). Message
        thread; the tables outlive this renderer's use of them. */
    void setSharedTables (SharedReflectionTables* tables) noexcept { sharedTables = tables; }

    /** Forms the cross-fades in the given scratch's fade buffer from now on instead of a buffer of
        its own (null: its own again, block size). Message thread while the room simulator is
        silent; the scratch outlives this use and is sized for the block size. */
    void useBlockScratch (ReflectionBlockScratch* scratch);

    /** The longest tap delay in samples the ring must hold; a changed length (or block size)
        reallocates and zeroes the ring and resets the exchange. */
    void setMaxDelay (std::int32_t samples);

    /** Chooses the cross-fade and builds its two curves; a change (or a first set-up, or another
        block size or rate) resets the exchange. */
    void setCrossFadeMode (bool morph);

    /** Message thread: hands a new set to the audio thread. */
    void postTaps (SampleTapList taps) { exchange.post (std::move (taps)); }

    /** Reads the input history of another renderer instead of keeping a ring of its own (null:
        its own ring again, zeroed). The other one is fed the same input divided by the scale
        (linear gain, which every tap's gain then takes on), has the same ring length and
        processes each block first; both were last reset together. Message thread while the room
        simulator is silent. */
    void shareHistoryOf (const ReflectionTapRenderer* owner, float scale = 1.0f);

    /** Samples by which the burst grid is shifted (any value; taken modulo the lookahead). A
        renderer that shares another's history bursts with its owner instead. Message thread while
        the room simulator is silent. */
    void setBurstPhase (std::int32_t samples) noexcept { burstPhase = samples; }

    /** Test seam: false plays every tap per block, as near taps (true again: far taps ahead).
        Drops what was rendered ahead. Message thread while the room simulator is silent. */
    void setLookaheadEnabled (bool enabled);

    /** Zeroes the ring, rewinds it and resets the exchange; not the audio thread. */
    void reset();

    /** Audio thread: writes n input samples into the ring and ADDS the taps' output. A renderer
        that shares another's history ignores the input and reads that history. */
    void process (const float* input, float* output, int n) noexcept;

    /** Audio thread: writes n input samples into the ring and moves on, playing nothing (the
        history others read while this renderer's own output is not wanted). */
    void record (const float* input, int n) noexcept;

    /** Audio thread: asks the caches for what the next process of n samples touches first: the
        ring's write position and the first tap of each set it plays (a hint only; the taps after
        the first are asked for one ahead while playing). */
    void prefetch (int n) const noexcept;

    std::int32_t getMaxDelay() const noexcept { return maxDelay; }
    std::int32_t getRingLength() const noexcept { return ringLength; }
    /** Floats of ring memory this renderer holds itself (0 while it shares another's history). */
    std::int32_t getOwnRingSize() const noexcept { return ring.size(); }
    const ReflectionTapRenderer* getHistoryOwner() const noexcept { return historyOwner; }
    /** This input over the owner's while the history is shared (1 otherwise). */
    float getHistoryScale() const noexcept { return historyScale; }
    std::int32_t getFadeLength() const noexcept { return exchange.getFadeLength(); }
    bool getCrossFadeMode() const noexcept { return morph; }
    std::int32_t getWritePosition() const noexcept { return writePosition; }
    /** Samples rendered ahead per burst, a multiple of the block size (0: every tap is near). */
    std::int32_t getLookahead() const noexcept { return lookahead; }
    std::int32_t getBurstPhase() const noexcept { return burstPhase; }
    const FloatBuffer& getFadeInCurve() const noexcept { return curves != nullptr ? curves->fadeIn : noCurve; }
    const FloatBuffer& getFadeOutCurve() const noexcept { return curves != nullptr ? curves->fadeOut : noCurve; }
    const std::shared_ptr<const CrossFadeCurves>& getCurves() const noexcept { return curves; }
    TapSetExchange& getExchange() noexcept { return exchange; }

private:
    /** The far taps' sum of one tap set, rendered ahead. */
    struct FarSum
    {
        FloatBuffer samples;      // lookahead + block size floats; samples[0] is at clock base
        std::int64_t base = 0;    // samples since the reset
        std::int64_t until = 0;   // rendered up to here, exclusive
        std::uint64_t serial = 0; // the exchange's number of the set
        bool valid = false;
        bool hasFar = false; // false: nothing to add, samples untouched
    };

    const float* history() const noexcept;
    bool isFar (std::int32_t delay) const noexcept { return delay >= lookahead && delay <= farLimit && lookahead > 0; }
    void sizeLookahead();
    void dropRenderedAhead() noexcept;
    /** The sum rendered ahead for the set of that serial; a set without one takes the place the
        set of serial keep does not hold, empty from now on. */
    FarSum& farSumFor (const SampleTapList& taps, std::uint64_t serial, std::uint64_t keep) noexcept;
    /** Makes the sum hold this chunk of n samples, bursting up to the next grid point if it runs short. */
    void renderAhead (FarSum& far, const SampleTapList& taps, int n) noexcept;
    /** Adds (replace: writes) the set's sum of n samples, rendering its far taps ahead as needed;
        keep is the serial of the other set in use, whose sum stays. */
    void playSet (const SampleTapList& taps, std::uint64_t serial, std::uint64_t keep, float* destination, int n, bool replace) noexcept;
    std::int32_t startOf (const SampleTap& tap) const noexcept;
    void write (const float* input, int n) noexcept;
    void play (const SampleTapList& taps, float* destination, int n) const noexcept;
    FloatBuffer& fadeBuffer() noexcept { return blockScratch != nullptr ? blockScratch->fade : scratch; }
    void crossFadeSimultaneous (float* output, int n, std::int32_t elapsed) noexcept;
    void crossFadeSequential (float* output, int n, std::int32_t elapsed, std::int32_t left) noexcept;

    PlaybackConfiguration configuration;
    std::int32_t maxDelay = 0;
    std::int32_t ringLength = 0;
    FloatBuffer ring;                                     // empty while the history is shared
    const ReflectionTapRenderer* historyOwner = nullptr; // whose ring is read instead; message thread sets it
    float historyScale = 1.0f;                           // this input over the owner's (linear)
    FloatBuffer scratch;                          // empty while a block scratch is used
    ReflectionBlockScratch* blockScratch = nullptr;
    std::shared_ptr<const CrossFadeCurves> curves;
    FloatBuffer noCurve; // empty, what the curve accessors give before the first mode
    SharedReflectionTables* sharedTables = nullptr;
    std::int32_t curveRate = 0;
    std::int32_t curveBlockSize = 0;
    bool curvesBuilt = false;
    std::int32_t writePosition = 0;
    TapSetExchange exchange;
    bool morph = false;
    bool lookaheadEnabled = true;
    std::int32_t lookahead = 0;   // samples; 0 while no tap can be far
    std::int32_t farLimit = 0;    // samples: the longest delay the ring holds for a whole burst
    std::int32_t burstPhase = 0;  // samples
    std::int64_t clock = 0;       // samples processed or recorded since the reset
    FarSum farSums[2];            // the set in force, and the one being faded in
};
} // namespace tmv
