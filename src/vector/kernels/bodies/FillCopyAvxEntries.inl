// Fill and copy kernels and entries of classes 5 and 6 (32-byte registers; fills above 2 MiB
// stream): included in the class's namespace after its anonymous namespace, which names the
// class's block copy (copyBlock).

void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { fillKernelAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }
void vectorZeroStreaming (void* dst, std::int64_t bytes) noexcept { fillStreamingAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }

void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    if ((address (dst) & 3) != 0)
        for (std::int64_t i = 0; i < count; ++i)
            put4 (reinterpret_cast<Byte*> (dst) + 4 * i, pattern);
    else
        fillKernelAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

void vectorSetStreaming (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    if ((address (dst) & 3) != 0)
        vectorSetKernel (pattern, dst, count);
    else
        fillStreamingAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

VectorStatus vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (bytes < 1)
        return badLength;
    if (bytes < 32 * kib)
        copyBlock (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    else
        stringMove (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    return ok;
}

VectorStatus vectorZero (float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] {
        if (bytesOf (len) > 2 * mib)
            vectorZeroStreaming (dst, bytesOf (len));
        else
            vectorZeroKernel (dst, bytesOf (len));
    });
}

VectorStatus vectorSet (float value, float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] {
        if (bytesOf (len) > 2 * mib)
            vectorSetStreaming (bitsOf (value), dst, len);
        else
            vectorSetKernel (bitsOf (value), dst, len);
    });
}

VectorStatus vectorCopy (const float* src, float* dst, std::int32_t len) noexcept
{
    return copyEntry (src, dst, len, [=] { vectorCopyKernel (src, dst, bytesOf (len)); });
}
