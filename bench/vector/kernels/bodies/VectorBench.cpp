/*
 * Measures six vector operations over a range of lengths in up to three forms: the library entry
 * with a forced processor class, a plain loop for that class, and memcpy or memset where one
 * applies. A lambda that runs during static initialisation registers the cases, leaving out
 * classes the processor cannot run. Each case then works on one shared set of aligned arrays and
 * reports its throughput in bytes from a per-operation traffic table.
 */
#include "vector/baseline/PlainLoops.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace tv = tmv::vector;

namespace
{
// 64-byte-aligned operands, three arrays of the largest length; filled once.
struct Operands
{
    // Equal to the longest length registered below; a longer case would run past the arrays. Each
    // array takes 65536 * 4 = 262,144 bytes.
    static constexpr std::int32_t capacity = 65536;
    float* a = static_cast<float*> (tv::alignedAlloc (capacity * 4));
    float* b = static_cast<float*> (tv::alignedAlloc (capacity * 4));
    float* d = static_cast<float*> (tv::alignedAlloc (capacity * 4));
    // a stays within about 0.25 to 1.21 and b within about 0.62 to 1.5, so square roots are
    // defined and products stay far from overflow and from denormal values. The periods 97 and 89
    // have no common factor, so the pairs repeat only after 8,633 elements.
    Operands()
    {
        for (std::int32_t i = 0; i < capacity; ++i)
        {
            a[i] = 0.25f + static_cast<float> (i % 97) * 0.01f;
            b[i] = 1.5f - static_cast<float> (i % 89) * 0.01f;
            d[i] = 0.0f;
        }
    }
};

// The arrays are built when the first case asks for them, not during registration, and stay
// allocated until the process ends. d keeps whatever the previous case wrote.
Operands& operands()
{
    static Operands o;
    return o;
}

// The pointer types come from the class0 functions, so the loops of every other class must have
// identical signatures. The macro below fills the fields by position.
struct PlainLoops
{
    decltype (&tmvbench::class0::plainCopy) copy;
    decltype (&tmvbench::class0::plainZero) zero;
    decltype (&tmvbench::class0::plainMultiply) multiply;
    decltype (&tmvbench::class0::plainAddProduct) addProduct;
    decltype (&tmvbench::class0::plainSqrt) sqrt;
    decltype (&tmvbench::class0::plainSpectrumMultiply) spectrumMultiply;
};

#define TMV_PLAIN(ns)                                                                                                   \
    { &tmvbench::ns::plainCopy, &tmvbench::ns::plainZero, &tmvbench::ns::plainMultiply, &tmvbench::ns::plainAddProduct, \
      &tmvbench::ns::plainSqrt, &tmvbench::ns::plainSpectrumMultiply }
// Indexed by the processor class value, so the rows must stay in class order. If
// numProcessorClasses grew without a new row here, the added entries would be null pointers.
const PlainLoops plainLoops[tv::numProcessorClasses] = { TMV_PLAIN (class0), TMV_PLAIN (class1), TMV_PLAIN (class2),
                                                         TMV_PLAIN (class3), TMV_PLAIN (class4), TMV_PLAIN (class5),
                                                         TMV_PLAIN (class6) };
#undef TMV_PLAIN

// clang-format off
enum class Op { addProductConstant, copy, zero, multiply, sqrt, spectrumMultiply };
// This table and bytesPerElement are both indexed by the value of Op, so a new operation needs an
// entry in each at the matching place. For traffic, multiply loads two floats and stores one, 12
// bytes, while zero only stores, 4 bytes.
const char* opNames[] = { "vectorAddProductConstant", "vectorCopy", "vectorZero", "vectorMultiply", "vectorSqrt", "packedSpectrumMultiply" };
// clang-format on
const long bytesPerElement[] = { 12, 8, 4, 12, 8, 12 };  // traffic: loads plus stores

// Calls the common entry points, so the class has to be forced before the loop. It is set to sse2
// again at the end, so the choice made for this case does not carry over to the next.
void runEntry (benchmark::State& state, Op op, tv::ProcessorClass cls)
{
    tv::testing::forceProcessorClass (cls);
    auto& o = operands();
    const auto n = static_cast<std::int32_t> (state.range (0));
    for (auto _ : state)
    {
        // The switch is inside the timed loop and adds a small cost to each iteration, most
        // noticeable at short lengths. runPlain has the same switch, which keeps the two
        // comparable.
        switch (op)
        {
            // The tiny factor keeps d small although it accumulates over all iterations: with a
            // near 1, a million calls add only about 0.1 to an element.
            case Op::addProductConstant: benchmark::DoNotOptimize (tv::vectorAddProductConstant (o.a, 1.0e-7f, o.d, n)); break;
            case Op::copy: benchmark::DoNotOptimize (tv::vectorCopy (o.a, o.d, n)); break;
            case Op::zero: benchmark::DoNotOptimize (tv::vectorZero (o.d, n)); break;
            case Op::multiply: benchmark::DoNotOptimize (tv::vectorMultiply (o.a, o.b, o.d, n)); break;
            case Op::sqrt: benchmark::DoNotOptimize (tv::vectorSqrt (o.a, o.d, n)); break;
            case Op::spectrumMultiply: benchmark::DoNotOptimize (tv::packedSpectrumMultiply (o.a, o.b, o.d, n)); break;
        }
        benchmark::ClobberMemory();
    }
    // For multiply at 64 elements this counts 64 * 12 = 768 bytes per iteration.
    state.SetBytesProcessed (state.iterations() * n * bytesPerElement[static_cast<int> (op)]);
    tv::testing::forceProcessorClass (tv::sse2);
}

// The class is chosen by the table row, so nothing is forced here. The caller must pass only a
// class this processor supports.
void runPlain (benchmark::State& state, Op op, tv::ProcessorClass cls)
{
    auto& o = operands();
    const auto& loops = plainLoops[cls];
    const auto n = static_cast<std::int32_t> (state.range (0));
    for (auto _ : state)
    {
        switch (op)
        {
            case Op::addProductConstant: loops.addProduct (o.a, 1.0e-7f, o.d, n); break;
            case Op::copy: loops.copy (o.a, o.d, n); break;
            case Op::zero: loops.zero (o.d, n); break;
            case Op::multiply: loops.multiply (o.a, o.b, o.d, n); break;
            case Op::sqrt: loops.sqrt (o.a, o.d, n); break;
            case Op::spectrumMultiply: loops.spectrumMultiply (o.a, o.b, o.d, n); break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (state.iterations() * n * bytesPerElement[static_cast<int> (op)]);
}

// Meant for copy and zero only: any other operation would fall into the memset branch.
void runLibrary (benchmark::State& state, Op op)
{
    auto& o = operands();
    const auto n = static_cast<std::int32_t> (state.range (0));
    for (auto _ : state)
    {
        if (op == Op::copy)
            std::memcpy (o.d, o.a, static_cast<std::size_t> (n) * 4);
        else
            std::memset (o.d, 0, static_cast<std::size_t> (n) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (state.iterations() * n * bytesPerElement[static_cast<int> (op)]);
}

// One case per entry, class and length (64 .. 65,536 elements; the spectrum product 256 .. 4,096
// floats, its convolution block sizes), each beside the plain -O3 loop of its class; memcpy and
// memset beside the copies and fills.
const bool registered = [] {
    for (auto op : { Op::addProductConstant, Op::copy, Op::zero, Op::multiply, Op::sqrt, Op::spectrumMultiply })
    {
        // The spectrum product doubles its length from 256 to 4096, giving five lengths. The
        // others go up by four from 64 to 65536, giving six.
        const long low = op == Op::spectrumMultiply ? 256 : 64, high = op == Op::spectrumMultiply ? 4096 : 65536;
        const int multiplier = op == Op::spectrumMultiply ? 2 : 4;
        const std::string name = opNames[static_cast<int> (op)];
        // These two do not depend on the class, so they are registered once, outside the class
        // loop.
        if (op == Op::copy || op == Op::zero)
            benchmark::RegisterBenchmark ((name + "/" + (op == Op::copy ? "memcpy" : "memset")).c_str(),
                                          [op] (benchmark::State& s) { runLibrary (s, op); })
                ->RangeMultiplier (4)
                ->Range (64, 65536);
        for (int c = 0; c < tv::numProcessorClasses; ++c)
        {
            const auto cls = static_cast<tv::ProcessorClass> (c);
            // Skipped classes get no case at all, neither for the entry nor for the plain loop.
            if (! tv::testing::processorSupports (cls))
                continue;
            // op and cls are captured by value because the case runs long after this loop has
            // finished.
            benchmark::RegisterBenchmark ((name + "/class" + std::to_string (c)).c_str(),
                                          [op, cls] (benchmark::State& s) { runEntry (s, op, cls); })
                ->RangeMultiplier (multiplier)
                ->Range (low, high);
            benchmark::RegisterBenchmark ((name + "/plainLoop/class" + std::to_string (c)).c_str(),
                                          [op, cls] (benchmark::State& s) { runPlain (s, op, cls); })
                ->RangeMultiplier (multiplier)
                ->Range (low, high);
        }
    }
    // The value only gives the constant something to hold; initialising it is what runs the
    // registration before main.
    return true;
}();
} // namespace
