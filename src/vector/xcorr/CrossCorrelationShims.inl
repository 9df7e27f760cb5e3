// The thin helpers every cross-correlation class unit gives its entry: the plan size query and
// initialisation of its own real FFT, and the zero, copy and scale of its element-wise code.
// Included inside a class unit's anonymous namespace after it has defined
//   TMV_XCORR_FFT    the class's own namespace, whose real FFT builds the plans;
//   TMV_XCORR_COPY   its copy entry (src, dst, n);
//   TMV_XCORR_SCALE  its scale entry (src, factor, dst, n).

inline VectorStatus fftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                                std::int32_t* initBytes, std::int32_t* workBytes) noexcept
{
    return TMV_XCORR_FFT::realFftGetSize (order, flag, hint, specBytes, initBytes, workBytes);
}
inline VectorStatus fftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                             std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return TMV_XCORR_FFT::realFftInit (spec, order, flag, hint, specMem, initBuf);
}
// Counts are at most one signal, destination or transform length, so they fit 32 bits.
inline void zeroFloats (float* dst, std::int64_t count) noexcept
{
    if (count > 0)
        vectorZero (dst, static_cast<std::int32_t> (count));
}
inline void copyFloats (const float* src, float* dst, std::int64_t count) noexcept
{
    if (count > 0)
        TMV_XCORR_COPY (src, dst, static_cast<std::int32_t> (count));
}
inline void scaleFloats (float* data, float factor, std::int64_t count) noexcept
{
    if (count > 0)
        TMV_XCORR_SCALE (data, factor, data, static_cast<std::int32_t> (count));
}

#undef TMV_XCORR_FFT
#undef TMV_XCORR_COPY
#undef TMV_XCORR_SCALE
