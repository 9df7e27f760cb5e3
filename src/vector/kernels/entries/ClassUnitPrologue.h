#pragma once

// What every per-class unit includes before it opens its namespace: the intrinsics its flags
// enable and the plain declarations its kernels call. No JUCE, no standard templates.
#include <immintrin.h>
#include <cstdint>

#include "vector/base/AlignedAllocation.h"
#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/base/ProcessorFeatures.h"
