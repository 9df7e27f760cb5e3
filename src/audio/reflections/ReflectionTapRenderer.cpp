#include "audio/reflections/ReflectionTapRenderer.h"

#include "audio/dsp/CachePrefetch.h"
#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/SharedReflectionTables.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <algorithm>
#include <cstring>

// The vector entries below get valid pointers and lengths above 0 only, so their statuses carry
// nothing and are not read.

namespace tmv
{
namespace
{
// Floats of each tap asked for ahead: enough lines for the hardware to see the stream and carry on.
constexpr int tapLeadFloats = 128;

// Bursts of four response blocks, about 43 ms (2048 samples at 48 kHz, 4096 at 96 kHz): the
// history under the far taps is fetched once per several blocks instead of once per block, while
// a burst's sum stays small enough for the first-level cache.
constexpr std::int32_t lookaheadResponseBlocks = 4;

/** x mod m in [0, m) for m above 0, x of either sign. */
std::int64_t floorMod (std::int64_t x, std::int64_t m) noexcept
{
    const auto r = x % m;
    return r < 0 ? r + m : r;
}

/** dst[k] = sqrt (offset + slope x k) for k below length, the ramp clamped to [0, 1] first: the
    accumulating ramp classes can end a few ulps below 0, whose root would be NaN. */
void buildRootOfRamp (float* dst, std::int32_t length, float offset, float slope) noexcept
{
    vector::vectorRamp (dst, length, offset, slope);
    for (std::int32_t k = 0; k < length; ++k)
        dst[k] = std::clamp (dst[k], 0.0f, 1.0f);
    vector::vectorSqrt (dst, dst, length);
}
} // namespace

void ReflectionTapRenderer::setConfiguration (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
    if (blockScratch == nullptr)
        scratch.setSize (std::max (configuration.getBlockSize(), 1));
    sizeLookahead();
}

void ReflectionTapRenderer::sizeLookahead()
{
    const auto blockSize = std::max (configuration.getBlockSize(), 1);
    const auto target = lookaheadResponseBlocks * reflectionBlockSize (configuration.getSampleRate());
    auto samples = std::max (juce::roundToInt ((double) target / (double) blockSize), 1) * blockSize;

    // A burst reads each far tap's window from its delay back, after the chunk in hand has been
    // written: a delay up to the ring length less one block is still all there.
    farLimit = ringLength - blockSize;
    if (! lookaheadEnabled || samples > farLimit)
        samples = 0;

    if (samples != lookahead || (samples > 0 && farSums[0].samples.size() != samples + blockSize))
    {
        lookahead = samples;
        for (auto& far : farSums)
        {
            if (lookahead > 0)
                far.samples.setSize (lookahead + blockSize);
            else
                far.samples.release();
        }
    }
    dropRenderedAhead();
}

void ReflectionTapRenderer::setLookaheadEnabled (bool enabled)
{
    lookaheadEnabled = enabled;
    sizeLookahead();
}

void ReflectionTapRenderer::dropRenderedAhead() noexcept
{
    for (auto& far : farSums)
        far.valid = false;
}

void ReflectionBlockScratch::setSize (std::int32_t blockSize) noexcept
{
    for (auto* buffer : { &transientFree, &sum, &taps, &fade })
        buffer->setSize (std::max (blockSize, 1));
}

bool ReflectionBlockScratch::fits (std::int32_t blockSize) const noexcept
{
    return blockSize > 0 && transientFree.size() == blockSize && sum.size() == blockSize && taps.size() == blockSize
           && fade.size() == blockSize;
}

void ReflectionBlockScratch::swap (ReflectionBlockScratch& other) noexcept
{
    transientFree.swap (other.transientFree);
    sum.swap (other.sum);
    taps.swap (other.taps);
    fade.swap (other.fade);
}

void ReflectionTapRenderer::useBlockScratch (ReflectionBlockScratch* newScratch)
{
    blockScratch = newScratch;
    if (blockScratch != nullptr)
        scratch.release();
    else
        scratch.setSize (std::max (configuration.getBlockSize(), 1));
}

void ReflectionTapRenderer::setMaxDelay (std::int32_t samples)
{
    const auto blockSize = std::max (configuration.getBlockSize(), 1);
    samples = std::max (samples, 0);
    const auto length = (samples / blockSize + 2) * blockSize; // the tail plus at least one block

    if (samples == maxDelay && length == ringLength)
        return;

    maxDelay = samples;
    ringLength = length;
    if (historyOwner == nullptr)
        ring.setSize (length);
    writePosition = 0;
    clock = 0;
    exchange.reset();
    sizeLookahead();
}

void ReflectionTapRenderer::shareHistoryOf (const ReflectionTapRenderer* owner, float scale)
{
    if (owner == this)
        owner = nullptr;

    const auto newScale = owner != nullptr ? scale : 1.0f;
    if (owner == historyOwner && newScale == historyScale)
        return;

    historyScale = newScale;
    dropRenderedAhead();
    if (owner == historyOwner)
        return;

    historyOwner = owner;
    if (owner != nullptr)
        ring.release();
    else
        ring.setSize (ringLength);
}

const float* ReflectionTapRenderer::history() const noexcept
{
    if (historyOwner == nullptr)
        return ring.size() == ringLength ? ring.data() : nullptr;

    // An owner of another length, or one that shares a history itself, does not hold this one.
    const auto& owner = *historyOwner;
    if (owner.ring.size() != ringLength || owner.historyOwner != nullptr)
        return nullptr;

    return owner.ring.data();
}

void ReflectionTapRenderer::write (const float* input, int n) noexcept
{
    if (historyOwner != nullptr)
        return;

    const auto first = std::min (n, ringLength - writePosition);
    vector::vectorCopy (input, ring.data() + writePosition, first);
    if (n > first)
        vector::vectorCopy (input + first, ring.data(), n - first);
}

void ReflectionTapRenderer::record (const float* input, int n) noexcept
{
    const auto chunk = std::max (configuration.getBlockSize(), 1);
    if (ringLength == 0 || history() == nullptr)
        return;

    for (int done = 0; done < n;)
    {
        const auto m = std::min (n - done, chunk);
        write (input + done, m);
        writePosition = (writePosition + m) % ringLength;
        clock += m;
        done += m;
    }
}

std::shared_ptr<const CrossFadeCurves> CrossFadeCurves::build (std::int32_t rate, std::int32_t blockSize, bool morph)
{
    auto fadeLength = morph ? juce::roundToInt (2.0 * (double) rate * 0.2) : 2 * blockSize;
    fadeLength = std::max (fadeLength + (fadeLength & 1), 2);

    // Reading starts at most one block before the end of the fade.
    auto made = std::make_shared<CrossFadeCurves>();
    made->fadeIn.setSize (blockSize + fadeLength);
    made->fadeOut.setSize (blockSize + fadeLength);
    if (made->fadeIn.data() == nullptr || made->fadeOut.data() == nullptr)
        return nullptr;

    const auto c = morph ? fadeLength : fadeLength / 2;
    const float slope = 1.0f / (float) c;
    buildRootOfRamp (made->fadeIn.data(), c, 0.0f, slope);
    vector::vectorSet (1.0f, made->fadeIn.data() + c, made->fadeIn.size() - c);
    buildRootOfRamp (made->fadeOut.data(), c, 1.0f, -slope); // zero from c on, as setSize left it
    made->fadeLength = fadeLength;
    return made;
}

void ReflectionTapRenderer::setCrossFadeMode (bool shouldMorph)
{
    const auto rate = configuration.getSampleRate();
    const auto blockSize = std::max (configuration.getBlockSize(), 1);

    if (shouldMorph == morph && curvesBuilt && rate == curveRate && blockSize == curveBlockSize)
        return;

    morph = shouldMorph;
    curvesBuilt = false;
    curves = nullptr;
    curves = sharedTables != nullptr ? sharedTables->getCrossFadeCurves (rate, blockSize, morph)
                                     : CrossFadeCurves::build (rate, blockSize, morph);
    if (curves == nullptr)
        return;

    curveRate = rate;
    curveBlockSize = blockSize;
    curvesBuilt = true;
    exchange.setFadeLength (curves->fadeLength);
    exchange.reset();
    dropRenderedAhead();
}

void ReflectionTapRenderer::reset()
{
    ring.clear();
    writePosition = 0;
    clock = 0;
    exchange.reset();
    dropRenderedAhead();
}

void ReflectionTapRenderer::process (const float* input, float* output, int n) noexcept
{
    const auto length = ringLength;
    // A chunk must fit the sums rendered ahead with a burst after it.
    const auto chunk = lookahead > 0 ? std::min (fadeBuffer().size(), farSums[0].samples.size() - lookahead) : fadeBuffer().size();
    if (length == 0 || ! curvesBuilt || chunk <= 0 || history() == nullptr)
        return;

    // Longer blocks than prepared are taken in chunks of the size the ring and the curves were made for.
    for (int done = 0; done < n;)
    {
        const auto m = std::min (n - done, chunk);
        auto* out = output + done;

        // A shared history holds this chunk only once its owner has written it and moved on by it.
        if (historyOwner != nullptr && historyOwner->writePosition != (writePosition + m) % length)
        {
            // What was rendered ahead came from a history that is now out of step.
            dropRenderedAhead();
            writePosition = (writePosition + m) % length;
            clock += m;
            done += m;
            continue;
        }

        if (historyOwner == nullptr)
            write (input + done, m);
        exchange.takePending();
        const auto counter = exchange.getFadeCounter();

        if (counter > 0)
        {
            const auto left = std::max (counter - m, 0);
            exchange.setFadeCounter (left);
            const auto elapsed = exchange.getFadeLength() - counter;

            if (morph)
                crossFadeSimultaneous (out, m, elapsed);
            else
                crossFadeSequential (out, m, elapsed, left);
        }
        else
        {
            const auto serial = exchange.getInForceSerial();
            playSet (exchange.getInForce(), serial, serial, out, m, false);
        }

        writePosition = (writePosition + m) % length;
        clock += m;
        done += m;
    }
}

std::int32_t ReflectionTapRenderer::startOf (const SampleTap& tap) const noexcept
{
    return tap.delay <= writePosition ? writePosition - tap.delay : writePosition - tap.delay + ringLength;
}

void ReflectionTapRenderer::prefetch (int n) const noexcept
{
    const auto* samples = history();
    if (samples == nullptr || ! curvesBuilt)
        return;

    n = std::min (n, ringLength);
    if (historyOwner == nullptr)
        prefetchRing (samples, ringLength, writePosition, n);

    // The sets played next: the one in force, or both while a cross-fade runs; of each its sum
    // rendered ahead, whose lines were last written a burst ago, and its first near tap.
    const auto fading = exchange.getFadeCounter() > 0;
    const SampleTapList* sets[] = { &exchange.getInForce(), fading ? &exchange.getNext() : nullptr };
    const std::uint64_t serials[] = { exchange.getInForceSerial(), fading ? exchange.getNextSerial() : 0 };
    for (int k = 0; k < 2; ++k)
    {
        if (sets[k] == nullptr)
            continue;

        for (const auto& far : farSums)
            if (far.valid && far.hasFar && far.serial == serials[k] && far.until >= clock + n)
                prefetchFloats (far.samples.data() + (clock - far.base), n);

        for (const auto& tap : *sets[k])
        {
            if (isFar (tap.delay))
                continue;
            if (tap.delay <= ringLength - n)
                prefetchRing (samples, ringLength, startOf (tap), n);
            break;
        }
    }
}

ReflectionTapRenderer::FarSum& ReflectionTapRenderer::farSumFor (const SampleTapList& taps, std::uint64_t serial,
                                                                 std::uint64_t keep) noexcept
{
    for (auto& far : farSums)
        if (far.valid && far.serial == serial)
            return far;

    // A set that appears takes the place the other set in use does not hold.
    auto& far = farSums[farSums[0].valid && farSums[0].serial == keep ? 1 : 0];
    far.valid = true;
    far.serial = serial;
    far.base = far.until = clock;
    far.hasFar = std::any_of (taps.begin(), taps.end(), [this] (const SampleTap& tap) { return isFar (tap.delay); });
    return far;
}

void ReflectionTapRenderer::renderAhead (FarSum& far, const SampleTapList& taps, int n) noexcept
{
    // A gap in time (samples recorded without playing) leaves nothing of what was ahead.
    if (far.until < clock)
        far.base = far.until = clock;
    if (far.until >= clock + n)
        return;

    // The rest still ahead, fewer than n samples, moves to the front; the burst follows it up to
    // the first grid point at or after this chunk's end.
    auto* sums = far.samples.data();
    const auto kept = (std::int32_t) (far.until - clock);
    if (kept > 0 && far.base < clock)
        std::memmove (sums, sums + (clock - far.base), (size_t) kept * sizeof (float));
    far.base = clock;

    const auto phase = historyOwner != nullptr ? historyOwner->burstPhase : burstPhase;
    const auto end = clock + n;
    const auto until = end + floorMod ((std::int64_t) phase - end, lookahead);
    const auto span = (std::int32_t) (until - far.until);
    auto* destination = sums + kept;

    // The first far tap writes its product, which is what adding it to zeros would give.
    const auto length = ringLength;
    const auto* samples = history();
    bool first = true;
    for (const auto& tap : taps)
    {
        if (! isFar (tap.delay))
            continue;

        // Sample far.until reads the input of tap.delay samples before it; the ring holds the
        // input of time clock at the write position.
        auto start = writePosition + kept - tap.delay;
        if (start < 0)
            start += length;
        const auto before = std::min (span, length - start); // up to the ring's end
        const auto gain = tap.gain * historyScale;
        if (first)
        {
            vector::vectorMultiplyConstant (samples + start, gain, destination, before);
            if (span > before)
                vector::vectorMultiplyConstant (samples, gain, destination + before, span - before);
        }
        else
        {
            vector::vectorAddProductConstant (samples + start, gain, destination, before);
            if (span > before)
                vector::vectorAddProductConstant (samples, gain, destination + before, span - before);
        }
        first = false;
    }
    far.until = until;
}

void ReflectionTapRenderer::playSet (const SampleTapList& taps, std::uint64_t serial, std::uint64_t keep,
                                     float* destination, int n, bool replace) noexcept
{
    bool written = false;
    if (lookahead > 0)
    {
        auto& far = farSumFor (taps, serial, keep);
        if (far.hasFar)
        {
            renderAhead (far, taps, n);
            const auto* sums = far.samples.data() + (clock - far.base);
            if (replace)
                vector::vectorCopy (sums, destination, n);
            else
                vector::vectorAdd (destination, sums, destination, n);
            written = true;
        }
    }
    if (replace && ! written)
        vector::vectorZero (destination, n);
    play (taps, destination, n);
}

void ReflectionTapRenderer::play (const SampleTapList& taps, float* destination, int n) const noexcept
{
    const auto length = ringLength;
    const auto* samples = history();
    const auto count = taps.size();

    for (size_t t = 0; t < count; ++t)
    {
        const auto& tap = taps[t];
        // The next tap's samples come while this one is summed.
        if (t + 1 < count && taps[t + 1].delay <= length - n && ! isFar (taps[t + 1].delay))
            prefetchRing (samples, length, startOf (taps[t + 1]), std::min (n, tapLeadFloats));

        // A tap the ring cannot hold would read what this block has just overwritten; a far one
        // has been rendered ahead.
        if (tap.delay > length - n || isFar (tap.delay))
            continue;

        const auto start = startOf (tap);
        const auto first = std::min (n, length - start);
        const auto gain = tap.gain * historyScale;
        vector::vectorAddProductConstant (samples + start, gain, destination, first);
        if (n > first)
            vector::vectorAddProductConstant (samples, gain, destination + first, n - first);
    }
}

void ReflectionTapRenderer::crossFadeSimultaneous (float* output, int n, std::int32_t elapsed) noexcept
{
    // Fractions a and b of the fade at the block's ends are elapsed / F and (elapsed + n) / F; the
    // curves' index is the sample count itself, so no rounding of a x F can shift them.
    auto* s = fadeBuffer().data();

    const auto currentSerial = exchange.getCurrentSerial(), nextSerial = exchange.getNextSerial();

    playSet (exchange.getCurrent(), currentSerial, nextSerial, s, n, true);
    vector::vectorMultiply (s, curves->fadeOut.data() + elapsed, s, n);
    vector::vectorAdd (output, s, output, n);

    playSet (exchange.getNext(), nextSerial, currentSerial, s, n, true);
    vector::vectorMultiply (s, curves->fadeIn.data() + elapsed, s, n);
    vector::vectorAdd (output, s, output, n);
}

void ReflectionTapRenderer::crossFadeSequential (float* output, int n, std::int32_t elapsed, std::int32_t left) noexcept
{
    const auto fadeLength = exchange.getFadeLength();
    const auto half = fadeLength / 2;
    auto* s = fadeBuffer().data();

    if (2 * elapsed >= fadeLength)
    {
        // Second half: the new set rises along its own curve of F / 2 samples.
        playSet (exchange.getNext(), exchange.getNextSerial(), exchange.getCurrentSerial(), s, n, true);
        vector::vectorMultiply (s, curves->fadeIn.data() + (elapsed - half), s, n);
    }
    else
    {
        // First half: the old set falls; a block that reaches the middle stops there, so the next
        // block starts the fade-in exactly at its beginning.
        playSet (exchange.getCurrent(), exchange.getCurrentSerial(), exchange.getNextSerial(), s, n, true);
        if (left <= half)
            exchange.setFadeCounter (half);
        vector::vectorMultiply (s, curves->fadeOut.data() + elapsed, s, n);
    }

    vector::vectorAdd (output, s, output, n);
}
} // namespace tmv
