/*
 * Compiles the loops of PlainLoops.inl with TMV_PLAIN_NS set to class5.
 */
#include "vector/baseline/PlainLoops.h"

#define TMV_PLAIN_NS class5
#include "vector/baseline/PlainLoops.inl"
