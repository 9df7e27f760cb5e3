#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
/** The 32-bit value of a four-character code, first character in the most significant byte. */
constexpr std::int32_t fourCharCode (const char (&code)[5]) noexcept
{
    return (std::int32_t) (((std::uint32_t) (unsigned char) code[0] << 24)
                           | ((std::uint32_t) (unsigned char) code[1] << 16)
                           | ((std::uint32_t) (unsigned char) code[2] << 8)
                           | (std::uint32_t) (unsigned char) code[3]);
}

/** One parameter of the system: code, name, unit, default and optional range. Copied by plain
    assignment; the process-wide records are filled once by defineParameters and then only read. */
struct ParameterDescriptor
{
    std::int32_t id = 0;
    juce::var defaultValue;
    juce::var minimum;     // void when the parameter has no range
    juce::var maximum;     // void when the parameter has no range
    juce::String name;
    juce::String unit;
    bool hostVisible = false;

    juce::var getDefaultValue() const { return defaultValue; }
    juce::var getMinimum() const { return minimum; }
    juce::var getMaximum() const { return maximum; }
};
} // namespace tmv
