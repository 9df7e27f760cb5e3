// Column machinery of the blocked transforms of classes 1-6: block copy, gather and scatter of
// column batches, radix-8 and radix-4 column passes over the group-split layout. Included inside
// a class namespace that defines columnLanes (points per run: 4 or 8), columnMulAdd and
// columnMulSub (a * b + c and a * b - c, fused in the classes that fuse) and blockCopyKernel.
// Counts are complex points unless named bytes; a twiddle record holds columnLanes cosines, then
// columnLanes negated sines.

namespace
{
/** The float nearest to sqrt(1/2) (bits 0x3F3504F3). */
constexpr float columnHalfRoot = 0.70710677f;

struct Run
{
    float re[columnLanes];
    float im[columnLanes];
};

inline Run loadRun (const float* p) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = p[i];
        v.im[i] = p[columnLanes + i];
    }
    return v;
}

inline void storeRun (float* p, const Run& v) noexcept
{
    for (int i = 0; i < columnLanes; ++i)
    {
        p[i] = v.re[i];
        p[columnLanes + i] = v.im[i];
    }
}

inline Run operator+ (const Run& a, const Run& b) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = a.re[i] + b.re[i];
        v.im[i] = a.im[i] + b.im[i];
    }
    return v;
}

inline Run operator- (const Run& a, const Run& b) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = a.re[i] - b.re[i];
        v.im[i] = a.im[i] - b.im[i];
    }
    return v;
}

/** z times J: -i forward, +i inverse. */
template <bool inverse>
inline Run quarterTurn (const Run& z) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = inverse ? -z.im[i] : z.im[i];
        v.im[i] = inverse ? z.re[i] : -z.re[i];
    }
    return v;
}

/** z times e^(-i pi/4) forward, e^(+i pi/4) inverse. */
template <bool inverse>
inline Run eighthTurn1 (const Run& z) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = columnHalfRoot * (inverse ? z.re[i] - z.im[i] : z.re[i] + z.im[i]);
        v.im[i] = columnHalfRoot * (inverse ? z.re[i] + z.im[i] : z.im[i] - z.re[i]);
    }
    return v;
}

/** z times e^(-3i pi/4) forward, e^(+3i pi/4) inverse. */
template <bool inverse>
inline Run eighthTurn3 (const Run& z) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        v.re[i] = inverse ? -columnHalfRoot * (z.re[i] + z.im[i]) : columnHalfRoot * (z.im[i] - z.re[i]);
        v.im[i] = inverse ? columnHalfRoot * (z.re[i] - z.im[i]) : -columnHalfRoot * (z.re[i] + z.im[i]);
    }
    return v;
}

/** z times the stored twiddle (wr, wi) forward, times its conjugate inverse. */
template <bool inverse>
inline Run timesTwiddle (const Run& z, const float* wr, const float* wi) noexcept
{
    Run v;
    for (int i = 0; i < columnLanes; ++i)
    {
        if (inverse)
        {
            v.re[i] = columnMulAdd (z.re[i], wr[i], z.im[i] * wi[i]);
            v.im[i] = columnMulSub (z.im[i], wr[i], z.re[i] * wi[i]);
        }
        else
        {
            v.re[i] = columnMulSub (z.re[i], wr[i], z.im[i] * wi[i]);
            v.im[i] = columnMulAdd (z.re[i], wi[i], z.im[i] * wr[i]);
        }
    }
    return v;
}

template <bool inverse>
inline Run timesRecord (const Run& z, const float* record) noexcept
{
    return timesTwiddle<inverse> (z, record, record + columnLanes);
}

/** Four-point DFT of inputs of index 0..3; outputs in natural order. */
template <bool inverse>
inline void columnDft4 (const Run& y0, const Run& y1, const Run& y2, const Run& y3, Run* out) noexcept
{
    const Run s0 = y0 + y2;
    const Run s1 = y0 - y2;
    const Run s2 = y1 + y3;
    const Run s3 = quarterTurn<inverse> (y1 - y3);
    out[0] = s0 + s2;
    out[1] = s1 + s3;
    out[2] = s0 - s2;
    out[3] = s1 - s3;
}

inline float* runAt (float* base, std::int64_t point) noexcept { return base + 2 * point; }
inline const float* runAt (const float* base, std::int64_t point) noexcept { return base + 2 * point; }

template <bool inverse>
void columnRadix8 (const float* src, float* dst, std::int64_t span, std::int64_t groups, const float* twiddles) noexcept
{
    // Row k of a group holds the butterfly input of index rev3(k), and index q sits in row rev3(q).
    static const int rowOfIndex[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    for (std::int64_t g = 0; g < groups; ++g)
    {
        const std::int64_t base = g * 8 * span;
        for (std::int64_t p = 0; p < span; p += columnLanes)
        {
            const float* record = twiddles + 2 * 7 * p;
            Run y[8];
            y[0] = loadRun (runAt (src, base + p));
            for (int q = 1; q < 8; ++q)
                y[q] = timesRecord<inverse> (loadRun (runAt (src, base + rowOfIndex[q] * span + p)),
                                             record + 2 * columnLanes * (q - 1));
            Run even[4];
            Run odd[4];
            columnDft4<inverse> (y[0], y[2], y[4], y[6], even);
            columnDft4<inverse> (y[1], y[3], y[5], y[7], odd);
            odd[1] = eighthTurn1<inverse> (odd[1]);
            odd[2] = quarterTurn<inverse> (odd[2]);
            odd[3] = eighthTurn3<inverse> (odd[3]);
            for (int j = 0; j < 4; ++j)
            {
                storeRun (runAt (dst, base + j * span + p), even[j] + odd[j]);
                storeRun (runAt (dst, base + (j + 4) * span + p), even[j] - odd[j]);
            }
        }
    }
}

template <bool inverse>
void columnRadix4Full (const float* src, float* dst, std::int64_t span, std::int64_t groups, const float* twiddles) noexcept
{
    for (std::int64_t g = 0; g < groups; ++g)
    {
        const std::int64_t base = g * 4 * span;
        for (std::int64_t p = 0; p < span; p += columnLanes)
        {
            const float* record = twiddles + 2 * 3 * p;
            const Run y0 = loadRun (runAt (src, base + p));
            const Run y1 = timesRecord<inverse> (loadRun (runAt (src, base + 2 * span + p)), record);
            const Run y2 = timesRecord<inverse> (loadRun (runAt (src, base + span + p)), record + 2 * columnLanes);
            const Run y3 = timesRecord<inverse> (loadRun (runAt (src, base + 3 * span + p)), record + 4 * columnLanes);
            Run out[4];
            columnDft4<inverse> (y0, y1, y2, y3, out);
            for (int j = 0; j < 4; ++j)
                storeRun (runAt (dst, base + j * span + p), out[j]);
        }
    }
}

/** The single-group radix-4 pass: twiddles stored for the first half of the span only. */
template <bool inverse>
void columnRadix4Last (const float* src, float* dst, std::int64_t span, const float* twiddles) noexcept
{
    const std::int64_t half = span / 2;
    for (int secondHalf = 0; secondHalf < 2; ++secondHalf)
        for (std::int64_t p = 0; p < half; p += columnLanes)
        {
            const float* record = twiddles + 4 * p;
            float ar[columnLanes], ai[columnLanes], br[columnLanes], bi[columnLanes];
            for (int i = 0; i < columnLanes; ++i)
            {
                const float rA = record[i];
                const float iA = record[columnLanes + i];
                const float rB = record[2 * columnLanes + i];
                const float iB = record[3 * columnLanes + i];
                if (secondHalf != 0)
                {
                    ar[i] = (rA + iA) * columnHalfRoot;
                    ai[i] = (iA - rA) * columnHalfRoot;
                    br[i] = iB;
                    bi[i] = -rB;
                }
                else
                {
                    ar[i] = rA;
                    ai[i] = iA;
                    br[i] = rB;
                    bi[i] = iB;
                }
            }
            const std::int64_t at = p + secondHalf * half;
            const Run x0 = loadRun (runAt (src, at));
            const Run x1 = loadRun (runAt (src, span + at));
            const Run x2 = loadRun (runAt (src, 2 * span + at));
            const Run x3 = loadRun (runAt (src, 3 * span + at));
            const Run u = timesTwiddle<inverse> (x1, br, bi);
            const Run v = timesTwiddle<inverse> (x3, br, bi);
            const Run aPlus = x0 + u;
            const Run aMinus = x0 - u;
            const Run cPlus = timesTwiddle<inverse> (x2 + v, ar, ai);
            const Run cMinus = quarterTurn<inverse> (timesTwiddle<inverse> (x2 - v, ar, ai));
            storeRun (runAt (dst, at), aPlus + cPlus);
            storeRun (runAt (dst, 2 * span + at), aPlus - cPlus);
            storeRun (runAt (dst, span + at), aMinus + cMinus);
            storeRun (runAt (dst, 3 * span + at), aMinus - cMinus);
        }
}

template <bool inverse>
void columnRadix4 (const float* src, float* dst, std::int64_t span, std::int64_t groups, const float* twiddles) noexcept
{
    if (groups < 1)
        return;
    if (groups == 1)
        columnRadix4Last<inverse> (src, dst, span, twiddles);
    else
        columnRadix4Full<inverse> (src, dst, span, groups, twiddles);
}
} // namespace

VectorStatus fftBlockCopy (const void* src, void* dst, std::int32_t bytes) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (bytes < 1)
        return badLength;
    blockCopyKernel (src, dst, bytes);
    return ok;
}

void complexFftGatherColumns (const float* src, float* dst, std::int64_t stride, int rows, int cols) noexcept
{
    for (int r = 0; r < rows; ++r)
    {
        const float* from = src + 2 * stride * r;
        float* to = dst + 2 * static_cast<std::int64_t> (cols) * r;
        for (int f = 0; f < 2 * cols; f += 16)
            for (int i = 0; i < 16; ++i)
                to[f + i] = from[f + i];
    }
}

void complexFftScatterColumns (float* dst, const float* src, std::int64_t stride, int rows, int cols,
                               int interleave) noexcept
{
    for (int r = 0; r < rows; ++r)
    {
        const float* from = src + 2 * static_cast<std::int64_t> (cols) * r;
        float* to = dst + 2 * stride * r;
        if (interleave != 0)
        {
            for (int f = 0; f < 2 * cols; f += 2 * columnLanes)
                for (int i = 0; i < columnLanes; ++i)
                {
                    to[f + 2 * i] = from[f + i];
                    to[f + 2 * i + 1] = from[f + columnLanes + i];
                }
        }
        else
        {
            for (int f = 0; f < 2 * cols; f += 16)
                for (int i = 0; i < 16; ++i)
                    to[f + i] = from[f + i];
        }
    }
}

void complexFftForwardColumnRadix8 (float* data, const float*, std::int64_t span, std::int64_t groups,
                                    const float* twiddles) noexcept
{
    columnRadix8<false> (data, data, span, groups, twiddles);
}

void complexFftInverseColumnRadix8 (float* data, const float*, std::int64_t span, std::int64_t groups,
                                    const float* twiddles) noexcept
{
    columnRadix8<true> (data, data, span, groups, twiddles);
}

void complexFftForwardColumnRadix4 (float* data, const float*, std::int64_t span, std::int64_t groups,
                                    const float* twiddles) noexcept
{
    columnRadix4<false> (data, data, span, groups, twiddles);
}

void complexFftInverseColumnRadix4 (float* data, const float*, std::int64_t span, std::int64_t groups,
                                    const float* twiddles) noexcept
{
    columnRadix4<true> (data, data, span, groups, twiddles);
}
