/*
 * Measures cross-correlation at three levels: the complete entry on two long signals with few
 * lags, the complete entry forced onto its FFT path, and the bare sequence of transforms that such
 * a path needs. Two tables map a class index to its functions, and each case checks that the
 * processor supports the class before calling them. The second and third levels take their input
 * from the same signal builder, whose padding places every lag in order without wrap-around. FFTW
 * runs the same sequence with a plan pair chosen by timing, and a scalar double loop serves as the
 * reference for the first level.
 */
#include "support/BenchSignals.h"

#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"
#include "vector/xcorr/CrossCorrelation.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftSpec.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A detection-sized correlation: two 2-second signals at 48 kHz (96000 samples each), lags
// -480 .. 480, 32-bit real floats (crossCorrelateFloat32), through each class's own entry; the
// automatic selector (crossCorrelateAutomatic: FFT or direct by the number of lags) and the direct
// path (crossCorrelateDirectPath), beside a plain scalar loop. The label carries the status.
//
// The FFT path by order m, every class beside class 1 and beside FFTW, on the same signals:
//   crossCorrelateFftPath: the entry with the FFT-path selector over every lag of two signals of
//     2^(m-1) samples (one transform of order m, plan built in the caller's buffer on every call);
//   crossCorrelateFftChain: the transforms alone on a built plan (inverse scaled by 1/N) and given
//     work: forward of each zero-padded signal, the in-place conjugate product, the inverse; and FFTW's
//     single-precision r2c, r2c, the conjugate product times 1/N, c2r on fftwf_malloc buffers, with
//     the fastest of several fresh FFTW_MEASURE plans, its c2r once with FFTW_PRESERVE_INPUT and
//     once with its default, which may destroy the product (written anew on every run).

namespace
{
using namespace tmv::vector;

// Samples per signal. It is also the length of the noise that the FFT cases draw from and repeat
// when they need more.
constexpr int signalLength = 96000;
constexpr int lowLag = -480;
// Both ends count: 480 negative lags, lag 0 and 480 positive lags make 961.
constexpr int lagCount = 961;

using CorrelateFn = VectorStatus (*) (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t,
                                      std::int32_t, std::int32_t, std::uint8_t*) noexcept;
using SizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t*) noexcept;

// The size query and the correlation of a row belong together, since a buffer sized by one class
// is handed to that same class.
struct ClassEntries
{
    ProcessorClass cls;
    CorrelateFn correlate;
    SizeFn bufferSize;
};

// The rows follow the class numbers, so the template index, the cls value used for the support
// check and the functions all have to agree.
const ClassEntries classEntries[7] = {
    { sse2, class0::crossCorrelate, class0::crossCorrelateGetBufferSize },
    { sse3, class1::crossCorrelate, class1::crossCorrelateGetBufferSize },
    { ssse3, class2::crossCorrelate, class2::crossCorrelateGetBufferSize },
    { ssse3Movbe, class3::crossCorrelate, class3::crossCorrelateGetBufferSize },
    { sse41, class4::crossCorrelate, class4::crossCorrelateGetBufferSize },
    { avx, class5::crossCorrelate, class5::crossCorrelateGetBufferSize },
    { avx2, class6::crossCorrelate, class6::crossCorrelateGetBufferSize },
};

/** False, with the case skipped, when this processor cannot run the class. */
bool runsHere (benchmark::State& state, ProcessorClass cls)
{
    if (testing::processorSupports (cls))
        return true;
    // This only marks the case as skipped; the caller still has to return before it uses the
    // class.
    state.SkipWithError ("processor class not supported here");
    return false;
}

// index picks the class and selector the method, so each pairing becomes its own benchmark
// function. Only the correlation is timed; the buffer is allocated once and reused for every call.
template <int index, int selector>
void crossCorrelateDetection (benchmark::State& state)
{
    const auto& entries = classEntries[index];
    if (! runsHere (state, entries.cls))
        return;
    const auto a = tmvbench::seededNoise (signalLength, 1), b = tmvbench::seededNoise (signalLength, 2);
    std::vector<float> out (lagCount);
    std::int32_t bytes = 0;
    // The size depends on the lengths, the lags and the selector, so the query must use the same
    // values as the call in the loop.
    entries.bufferSize (signalLength, signalLength, lagCount, lowLag, 13, selector, &bytes);
    // When the method needs no buffer the reported size is 0, and the correlation receives a null
    // pointer.
    auto* buffer = static_cast<std::uint8_t*> (bytes > 0 ? alignedAlloc (bytes) : nullptr);
    VectorStatus status = ok;
    for (auto _ : state)
    {
        status = entries.correlate (a.data(), signalLength, b.data(), signalLength, out.data(), lagCount, lowLag,
                                    selector, buffer);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    alignedFree (buffer);
    // A failing call does not stop the case; the status of the last call appears in the label, so
    // check it before trusting a time.
    state.SetLabel ("status " + std::to_string (status) + ", buffer " + std::to_string (bytes) + " bytes");
}

using ForwardFn = VectorStatus (*) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;
using ProductFn = VectorStatus (*) (const float*, float*, std::int32_t) noexcept;

// The functions that the transform sequence needs for one class. The two transforms are the ones
// named for cross-correlation, not the general realFftForward and realFftInverse. product reads
// its first argument and overwrites its second.
struct ClassTransforms
{
    ProcessorClass cls;
    VectorStatus (*getSize) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;
    VectorStatus (*init) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
    ForwardFn forward, inverse;
    ProductFn product;
};

// Initialises by position. forward and inverse share one pointer type, so exchanging them would
// compile without complaint.
#define TMV_BENCH_TRANSFORMS(c, name)                                                                    \
    { name, c::realFftGetSize, c::realFftInit, c::crossCorrelateForwardFft, c::crossCorrelateInverseFft, \
      c::spectrumConjugateMultiplyInPlace }
// clang-format off
const ClassTransforms classTransforms[7] = {
    TMV_BENCH_TRANSFORMS (class0, sse2),       TMV_BENCH_TRANSFORMS (class1, sse3),  TMV_BENCH_TRANSFORMS (class2, ssse3),
    TMV_BENCH_TRANSFORMS (class3, ssse3Movbe), TMV_BENCH_TRANSFORMS (class4, sse41), TMV_BENCH_TRANSFORMS (class5, avx),
    TMV_BENCH_TRANSFORMS (class6, avx2),
};
// clang-format on
#undef TMV_BENCH_TRANSFORMS

/** The two signals of order m: 2^(m-1) samples each, the second one shifted by len - 1 and
    zero-padded to 2^m, the first zero-padded to 2^m. */
struct ChainSignals
{
    // At order 7, n is 128 and len is 64: first holds samples in 0-63, second in 63-126, and the
    // rest is zero. The shift puts lag k - 63 at output index k, so lags -63 to 63 land in order
    // at 0 to 126. The zeros keep the circular correlation from mixing lags.
    explicit ChainSignals (int order) : n (std::size_t { 1 } << order), len (n / 2)
    {
        first = static_cast<float*> (fftwf_malloc (4 * n));
        second = static_cast<float*> (fftwf_malloc (4 * n));
        std::fill (first, first + n, 0.0f);
        std::fill (second, second + n, 0.0f);
        const auto a = tmvbench::seededNoise (signalLength, 1), b = tmvbench::seededNoise (signalLength, 2);
        for (std::size_t i = 0; i < len; ++i)
        {
            // The noise has 96,000 samples, so longer signals repeat it. At order 18 len is
            // 131,072, and sample 96,000 is sample 0 again.
            first[i] = a[i % a.size()];
            second[len - 1 + i] = b[i % b.size()];
        }
    }
    ~ChainSignals()
    {
        fftwf_free (first);
        fftwf_free (second);
    }
    // n must be declared before len, because members are initialised in declaration order and len
    // is computed from n.
    std::size_t n, len;
    float* first;
    float* second;
};

// Unlike fftChain, this times everything the entry does for one call, at a length where the whole
// lag range fills one transform.
template <int index>
void fftPathEntry (benchmark::State& state)
{
    const auto& entries = classEntries[index];
    if (! runsHere (state, entries.cls))
        return;
    const int order = static_cast<int> (state.range (0));
    const int len = 1 << (order - 1);
    const ChainSignals signals (order);
    // Two signals of len samples overlap at 2 * len - 1 lags, from 1 - len to len - 1. Order 7
    // gives 127 lags, -63 to 63.
    const int count = 2 * len - 1;
    std::vector<float> out (static_cast<std::size_t> (count));
    std::int32_t bytes = 0;
    entries.bufferSize (len, len, count, 1 - len, 13, 2, &bytes);
    auto* buffer = static_cast<std::uint8_t*> (alignedAlloc (bytes));
    VectorStatus status = ok;
    for (auto _ : state)
    {
        // Adding len - 1 steps over the leading zeros of second, so the entry sees the bare
        // samples and gets its lowest lag as an argument instead of through the shift.
        status = entries.correlate (signals.first, len, signals.second + len - 1, len, out.data(), count, 1 - len, 2, buffer);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    alignedFree (buffer);
    state.SetLabel ("status " + std::to_string (status));
}

// The plan and all buffers are made before the loop, so the time covers two forward transforms,
// one product and one inverse. Comparing it with fftPathEntry at the same order shows what the
// entry adds around them.
template <int index>
void fftChain (benchmark::State& state)
{
    const auto& t = classTransforms[index];
    if (! runsHere (state, t.cls))
        return;
    const int order = static_cast<int> (state.range (0));
    const ChainSignals signals (order);
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    t.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    // The extra 64 bytes keep the request above zero even when a reported size is 0.
    auto* specMem = static_cast<std::uint8_t*> (alignedAlloc (specBytes + 64));
    auto* initMem = static_cast<std::uint8_t*> (alignedAlloc (initBytes + 64));
    auto* work = static_cast<std::uint8_t*> (alignedAlloc (workBytes + 64));
    RealFftSpec* spec = nullptr;
    const auto initStatus = t.init (&spec, order, 2, 0, specMem, initMem);
    // The byte count is narrowed to 32 bits, which holds for the orders used here: order 20 needs
    // 4,194,304 bytes per array.
    auto* a = static_cast<float*> (alignedAlloc (static_cast<std::int32_t> (4 * signals.n)));
    auto* b = static_cast<float*> (alignedAlloc (static_cast<std::int32_t> (4 * signals.n)));
    auto* out = static_cast<float*> (alignedAlloc (static_cast<std::int32_t> (4 * signals.n)));
    const auto n = static_cast<std::int32_t> (signals.n);
    VectorStatus status = initStatus;
    for (auto _ : state)
    {
        if (status != ok)
            break;
        status = t.forward (signals.first, a, spec, work);
        t.forward (signals.second, b, spec, work);
        // The product is written over a, which the inverse then reads. a has to be transformed
        // afresh on each run, because its spectrum is gone after this call.
        t.product (b, a, n);
        t.inverse (a, out, spec, work);
        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
    }
    // Counts the padded length n per run, not the len samples of each signal, and fftwChain does
    // the same.
    state.SetItemsProcessed (state.iterations() * n);
    // The status comes from the first forward transform of the latest run; those of the other
    // three calls are not kept.
    state.SetLabel ("status " + std::to_string (status));
    for (void* block : { static_cast<void*> (specMem), static_cast<void*> (initMem), static_cast<void*> (work),
                         static_cast<void*> (a), static_cast<void*> (b), static_cast<void*> (out) })
        alignedFree (block);
}

/** Seconds per run of one FFTW correlation chain, over runs of about 2^22 samples in all. */
template <typename Chain>
double secondsPerChain (const Chain& chain, int n)
{
    // An untimed run first, so that cold caches do not count against the plan.
    chain();
    // A length of 128 gives 32,768 runs and 2^20 gives 4. From 2^22 upwards it is a single run,
    // which also keeps the count from reaching 0 and the division below valid.
    const int runs = n >= (1 << 22) ? 1 : (1 << 22) / n;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r)
        chain();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / runs;
}

// The template argument changes only the flags of the inverse plan. The destructive variant needs
// no extra copy, because each run writes the product anew before the inverse reads it.
template <bool preserveInput>
void fftwChain (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    const ChainSignals signals (order);
    const int n = static_cast<int> (signals.n);
    const std::size_t bins = signals.n / 2 + 1;
    auto* a = static_cast<float*> (fftwf_malloc (4 * signals.n));
    auto* b = static_cast<float*> (fftwf_malloc (4 * signals.n));
    auto* out = static_cast<float*> (fftwf_malloc (4 * signals.n));
    auto* fa = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * bins));
    auto* fb = static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * bins));
    // FFTW's inverse is unnormalised and returns N times the signal. Folding 1 / N into the
    // product avoids a separate scaling pass.
    const float scale = 1.0f / static_cast<float> (n);
    fftwf_plan forward = nullptr, inverse = nullptr;
    // Captures forward and inverse by reference, so it runs whichever pair those variables hold at
    // the time. Both the plan selection and the timed loop rely on this.
    const auto chain = [&] {
        // One plan serves both signals through the new-array call. That requires b and fb to be
        // aligned like the arrays the plan was made for, which holds as all come from
        // fftwf_malloc. An out-of-place r2c leaves its input intact, so a and b stay filled
        // between runs.
        fftwf_execute_dft_r2c (forward, a, fa);
        fftwf_execute_dft_r2c (forward, b, fb);
        // fa := fb x conj (fa) / N, the product our inverse scales by 1/N
        for (std::size_t k = 0; k < bins; ++k)
        {
            // The parts are read into locals first, because fa[k][0] is overwritten before the
            // imaginary part is computed. With fa = 1 + 2i and fb = 3 + 4i, the result before
            // scaling is 11 - 2i.
            const float ar = fa[k][0], ai = fa[k][1], br = fb[k][0], bi = fb[k][1];
            fa[k][0] = (br * ar + bi * ai) * scale;
            fa[k][1] = (bi * ar - br * ai) * scale;
        }
        fftwf_execute (inverse);
    };
    // The fastest of several fresh measured plan pairs (planning overwrites the arrays, so they
    // are filled after); above order 18, where measuring takes seconds, of two.
    fftwf_plan bestForward = nullptr, bestInverse = nullptr;
    double bestSeconds = 0.0;
    for (int attempt = 0; attempt < (order <= 18 ? 4 : 2); ++attempt)
    {
        // Forgetting the wisdom makes each attempt measure again instead of repeating the earlier
        // choice.
        fftwf_forget_wisdom();
        forward = fftwf_plan_dft_r2c_1d (n, a, fa, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d (n, fa, out, FFTW_MEASURE | (preserveInput ? FFTW_PRESERVE_INPUT : 0));
        std::copy (signals.first, signals.first + n, a);
        std::copy (signals.second, signals.second + n, b);
        const double seconds = secondsPerChain (chain, n);
        // The two plans are timed, kept and destroyed as a pair, so the winner is the best
        // combination and not the best of each direction. The null test accepts the first pair,
        // since bestSeconds starts at 0.0.
        if (bestForward == nullptr || seconds < bestSeconds)
        {
            if (bestForward != nullptr)
            {
                fftwf_destroy_plan (bestForward);
                fftwf_destroy_plan (bestInverse);
            }
            bestForward = forward;
            bestInverse = inverse;
            bestSeconds = seconds;
        }
        else
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
        }
    }
    // If the last attempt lost, forward and inverse still name destroyed plans. They must be
    // pointed at the winners before chain runs again.
    forward = bestForward;
    inverse = bestInverse;
    for (auto _ : state)
    {
        chain();
        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
    fftwf_destroy_plan (bestForward);
    fftwf_destroy_plan (bestInverse);
    for (void* block : { static_cast<void*> (a), static_cast<void*> (b), static_cast<void*> (out), static_cast<void*> (fa),
                         static_cast<void*> (fb) })
        fftwf_free (block);
}

// Covers nine orders in two groups: signals of 64 to 2,048 samples, then 131,072 to 524,288. Each
// order is twice the signal length, rounded as a power of two.
void chainOrders (benchmark::internal::Benchmark* b)
{
    for (int order = 7; order <= 12; ++order)
        b->Arg (order);
    for (int order = 18; order <= 20; ++order)
        b->Arg (order);
    b->Unit (benchmark::kMicrosecond);
}

// Uses the same seeds, lengths and lags as crossCorrelateDetection, so the times compare like for
// like.
void scalarBaseline (benchmark::State& state)
{
    const auto a = tmvbench::seededNoise (signalLength, 1), b = tmvbench::seededNoise (signalLength, 2);
    std::vector<float> out (lagCount);
    for (auto _ : state)
    {
        for (int k = 0; k < lagCount; ++k)
        {
            const int lag = lowLag + k;
            float sum = 0.0f;
            // The bounds keep both indices inside the signals. At lag -480 n starts at 480 and
            // pairs with b[0]; at lag 480 n stops after 95,519, where b ends. Both lags sum 95,520
            // products.
            for (int n = lag < 0 ? -lag : 0; n < signalLength && n + lag < signalLength; ++n)
                sum += a[static_cast<std::size_t> (n)] * b[static_cast<std::size_t> (n + lag)];
            out[static_cast<std::size_t> (k)] = sum;
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

// The first template argument is the class and the second the selector: 0 in these seven cases, 1
// in the seven named direct.
BENCHMARK (crossCorrelateDetection<0, 0>)->Name ("crossCorrelate/class0/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<1, 0>)->Name ("crossCorrelate/class1/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<2, 0>)->Name ("crossCorrelate/class2/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<3, 0>)->Name ("crossCorrelate/class3/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<4, 0>)->Name ("crossCorrelate/class4/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<5, 0>)->Name ("crossCorrelate/class5/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<6, 0>)->Name ("crossCorrelate/class6/selector0")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<0, 1>)->Name ("crossCorrelate/class0/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<1, 1>)->Name ("crossCorrelate/class1/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<2, 1>)->Name ("crossCorrelate/class2/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<3, 1>)->Name ("crossCorrelate/class3/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<4, 1>)->Name ("crossCorrelate/class4/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<5, 1>)->Name ("crossCorrelate/class5/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (crossCorrelateDetection<6, 1>)->Name ("crossCorrelate/class6/direct")->Unit (benchmark::kMillisecond);
BENCHMARK (scalarBaseline)->Name ("crossCorrelate/scalarBaseline")->Unit (benchmark::kMillisecond);

// chainOrders is shared by the entry, the bare transforms and FFTW, so results of equal order line
// up across all three groups.
BENCHMARK (fftPathEntry<0>)->Name ("crossCorrelateFftPath/class0")->Apply (chainOrders);
BENCHMARK (fftPathEntry<1>)->Name ("crossCorrelateFftPath/class1")->Apply (chainOrders);
BENCHMARK (fftPathEntry<2>)->Name ("crossCorrelateFftPath/class2")->Apply (chainOrders);
BENCHMARK (fftPathEntry<3>)->Name ("crossCorrelateFftPath/class3")->Apply (chainOrders);
BENCHMARK (fftPathEntry<4>)->Name ("crossCorrelateFftPath/class4")->Apply (chainOrders);
BENCHMARK (fftPathEntry<5>)->Name ("crossCorrelateFftPath/class5")->Apply (chainOrders);
BENCHMARK (fftPathEntry<6>)->Name ("crossCorrelateFftPath/class6")->Apply (chainOrders);
BENCHMARK (fftChain<0>)->Name ("crossCorrelateFftChain/class0")->Apply (chainOrders);
BENCHMARK (fftChain<1>)->Name ("crossCorrelateFftChain/class1")->Apply (chainOrders);
BENCHMARK (fftChain<2>)->Name ("crossCorrelateFftChain/class2")->Apply (chainOrders);
BENCHMARK (fftChain<3>)->Name ("crossCorrelateFftChain/class3")->Apply (chainOrders);
BENCHMARK (fftChain<4>)->Name ("crossCorrelateFftChain/class4")->Apply (chainOrders);
BENCHMARK (fftChain<5>)->Name ("crossCorrelateFftChain/class5")->Apply (chainOrders);
BENCHMARK (fftChain<6>)->Name ("crossCorrelateFftChain/class6")->Apply (chainOrders);
// true asks FFTW to keep the product intact during the inverse, false lets it overwrite the
// product.
BENCHMARK (fftwChain<true>)->Name ("crossCorrelateFftChain/fftwfPreservingInverse")->Apply (chainOrders);
BENCHMARK (fftwChain<false>)->Name ("crossCorrelateFftChain/fftwfDefaultInverse")->Apply (chainOrders);
