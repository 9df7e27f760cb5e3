// The fills and copies of classes 1 to 4 size the cache themselves from the leaf-2 descriptors
// of an Intel processor, against this class's own compact table (24 MiB down to 512 KiB, each
// size coded as (c >> 4) << ((c & 15) + 18) bytes).

struct CompactDescriptor
{
    Byte descriptor;
    Byte code;
};

// clang-format off
const CompactDescriptor compactLeaf2Table[] = {
    { 0xEC, 0x35 }, { 0xEB, 0x93 }, { 0x4D, 0x16 }, { 0xEA, 0x34 }, { 0x4C, 0x34 },
    { 0xE4, 0x15 }, { 0xDE, 0x15 }, { 0x4B, 0x15 }, { 0x47, 0x15 }, { 0x4E, 0x33 }, { 0x4A, 0x33 },
    { 0xE3, 0x14 }, { 0xDD, 0x14 }, { 0xD8, 0x14 }, { 0x49, 0x14 }, { 0x29, 0x14 }, { 0x46, 0x14 },
    { 0x48, 0x32 },
    { 0xE2, 0x13 }, { 0xDC, 0x13 }, { 0xD7, 0x13 }, { 0xD2, 0x13 }, { 0x25, 0x13 }, { 0x7D, 0x13 }, { 0x85, 0x13 }, { 0x45, 0x13 },
    { 0xD6, 0x12 }, { 0xD1, 0x12 }, { 0x23, 0x12 }, { 0x87, 0x12 }, { 0x7C, 0x12 }, { 0x78, 0x12 }, { 0x84, 0x12 }, { 0x44, 0x12 },
    { 0xD0, 0x11 }, { 0x22, 0x11 }, { 0x7B, 0x11 }, { 0x80, 0x11 }, { 0x86, 0x11 }, { 0x3E, 0x11 }, { 0x7F, 0x11 }, { 0x83, 0x11 }, { 0x43, 0x11 },
};
// clang-format on

/** Leaf-2 cache size in bytes, or 0: another vendor, an iteration count other than 1, no match. */
inline std::int64_t compactLeaf2CacheSize() noexcept
{
    if (isGenuineIntel() == 0 || cpuidMaxLeaf() < 2)
        return 0;
    CpuidRecord r;
    cpuidQuery (r, 2, 0);
    if ((r.eax & 0xff) != 1)
        return 0;
    const std::uint32_t regs[4] = { r.eax, r.ebx, r.ecx, r.edx };
    for (const auto& entry : compactLeaf2Table)
        for (int i = 0; i < 4; ++i)
            if ((regs[i] >> 31) == 0)
                for (int b = (i == 0 ? 1 : 0); b < 4; ++b)
                    if (static_cast<Byte> (regs[i] >> (8 * b)) == entry.descriptor)
                        return static_cast<std::int64_t> (entry.code >> 4) << ((entry.code & 15) + 18);
    return 0;
}

/** Logical processors sharing the cache (leaf 4, eax bits 26-31, plus 1); 1 below leaf 4. */
inline std::int64_t cacheSharingCount() noexcept
{
    if (cpuidMaxLeaf() < 4)
        return 1;
    CpuidRecord r;
    cpuidQuery (r, 4, 0);
    return static_cast<std::int64_t> ((r.eax >> 26) & 0x3f) + 1;
}
