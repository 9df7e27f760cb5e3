/*
 * Checks that one SharedReflectionTables hands the same table object to users that ask for the
 * same thing, and a different one as soon as an input differs. Identity is tested by comparing
 * pointers. Content is tested by comparing values bit for bit with those of an object that was
 * given no sharing and so built its own. The live-table count shows that the shared object does
 * not keep tables alive itself: they last only while a caller holds the returned pointer. In each
 * test the shared object is declared before its users, so it is destroyed after them.
 */
#include "audio/reflections/SharedReflectionTables.h"
#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/ReflectionIRConvolver.h"
#include "audio/reflections/ReflectionTapRenderer.h"

#include "stage/rooms/TmvRooms.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tmv;

namespace
{
ReflectionIR responsesOf (std::int32_t roomCode)
{
    const auto tail = getRoom (roomCode).getReflectionTail();
    return ReflectionIR (tail.responseA, tail.sizeA, tail.responseB, tail.sizeB, tail.interpolationSteps);
}

// Equality is exact, without a tolerance, because the shared and the private table should come
// from the same calculation. The sizes are compared first so that the loop can't read past the end
// of b; two empty buffers count as equal.
bool sameFloats (const FloatBuffer& a, const FloatBuffer& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.data()[i] != b.data()[i])
            return false;
    return true;
}
} // namespace

TEST (SharedReflectionTables, ConvolversOfOneRoomAndRateShareOneTableThatEqualsTheirOwn)
{
    struct Row
    {
        std::int32_t room;
        std::int32_t rate;
    };
    const Row rows[] = { { fourCharCode ("CoHA"), 48000 }, { fourCharCode ("Chur"), 96000 }, { fourCharCode ("CoHA"), 44100 } };

    SharedReflectionTables shared;
    for (const auto& row : rows)
    {
        const auto ir = responsesOf (row.room);
        ReflectionIRConvolver first, second, alone;
        // Each convolver gets its block size before its responses are loaded. The size follows
        // from the row's rate, and the spectrum length checked below is twice that size.
        for (auto* c : { &first, &second, &alone })
            c->prepare (reflectionBlockSize (row.rate), 512);
        first.loadResponses (ir, row.rate, &shared);
        second.loadResponses (ir, row.rate, &shared);
        // No shared object is passed here, so this convolver builds a private table. The differing
        // pointers checked below prove that the value comparison is between two separate tables
        // and not one table with itself.
        alone.loadResponses (ir, row.rate);

        ASSERT_NE (first.getTable().getEntries(), nullptr) << row.rate;
        EXPECT_EQ (first.getTable().getEntries(), second.getTable().getEntries()) << row.rate;
        EXPECT_NE (first.getTable().getEntries(), alone.getTable().getEntries()) << row.rate;
        EXPECT_EQ (first.getTable().getCount(), ir.interpolationSteps) << row.rate;
        EXPECT_EQ (first.getTable().getSpectrumLength(), 2 * reflectionBlockSize (row.rate)) << row.rate;
        EXPECT_TRUE (sameFloats (first.getTable().getEntries()->values, alone.getTable().getEntries()->values)) << row.rate;

        // Each walks on its own: the shared entries carry no walk.
        first.getTable().setSeed (1);
        second.getTable().setSeed (2);
        bool differ = false;
        // The || stops at the first difference, so until then both tables step exactly once per
        // round and stay comparable. One differing index or target within 400 steps is enough.
        for (int k = 0; k < 400; ++k)
            differ = differ || first.getTable().nextIndex() != second.getTable().nextIndex()
                     || first.getTable().getTarget() != second.getTable().getTarget();
        EXPECT_TRUE (differ) << row.rate;
    }
}

TEST (SharedReflectionTables, AnotherRateRoomOrModeGetsItsOwnTableAndTablesLiveWhileHeld)
{
    SharedReflectionTables shared;
    const auto hall = responsesOf (fourCharCode ("CoHA"));
    const auto church = responsesOf (fourCharCode ("Chur"));

    auto a = shared.getResponseSpectra (hall, 48000);
    auto b = shared.getResponseSpectra (hall, 96000);
    auto c = shared.getResponseSpectra (church, 48000);
    EXPECT_NE (a, b);
    EXPECT_NE (a, c);
    // The temporary pointer returned here dies with the statement, so a, b and c remain the only
    // holders of their tables.
    EXPECT_EQ (shared.getResponseSpectra (hall, 48000), a);

    auto morphing = shared.getCrossFadeCurves (48000, 512, true);
    auto sequential = shared.getCrossFadeCurves (48000, 512, false);
    auto otherBlock = shared.getCrossFadeCurves (48000, 256, true);
    ASSERT_NE (morphing, nullptr);
    EXPECT_NE (morphing, sequential);
    EXPECT_NE (morphing, otherBlock);
    EXPECT_EQ (shared.getCrossFadeCurves (48000, 512, true), morphing);
    // The two modes fade over different lengths: 19200 samples are 0.4 s at 48000 Hz, while 1024
    // is twice the block of 512.
    EXPECT_EQ (morphing->fadeLength, 19200);
    EXPECT_EQ (sequential->fadeLength, 1024);
    // Three spectra and three sets of curves are held. The two repeated requests above found
    // existing tables and added none to the count.
    EXPECT_EQ (shared.getNumLiveTables(), 6);

    // Once nobody holds a table it is gone, and the next request builds it again, alike.
    ReflectionIRConvolver alone;
    alone.prepare (reflectionBlockSize (48000), 512);
    alone.loadResponses (hall, 48000);
    // a and morphing are the last holders of their tables, so the count falls from 6 to 4. Asking
    // for the hall again then brings it to 5.
    a.reset();
    morphing.reset();
    EXPECT_EQ (shared.getNumLiveTables(), 4);
    const auto again = shared.getResponseSpectra (hall, 48000);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (shared.getNumLiveTables(), 5);
    EXPECT_TRUE (sameFloats (again->values, alone.getTable().getEntries()->values));
}

TEST (SharedReflectionTables, ResponsesWithoutDataAreNeverShared)
{
    // A response made in code (its own load) has no data to tell it apart from another one.
    struct Impulse : ReflectionIR
    {
        // Two steps keep the table small. Both responses are the same impulse, so the entries at
        // either end agree.
        explicit Impulse (float height) : height (height) { interpolationSteps = 2; }
        bool load (float* a, float* b, std::int32_t rate) const override
        {
            for (int i = 0; i < reflectionBlockSize (rate); ++i)
                a[i] = b[i] = i == 0 ? height : 0.0f;
            return true;
        }
        float height;
    };

    SharedReflectionTables shared;
    const Impulse one (1.0f), two (2.0f);
    const auto a = shared.getResponseSpectra (one, 48000);
    const auto b = shared.getResponseSpectra (two, 48000);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a, b);
    // The first packed value is the sum of the samples, here height + 0 + 0 and so on, which is
    // exactly the height. It proves that each object received its own response and not the
    // other's.
    EXPECT_EQ (a->values.data()[0], 1.0f); // DC of an impulse of height 1
    EXPECT_EQ (b->values.data()[0], 2.0f);
    // a and b are still held at this point, so a count of 0 means that these tables were never
    // registered, not that they have expired.
    EXPECT_EQ (shared.getNumLiveTables(), 0);
}

TEST (SharedReflectionTables, TapRenderersTakeTheSharedCurvesWhichEqualTheirOwn)
{
    SharedReflectionTables shared;
    for (const bool morph : { true, false })
    {
        ReflectionTapRenderer first, second, alone;
        for (auto* r : { &first, &second, &alone })
        {
            r->setConfiguration (PlaybackConfiguration (96000, 2, 2, 512));
            // The shared object is set before the maximum delay and the fade mode. The renderer
            // called alone skips it and serves as the reference built without sharing.
            if (r != &alone)
                r->setSharedTables (&shared);
            r->setMaxDelay (1000);
            r->setCrossFadeMode (morph);
        }
        ASSERT_NE (first.getCurves(), nullptr) << morph;
        EXPECT_EQ (first.getCurves(), second.getCurves()) << morph;
        EXPECT_NE (first.getCurves(), alone.getCurves()) << morph;
        EXPECT_EQ (first.getFadeLength(), alone.getFadeLength()) << morph;
        EXPECT_TRUE (sameFloats (first.getFadeInCurve(), alone.getFadeInCurve())) << morph;
        EXPECT_TRUE (sameFloats (first.getFadeOutCurve(), alone.getFadeOutCurve())) << morph;
    }
}
