/*
 * Compiles the loops of PlainLoops.inl with TMV_PLAIN_NS set to class1.
 */
#include "vector/baseline/PlainLoops.h"

#define TMV_PLAIN_NS class1
#include "vector/baseline/PlainLoops.inl"
