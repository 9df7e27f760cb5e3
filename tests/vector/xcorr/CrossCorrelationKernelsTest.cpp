/*
 * Checks the direct lag kernels, which compute several sums of products at once, for their values,
 * their exact rounding and where they write. Inputs are laid out with room on both sides, one
 * kernel runs into a guarded output, and the sums are read back in lag order. Values are first
 * compared with plain double loops and hand-worked rows. Stricter tests then compare bits: classes
 * 1 to 4 with each other, and classes 5 and 6 with scalar models that repeat the order of
 * operations. The output alignment takes part in that order for the full-overlap kernels, so it is
 * varied on purpose.
 */
#include "vector/xcorr/CrossCorrelationTestSupport.h"

#include <algorithm>
#include <optional>

// The lag kernels of classes 1-6, driven directly; the FFT path's transforms and helpers are in
// CrossCorrelationFftPathTest.cpp.

namespace tmvtest::vector::xcorr
{
namespace
{
using LagKernel = void (*) (const float*, const float*, std::int32_t, float*, std::int32_t) noexcept;

// The four kernels share one signature: x, the taps y, the number n of taps, the output and the
// number j of sums. The pointers can therefore be exchanged without a compile error, and the order
// here must match the rows of the table below.
struct KernelSet
{
    ProcessorClass cls;
    LagKernel leading, trailing, fullSecond, fullFirst;
};

// Gives the kernels of the classes this processor can run, so the tests need no support check of
// their own. Class 0 has no row here and is passed over if supportedClasses() reports it.
std::vector<KernelSet> kernelSets()
{
    const KernelSet all[] = {
        { sse3, class1::crossCorrelateLeadingLags, class1::crossCorrelateTrailingLags,
          class1::crossCorrelateFullLagsSecondLonger, class1::crossCorrelateFullLagsFirstLonger },
        { ssse3, class2::crossCorrelateLeadingLags, class2::crossCorrelateTrailingLags,
          class2::crossCorrelateFullLagsSecondLonger, class2::crossCorrelateFullLagsFirstLonger },
        { ssse3Movbe, class3::crossCorrelateLeadingLags, class3::crossCorrelateTrailingLags,
          class3::crossCorrelateFullLagsSecondLonger, class3::crossCorrelateFullLagsFirstLonger },
        { sse41, class4::crossCorrelateLeadingLags, class4::crossCorrelateTrailingLags,
          class4::crossCorrelateFullLagsSecondLonger, class4::crossCorrelateFullLagsFirstLonger },
        { avx, class5::crossCorrelateLeadingLags, class5::crossCorrelateTrailingLags,
          class5::crossCorrelateFullLagsSecondLonger, class5::crossCorrelateFullLagsFirstLonger },
        { avx2, class6::crossCorrelateLeadingLags, class6::crossCorrelateTrailingLags,
          class6::crossCorrelateFullLagsSecondLonger, class6::crossCorrelateFullLagsFirstLonger },
    };
    std::vector<KernelSet> sets;
    // The outer loop runs over the supported classes, so the result follows their order and not
    // that of the table.
    for (const auto cls : supportedClasses())
        for (const auto& set : all)
            if (set.cls == cls)
                sets.push_back (set);
    return sets;
}

// Describes what each kernel computes by a direct double loop, without regard to its order of
// additions. The tests further down are the ones that fix the rounding.
TEST (CrossCorrelationKernels, ContractsAtEveryOutputOffset)
{
    struct Row
    {
        int overlap, count;
    };
    // clang-format off
    const Row rows[] = { { 1, 1 }, { 6, 6 }, { 6, 3 }, { 7, 6 }, { 7, 7 }, { 8, 6 }, { 9, 9 }, { 13, 11 },
                         { 16, 16 }, { 33, 20 }, { 100, 99 }, { 129, 5 }, { 200, 37 } };
    // clang-format on
    for (const auto& set : kernelSets())
        for (const auto& row : rows)
            for (const int offset : { 0, 1, 2, 3 })
            {
                // Full second longer reads up to w[overlap + count - 2], and full first longer
                // starts count floats later and reads up to w[overlap + count - 1]. With w four
                // floats in, the 8 extra values leave a margin on both sides.
                const auto window = seededSignal (row.overlap + row.count + 8, 11);
                const auto taps = seededSignal (row.overlap, 12);
                const std::string name = "class " + std::to_string (set.cls) + " overlap " + std::to_string (row.overlap)
                                         + " count " + std::to_string (row.count) + " offset " + std::to_string (offset);
                // Takes the output in address order: expectedAt receives the index k in memory and
                // adds up the reference and the sum of absolute products. The leading kernel
                // stores backwards, so its callback has to translate k itself.
                auto check = [&] (const char* kernel, const GuardedOutput& out, auto expectedAt) {
                    EXPECT_EQ (out.damage(), "") << kernel << " " << name;
                    for (int k = 0; k < row.count; ++k)
                    {
                        double ref = 0.0, mag = 0.0;
                        expectedAt (k, ref, mag);
                        // The bound follows the size of the products, not of the result, since
                        // terms of opposite sign can cancel. The 1e-30 keeps it above zero when
                        // the products are zero.
                        EXPECT_NEAR (out.data[k], ref, 16.0 * FLT_EPSILON * mag + 1e-30) << kernel << " " << name << " k " << k;
                    }
                };
                const float* w = window.data() + 4;
                {
                    GuardedOutput out (row.count, offset);
                    set.trailing (w, taps.data(), row.overlap, out.data, row.count);
                    check ("trailing", out, [&] (int k, double& r, double& m) {
                        // The overlap shrinks by one product for each further sum. In these rows
                        // count does not exceed overlap, so the last sum still has at least one
                        // product: overlap 6 and count 6 end with 1.
                        for (int i = 0; i < row.overlap - k; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[k + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[k + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    // The kernel receives the address of the last element and stores downwards
                    // from there. Passing out.data would make it write in front of the buffer.
                    set.leading (w, taps.data(), row.overlap, out.data + row.count - 1, row.count);
                    check ("leading", out, [&] (int k, double& r, double& m) {
                        // Turns the place in memory into the number of the sum. With count = 3,
                        // address 0 holds sum 2 and address 2 holds sum 0.
                        const int j = row.count - 1 - k;
                        for (int i = 0; i < row.overlap - j; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[j + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[j + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    set.fullSecond (w, taps.data(), row.overlap, out.data, row.count);
                    check ("full second longer", out, [&] (int k, double& r, double& m) {
                        for (int i = 0; i < row.overlap; ++i)
                        {
                            r += static_cast<double> (taps[i]) * w[k + i];
                            m += std::fabs (static_cast<double> (taps[i]) * w[k + i]);
                        }
                    });
                }
                {
                    GuardedOutput out (row.count, offset);
                    // This kernel steps backwards through x, down to wf[-(count - 1)], which is
                    // w[1]. Starting at w itself would read before the window.
                    const float* wf = w + row.count;
                    set.fullFirst (wf, taps.data(), row.overlap, out.data, row.count);
                    check ("full first longer", out, [&] (int k, double& r, double& m) {
                        for (int i = 0; i < row.overlap; ++i)
                        {
                            r += static_cast<double> (taps[i]) * wf[i - k];
                            m += std::fabs (static_cast<double> (taps[i]) * wf[i - k]);
                        }
                    });
                }
            }
}

// Carries more than a choice of kernel: KernelCall derives from it where x starts and in which
// direction the sums are stored, and wideModel which rounding applies.
enum class Role
{
    trailing,
    leading,
    fullSecond,
    fullFirst
};

const char* roleName (Role role)
{
    switch (role)
    {
        case Role::trailing: return "trailing";
        case Role::leading: return "leading";
        case Role::fullSecond: return "full second longer";
        case Role::fullFirst: return "full first longer";
    }
    return "?";
}

LagKernel kernelOf (const KernelSet& set, Role role)
{
    switch (role)
    {
        case Role::trailing: return set.trailing;
        case Role::leading: return set.leading;
        case Role::fullSecond: return set.fullSecond;
        case Role::fullFirst: return set.fullFirst;
    }
    return nullptr;
}

// The result points into the vector that was passed in, so that vector must outlive it and stay
// unchanged. Null means the class is not supported here, which callers turn into a skipped test.
const KernelSet* findSet (const std::vector<KernelSet>& sets, ProcessorClass cls)
{
    for (const auto& set : sets)
        if (set.cls == cls)
            return &set;
    return nullptr;
}

/** Inputs and a NaN-filled, NaN-guarded output of one kernel call; sum k is read back with at (k). */
struct KernelCall
{
    // Two calls made with the same arguments get the same input values, which is what allows the
    // bit comparisons between classes. The taps use another seed than the window, so the two
    // signals are not copies of each other.
    KernelCall (Role r, int n, int j, int outOffset, std::uint32_t seed, bool integers = false)
        : role (r), n (n), j (j), out (j, outOffset)
    {
        // The furthest read is by the first-longer kernel, at window[4 + j + n - 1]. The span of n
        // + j + 16 leaves 12 values behind it.
        const int span = n + j + 16;
        window = integers ? smallIntegers (span, seed) : seededSignal (span, seed);
        taps = integers ? smallIntegers (n, seed + 7) : seededSignal (n, seed + 7);
        for (int k = 0; k < j; ++k)
            out.data[k] = nanGuard;  // earlier contents must never matter
    }
    /** x as the kernel receives it: the first-longer kernel reads back to x[-(j - 1)]. */
    const float* x() const { return window.data() + 4 + (role == Role::fullFirst ? j : 0); }
    float* outPointer() { return role == Role::leading ? out.data + j - 1 : out.data; }
    // Hides the backward storage of the leading kernel, so the tests can count sums by lag for the
    // four roles alike. With j = 3 sum 0 of the leading kernel lies at out.data + 2, while the
    // others have it at out.data.
    const float* sumAddress (int k) const { return role == Role::leading ? out.data + j - 1 - k : out.data + k; }
    float at (int k) const { return *sumAddress (k); }
    void run (LagKernel kernel) { kernel (x(), taps.data(), n, outPointer(), j); }
    std::string name (ProcessorClass cls) const
    {
        return std::string (roleName (role)) + " class " + std::to_string (cls) + " n " + std::to_string (n) + " j "
               + std::to_string (j) + " out mod 16 " + std::to_string (reinterpret_cast<std::uintptr_t> (out.data) & 15u);
    }
    Role role;
    int n, j;
    std::vector<float> window, taps;
    GuardedOutput out;
};

// Small cases worked by hand, which do not depend on the reference loops or models of the other
// tests.
TEST (CrossCorrelationKernels, WorkedExamplesOnEveryClass)
{
    // xOffset marks the element of x that the kernel receives, as the first-longer kernel also
    // needs values in front of it. The expected values stand in memory order, so the leading row
    // is the trailing one reversed.
    struct Row
    {
        const char* name;
        Role role;
        std::vector<float> x;
        int xOffset;
        std::vector<float> y;
        int n, j;
        std::vector<float> expected;  ///< in address order
    };
    // Trailing gives 1 * 4 + 2 * 5 + 3 * 6 = 32, then 2 * 4 + 3 * 5 = 23, then 3 * 4 = 12. First
    // longer starts at x[2]: 3 + 4 = 7, then one step back 2 + 3 = 5, then 1 + 2 = 3.
    const Row rows[] = {
        { "trailing (1,2,3).(4,5,6)", Role::trailing, { 1, 2, 3 }, 0, { 4, 5, 6 }, 3, 3, { 32, 23, 12 } },
        { "leading leaves them in address order", Role::leading, { 1, 2, 3 }, 0, { 4, 5, 6 }, 3, 3, { 12, 23, 32 } },
        { "full second longer", Role::fullSecond, { 1, 2, 3, 4 }, 0, { 1, 1 }, 2, 3, { 3, 5, 7 } },
        { "full first longer", Role::fullFirst, { 1, 2, 3, 4 }, 2, { 1, 1 }, 2, 3, { 7, 5, 3 } },
        { "trailing n = j = 1", Role::trailing, { 3 }, 0, { -2 }, 1, 1, { -6 } },
        { "leading n = j = 1", Role::leading, { 3 }, 0, { -2 }, 1, 1, { -6 } },
        { "full second longer n = j = 1", Role::fullSecond, { 3 }, 0, { -2 }, 1, 1, { -6 } },
        { "full first longer n = j = 1", Role::fullFirst, { 3 }, 0, { -2 }, 1, 1, { -6 } },
    };
    for (const auto& set : kernelSets())
        for (const auto& row : rows)
            for (const int offset : { 0, 1, 2, 3 })
            {
                GuardedOutput out (row.j, offset);
                // A kernel that added to the old contents instead of replacing them would leave
                // NaN and fail the comparison.
                for (int k = 0; k < row.j; ++k)
                    out.data[k] = nanGuard;
                float* target = row.role == Role::leading ? out.data + row.j - 1 : out.data;
                kernelOf (set, row.role) (row.x.data() + row.xOffset, row.y.data(), row.n, target, row.j);
                const std::string name = std::string (row.name) + " class " + std::to_string (set.cls) + " offset "
                                         + std::to_string (offset);
                EXPECT_EQ (out.damage(), "") << name;
                for (int k = 0; k < row.j; ++k)
                    EXPECT_EQ (out.data[k], row.expected[static_cast<std::size_t> (k)]) << name << " element " << k;
            }
}

/** Shapes of the kernel tests: n mod 4 and j mod 8 in every combination that matters, n = j,
    n - j from 1 to 3 and beyond, j below the alignment head, the special lengths 20 and 40. */
struct Shape
{
    int n, j;
};

// j must not exceed n in these rows: sum k has n - k products, so a larger j would ask the
// trailing and leading kernels for sums without a product. The list is built on the first call and
// shared after that.
const std::vector<Shape>& kernelShapes()
{
    // clang-format off
    static const std::vector<Shape> shapes {
        { 1, 1 }, { 2, 1 }, { 3, 2 }, { 3, 3 }, { 5, 2 }, { 6, 6 }, { 7, 6 }, { 7, 7 }, { 8, 6 }, { 8, 8 },
        { 9, 7 }, { 9, 9 }, { 10, 10 }, { 11, 8 }, { 12, 9 }, { 13, 11 }, { 14, 14 }, { 15, 12 }, { 16, 16 },
        { 17, 13 }, { 17, 16 }, { 18, 16 }, { 19, 16 }, { 19, 17 }, { 20, 7 }, { 20, 8 }, { 20, 11 }, { 20, 20 },
        { 21, 16 }, { 24, 16 }, { 33, 20 }, { 40, 7 }, { 40, 8 }, { 40, 17 }, { 40, 40 }, { 41, 24 },
        { 64, 64 }, { 100, 99 }, { 129, 5 }, { 200, 37 }, { 203, 203 },
    };
    // clang-format on
    return shapes;
}

/** Shapes of the full-overlap kernels, whose j may exceed n. */
const std::vector<Shape>& fullShapes()
{
    // clang-format off
    static const std::vector<Shape> shapes {
        { 1, 1 }, { 1, 12 }, { 2, 3 }, { 3, 9 }, { 3, 20 }, { 4, 8 }, { 4, 9 }, { 4, 16 }, { 5, 11 }, { 6, 12 },
        { 7, 13 }, { 8, 17 }, { 9, 24 }, { 13, 25 }, { 16, 31 }, { 33, 40 }, { 64, 3 }, { 100, 70 },
    };
    // clang-format on
    return shapes;
}

// These classes must add in the same order, so even the last bit has to agree. Class 1 is the
// reference, and the test is skipped without it.
TEST (CrossCorrelationKernels, ClassesOneToFourGiveTheSameBits)
{
    const auto sets = kernelSets();
    const KernelSet* reference = findSet (sets, sse3);
    if (reference == nullptr)
        GTEST_SKIP() << "class 1 not supported here";
    for (const auto& set : sets)
    {
        // Leaves out the reference itself and the classes above sse41, which have their own order.
        // The comparison depends on the classes being numbered in ascending order.
        if (set.cls == sse3 || set.cls > sse41)
            continue;
        for (const Role role : { Role::trailing, Role::leading, Role::fullSecond, Role::fullFirst })
        {
            const bool full = role == Role::fullSecond || role == Role::fullFirst;
            for (const auto& shape : full ? fullShapes() : kernelShapes())
                for (const int offset : { 0, 1, 2, 3 })
                {
                    // Same seed and same output offset for both calls. The offset matters as much
                    // as the values, because the alignment of the output can decide which sums go
                    // through the vector blocks and so how they are rounded.
                    KernelCall mine (role, shape.n, shape.j, offset, 31), theirs (role, shape.n, shape.j, offset, 31);
                    mine.run (kernelOf (set, role));
                    theirs.run (kernelOf (*reference, role));
                    EXPECT_EQ (mine.out.damage(), "") << mine.name (set.cls);
                    for (int k = 0; k < shape.j; ++k)
                        ASSERT_EQ (bitsOf (mine.at (k)), bitsOf (theirs.at (k))) << mine.name (set.cls) << " sum " << k;
                }
        }
    }
}

// The order of operations of the 32-byte kernels, written out one sum at a time. fma rounds once.

float fusedStep (float acc, float a, float b) { return std::fma (a, b, acc); }

/** Sum k of the trailing or leading computation in the lane form (class 6: remainder positions
    fused in the first four sums of each complete block of eight). */
float laneFormModel (const float* x, const float* y, int n, int j, int k, bool classSix)
{
    // Positions from q on are the remainder that does not fill a group of four. For n = 31, q is
    // 28 and positions 28 to 30 are the remainder; for n = 24 there is none, and class 6 has
    // nothing to fuse in this form.
    const int q = n - n % 4;
    // Only complete blocks of eight sums count, and in them the first four. With j = 19 there are
    // two blocks, so sums 0 to 3 and 8 to 11 fuse, while 16 to 18 belong to the tail and stay
    // plain.
    const bool fuses = classSix && k < 8 * (j / 8) && k % 8 < 4;
    float lane[4] = {};
    // Marks the lanes that have received a product. A lane is started by its first product instead
    // of being added to zero, and an empty one is left out of the final additions.
    bool present[4] = {};
    for (int t = k; t < n; ++t)
    {
        // The lane follows the position in x, not the number of the product. Sum 1 therefore
        // starts in lane 1, and a different assignment would group the additions differently and
        // change the rounding.
        const int l = t % 4;
        const float a = y[t - k], b = x[t];
        if (fuses && t >= q)
            lane[l] = present[l] ? fusedStep (lane[l], a, b) : a * b;
        else
            lane[l] = present[l] ? lane[l] + a * b : a * b;
        present[l] = true;
    }
    auto pair = [&] (int u, int v, bool& any) {
        any = present[u] || present[v];
        if (present[u] && present[v])
            return lane[u] + lane[v];
        return present[u] ? lane[u] : lane[v];
    };
    bool low = false, high = false;
    // Adds lanes 0 and 1, lanes 2 and 3, then the two results. For n = 3 and k = 1 only lanes 1
    // and 2 are filled, so each pair passes its one value on and a single addition remains.
    const float p01 = pair (0, 1, low), p23 = pair (2, 3, high);
    if (low && high)
        return p01 + p23;
    return low ? p01 : p23;
}

/** Sums 0-7 of the class-6 trailing kernel for n = 20 and 40. */
float specialFormModel (const float* x, const float* y, int n, int k)
{
    // Sums 0 to 3 count their groups of four from position 0, sums 4 to 7 from position 4. Both
    // sets then skip at most three positions in front of their first product.
    const int k0 = k < 4 ? 0 : 4;
    float lane[4];
    for (int l = 0; l < 4; ++l)
    {
        auto position = [&] (int m) { return k0 + 4 * m + l; };
        // A lane may have no product in group 0 when k is above k0, or in the last group when n is
        // reached. For n = 40 and k0 = 4, group 9 would start at position 40 and is missing.
        auto present = [&] (int m) { return position (m) >= k && position (m) < n; };
        auto product = [&] (int m) { return y[position (m) - k] * x[position (m)]; };
        // Rounds the product of group w and fuses that of group v onto it. If one of them is
        // missing, the other is used as a plain product, so no fused step is modelled with a value
        // that is not there.
        auto fusedOnto = [&] (int v, int w) {
            if (! present (v))
                return product (w);
            if (! present (w))
                return product (v);
            return fusedStep (product (w), y[position (v) - k], x[position (v)]);
        };
        if (n == 20)
        {
            // Starts with group 1 because it is present in each lane, whatever k is. Group 0 is
            // then fused on where it exists, followed by the later groups in ascending order.
            float acc = product (1);
            if (present (0))
                acc = fusedStep (acc, y[position (0) - k], x[position (0)]);
            for (int m = 2; present (m); ++m)
                acc = fusedStep (acc, y[position (m) - k], x[position (m)]);
            lane[l] = acc;
        }
        else
        {
            // Five partial results are added as a tree rather than in sequence. The brackets are
            // the specification: another grouping has the same exact value but may round to
            // another float.
            lane[l] = ((fusedOnto (6, 8) + fusedOnto (7, 9)) + (fusedOnto (2, 4) + fusedOnto (3, 5))) + fusedOnto (0, 1);
        }
    }
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

/** Sum k of a full-overlap kernel whose output is at address; c_i = y[i] x w[i]. */
float fullFormModel (const float* w, const float* y, int n, int j, int k, const float* out, bool classSix)
{
    auto c = [&] (int i) { return y[i] * w[i]; };
    // Counts the sums before the first 16-byte boundary of the output, but no more than j. With
    // the output 4 bytes past a boundary, 3 sums form the head.
    int head = 0;
    while (head < j && (reinterpret_cast<std::uintptr_t> (out + head) & 15u) != 0)
        ++head;
    // The - 1 leaves at least one sum for the tail: 17 sums after the head give 2 blocks and 1
    // left over, 16 give 1 block and 8 left over. If the head takes all j sums, -1 / 8 truncates
    // to 0 blocks.
    const int blocks = (j - head - 1) / 8;  // blocks while more than eight sums remain
    const bool blocked = k >= head && k < head + 8 * blocks && n >= 4;
    if (! blocked)
    {
        // Head and tail sums, and those with fewer than four taps, add one product after another
        // in both classes.
        float s = c (0);
        for (int i = 1; i < n; ++i)
            s = s + c (i);
        return s;
    }
    float acc = 0.0f;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        float group;
        if (classSix)
        {
            // From the inside out: product 3 is rounded, then products 1, 2 and 0 are fused on in
            // that order. The finished group is added to the total with a plain addition.
            group = fusedStep (fusedStep (fusedStep (c (i + 3), y[i + 1], w[i + 1]), y[i + 2], w[i + 2]), y[i], w[i]);
            acc = i == 0 ? group : acc + group;
        }
        else
        {
            // The products are paired as 0 with 2 and 1 with 3. After the first group the total
            // takes in one pair and then the other, which rounds differently from adding both
            // pairs together first.
            acc = i == 0 ? (c (i) + c (i + 2)) + (c (i + 1) + c (i + 3)) : (acc + (c (i) + c (i + 2))) + (c (i + 1) + c (i + 3));
        }
    }
    // Up to three products remain after the groups of four and are added one by one, without
    // fusing in class 6 either. For n = 7 these are products 4, 5 and 6.
    for (; i < n; ++i)
        acc = acc + c (i);
    return acc;
}

float wideModel (const KernelCall& call, int k, bool classSix)
{
    const float* x = call.x();
    const float* y = call.taps.data();
    switch (call.role)
    {
        case Role::trailing:
            // The special form covers the first eight sums of the trailing kernel, and needs j of
            // at least 8. The later sums, and the leading kernel at the same lengths, keep the
            // lane form.
            if (classSix && (call.n == 20 || call.n == 40) && call.j >= 8 && k < 8)
                return specialFormModel (x, y, call.n, k);
            return laneFormModel (x, y, call.n, call.j, k, classSix);
        case Role::leading: return laneFormModel (x, y, call.n, call.j, k, classSix);
        // Shifting x by k lets one model serve both full kernels, forwards here and backwards
        // below. The address of sum 0 goes along because the model derives the head from its
        // alignment.
        case Role::fullSecond: return fullFormModel (x + k, y, call.n, call.j, k, call.sumAddress (0), classSix);
        case Role::fullFirst: return fullFormModel (x - k, y, call.n, call.j, k, call.sumAddress (0), classSix);
    }
    return 0.0f;
}

// Fixes the order of operations of classes 5 and 6 through the models above. A kernel that adds in
// another order would fail here even if its results were equally accurate.
TEST (CrossCorrelationKernels, WideClassesReproduceTheirOwnOrder)
{
    for (const auto& set : kernelSets())
    {
        if (set.cls < avx)
            continue;
        const bool classSix = set.cls == avx2;
        for (const Role role : { Role::trailing, Role::leading, Role::fullSecond, Role::fullFirst })
        {
            const bool full = role == Role::fullSecond || role == Role::fullFirst;
            for (const auto& shape : full ? fullShapes() : kernelShapes())
                for (const int offset : { 0, 1, 2, 3 })
                    for (const std::uint32_t seed : { 5u, 6u })
                    {
                        KernelCall call (role, shape.n, shape.j, offset, seed);
                        call.run (kernelOf (set, role));
                        EXPECT_EQ (call.out.damage(), "") << call.name (set.cls);
                        for (int k = 0; k < shape.j; ++k)
                            ASSERT_EQ (call.at (k), wideModel (call, k, classSix)) << call.name (set.cls) << " sum " << k;
                    }
        }
    }
}

// Moves the inputs while the output offset stays the same. A kernel that chose its steps by the
// alignment of x or the taps would give different last bits for the same data.
TEST (CrossCorrelationKernels, ResultsDoNotDependOnInputAddresses)
{
    const Shape shapes[] = { { 7, 7 }, { 19, 16 }, { 20, 9 }, { 41, 24 }, { 100, 99 } };
    for (const auto& set : kernelSets())
        for (const Role role : { Role::trailing, Role::leading, Role::fullSecond, Role::fullFirst })
            for (const auto& shape : shapes)
            {
                KernelCall reference (role, shape.n, shape.j, 2, 13);
                reference.run (kernelOf (set, role));
                for (int shift = 1; shift < 8; ++shift)
                {
                    KernelCall moved (role, shape.n, shape.j, 2, 13);
                    // The same values shifted by whole floats in fresh storage.
                    std::vector<float> window (moved.window.size() + 8), taps (moved.taps.size() + 8);
                    // The window moves up by shift while the taps move by 8 - shift, so the
                    // distance between their alignments changes as well. The 8 extra floats make
                    // room for both.
                    std::copy (moved.window.begin(), moved.window.end(), window.begin() + shift);
                    std::copy (moved.taps.begin(), moved.taps.end(), taps.begin() + (8 - shift));
                    const float* x = window.data() + shift + (moved.x() - moved.window.data());
                    kernelOf (set, role) (x, taps.data() + (8 - shift), shape.n, moved.outPointer(), shape.j);
                    for (int k = 0; k < shape.j; ++k)
                        ASSERT_EQ (bitsOf (moved.at (k)), bitsOf (reference.at (k)))
                            << moved.name (set.cls) << " inputs moved by " << shift << " floats, sum " << k;
                }
            }
}

// Whole numbers leave nothing to round, so the classes must hit the double result exactly. A wrong
// or missing product cannot hide behind a tolerance here.
TEST (CrossCorrelationKernels, SmallIntegersExactOnEveryClass)
{
    for (const auto& set : kernelSets())
        for (const Role role : { Role::trailing, Role::leading, Role::fullSecond, Role::fullFirst })
        {
            const bool full = role == Role::fullSecond || role == Role::fullFirst;
            for (const auto& shape : full ? fullShapes() : kernelShapes())
            {
                KernelCall call (role, shape.n, shape.j, 1, 77, true);
                call.run (kernelOf (set, role));
                for (int k = 0; k < shape.j; ++k)
                {
                    double expected = 0.0;
                    // A full-overlap sum uses the n taps throughout, while the trailing and
                    // leading ones lose a product per sum: n = 7 gives 7, 6, 5 and so on.
                    const int products = full ? shape.n : shape.n - k;
                    for (int i = 0; i < products; ++i)
                        expected += static_cast<double> (call.taps[static_cast<std::size_t> (i)])
                                    * call.x()[role == Role::fullFirst ? i - k : i + k];
                    ASSERT_EQ (call.at (k), expected) << call.name (set.cls) << " sum " << k;
                }
            }
        }
}

// Class 6 against class 5, which never fuses: the sums that its forms leave plain are equal bit
// for bit, and the fused ones differ from class 5 somewhere over the seeds (so the rows test it).
TEST (CrossCorrelationKernels, ClassSixFusesOnlyWhereItsFormsSay)
{
    // Kept in a local variable because five and six point into it for the rest of the test.
    const auto sets = kernelSets();
    const KernelSet* five = findSet (sets, avx);
    const KernelSet* six = findSet (sets, avx2);
    if (five == nullptr || six == nullptr)
        GTEST_SKIP() << "classes 5 and 6 not both supported here";
    struct Row
    {
        const char* name;
        Role role;
        int n, j;
        bool (*fused) (int k);  ///< whether sum k has a fused form (nullptr: none)
    };
    auto firstFourOfBlocks = [] (int k) { return k % 8 < 4; };
    auto firstEight = [] (int k) { return k < 8; };
    // The null rows lack the condition for fusing. Either n is a multiple of 4 and leaves no
    // remainder, or j is below 8 and forms no block. The special lengths 20 and 40 are tried on
    // both sides of j = 8, and in the leading kernel, which has no special form.
    const Row rows[] = {
        { "trailing n mod 4 = 0", Role::trailing, 24, 16, nullptr },
        { "leading n mod 4 = 0", Role::leading, 24, 24, nullptr },
        { "trailing j < 8", Role::trailing, 31, 7, nullptr },
        { "leading j < 8", Role::leading, 31, 7, nullptr },
        { "trailing j = 16, n mod 4 = 3", Role::trailing, 31, 16, firstFourOfBlocks },
        { "leading j = 16, n mod 4 = 1", Role::leading, 29, 16, firstFourOfBlocks },
        { "trailing j = 16, n mod 4 = 2, tail of 3", Role::trailing, 30, 19, firstFourOfBlocks },
        { "trailing n = 20, j = 7", Role::trailing, 20, 7, nullptr },
        { "trailing n = 20, j = 8", Role::trailing, 20, 8, firstEight },
        { "trailing n = 40, j = 7", Role::trailing, 40, 7, nullptr },
        { "trailing n = 40, j = 12", Role::trailing, 40, 12, firstEight },
        { "leading n = 20, j = 8", Role::leading, 20, 8, nullptr },
        { "leading n = 40, j = 9", Role::leading, 40, 9, nullptr },
    };
    for (const auto& row : rows)
    {
        bool anyFusedDiffers = false;
        // A fused sum often rounds to the same bits as a plain one, so a single seed proves
        // little. One difference over the 24 seeds is enough, while the plain sums must match for
        // each of them.
        for (std::uint32_t seed = 1; seed <= 24; ++seed)
        {
            KernelCall plain (row.role, row.n, row.j, 0, seed), fused (row.role, row.n, row.j, 0, seed);
            plain.run (kernelOf (*five, row.role));
            fused.run (kernelOf (*six, row.role));
            for (int k = 0; k < row.j; ++k)
            {
                if (row.fused != nullptr && row.fused (k))
                    anyFusedDiffers = anyFusedDiffers || bitsOf (plain.at (k)) != bitsOf (fused.at (k));
                else
                    ASSERT_EQ (bitsOf (fused.at (k)), bitsOf (plain.at (k))) << row.name << " seed " << seed << " sum " << k;
            }
        }
        if (row.fused != nullptr)
        {
            EXPECT_TRUE (anyFusedDiffers) << row.name << ": no fused sum ever differed from class 5";
        }
    }
    // Full kernels: head and tail sums are plain running sums in both classes.
    for (const Role role : { Role::fullSecond, Role::fullFirst })
        for (const int offset : { 0, 1, 2, 3 })
        {
            KernelCall plain (role, 37, 30, offset, 3), fused (role, 37, 30, offset, 3);
            plain.run (kernelOf (*five, role));
            fused.run (kernelOf (*six, role));
            // Offsets 0, 1, 2 and 3 give heads of 0, 3, 2 and 1 sums, taking offset 0 as aligned
            // to 16 bytes.
            const int head = (4 - offset) % 4;
            // The same block count as in fullFormModel with j = 30. A head of 3 gives 26 / 8 = 3
            // blocks, so sums 3 to 26 may fuse, and 0 to 2 and 27 to 29 must equal class 5.
            const int blocked = 8 * ((30 - head - 1) / 8);
            for (int k = 0; k < 30; ++k)
                if (k < head || k >= head + blocked)
                {
                    ASSERT_EQ (bitsOf (fused.at (k)), bitsOf (plain.at (k))) << plain.name (avx2) << " running sum " << k;
                }
        }
}
} // namespace
} // namespace tmvtest::vector::xcorr
