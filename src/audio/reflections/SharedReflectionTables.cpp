/*
 * Hands out shared tables and work sets through one pattern: take the lock, drop dead entries,
 * look for a live match, else build one and remember it weakly. The caller's shared pointer is
 * what keeps a result alive, so once the last holder lets go, the next request builds afresh. A
 * failed build returns null and leaves no entry, so a later request tries again.
 */
#include "audio/reflections/SharedReflectionTables.h"

#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/ReflectionIRConvolver.h"

#include <algorithm>

namespace tmv
{
std::shared_ptr<const SpectrumTable::Entries> SharedReflectionTables::getResponseSpectra (const ReflectionIR& ir, std::int32_t sampleRate)
{
    // The search below compares addresses, so two different responses without data could pass for
    // the same one.
    if (ir.responseA == nullptr && ir.responseB == nullptr)
        return ReflectionIRConvolver::buildResponseSpectra (ir, sampleRate);

    // Held through the build as well, so two threads asking for the same table at once get one
    // build and the second finds it.
    const juce::ScopedLock sl (lock);
    forgetExpired();

    // Equal samples at another address count as another response.
    for (const auto& entry : spectra)
        if (entry.responseA == ir.responseA && entry.sizeA == ir.sizeA && entry.responseB == ir.responseB
            && entry.sizeB == ir.sizeB && entry.steps == ir.interpolationSteps && entry.sampleRate == sampleRate)
            if (auto held = entry.spectra.lock())
                return held;

    auto made = ReflectionIRConvolver::buildResponseSpectra (ir, sampleRate);
    if (made != nullptr)
        spectra.push_back ({ ir.responseA, ir.sizeA, ir.responseB, ir.sizeB, ir.interpolationSteps, sampleRate, made });
    return made;
}

std::shared_ptr<const CrossFadeCurves> SharedReflectionTables::getCrossFadeCurves (std::int32_t sampleRate, std::int32_t blockSize, bool morph)
{
    const juce::ScopedLock sl (lock);
    forgetExpired();

    for (const auto& entry : curves)
        if (entry.sampleRate == sampleRate && entry.blockSize == blockSize && entry.morph == morph)
            if (auto held = entry.curves.lock())
                return held;

    auto made = CrossFadeCurves::build (sampleRate, blockSize, morph);
    if (made != nullptr)
        curves.push_back ({ sampleRate, blockSize, morph, made });
    return made;
}

std::shared_ptr<SharedWorkSets> SharedReflectionTables::getWorkSets (std::int32_t reflectionTransform, std::int32_t blockSize,
                                                                     std::int32_t airTransform)
{
    const juce::ScopedLock sl (lock);
    forgetExpired();

    // The key is read from the set itself, which therefore has to be locked before comparing.
    for (const auto& entry : workSets)
        if (auto held = entry.lock())
            if (held->getReflectionTransform() == reflectionTransform && held->getBlockSize() == blockSize
                && held->getAirTransform() == airTransform)
                return held;

    auto made = SharedWorkSets::build (reflectionTransform, blockSize, airTransform, workSetsPerShape);
    if (made != nullptr)
        workSets.push_back (made);
    return made;
}

int SharedReflectionTables::getNumLiveTables() const
{
    const juce::ScopedLock sl (lock);
    int live = 0;
    // Expired entries may still be listed, as nothing is erased here: two spectra, one expired,
    // and one live curve pair give 2.
    for (const auto& entry : spectra)
        live += entry.spectra.expired() ? 0 : 1;
    for (const auto& entry : curves)
        live += entry.curves.expired() ? 0 : 1;
    return live;
}

// Takes no lock itself: the caller must hold it, and must not keep iterators into the lists across
// the call.
void SharedReflectionTables::forgetExpired()
{
    spectra.erase (std::remove_if (spectra.begin(), spectra.end(), [] (const auto& e) { return e.spectra.expired(); }), spectra.end());
    curves.erase (std::remove_if (curves.begin(), curves.end(), [] (const auto& e) { return e.curves.expired(); }), curves.end());
    workSets.erase (std::remove_if (workSets.begin(), workSets.end(), [] (const auto& e) { return e.expired(); }), workSets.end());
}
} // namespace tmv
