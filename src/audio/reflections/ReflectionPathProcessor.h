#pragma once

#include "audio/dsp/FloatBuffer.h"
#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/reflections/ReflectionIRConvolver.h"
#include "audio/reflections/ReflectionTapRenderer.h"

namespace tmv
{
class ReflectionIR;

/** One reflection tail of a path: the multi-tap delay, then the convolution with the room's
    wandering reflection response, whose latency the tap delays absorb.

    Threading: prepare and setReflectionIR on the message thread while the room simulator is silent
    (or the preparing thread while processing is suspended); process on the audio thread. */
class ReflectionPathProcessor
{
public:
    ReflectionPathProcessor() = default;

    /** Sizes the tap renderer's scratch and the tap buffer to the block size and prepares the
        convolver for the rate; buffers zeroed. */
    void prepare (const PlaybackConfiguration& newConfiguration);

    /** Loads the room's two responses, resampled to the rate, into the convolver. */
    void setReflectionIR (const ReflectionIR& ir);

    /** Where the responses' spectra and the cross-fade curves come from from now on (null: built
        for this path alone). Message thread; the tables outlive this processor's use of them. */
    void setSharedTables (SharedReflectionTables* tables) noexcept;

    /** Takes its tap buffer, and the tap renderer its fade buffer, from the scratch from now on
        (null: buffers of their own). Message thread while the room simulator is silent; the
        scratch outlives this use and is sized for the block size. */
    void useBlockScratch (ReflectionBlockScratch* scratch);

    /** Audio thread: the taps of n input samples through the convolver, ADDED to the output. */
    void process (const float* input, float* output, int n) noexcept;

    /** Asks the caches for what the next process of n samples reads first (a hint only). Audio thread. */
    void prefetch (int n) const noexcept;

    /** Samples by which the convolver delays the taps. */
    std::int32_t getLatency() const noexcept { return convolver.getLatency(); }

    ReflectionIRConvolver& getConvolver() noexcept { return convolver; }
    ReflectionTapRenderer& getTapRenderer() noexcept { return tapRenderer; }

private:
    PlaybackConfiguration configuration;
    ReflectionIRConvolver convolver;
    ReflectionTapRenderer tapRenderer;
    FloatBuffer tapBuffer; // empty while a block scratch is used
    ReflectionBlockScratch* blockScratch = nullptr;
    SharedReflectionTables* sharedTables = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ReflectionPathProcessor)
};
} // namespace tmv
