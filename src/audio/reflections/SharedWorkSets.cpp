/*
 * Allocates a fixed group of work buffers up front and lends them out through one busy flag per
 * set. build returns either a complete group or null. After that, tryClaim and release change
 * nothing but the flags, so borrowing needs no lock and no allocation.
 */
#include "audio/reflections/SharedWorkSets.h"

#include <algorithm>

namespace tmv
{
std::shared_ptr<SharedWorkSets> SharedWorkSets::build (std::int32_t reflectionPoints, std::int32_t samples,
                                                       std::int32_t airPoints, int count)
{
    std::shared_ptr<SharedWorkSets> made (new SharedWorkSets());
    made->reflectionTransform = reflectionPoints;
    made->blockSize = std::max (samples, 1);
    made->airTransform = airPoints;

    for (int i = 0; i < count; ++i)
    {
        auto set = std::make_unique<Set>();
        set->reflection.setSize (reflectionPoints);
        set->block.setSize (samples);
        set->air.setSize (airPoints);
        set->channels.setSize (scratchChannels * made->blockSize);
        // One short buffer abandons the whole group, and made frees the sets already built. With
        // 512 samples the channel scratch must hold 16 x 512 = 8192 floats.
        if (! set->reflection.fits (reflectionPoints) || ! set->air.fits (airPoints) || ! set->block.fits (made->blockSize)
            || set->channels.size() != scratchChannels * made->blockSize)
            return nullptr;
        made->sets.push_back (std::move (set));
    }
    return made;
}

SharedWorkSets::Set* SharedWorkSets::tryClaim() noexcept
{
    // The search starts at the front, so a lone thread gets the same set block after block. The
    // relaxed load skips busy sets without writing to their flag; the acquiring exchange decides
    // the claim and pairs with the releasing store in release.
    for (auto& set : sets)
        if (! set->busy.load (std::memory_order_relaxed) && ! set->busy.exchange (true, std::memory_order_acquire))
            return set.get();
    return nullptr;
}

void SharedWorkSets::release (Set* set) noexcept
{
    if (set != nullptr)
        set->busy.store (false, std::memory_order_release);
}
} // namespace tmv
