// Swap-pair bit-reverse table and the class-0 permutations; included inside the class namespace.
// Counts are complex points; a table entry 4k is the float index of point 2k.

std::uint8_t* realFftBuildBitReversePairs (int complexOrder, std::uint8_t* position) noexcept
{
    if (complexOrder < 2)
        return position;

    auto* table = reinterpret_cast<std::int32_t*> (position);
    const int count = 1 << (complexOrder - 2);
    int front = 0;
    int back = count - 1;
    int reversed = 0;
    for (int k = 1; k < count; ++k)
    {
        int d = count / 2;
        while (d <= reversed)
        {
            reversed -= d;
            d /= 2;
        }
        reversed += d;

        if (k < reversed)
        {
            table[front++] = 4 * k;
            table[front++] = 4 * reversed;
        }
        else if (k == reversed)
        {
            table[back--] = 4 * k;
        }
    }
    table[front] = 0;
    table[count] = 0;
    return alignUp64 (table + count + 1);
}

namespace
{
void swapPoints (float* data, int a, int b) noexcept
{
    const float re = data[2 * a];
    const float im = data[2 * a + 1];
    data[2 * a] = data[2 * b];
    data[2 * a + 1] = data[2 * b + 1];
    data[2 * b] = re;
    data[2 * b + 1] = im;
}

void copyPoint (const float* src, int from, float* dst, int to) noexcept
{
    dst[2 * to] = src[2 * from];
    dst[2 * to + 1] = src[2 * from + 1];
}
} // namespace

void complexFftBitReverseInPlace (float* data, int complexPoints, const std::int32_t* pairTable) noexcept
{
    if (complexPoints < 4)
        return;

    const int half = complexPoints / 2;
    const std::int32_t* entry = pairTable;
    for (; *entry != 0; entry += 2)
    {
        const int a = entry[0] / 2;
        const int b = entry[1] / 2;
        swapPoints (data, a, b);
        swapPoints (data, a + 1, half + b);
        swapPoints (data, half + a, b + 1);
        swapPoints (data, half + a + 1, half + b + 1);
    }
    // The terminating 0 stands for the self-reversed index 0.
    swapPoints (data, 1, half);
    for (++entry; *entry != 0; ++entry)
    {
        const int a = *entry / 2;
        swapPoints (data, a + 1, half + a);
    }
}

void complexFftBitReverseCopy (const float* src, float* dst, int complexPoints, const std::int32_t* pairTable) noexcept
{
    if (complexPoints < 8)
    {
        static const int order4[4] = { 0, 2, 1, 3 };
        for (int i = 0; i < complexPoints; ++i)
            copyPoint (src, complexPoints == 4 ? order4[i] : i, dst, i);
        return;
    }

    const int half = complexPoints / 2;
    const std::int32_t* entry = pairTable;
    for (; *entry != 0; entry += 2)
    {
        const int a = entry[0] / 2;
        const int b = entry[1] / 2;
        copyPoint (src, a, dst, b);
        copyPoint (src, half + a, dst, b + 1);
        copyPoint (src, b, dst, a);
        copyPoint (src, half + b, dst, a + 1);
        copyPoint (src, a + 1, dst, half + b);
        copyPoint (src, half + a + 1, dst, half + b + 1);
        copyPoint (src, b + 1, dst, half + a);
        copyPoint (src, half + b + 1, dst, half + a + 1);
    }
    for (int a = 0;;)
    {
        copyPoint (src, a, dst, a);
        copyPoint (src, half + a, dst, a + 1);
        copyPoint (src, a + 1, dst, half + a);
        copyPoint (src, half + a + 1, dst, half + a + 1);
        ++entry;
        if (*entry == 0)
            break;
        a = *entry / 2;
    }
}
