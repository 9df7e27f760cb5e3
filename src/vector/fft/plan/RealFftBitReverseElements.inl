// Bit-reverse permutations of opaque elements of 4, 8 or 16 bytes, moved bit for bit: the
// swap-pair method of class 0 and the group method of classes 1-6 with the element width as a
// parameter. A table built for M complex points serves any width; a pair entry 4k names element
// 2k. Included inside the class namespace; needs <string.h>.

namespace
{
template <int width>
struct ElementArray
{
    unsigned char* bytes;

    unsigned char* at (long long i) const noexcept { return bytes + i * width; }

    void swap (long long a, long long b) const noexcept
    {
        unsigned char held[width];
        memcpy (held, at (a), width);
        memmove (at (a), at (b), width);
        memcpy (at (b), held, width);
    }
};

template <int width>
void copyElement (const unsigned char* src, long long from, unsigned char* dst, long long to) noexcept
{
    memcpy (dst + to * width, src + from * width, width);
}

template <int width>
void pairsInPlace (void* data, long long count, const std::int32_t* table) noexcept
{
    if (count < 4)
        return;
    const ElementArray<width> e { static_cast<unsigned char*> (data) };
    const long long half = count / 2;
    const std::int32_t* entry = table;
    for (; *entry != 0; entry += 2)
    {
        const long long a = entry[0] / 2;
        const long long b = entry[1] / 2;
        e.swap (a, b);
        e.swap (a + 1, half + b);
        e.swap (half + a, b + 1);
        e.swap (half + a + 1, half + b + 1);
    }
    // The terminating 0 stands for the self-reversed index 0.
    e.swap (1, half);
    for (++entry; *entry != 0; ++entry)
    {
        const long long a = *entry / 2;
        e.swap (a + 1, half + a);
    }
}

/** The 8-byte in-place permutation in a second form: table walked by index, each element moved
    as two 4-byte words. */
void pairsInPlaceWords (void* data, long long count, const std::int32_t* table) noexcept
{
    if (count < 4)
        return;
    const ElementArray<4> words { static_cast<unsigned char*> (data) };
    const long long half = count / 2;
    auto swapElements = [&words] (long long a, long long b) noexcept {
        words.swap (2 * a, 2 * b);
        words.swap (2 * a + 1, 2 * b + 1);
    };
    int i = 0;
    while (table[i] != 0)
    {
        const long long a = table[i] / 2;
        const long long b = table[i + 1] / 2;
        swapElements (a, b);
        swapElements (a + 1, half + b);
        swapElements (half + a, b + 1);
        swapElements (half + a + 1, half + b + 1);
        i += 2;
    }
    long long a = 0;
    do
    {
        swapElements (a + 1, half + a);
        ++i;
        a = table[i] / 2;
    } while (table[i] != 0);
}

template <int width>
void pairsCopy (const void* source, void* destination, long long count, const std::int32_t* table) noexcept
{
    const auto* src = static_cast<const unsigned char*> (source);
    auto* dst = static_cast<unsigned char*> (destination);
    if (count < 8)
    {
        static const int order4[4] = { 0, 2, 1, 3 };
        for (long long i = 0; i < count; ++i)
            copyElement<width> (src, count == 4 ? order4[i] : i, dst, i);
        return;
    }
    const long long half = count / 2;
    const std::int32_t* entry = table;
    for (; *entry != 0; entry += 2)
    {
        const long long a = entry[0] / 2;
        const long long b = entry[1] / 2;
        copyElement<width> (src, a, dst, b);
        copyElement<width> (src, half + a, dst, b + 1);
        copyElement<width> (src, b, dst, a);
        copyElement<width> (src, half + b, dst, a + 1);
        copyElement<width> (src, a + 1, dst, half + b);
        copyElement<width> (src, half + a + 1, dst, half + b + 1);
        copyElement<width> (src, b + 1, dst, half + a);
        copyElement<width> (src, half + b + 1, dst, half + a + 1);
    }
    for (long long a = 0;;)
    {
        copyElement<width> (src, a, dst, a);
        copyElement<width> (src, half + a, dst, a + 1);
        copyElement<width> (src, a + 1, dst, half + a);
        copyElement<width> (src, half + a + 1, dst, half + a + 1);
        ++entry;
        if (*entry == 0)
            break;
        a = *entry / 2;
    }
}

/** Reads the 4 x 4 block of group `from` (rows = quarters) completely, then writes it transposed,
    rows and columns in the order 0, 2, 1, 3, into group `to`. */
template <int width>
void readGroupBlock (const unsigned char* src, long long quarter, long long group, unsigned char* block) noexcept
{
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
            copyElement<width> (src, t * quarter + 4 * group + u, block, 4 * t + u);
}

template <int width>
void writeGroupBlock (const unsigned char* block, unsigned char* dst, long long quarter, long long group) noexcept
{
    static const int reverse2[4] = { 0, 2, 1, 3 };
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
            copyElement<width> (block, 4 * t + u, dst, reverse2[u] * quarter + 4 * group + reverse2[t]);
}

template <int width>
void groupsInPlace (void* data, long long count, const std::int32_t* indexTable) noexcept
{
    const ElementArray<width> e { static_cast<unsigned char*> (data) };
    if (count == 8)
    {
        e.swap (1, 4);
        e.swap (3, 6);
        return;
    }
    const long long quarter = count / 4;
    unsigned char first[16 * width];
    unsigned char second[16 * width];
    for (long long g = count / 16 - 1; g >= 0; --g)
    {
        const long long p = indexTable[g] / 8;
        if (p < g)
            continue;
        readGroupBlock<width> (e.bytes, quarter, g, first);
        if (p == g)
        {
            writeGroupBlock<width> (first, e.bytes, quarter, g);
            continue;
        }
        readGroupBlock<width> (e.bytes, quarter, p, second);
        writeGroupBlock<width> (first, e.bytes, quarter, p);
        writeGroupBlock<width> (second, e.bytes, quarter, g);
    }
}

template <int width>
void groupsCopy (const void* source, void* destination, long long count, const std::int32_t* indexTable) noexcept
{
    const auto* src = static_cast<const unsigned char*> (source);
    auto* dst = static_cast<unsigned char*> (destination);
    if (count == 8)
    {
        static const int order8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        for (int i = 0; i < 8; ++i)
            copyElement<width> (src, order8[i], dst, i);
        return;
    }
    const long long quarter = count / 4;
    const long long groups = count / 16;
    unsigned char block[16 * width];
    if (count <= 65536)
    {
        for (long long g = groups - 1; g >= 0; --g)
        {
            readGroupBlock<width> (src, quarter, g, block);
            writeGroupBlock<width> (block, dst, quarter, indexTable[g] / 8);
        }
        return;
    }
    // Destination-sequential order keeps the writes streaming for arrays beyond the cache.
    for (long long g = 0; g < groups; ++g)
    {
        readGroupBlock<width> (src, quarter, indexTable[g] / 8, block);
        writeGroupBlock<width> (block, dst, quarter, g);
    }
}
} // namespace

void bitReversePairsInPlace32 (void* data, int count, const std::int32_t* pairTable) noexcept
{
    pairsInPlace<4> (data, count, pairTable);
}

void bitReversePairsInPlace32Alt (void* data, int count, const std::int32_t* pairTable) noexcept
{
    pairsInPlace<4> (data, count, pairTable);
}

void bitReversePairsInPlace64 (void* data, int count, const std::int32_t* pairTable) noexcept
{
    pairsInPlace<8> (data, count, pairTable);
}

void bitReversePairsInPlace64Alt (void* data, int count, const std::int32_t* pairTable) noexcept
{
    pairsInPlaceWords (data, count, pairTable);
}

void bitReversePairsInPlace128 (void* data, int count, const std::int32_t* pairTable) noexcept
{
    pairsInPlace<16> (data, count, pairTable);
}

void bitReversePairsCopy32 (const void* src, void* dst, int count, const std::int32_t* pairTable) noexcept
{
    pairsCopy<4> (src, dst, count, pairTable);
}

void bitReversePairsCopy64 (const void* src, void* dst, int count, const std::int32_t* pairTable) noexcept
{
    pairsCopy<8> (src, dst, count, pairTable);
}

void bitReverseInPlace32 (void* data, int count, const std::int32_t* indexTable) noexcept
{
    groupsInPlace<4> (data, count, indexTable);
}

void bitReverseInPlace64 (void* data, int count, const std::int32_t* indexTable) noexcept
{
    groupsInPlace<8> (data, count, indexTable);
}

void bitReverseInPlace128 (void* data, int count, const std::int32_t* indexTable) noexcept
{
    groupsInPlace<16> (data, count, indexTable);
}

void bitReverseCopy32 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept
{
    groupsCopy<4> (src, dst, count, indexTable);
}

void bitReverseCopy64 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept
{
    groupsCopy<8> (src, dst, count, indexTable);
}

void bitReverseCopy128 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept
{
    groupsCopy<16> (src, dst, count, indexTable);
}
