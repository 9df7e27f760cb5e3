/*
 * Covers the memory behaviour of the float buffer: zeroed contents, 64-byte alignment, reuse of
 * the block for an equal size, and transfer of the block itself by move and swap.
 */
#include "audio/dsp/FloatBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

using tmv::FloatBuffer;

TEST (FloatBuffer, SizingZeroesAndKeepsTheBlockForTheSameSize)
{
    FloatBuffer buffer (7);
    ASSERT_NE (buffer.data(), nullptr);
    ASSERT_EQ (buffer.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (buffer.data()[i], 0.0f) << i;

    // The marker value and the old address separate two demands: the block must stay, its contents
    // must not.
    buffer.data()[3] = 5.0f;
    const auto* before = buffer.data();
    buffer.setSize (7);
    EXPECT_EQ (buffer.data(), before);
    EXPECT_EQ (buffer.data()[3], 0.0f);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.data()) % 64, 0u);

    buffer.setSize (0);
    EXPECT_EQ (buffer.data(), nullptr);
    EXPECT_EQ (buffer.size(), 0);
}

TEST (FloatBuffer, MovingHandsTheBlockOverAndSwapExchangesBlocks)
{
    FloatBuffer a (16), b (32);
    const auto* blockA = a.data();
    const auto* blockB = b.data();
    a.swap (b);
    EXPECT_EQ (a.data(), blockB);
    EXPECT_EQ (a.size(), 32);
    EXPECT_EQ (b.data(), blockA);
    EXPECT_EQ (b.size(), 16);

    FloatBuffer c (std::move (a));
    EXPECT_EQ (c.data(), blockB);
    // The moved-from buffer must be empty, so that the block has a single owner.
    EXPECT_EQ (a.data(), nullptr);
    EXPECT_EQ (a.size(), 0);

    c.release();
    EXPECT_EQ (c.data(), nullptr);
    EXPECT_EQ (c.size(), 0);
}
