// The half-length complex transforms of the private transforms of classes 5-6: the class's whole
// transform at real orders 8-19; at the blocked orders above, the class's real-FFT entries, whose
// blocked forms are internal to their units and which run them with the same split steps and
// checks as the private transforms. Included inside the class namespace before
// PrivateFftOwnKernels.inl.

namespace
{
inline void forwardInCache (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForward (src, dst, 1ull << (spec->order - 1), spec->twiddleTable, spec->bitReverseTable, work);
}

inline void inverseInCache (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverse (dst, dst, 1ull << (spec->order - 1), spec->twiddleTable, spec->bitReverseTable, work);
}

/** The arguments passed the entry's own checks already, and the work is aligned, so it returns 0. */
inline void forwardBlockedPacked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    realFftForward (src, dst, spec, reinterpret_cast<std::uint8_t*> (work));
}

inline void inverseBlockedFromPacked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    realFftInverse (dst, dst, spec, reinterpret_cast<std::uint8_t*> (work));
}
} // namespace
