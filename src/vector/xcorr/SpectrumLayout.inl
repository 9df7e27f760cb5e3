// What the private transforms of every class share: their argument checks, the work buffer of
// one call, the two moves between the packed layout [X0, X(N/2), Re X1, Im X1, ...] and the
// Nyquist-last layout [X0, Re X1, Im X1, ..., X(N/2)], and the steps between a packed spectrum and
// the half-length complex one. Included inside a class namespace after the unit has defined
// XcorrOps and xcorrClass; the class's real-FFT routines are in the same namespace.

namespace
{
/** Checks in their fixed order. A plan built by another class's code has other table layouts, so
    its kind alone does not make it usable here. */
inline VectorStatus checkTransformArguments (const float* src, const float* dst, const RealFftSpec* spec) noexcept
{
    if (spec == nullptr)
        return nullPointer;
    if (spec->kind != realFftPlanKind
        || spec->reservedBytes[realFftPlanClassByte] != realFftPlanClassMark (static_cast<int> (xcorrClass)))
        return specMismatch;
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    return ok;
}

/** The class's heap, the one its real FFT takes a missing work buffer from. */
inline void* allocateTransformWork (std::int32_t bytes) noexcept
{
    if constexpr (xcorrClass == 2 || xcorrClass == 3)
        return class2::vectorAlloc (bytes);
    else if constexpr (xcorrClass >= 5)
        return class5::vectorAlloc (bytes);
    else
        return class0::vectorAlloc (bytes);
}

inline void freeTransformWork (void* block) noexcept
{
    if constexpr (xcorrClass == 2 || xcorrClass == 3)
        class2::vectorFree (block);
    else if constexpr (xcorrClass >= 5)
        class5::vectorFree (block);
    else
        class0::vectorFree (block);
}

/** The work buffer of one transform: the caller's from its first 64-byte boundary, or one taken
    from the class's heap for this call only. */
struct TransformWork
{
    float* area = nullptr;
    bool owned = false;

    TransformWork() = default;
    TransformWork (const TransformWork&) = delete;
    TransformWork& operator= (const TransformWork&) = delete;
    ~TransformWork()
    {
        if (owned)
            freeTransformWork (area);
    }
    std::uint8_t* bytes() const noexcept { return reinterpret_cast<std::uint8_t*> (area); }
};

/** noMemory when the plan needs work, none was given and the heap has none; nothing written then. */
inline VectorStatus takeTransformWork (const RealFftSpec* spec, std::uint8_t* work, TransformWork& taken) noexcept
{
    if (spec->workBytes <= 0)
        return ok;
    if (work != nullptr)
    {
        const auto address = (reinterpret_cast<std::uintptr_t> (work) + 63u) & ~std::uintptr_t { 63 };
        taken.area = reinterpret_cast<float*> (address);
        return ok;
    }
    taken.area = static_cast<float*> (allocateTransformWork (spec->workBytes));
    if (taken.area == nullptr)
        return noMemory;
    taken.owned = true;
    return ok;
}

/** Packed to Nyquist-last in place (n above 2): element 1 to the end, the others down one place,
    in one rising pass with register-wide stores once the destination is register-aligned. */
inline void moveNyquistLast (float* data, std::int64_t n) noexcept
{
    constexpr std::int64_t lanes = XcorrOps::lanes;
    const float nyquist = data[1];
    std::int64_t i = 1;
    for (; i < n - 1 && (reinterpret_cast<std::uintptr_t> (data + i) & (XcorrOps::bytes - 1)) != 0; ++i)
        data[i] = data[i + 1];
    for (; i + lanes < n; i += lanes)
        XcorrOps::store (data + i, XcorrOps::loadu (data + i + 1));
    for (; i < n - 1; ++i)
        data[i] = data[i + 1];
    data[n - 1] = nyquist;
}

/** dst[k + 1] = src[k] for k = n - 2 down to 1, four elements per step from the top, so src may be
    dst; dst[0] and dst[1] are left to the caller. */
inline void shiftUpFromTop (const float* src, float* dst, std::int64_t n) noexcept
{
    std::int64_t k = n - 2;
    for (; k >= 4; k -= 4)
        Ops128::storeu (dst + k - 2, Ops128::loadu (src + k - 3));
    for (; k >= 1; --k)
        dst[k + 1] = src[k];
}

/** Half-length complex transform in dst (n above 2) to the packed spectrum: the DC/Nyquist fold,
    then the class's post-processing. */
inline void splitToPacked (float* dst, std::int64_t n, const RealFftSpec* spec) noexcept
{
    const float z0 = dst[0];
    const float z1 = dst[1];
    dst[0] = z0 + z1;
    dst[1] = z0 - z1;
    realFftForwardPostprocess (dst, static_cast<int> (n / 2), 1, spec->forwardPostprocessTable);
}

/** Packed spectrum in dst (n above 2) to the half-length one the complex inverse takes, in place. */
inline void foldFromPacked (float* dst, std::int64_t n, const RealFftSpec* spec) noexcept
{
    const float dc = dst[0];
    const float nyquist = dst[1];
    dst[0] = nyquist + dc;
    dst[1] = dc - nyquist;
    realFftInversePreprocess (dst, dst, static_cast<int> (n / 2), -1, spec->inversePreprocessTable);
}
} // namespace
