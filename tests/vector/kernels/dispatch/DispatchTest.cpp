/*
 * Checks that the dispatch tables send each entry, for each of the seven classes, to the
 * implementation that the sharing rules name. The expected owners are written out by hand, while
 * implementation() expands the entry list into address lookups, so a wrong owner in that list
 * shows up as a disagreement. The tests compare function addresses rather than results, because
 * different classes may compute the same values. The last test covers the state before a class is
 * selected.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"
#include "vector/kernels/entries/ClassImplementations.h"

#include <cstring>

namespace tv = tmv::vector;

namespace
{
// The owner of every dispatch slot, as the library's sharing rules state it (independently of
// the entry list, which the tables are generated from).
struct Expected
{
    const char* name;
    // Indexed by slot: owner[c] is the class whose code runs when class c is current. An owner
    // equal to its own index means that class has its own implementation.
    int owner[7];
};
// For vectorAdd, slot 3 runs class 2 and slot 4 goes back to class 1. An owner is never above its
// slot, so a class is not sent to code meant for a later one. A new library entry needs a row
// here.
const Expected expectedOwners[] = {
    { "vectorAlloc", { 0, 0, 2, 2, 0, 5, 5 } },
    { "vectorFree", { 0, 0, 2, 2, 0, 5, 5 } },
    { "vectorZero", { 0, 1, 2, 3, 4, 5, 6 } },
    { "vectorSet", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorCopy", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorAdd", { 0, 1, 2, 2, 1, 5, 6 } },
    { "vectorSubtract", { 0, 1, 2, 2, 1, 5, 6 } },
    { "vectorMultiply", { 0, 1, 2, 2, 1, 5, 6 } },
    { "vectorMultiplyConstant", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorAddProductConstant", { 0, 0, 2, 2, 0, 5, 6 } },
    { "vectorSquare", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorRamp", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorHammingWindow", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorMean", { 0, 1, 2, 2, 4, 5, 6 } },
    { "packedSpectrumMultiply", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorSqrt", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorMax", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorMaxIndex", { 0, 1, 2, 2, 4, 5, 6 } },
    { "vectorMinMax", { 0, 1, 2, 2, 4, 5, 6 } },
};

/** Address of class c's implementation of an entry (null when that class has none). */
const void* implementation (const char* name, int c)
{
// clang-format off
#define TMV_IMPLEMENTATIONS(entry, result, params, args, c0, c1, c2, c3, c4, c5, c6)                           \
    if (std::strcmp (name, #entry) == 0)                                                                       \
    {                                                                                                          \
        const void* all[7] = {                                                                                 \
            reinterpret_cast<const void*> (&tv::class0::entry), c1 == 1 ? reinterpret_cast<const void*> (&tv::class##c1::entry) : nullptr, \
            c2 == 2 ? reinterpret_cast<const void*> (&tv::class##c2::entry) : nullptr,                         \
            c3 == 3 ? reinterpret_cast<const void*> (&tv::class##c3::entry) : nullptr,                         \
            c4 == 4 ? reinterpret_cast<const void*> (&tv::class##c4::entry) : nullptr,                         \
            c5 == 5 ? reinterpret_cast<const void*> (&tv::class##c5::entry) : nullptr,                         \
            c6 == 6 ? reinterpret_cast<const void*> (&tv::class##c6::entry) : nullptr };                       \
        return all[c];                                                                                         \
    }
// clang-format on
    TMV_VECTOR_ENTRIES (TMV_IMPLEMENTATIONS)
#undef TMV_IMPLEMENTATIONS
    return nullptr;
}
} // namespace

TEST (Dispatch, EverySlotHoldsTheImplementationOfItsOwner)
{
    int entries = 0;
// Expands to one increment for each entry in the list, which gives the number of entries without
// naming them.
#define TMV_COUNT(entry, result, params, args, c0, c1, c2, c3, c4, c5, c6) ++entries;
    TMV_VECTOR_ENTRIES (TMV_COUNT)
#undef TMV_COUNT
    EXPECT_EQ (entries, static_cast<int> (std::size (expectedOwners)));
    // The count above catches an entry without a row; this loop checks the slots of the rows that
    // exist.
    for (const auto& e : expectedOwners)
        for (int c = 0; c < 7; ++c)
        {
            const void* target = tv::testing::dispatchTarget (e.name, static_cast<tv::ProcessorClass> (c));
            ASSERT_NE (target, nullptr) << e.name << " slot " << c;
            // implementation() gives null when the name is unknown or the expected owner has no
            // code of its own. As target is not null here, such a mistake in the table fails
            // instead of passing unnoticed.
            EXPECT_EQ (target, implementation (e.name, e.owner[c])) << e.name << " slot " << c << " should run class " << e.owner[c];
        }
}

// The address comparison above proves something only if different owners have different addresses;
// two classes sharing one address would be indistinguishable there.
TEST (Dispatch, ClassesWithOwnImplementationsAreDistinct)
{
    for (const auto& e : expectedOwners)
        for (int c = 0; c < 7; ++c)
            for (int k = 0; k < c; ++k)
            {
                if (e.owner[c] == e.owner[k])
                    continue;
                EXPECT_NE (tv::testing::dispatchTarget (e.name, static_cast<tv::ProcessorClass> (c)),
                           tv::testing::dispatchTarget (e.name, static_cast<tv::ProcessorClass> (k)))
                    << e.name << " slots " << k << " and " << c;
            }
}

TEST (Dispatch, BeforeSelectionEveryEntryRunsClass0)
{
    // An earlier test in the same process may have selected a class, so the state is reset first.
    tv::testing::resetProcessorClass();
    EXPECT_EQ (tv::currentProcessorClass(), tv::sse2);
    EXPECT_EQ (tv::activeFeatureMask(), 7u);
    float d[3] = { 1.0f, 2.0f, 3.0f };
    EXPECT_EQ (tv::vectorZero (d, 3), tv::ok);
    EXPECT_EQ (d[2], 0.0f);
    // Zeroed data would look the same from any class; the address shows that class 0 is the one in
    // the slot.
    EXPECT_EQ (tv::testing::dispatchTarget ("vectorZero", tv::currentProcessorClass()),
               reinterpret_cast<const void*> (&tv::class0::vectorZero));
}
