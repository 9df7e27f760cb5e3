/*
 * Steps a float towards a target that another thread may replace. setTarget stores the target's
 * bits in an atomic; update loads them and calls retarget when they differ from the target in use,
 * and retarget turns the distance into a step count and step size. next and nextValues then use
 * these up.
 */
#include "audio/dsp/RampedValue.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

namespace tmv
{
namespace
{
std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

RampedValue::RampedValue (const RampedValue& other) noexcept
    : current (other.current),
      target (other.target),
      rampLength (other.rampLength),
      proportional (other.proportional),
      remaining (other.remaining),
      step (other.step),
      publishedBits (other.publishedBits.load (std::memory_order_acquire))
{
}

RampedValue& RampedValue::operator= (const RampedValue& other) noexcept
{
    // Copied field by field because std::atomic cannot be copied. A published target not yet taken
    // comes along and takes effect at the copy's next update().
    current = other.current;
    target = other.target;
    rampLength = other.rampLength;
    proportional = other.proportional;
    remaining = other.remaining;
    step = other.step;
    publishedBits.store (other.publishedBits.load (std::memory_order_acquire), std::memory_order_release);
    return *this;
}

void RampedValue::setTarget (float newTarget) noexcept
{
    publishedBits.store (bitsOf (newTarget), std::memory_order_release);
}

float RampedValue::getTarget() const noexcept
{
    return floatOf (publishedBits.load (std::memory_order_acquire));
}

void RampedValue::update() noexcept
{
    const auto bits = publishedBits.load (std::memory_order_acquire);

    if (bits != bitsOf (target))
        retarget (floatOf (bits));
}

void RampedValue::setRampLength (float samples) noexcept
{
    update();
    rampLength = samples;
}

void RampedValue::setProportional() noexcept
{
    // A target already published is taken under the old duration rule; later changes are timed by
    // their size.
    update();
    proportional = true;
}

void RampedValue::nextValues (float* destination, int n) noexcept
{
    // With 10 steps left and n = 64, the first 10 values are stepped and the other 54 are exactly
    // the target.
    const auto ramped = remaining > 0 ? (remaining < n ? remaining : n) : 0;
    auto value = current;

    for (int i = 0; i < ramped; ++i)
    {
        value += step;
        destination[i] = value;
    }

    for (int i = ramped; i < n; ++i)
        destination[i] = target;

    current = value;
    remaining -= ramped;
}

void RampedValue::jumpToTarget() noexcept
{
    target = getTarget();
    current = target;
    remaining = 0;
}

void RampedValue::retarget (float newTarget) noexcept
{
    // +0.0f and -0.0f differ in bits but compare equal, so such a change ends here and a running
    // ramp goes on.
    if (newTarget == target)
        return;

    // With no ramp running, current may be off by the steps' rounding or still hold the value from
    // before an instant change, so the new ramp starts from the old target.
    if (remaining <= 0)
        current = target;

    target = newTarget;
    // Proportional with length 4, going from 10 to 25 takes 15 x 4 = 60 steps of 0.25.
    const float span = proportional ? std::abs (newTarget - current) * rampLength : rampLength;
    const int steps = juce::roundToInt (span);

    if (steps <= 0)
    {
        remaining = 0;
        step = 0.0f;
        return;
    }

    remaining = steps;
    step = (newTarget - current) / (float) steps;
}
} // namespace tmv
