/*
 * Turns the routing weights of a frame into one input signal per path. A rebuild stores clamped
 * entries and sizes the mix buffer; for each block buildInputs then mixes the paths that need it,
 * and inputForPath hands out either a channel of the remembered block or that mix. Both make the
 * same exact weight comparisons, so a path whose mix was skipped is never read from the mix
 * storage.
 */
#include "audio/room/RoomSimulatorInputRouter.h"

#include "audio/dsp/LocalVectorOps.h"
#include "stage/render/RenderFrame.h"

#include <cmath>

namespace tmv
{
RoomSimulatorInputRouter::RoomSimulatorInputRouter()
    : mono (0, 0)
{
}

void RoomSimulatorInputRouter::sizeBuffer (int numChannels)
{
    const int blockSize = juce::jmax (0, (int) configuration.getBlockSize());

    if (mono.getNumChannels() != numChannels || mono.getNumSamples() != blockSize)
        mono.setSize (numChannels, blockSize);
}

void RoomSimulatorInputRouter::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    sizeBuffer (juce::jmax (1, entries.size()));
}

namespace
{
/** A routing weight as the mix may use it: stored weights come unchecked from state chunks and
    presets, and a weight above 1 or below 0 (or NaN) has no meaning in a mix of the inputs. */
float usableWeight (float weight) noexcept
{
    // NaN fails the comparison and so becomes 0.
    return weight > 0.0f ? juce::jmin (weight, 1.0f) : 0.0f;
}
} // namespace

void RoomSimulatorInputRouter::rebuildFromFrame (const RenderFrame& frame)
{
    entries = frame.getRoutingEntries();
    for (auto& entry : entries)
        entry = usableEntry (entry);

    capsuleWeights = frame.getCapsuleWeights();
    sourceWeights = frame.getSourceWeights();
    outputChannelCount = frame.getOutputChannelCount();

    // Sized for every entry, not only for a frame with paths: buildInputs writes one channel per entry.
    sizeBuffer (juce::jmax (1, juce::jmax (entries.size(), frame.getNumPaths())));
    // Drops the pointer to the last block; buildInputs must run before inputForPath reads a
    // channel directly.
    input = nullptr;
}

RoutingEntry RoomSimulatorInputRouter::usableEntry (const RoutingEntry& entry) noexcept
{
    auto usable = entry;
    usable.left = usableWeight (entry.left);
    usable.right = usableWeight (entry.right);
    return usable;
}

bool RoomSimulatorInputRouter::readsInputDirectly (const RoutingEntry& entry) noexcept
{
    return (entry.left == 1.0f && entry.right == 0.0f) || (entry.left == 0.0f && entry.right == 1.0f);
}

// Takes k from the first nonzero owner weight, then checks it on both channels. Owner (0.5, 0.5)
// with other (0.25, 0.5) gives k = 0.5, but the right side would need 0.25, so the result is 0.
float RoomSimulatorInputRouter::inputScale (const RoutingEntry& owner, const RoutingEntry& other) noexcept
{
    // Two silent entries match as well, yet give 0 because no scale above 0 relates them.
    if (owner.left == other.left && owner.right == other.right)
        return owner.left != 0.0f || owner.right != 0.0f ? 1.0f : 0.0f;

    const auto k = owner.left != 0.0f ? other.left / owner.left : (owner.right != 0.0f ? other.right / owner.right : 0.0f);

    if (! (k > 0.0f) || ! std::isfinite (k) || other.left != k * owner.left || other.right != k * owner.right)
        return 0.0f;

    int exponent = 0;
    // frexp returns a mantissa of exactly 0.5 only for powers of two: k = 0.25 passes, while k =
    // 0.75 gives 0.75 and is refused.
    return std::frexp (k, &exponent) == 0.5f ? k : 0.0f;
}

void RoomSimulatorInputRouter::buildInputs (const juce::AudioBuffer<float>& block, int n) noexcept
{
    input = &block;
    // A mix holds one prepared block, so a longer request is cut to that length.
    n = juce::jmin (n, mono.getNumSamples());
    const float* left = block.getReadPointer (0);
    // With a single input channel, left and right both read channel 0.
    const float* right = block.getReadPointer (juce::jmin (1, block.getNumChannels() - 1));
    const int numMixed = juce::jmin (entries.size(), mono.getNumChannels());

    for (int i = 0; i < numMixed; ++i)
    {
        const auto& e = entries.getReference (i);

        if (readsInputDirectly (e))
            continue;

        float* destination = mixOf (i);
        // The left product comes first and overwrites the previous block's mix; the right product
        // is then added to it.
        localvec::vectorMultiplyConstant (left, e.left, destination, n);
        localvec::vectorAddProductConstant (right, e.right, destination, n);
    }
}

const float* RoomSimulatorInputRouter::inputForPath (int pathIndex) const noexcept
{
    const auto& e = entries.getReference (pathIndex);

    if (e.left == 1.0f && e.right == 0.0f)
        return input->getReadPointer (0);

    if (e.left == 0.0f && e.right == 1.0f)
        return input->getReadPointer (juce::jmin (1, input->getNumChannels() - 1));

    return mixOf (pathIndex);
}
} // namespace tmv
