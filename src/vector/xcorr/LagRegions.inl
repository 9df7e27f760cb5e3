// The direct path of classes 1-6: the lag range cut at the region borders, one kernel per region
// in increasing lag order. Every lag of the range has a product.
inline VectorStatus directLags (const float* src1, std::int64_t len1, const float* src2, std::int64_t len2, float* dst,
                                std::int64_t count, std::int64_t lowLag) noexcept
{
    const std::int64_t lf = len2 - len1 < 0 ? len2 - len1 : 0;
    const std::int64_t lt = len2 - len1 > 0 ? len2 - len1 : 0;
    std::int64_t lag = lowLag;
    std::int64_t left = count;
    if (lag < lf)
    {
        const std::int64_t n = left < lf - lag ? left : lf - lag;
        const std::int64_t last = lag + n - 1;
        crossCorrelateLeadingLags (src1 - last, src2, static_cast<std::int32_t> (len1 + last), dst + n - 1,
                                   static_cast<std::int32_t> (n));
        dst += n;
        lag += n;
        left -= n;
    }
    const std::int64_t fullFrom = lag > lf ? lag : lf;
    const std::int64_t fullCount = lt - fullFrom < left ? lt - fullFrom : left;
    if (fullCount > 0)
    {
        if (len1 > len2)
            crossCorrelateFullLagsFirstLonger (src1 - fullFrom, src2, static_cast<std::int32_t> (len2), dst,
                                               static_cast<std::int32_t> (fullCount));
        else
            crossCorrelateFullLagsSecondLonger (src2 + fullFrom, src1, static_cast<std::int32_t> (len1), dst,
                                                static_cast<std::int32_t> (fullCount));
        dst += fullCount;
        lag = fullFrom + fullCount;
        left -= fullCount;
    }
    if (left > 0)
    {
        const std::int64_t from = lag > lt ? lag : lt;
        crossCorrelateTrailingLags (src2 + from, src1, static_cast<std::int32_t> (len2 - from), dst,
                                    static_cast<std::int32_t> (left));
    }
    return ok;
}
