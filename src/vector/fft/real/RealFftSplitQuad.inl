// Split step and scale operation of classes 2-4, one code for the three. A step takes k = 4s+1 ..
// 4s+4 from the front in the lane order k = 4s+2, 4s+1, 4s+4, 4s+3 of the plan's tables and the
// partners M - k from the back; all eight values are read before any is written, the front
// results are written before the partners' (so at the middle value k = N/4 the partner's result
// stands). The tables are one-level below the class's two-level order, else 256 fine groups and
// the coarse entries W_N^(1024 j). Classes 2 and 4 store the entries as pairs, class 3 as four
// first components then four second components; the load below gives the same lanes from both.
// Included inside the class namespace after ComplexFftQuad.inl.

namespace
{
/** The first and second components of the four table entries of one step, in lane order. */
void loadSplitEntries (const float* entries, V& first, V& second) noexcept
{
    if (fftClass == 3)
    {
        first = O::load (entries);
        second = O::load (entries + 4);
        return;
    }
    const V low = O::load (entries);
    const V high = O::load (entries + 4);
    first = O::evenLanes (low, high);
    second = O::oddLanes (low, high);
}

/** Points p .. p+3 as lanes (p+1, p, p+3, p+2). */
void loadSwappedPairs (const float* data, int point, V& re, V& im) noexcept
{
    const V first = O::loadu (data + 2 * point);
    const V second = O::loadu (data + 2 * point + 4);
    re = O::shuffleSwapEven (first, second);
    im = O::shuffleSwapOdd (first, second);
}

void storeSwappedPairs (float* data, int point, V re, V im) noexcept
{
    O::storeu (data + 2 * point, O::swapHalves (O::unpackLow (re, im)));
    O::storeu (data + 2 * point + 4, O::swapHalves (O::unpackHigh (re, im)));
}

/** The partners M-k of the lanes k = (4s+2, 4s+1, 4s+4, 4s+3): points lowest+2, +3, +0, +1. */
void loadPartners (const float* data, int lowest, V& re, V& im) noexcept
{
    const V high = O::loadu (data + 2 * (lowest + 2));
    const V low = O::loadu (data + 2 * lowest);
    re = O::evenLanes (high, low);
    im = O::oddLanes (high, low);
}

void storePartners (float* data, int lowest, V re, V im) noexcept
{
    O::storeu (data + 2 * (lowest + 2), O::unpackLow (re, im));
    O::storeu (data + 2 * lowest, O::unpackHigh (re, im));
}

constexpr int twoLevelSplitPoints = 1 << (fft::realFftClassLimits[fftClass].twoLevelSplitOrder - 1);
constexpr int splitFineGroups = 256;

/** W(k) of one step's lanes from a two-level table: the coarse entry times the fine entries. */
void twoLevelTwiddles (const float* table, int step, V& wr, V& wi) noexcept
{
    V fineC, fineS;
    loadSplitEntries (table + 8 * (step & (splitFineGroups - 1)), fineC, fineS);
    const float* coarse = table + 8 * splitFineGroups + 2 * (step >> 8);
    const V coarseC = O::set1 (coarse[0]);
    const V coarseS = O::set1 (coarse[1]);
    wr = O::sub (O::mul (coarseC, fineC), O::mul (coarseS, fineS));
    wi = O::add (O::mul (coarseC, fineS), O::mul (coarseS, fineC));
}

template <bool twoLevel>
void forwardSteps (float* data, int complexPoints, const float* table) noexcept
{
    for (int s = 0; s < complexPoints / 8; ++s)
    {
        V fr, fi, gr, gi;
        loadSwappedPairs (data, 4 * s + 1, fr, fi);
        const int lowest = complexPoints - 4 * s - 4;
        loadPartners (data, lowest, gr, gi);
        if (twoLevel)
        {
            V wr, wi;
            twoLevelTwiddles (table, s, wr, wi);
            const V half = O::set1 (0.5f);
            const V ar = O::mul (half, fr), ai = O::mul (half, fi);
            const V br = O::mul (half, gr), bi = O::mul (half, gi);
            const V er = O::add (ar, br), ei = O::sub (ai, bi);
            const V dr = O::sub (ar, br), di = O::add (ai, bi);
            const V qr = O::add (O::mul (wi, dr), O::mul (wr, di));
            const V qi = O::sub (O::mul (wi, di), O::mul (wr, dr));
            storeSwappedPairs (data, 4 * s + 1, O::add (er, qr), O::add (ei, qi));
            storePartners (data, lowest, O::sub (er, qr), O::sub (qi, ei));
        }
        else
        {
            V alpha, beta;
            loadSplitEntries (table + 8 * s, alpha, beta);
            const V dr = O::sub (fr, gr);
            const V di = O::add (fi, gi);
            const V pr = O::add (O::mul (beta, dr), O::mul (alpha, di));
            const V pi = O::sub (O::mul (beta, di), O::mul (alpha, dr));
            storeSwappedPairs (data, 4 * s + 1, O::add (gr, pr), O::sub (pi, gi));
            storePartners (data, lowest, O::sub (fr, pr), O::sub (pi, fi));
        }
    }
}

/** The entries of one step in the natural lane order k = 4s+1 .. 4s+4. */
void loadSplitEntriesNatural (const float* entries, V& first, V& second) noexcept
{
    if (fftClass == 3)
    {
        first = O::swapPairs (O::load (entries));
        second = O::swapPairs (O::load (entries + 4));
        return;
    }
    const V low = O::load (entries);
    const V high = O::load (entries + 4);
    first = O::shuffleSwapEven (low, high);
    second = O::shuffleSwapOdd (low, high);
}

/** The forward split step (one-level table) on a spectrum in the group-split layout, writing the
    interleaved result in place, with the same values as forwardSteps on the interleaved
    spectrum, point 0 included (M = complexPoints). Step s takes k = 4s+1 .. 4s+4 one lane on from group s (its last
    lane the first of group s+1, which the next step keeps) and the partners M-k as group
    M/4-s-1 reversed; the front results overwrite the first point of group s+1, so that group is
    read before, and the partners' results are written last (at k = M/2 their result stands). */
inline __attribute__ ((always_inline)) void forwardStepsFromGroups (float* data, int complexPoints, const float* table) noexcept
{
    const float u = data[0];
    const float t = data[4];
    V curRe = O::loadu (data);
    V curIm = O::loadu (data + 4);
    for (int s = 0; s < complexPoints / 8; ++s)
    {
        const V nextRe = O::loadu (data + 8 * s + 8);
        const V nextIm = O::loadu (data + 8 * s + 12);
        const int lowest = complexPoints - 4 * s - 4;
        const V fr = O::laneOn (curRe, nextRe);
        const V fi = O::laneOn (curIm, nextIm);
        const V gr = O::reverse (O::loadu (data + 2 * lowest));
        const V gi = O::reverse (O::loadu (data + 2 * lowest + 4));
        V alpha, beta;
        loadSplitEntriesNatural (table + 8 * s, alpha, beta);
        const V dr = O::sub (fr, gr);
        const V di = O::add (fi, gi);
        const V pr = O::add (O::mul (beta, dr), O::mul (alpha, di));
        const V pi = O::sub (O::mul (beta, di), O::mul (alpha, dr));
        const V frontRe = O::add (gr, pr);
        const V frontIm = O::sub (pi, gi);
        O::storeu (data + 8 * s + 2, O::unpackLow (frontRe, frontIm));
        O::storeu (data + 8 * s + 6, O::unpackHigh (frontRe, frontIm));
        const V backRe = O::reverse (O::sub (fr, pr));
        const V backIm = O::reverse (O::sub (pi, fi));
        O::storeu (data + 2 * lowest, O::unpackLow (backRe, backIm));
        O::storeu (data + 2 * lowest + 4, O::unpackHigh (backRe, backIm));
        curRe = nextRe;
        curIm = nextIm;
    }
    data[0] = u + t;
    data[1] = u - t;
}

template <bool twoLevel>
void inverseSteps (const float* src, float* dst, int complexPoints, const float* table) noexcept
{
    for (int s = 0; s < complexPoints / 8; ++s)
    {
        V fr, fi, gr, gi;
        loadSwappedPairs (src, 4 * s + 1, fr, fi);
        const int lowest = complexPoints - 4 * s - 4;
        loadPartners (src, lowest, gr, gi);
        V wr, wi;
        if (twoLevel)
            twoLevelTwiddles (table, s, wr, wi);
        else
            loadSplitEntries (table + 8 * s, wr, wi);
        const V er = O::add (fr, gr), ei = O::sub (fi, gi);
        const V dr = O::sub (fr, gr), di = O::add (fi, gi);
        const V qr = O::sub (O::mul (wi, dr), O::mul (wr, di));
        const V qi = O::add (O::mul (wi, di), O::mul (wr, dr));
        storeSwappedPairs (dst, 4 * s + 1, O::add (er, qr), O::add (ei, qi));
        storePartners (dst, lowest, O::sub (er, qr), O::sub (qi, ei));
    }
}
} // namespace

void realFftForwardPostprocess (float* data, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints >= twoLevelSplitPoints)
        forwardSteps<true> (data, complexPoints, table);
    else
        forwardSteps<false> (data, complexPoints, table);
}

void realFftInversePreprocess (const float* src, float* dst, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints >= twoLevelSplitPoints)
        inverseSteps<true> (src, dst, complexPoints, table);
    else
        inverseSteps<false> (src, dst, complexPoints, table);
}

VectorStatus realFftScale (float factor, float* data, std::int32_t count) noexcept
{
    if (data == nullptr)
        return nullPointer;
    if (count < 1)
        return badLength;
    if (factor == 1.0f)
        return ok;
    if (factor == 0.0f)
        return vectorZero (data, count);
    // Classes 2 and 4 share the class-1 multiply kernel; class 3 has its own with the same steps.
    if constexpr (fftClass == 3)
        class3::vectorScaleInPlaceKernel (factor, data, count);
    else
        class1::vectorScaleInPlaceKernel (factor, data, count);
    return ok;
}
