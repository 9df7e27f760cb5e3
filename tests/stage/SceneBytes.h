#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tmvtest
{
/** Builds an expected little-endian byte layout independently of the code under test. */
class SceneBytes
{
public:
    // clang-format off
    SceneBytes& u8 (int v) { bytes.push_back ((std::uint8_t) v); return *this; }
    SceneBytes& i32 (std::int32_t v) { return le ((std::uint64_t) (std::uint32_t) v, 4); }
    SceneBytes& f32 (float v) { std::uint32_t bits; std::memcpy (&bits, &v, 4); return le (bits, 4); }
    SceneBytes& f64 (double v) { std::uint64_t bits; std::memcpy (&bits, &v, 8); return le (bits, 8); }
    SceneBytes& vec (float x, float y, float z) { return f32 (x).f32 (y).f32 (z); }
    // clang-format on

    const std::vector<std::uint8_t>& get() const noexcept { return bytes; }
    juce::var toVar() const { return juce::var (juce::MemoryBlock (bytes.data(), bytes.size())); }
    /** The first n bytes as a blob. */
    juce::var prefix (size_t n) const { return juce::var (juce::MemoryBlock (bytes.data(), n)); }

private:
    SceneBytes& le (std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

/** The bytes of a binary var; empty for any other kind. */
inline std::vector<std::uint8_t> blobBytes (const juce::var& value)
{
    const auto* block = value.getBinaryData();
    if (block == nullptr)
        return {};
    const auto* data = static_cast<const std::uint8_t*> (block->getData());
    return std::vector<std::uint8_t> (data, data + block->getSize());
}

/** Values that count as empty, and values of a wrong kind, as a damaged or foreign store holds them. */
inline std::vector<juce::var> emptyValues()
{
    return { juce::var(), juce::var (0), juce::var (false), juce::var (0.0), juce::var (juce::String()) };
}

inline std::vector<juce::var> wrongKindValues()
{
    return { juce::var (1.5), juce::var (7), juce::var (true), juce::var ("text"), juce::var (juce::Array<juce::var> { 1, 2 }),
             juce::var (new juce::DynamicObject()) };
}
} // namespace tmvtest
