// Class-1 split step, four values of k per step: k = 4g+1 .. 4g+4 from the front, their
// partners M - k from the back, lanes in the order k = 4g+2, 4g+1, 4g+4, 4g+3 of the plan's
// grouped tables; from the class's two-level order the tables are two-level (256 fine groups, then
// coarse W_N^(1024 c)). Included inside the class-1 namespace.

namespace
{
/** Loads four consecutive points starting at `point` as lanes (p+1, p, p+3, p+2). */
void loadSwappedPairs (const float* data, int point, __m128& re, __m128& im) noexcept
{
    const __m128 first = _mm_loadu_ps (data + 2 * point);
    const __m128 second = _mm_loadu_ps (data + 2 * point + 4);
    re = _mm_shuffle_ps (first, second, _MM_SHUFFLE (0, 2, 0, 2));
    im = _mm_shuffle_ps (first, second, _MM_SHUFFLE (1, 3, 1, 3));
}

void storeSwappedPairs (float* data, int point, __m128 re, __m128 im) noexcept
{
    const __m128 lo = _mm_unpacklo_ps (re, im);
    const __m128 hi = _mm_unpackhi_ps (re, im);
    _mm_storeu_ps (data + 2 * point, _mm_shuffle_ps (lo, lo, _MM_SHUFFLE (1, 0, 3, 2)));
    _mm_storeu_ps (data + 2 * point + 4, _mm_shuffle_ps (hi, hi, _MM_SHUFFLE (1, 0, 3, 2)));
}

/** Loads the partners M-k of lanes k = (4g+2, 4g+1, 4g+4, 4g+3): points M-4g-4 .. M-4g-1. */
void loadPartners (const float* data, int lowest, __m128& re, __m128& im) noexcept
{
    const __m128 high = _mm_loadu_ps (data + 2 * (lowest + 2));
    const __m128 low = _mm_loadu_ps (data + 2 * lowest);
    re = _mm_shuffle_ps (high, low, _MM_SHUFFLE (2, 0, 2, 0));
    im = _mm_shuffle_ps (high, low, _MM_SHUFFLE (3, 1, 3, 1));
}

void storePartners (float* data, int lowest, __m128 re, __m128 im) noexcept
{
    const __m128 high = _mm_unpacklo_ps (re, im);
    const __m128 low = _mm_unpackhi_ps (re, im);
    _mm_storeu_ps (data + 2 * (lowest + 2), high);
    _mm_storeu_ps (data + 2 * lowest, low);
}

constexpr int twoLevelSplitPoints = 1 << (fft::realFftClassLimits[fftClass].twoLevelSplitOrder - 1);
constexpr int splitFineGroups = 256;

/** Lanes of one step from a two-level table: fine group (C, T) times the coarse entry. */
void twoLevelSplitGroup (const float* table, int g, bool forward, float* out) noexcept
{
    const float* fine = table + 8 * (g & (splitFineGroups - 1));
    const float* coarse = table + 8 * splitFineGroups + 2 * (g >> 8);
    const __m128 fineC = _mm_load_ps (fine);
    const __m128 fineT = _mm_load_ps (fine + 4);
    const __m128 coarseC = _mm_set1_ps (coarse[0]);
    const __m128 coarseT = _mm_set1_ps (coarse[1]);
    const __m128 cosine = _mm_sub_ps (_mm_mul_ps (coarseC, fineC), _mm_mul_ps (coarseT, fineT));
    const __m128 negSine = _mm_add_ps (_mm_mul_ps (fineC, coarseT), _mm_mul_ps (fineT, coarseC));
    if (forward)
    {
        const __m128 half = _mm_set1_ps (0.5f);
        _mm_storeu_ps (out, _mm_mul_ps (half, cosine));
        _mm_storeu_ps (out + 4, _mm_add_ps (half, _mm_mul_ps (half, negSine)));
    }
    else
    {
        _mm_storeu_ps (out, cosine);
        _mm_storeu_ps (out + 4, negSine);
    }
}
} // namespace

void realFftForwardPostprocess (float* data, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints == 1)
        return;
    const bool twoLevel = complexPoints >= twoLevelSplitPoints;
    for (int g = 0; g < complexPoints / 8; ++g, table += 8)
    {
        __m128 a, b, c, d;
        loadSwappedPairs (data, 4 * g + 1, a, b);
        const int lowest = complexPoints - 4 * g - 4;
        loadPartners (data, lowest, c, d);
        float combined[8];
        const float* coefficients = table;
        if (twoLevel)
        {
            twoLevelSplitGroup (table - 8 * g, g, true, combined);
            coefficients = combined;
        }
        const __m128 coefA = _mm_loadu_ps (coefficients);
        const __m128 coefB = _mm_loadu_ps (coefficients + 4);
        const __m128 sum = _mm_add_ps (b, d);
        const __m128 difference = _mm_sub_ps (a, c);
        const __m128 f = _mm_add_ps (_mm_mul_ps (coefA, sum), _mm_mul_ps (coefB, difference));
        const __m128 gg = _mm_sub_ps (_mm_mul_ps (coefB, sum), _mm_mul_ps (coefA, difference));
        // The back is stored first: at the middle value both halves hold the same result.
        storePartners (data, lowest, _mm_sub_ps (a, f), _mm_sub_ps (gg, b));
        storeSwappedPairs (data, 4 * g + 1, _mm_add_ps (c, f), _mm_sub_ps (gg, d));
    }
}

void realFftInversePreprocess (const float* src, float* dst, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints == 1)
        return;
    const bool twoLevel = complexPoints >= twoLevelSplitPoints;
    for (int g = 0; g < complexPoints / 8; ++g, table += 8)
    {
        __m128 b, c, d, e;
        loadSwappedPairs (src, 4 * g + 1, b, c);
        const int lowest = complexPoints - 4 * g - 4;
        loadPartners (src, lowest, d, e);
        float combined[8];
        const float* coefficients = table;
        if (twoLevel)
        {
            twoLevelSplitGroup (table - 8 * g, g, false, combined);
            coefficients = combined;
        }
        const __m128 cosine = _mm_loadu_ps (coefficients);
        const __m128 negSine = _mm_loadu_ps (coefficients + 4);
        const __m128 difference = _mm_sub_ps (b, d);
        const __m128 sum = _mm_add_ps (c, e);
        const __m128 gg = _mm_sub_ps (_mm_mul_ps (negSine, difference), _mm_mul_ps (cosine, sum));
        const __m128 f = _mm_add_ps (_mm_mul_ps (cosine, difference), _mm_mul_ps (negSine, sum));
        const __m128 bd = _mm_add_ps (b, d);
        const __m128 ce = _mm_sub_ps (c, e);
        storePartners (dst, lowest, _mm_sub_ps (bd, gg), _mm_sub_ps (f, ce));
        storeSwappedPairs (dst, 4 * g + 1, _mm_add_ps (bd, gg), _mm_add_ps (ce, f));
    }
}
