#pragma once

#include "audio/reflections/ReflectionTapRenderer.h"
#include "audio/reflections/SharedWorkSets.h"
#include "audio/reflections/SpectrumTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tmv
{
class ReflectionIR;

/** The constant tables the reflection renderers of all instances of an ensemble share: a room's
    response spectra at a rate (they depend on nothing else) and the cross-fade curves of a rate,
    block size and mode. Each is built on its first request and lives while any renderer holds
    it; this list only remembers it weakly. Beside them, the work sets the room simulators borrow
    for a block (SharedWorkSets: not constant, each set claimed by one audio thread at a time).

    Threading: the message or preparing thread, under its own lock, which the audio thread never
    takes: it only reads the constant tables handed out here and claims work sets lock-free. */
class SharedReflectionTables
{
public:
    SharedReflectionTables() = default;

    /** The spectrum-table entries of the responses, resampled to the rate in Hz at the level they
        have at their own rate; null when they cannot be built. Responses without data (a test's
        own ReflectionIR) are built afresh each time, never shared. */
    std::shared_ptr<const SpectrumTable::Entries> getResponseSpectra (const ReflectionIR& ir, std::int32_t sampleRate);

    /** The cross-fade curves of a rate (Hz), block size (samples) and mode; null when out of memory. */
    std::shared_ptr<const CrossFadeCurves> getCrossFadeCurves (std::int32_t sampleRate, std::int32_t blockSize, bool morph);

    /** The work sets for reflection transforms of the given points, blocks of the given samples and
        air absorption transforms of the given points, shared by every room simulator that asks
        for the same; null when out of memory. */
    std::shared_ptr<SharedWorkSets> getWorkSets (std::int32_t reflectionTransform, std::int32_t blockSize, std::int32_t airTransform);

    /** Tables still held by someone (work sets not counted). */
    int getNumLiveTables() const;

private:
    struct SpectraEntry
    {
        const void* responseA;
        std::int32_t sizeA;
        const void* responseB;
        std::int32_t sizeB;
        std::int32_t steps;
        std::int32_t sampleRate;
        std::weak_ptr<const SpectrumTable::Entries> spectra;
    };

    struct CurvesEntry
    {
        std::int32_t sampleRate;
        std::int32_t blockSize;
        bool morph;
        std::weak_ptr<const CrossFadeCurves> curves;
    };

    /** Sets per shape: as many audio threads as a host runs at once get warm sets; more use their own. */
    static constexpr int workSetsPerShape = 8;

    void forgetExpired();

    juce::CriticalSection lock;
    std::vector<SpectraEntry> spectra;
    std::vector<CurvesEntry> curves;
    std::vector<std::weak_ptr<SharedWorkSets>> workSets;

    JUCE_DECLARE_NON_COPYABLE (SharedReflectionTables)
};
} // namespace tmv
