// Class-0 split step between the half-length complex transform and the real spectrum; included
// inside the class-0 namespace. Tables of pairs (0.5 cos, 0.5 - 0.5 sin) forward, W_N^k inverse;
// from the class's two-level order both are two-level: 1024 fine W_N^f, then coarse W_N^(1024 c).

namespace
{
constexpr int twoLevelSplitPoints = 1 << (fft::realFftClassLimits[fftClass].twoLevelSplitOrder - 1);
constexpr int splitFineCount = 1024;

/** W_N^k = (C, T) from a two-level table, as coarse entry times fine entry. */
void twoLevelSplitFactor (const float* table, int k, float& cosine, float& negSine) noexcept
{
    const float* fine = table + 2 * (k & (splitFineCount - 1));
    const float* coarse = table + 2 * splitFineCount + 2 * (k >> 10);
    cosine = coarse[0] * fine[0] - coarse[1] * fine[1];
    negSine = fine[0] * coarse[1] + fine[1] * coarse[0];
}

void forwardPostprocessTwoLevel (float* data, int complexPoints, const float* table) noexcept
{
    for (int k = 1; k < complexPoints / 2; ++k)
    {
        const int j = complexPoints - k;
        float cosine, negSine;
        twoLevelSplitFactor (table, k, cosine, negSine);
        const float a = data[2 * k];
        const float b = data[2 * k + 1];
        const float c = data[2 * j];
        const float d = data[2 * j + 1];
        const float s = 0.5f * (a + c);
        const float h = 0.5f * (b + d);
        const float g = 0.5f * (a - c);
        const float t = 0.5f * (b - d);
        const float p = negSine * g + cosine * h;
        const float q = negSine * h - g * cosine;
        data[2 * k] = p + s;
        data[2 * k + 1] = q + t;
        data[2 * j] = s - p;
        data[2 * j + 1] = q - t;
    }
    data[complexPoints + 1] = -data[complexPoints + 1];
}
} // namespace

void realFftForwardPostprocess (float* data, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints == 1)
        return;
    if (complexPoints >= twoLevelSplitPoints)
    {
        forwardPostprocessTwoLevel (data, complexPoints, table);
        return;
    }
    for (int k = 1; k < complexPoints / 2; ++k)
    {
        const int j = complexPoints - k;
        const float a = data[2 * k];
        const float b = data[2 * k + 1];
        const float c = data[2 * j];
        const float d = data[2 * j + 1];
        const float coefA = table[2 * k];
        const float coefB = table[2 * k + 1];
        const float f = coefA * (b + d) + coefB * (a - c);
        const float g = coefB * (b + d) - coefA * (a - c);
        data[2 * k] = c + f;
        data[2 * k + 1] = g - d;
        data[2 * j] = a - f;
        data[2 * j + 1] = g - b;
    }
    data[complexPoints + 1] = -data[complexPoints + 1];
}

void realFftInversePreprocess (const float* src, float* dst, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints == 1)
        return;
    for (int k = 1; k < complexPoints / 2; ++k)
    {
        const int j = complexPoints - k;
        const float b = src[2 * k];
        const float c = src[2 * k + 1];
        const float d = src[2 * j];
        const float e = src[2 * j + 1];
        float cosine, negSine;
        if (complexPoints >= twoLevelSplitPoints)
        {
            twoLevelSplitFactor (table, k, cosine, negSine);
        }
        else
        {
            cosine = table[2 * k];
            negSine = table[2 * k + 1];
        }
        const float g = negSine * (b - d) - cosine * (c + e);
        const float f = cosine * (b - d) + negSine * (c + e);
        dst[2 * k] = b + d + g;
        dst[2 * k + 1] = (c - e) + f;
        dst[2 * j] = b + d - g;
        dst[2 * j + 1] = f - (c - e);
    }
    const float middleRe = src[complexPoints];
    const float middleIm = src[complexPoints + 1];
    dst[complexPoints] = middleRe + middleRe;
    dst[complexPoints + 1] = -(middleIm + middleIm);
}
