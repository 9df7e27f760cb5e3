// Class-0 split step between the half-length complex transform and the real spectrum; included
// inside the class-0 namespace. Tables of pairs (0.5 cos, 0.5 - 0.5 sin) forward, W_N^k inverse.

void realFftForwardPostprocess (float* data, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints == 1)
        return;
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
        const float cosine = table[2 * k];
        const float negSine = table[2 * k + 1];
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
