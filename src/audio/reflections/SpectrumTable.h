#pragma once

#include "audio/dsp/FloatBuffer.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tmv
{
/** The reflection responses' spectra (kept with the reflections, its only user). A table of
    packed spectra stepping linearly, value by value, from the spectrum of kernel A to
    that of kernel B, with a random walk over its entries.

    The entries are constant once built and may be shared by many tables (every instance's
    convolvers of one room at one rate); the walk is each table's own. build and useEntries
    allocate or free (message thread, while the owner is not processing); nextIndex and
    getSpectrum run on the audio thread without allocation. Each table has its own juce::Random,
    seeded by its default constructor from the time and the object's address. */
class SpectrumTable
{
public:
    /** count entries of n floats each, one after the other; never changed once built. */
    struct Entries
    {
        FloatBuffer values;
        std::int32_t spectrumLength = 0;
    };

    SpectrumTable() = default;

    /** count entries of 2L floats: entry 0 the transform of A zero-padded to 2L, entry count - 1
        that of B, the others evenly between; null when an argument is out of range or memory
        runs out. Kernels hold L samples each. Any thread but the audio thread. */
    static std::shared_ptr<const Entries> makeEntries (const float* kernelA, const float* kernelB,
                                                       std::int32_t kernelLength, std::int32_t count);

    /** Builds entries of its own (as makeEntries); index and target 0. */
    void build (const float* kernelA, const float* kernelB, std::int32_t kernelLength, std::int32_t count) noexcept;

    /** Walks over the given entries from now on (null: none); index and target 0. */
    void useEntries (std::shared_ptr<const Entries> entries) noexcept;

    /** One step of the walk: at the target a new target is drawn uniformly from the entries,
        then the index moves one entry towards it. Returns the new index. */
    std::int32_t nextIndex() noexcept;

    /** The entry at the index, or null before build. */
    const float* getSpectrum() const noexcept;
    /** The entry the next step reaches when that is known without drawing (the index short of its
        target), else the one at the index; null before build. */
    const float* getNextSpectrum() const noexcept;
    /** The entry at any index (no range check beyond null for an empty table). */
    const float* getEntry (std::int32_t entry) const noexcept;

    std::int32_t getIndex() const noexcept { return index; }
    std::int32_t getTarget() const noexcept { return target; }
    std::int32_t getSpectrumLength() const noexcept { return spectrumLength; }
    std::int32_t getCount() const noexcept { return count; }
    const std::shared_ptr<const Entries>& getEntries() const noexcept { return entries; }

    /** Test seam: restarts the walk's generator from a seed, so a walk can be repeated. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

private:
    std::shared_ptr<const Entries> entries;
    const float* values = nullptr; // the entries' floats, read on the audio thread
    std::int32_t index = 0;
    std::int32_t spectrumLength = 0;
    std::int32_t count = 0;
    std::int32_t target = 0;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (SpectrumTable)
};
} // namespace tmv
