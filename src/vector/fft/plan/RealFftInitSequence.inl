// realFftInit and the size query of one class, the sequence common to every class; included
// inside the class namespace after the class's table builders, which provide
// buildInCacheBitReverse, inCacheWorkBytes and buildBlockedTables. fftClass names the class.

VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t, std::int32_t* specBytes,
                             std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept
{
    return fft::realFftGetSizeOfClass (static_cast<ProcessorClass> (fftClass), order, flag, specBytes,
                                       initBufBytes, workBufBytes);
}

VectorStatus realFftInit (RealFftSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                          std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    if (specOut == nullptr)
        return nullPointer;
    if (static_cast<std::uint32_t> (order) > 30u || order > limits.largestOrder)
        return badFftOrder;
    if (specMem == nullptr)
        return nullPointer;

    std::uint8_t* const planStart = alignUp64 (specMem);
    realFftClearSpec (planStart, realFftHeaderBytes);
    auto* spec = reinterpret_cast<RealFftSpec*> (planStart);
    spec->order = order;
    spec->hint = hint;
    spec->reservedWord = 0;

    // kind stays 0 until every test has passed, so a refused call never leaves memory that the
    // transforms would accept as a plan.
    const int n = 1 << order;
    switch (flag)
    {
        case 8:
            break;
        case 4:
            spec->scaleForward = 1;
            spec->scaleInverse = 1;
            spec->scale = static_cast<float> (1.0 / ::sqrt (static_cast<double> (n)));
            break;
        case 1:
            spec->scaleForward = 1;
            spec->scale = 1.0f / static_cast<float> (n);
            break;
        case 2:
            spec->scaleInverse = 1;
            spec->scale = 1.0f / static_cast<float> (n);
            break;
        default:
            return badFftFlag;
    }

    if (order <= limits.lastHeaderOnlyOrder)
    {
        spec->workBytes = 0;
        spec->reservedBytes[realFftPlanClassByte] = realFftPlanClassMark (fftClass);
        spec->kind = realFftPlanKind;
        *specOut = spec;
        return ok;
    }

    const float* values = fft::quarterSineTable;
    int sineOrder = sineSourceOrderOfTable;
    std::uint8_t* scratch = nullptr;
    if (order > 10)
    {
        if (initBuf == nullptr)
            return nullPointer;
        std::uint8_t* sineStart = alignUp64 (initBuf);
        scratch = realFftBuildSineTable (order, sineStart);
        values = reinterpret_cast<const float*> (sineStart);
        sineOrder = order;
    }

    const int complexOrder = order - 1;
    std::uint8_t* position = nullptr;
    if (order <= limits.lastHalfLengthOrder)
    {
        spec->workBytes = 0;
        position = planStart + 192;
    }
    else if (order <= limits.lastInCacheOrder)
    {
        spec->bitReverseTable = reinterpret_cast<const std::int32_t*> (planStart + realFftHeaderBytes);
        position = buildInCacheBitReverse (complexOrder, planStart + realFftHeaderBytes);
        spec->twiddleTable = reinterpret_cast<const float*> (position);
        position = realFftBuildTwiddleTable (complexOrder, values, sineOrder, position);
        spec->workBytes = inCacheWorkBytes (n / 2);
    }
    else
    {
        spec->bitReverseTable = reinterpret_cast<const std::int32_t*> (planStart + realFftHeaderBytes);
        position = buildBlockedTables (spec, complexOrder, values, sineOrder, planStart + realFftHeaderBytes, scratch);
    }

    spec->forwardPostprocessTable = reinterpret_cast<const float*> (position);
    position = realFftBuildForwardSplitTable (order, values, sineOrder, position);
    spec->inversePreprocessTable = reinterpret_cast<const float*> (position);
    realFftBuildInverseSplitTable (order, values, sineOrder, position);

    spec->reservedBytes[realFftPlanClassByte] = realFftPlanClassMark (fftClass);
    spec->kind = realFftPlanKind;
    *specOut = spec;
    return ok;
}
