#pragma once

#include "support/ProcessorClassScope.h"
#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tmvtest::vector
{
using tmv::vector::ProcessorClass;

/** Every class this processor can run; the others are reported as skipped once per test. */
inline std::vector<ProcessorClass> supportedClasses()
{
    std::vector<ProcessorClass> classes;
    std::string skipped;
    for (int c = 0; c < tmv::vector::numProcessorClasses; ++c)
    {
        const auto cls = static_cast<ProcessorClass> (c);
        if (tmv::vector::testing::processorSupports (cls))
            classes.push_back (cls);
        else
            skipped += " " + std::to_string (c);
    }
    if (! skipped.empty())
        std::printf ("[  SKIPPED ] processor classes not supported here:%s\n", skipped.c_str());
    return classes;
}

/** Forces a class for a scope and restores the class in force before. */
using ClassScope = tmvtest::ProcessorClassScope;

constexpr std::uint32_t guardPattern = 0x7fc0deadu;  // a quiet NaN that no operation produces here
constexpr std::size_t guardBytes = 64;

/** A float array at a byte offset from a 64-byte boundary, with NaN guard zones around it. */
class GuardedArray
{
public:
    GuardedArray (std::size_t count, std::size_t byteOffset)
        : count_ (count), offset_ (byteOffset), storage_ (count * 4 + byteOffset + 2 * guardBytes + 64)
    {
        auto base = reinterpret_cast<std::uintptr_t> (storage_.data());
        start_ = storage_.data() + ((64 - base % 64) % 64);
        const auto usable = storage_.size() - static_cast<std::size_t> (start_ - storage_.data());
        for (std::size_t i = 0; i < usable; ++i)
            start_[i] = guardByte (i);
    }

    float* data() { return reinterpret_cast<float*> (start_ + guardBytes + offset_); }
    std::size_t size() const { return count_; }

    std::uint32_t bits (std::size_t i) const
    {
        std::uint32_t b;
        std::memcpy (&b, start_ + guardBytes + offset_ + 4 * i, 4);
        return b;
    }
    float get (std::size_t i) const
    {
        float v;
        std::memcpy (&v, start_ + guardBytes + offset_ + 4 * i, 4);
        return v;
    }
    void set (std::size_t i, float v) { std::memcpy (start_ + guardBytes + offset_ + 4 * i, &v, 4); }
    void setBits (std::size_t i, std::uint32_t b) { std::memcpy (start_ + guardBytes + offset_ + 4 * i, &b, 4); }

    /** Empty when both guard zones still hold their pattern, else where the first change is. */
    std::string guardDamage() const
    {
        const std::size_t end = guardBytes + offset_ + 4 * count_;
        for (std::size_t i = 0; i < guardBytes + offset_; ++i)
            if (start_[i] != guardByte (i))
                return "guard byte " + std::to_string (static_cast<long> (i) - static_cast<long> (guardBytes + offset_))
                       + " before the array";
        for (std::size_t i = end; i < end + guardBytes; ++i)
            if (start_[i] != guardByte (i))
                return "guard byte " + std::to_string (i - end) + " after the array";
        return {};
    }

private:
    static unsigned char guardByte (std::size_t i) { return static_cast<unsigned char> (guardPattern >> (8 * (i % 4))); }

    std::size_t count_, offset_;
    std::vector<unsigned char> storage_;
    unsigned char* start_ = nullptr;
};

inline std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, 4);
    return b;
}

inline float floatOf (std::uint32_t b)
{
    float v;
    std::memcpy (&v, &b, 4);
    return v;
}

/** Seeded test values: mostly moderate numbers, with zeros of both signs, subnormals, huge
    values (products overflow) and infinities mixed in; never NaN (its payload choice differs). */
inline void fillRandom (GuardedArray& a, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> moderate (-8.0f, 8.0f);
    std::uniform_int_distribution<int> pick (0, 63);
    const float specials[] = { 0.0f, -0.0f, 1.0e-40f, -3.0e-39f, 3.0e38f, -2.5e38f, 1.0f, -1.0f,
                               std::numeric_limits<float>::infinity(), 1.17549435e-38f };
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const int p = pick (rng);
        a.set (i, p < 10 ? specials[p] : moderate (rng));
    }
}

/** First index whose bits differ from the expected values, or -1. */
template <class Expected>
long firstMismatch (const GuardedArray& a, std::size_t n, Expected expected)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a.bits (i) != expected (i))
            return static_cast<long> (i);
    return -1;
}

inline std::string hexBits (std::uint32_t b)
{
    char text[16];
    std::snprintf (text, sizeof (text), "0x%08x", b);
    return text;
}

/** Lengths around the block widths and unrolls of every class (1..1003 and a few beyond). */
inline const std::vector<int>& elementLengths()
{
    static const std::vector<int> lengths { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 19, 23, 24, 25,
                                            31, 32, 33, 34, 39, 40, 41, 47, 48, 49, 55, 56, 57, 58, 63, 64, 65,
                                            71, 72, 73, 100, 127, 128, 129, 255, 256, 257, 1003 };
    return lengths;
}

/** Destination offsets in bytes from a 64-byte boundary: every 4-byte step, plus misaligned ones. */
inline const std::vector<int>& elementOffsets()
{
    static const std::vector<int> offsets { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 1, 2, 3, 6, 33, 62 };
    return offsets;
}
/** While alive, every heap request of the vector library fails. Test thread only. */
struct AllocatorFailure
{
    static void* failingAllocate (std::size_t) { return nullptr; }
    static void* failingAllocateZeroed (std::size_t, std::size_t) { return nullptr; }
    static void* failingReallocate (void*, std::size_t) { return nullptr; }
    static void releaseNothing (void*) {}

    AllocatorFailure()
    {
        static const tmv::vector::AllocatorHooks hooks { failingAllocate, failingAllocateZeroed, failingReallocate,
                                                         releaseNothing };
        tmv::vector::testing::setAllocatorHooks (&hooks);
    }
    ~AllocatorFailure() { tmv::vector::testing::setAllocatorHooks (nullptr); }
    AllocatorFailure (const AllocatorFailure&) = delete;
    AllocatorFailure& operator= (const AllocatorFailure&) = delete;
};
} // namespace tmvtest::vector
