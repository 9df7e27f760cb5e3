#pragma once

#include "vector/base/ProcessorClass.h"

namespace tmvtest
{
/** Forces a processor class for its lifetime, then restores the class in force before. */
class ProcessorClassScope
{
public:
    explicit ProcessorClassScope (tmv::vector::ProcessorClass cls) { tmv::vector::testing::forceProcessorClass (cls); }
    ~ProcessorClassScope() { tmv::vector::testing::forceProcessorClass (previous); }

    ProcessorClassScope (const ProcessorClassScope&) = delete;
    ProcessorClassScope& operator= (const ProcessorClassScope&) = delete;

private:
    const tmv::vector::ProcessorClass previous = tmv::vector::currentProcessorClass();
};

/** Runs a test under the processor class this machine selects, restoring the class in force. */
class SelectedClassScope
{
public:
    SelectedClassScope() { tmv::vector::selectProcessorClass(); }
    ~SelectedClassScope() { tmv::vector::testing::forceProcessorClass (previous); }

    SelectedClassScope (const SelectedClassScope&) = delete;
    SelectedClassScope& operator= (const SelectedClassScope&) = delete;

private:
    const tmv::vector::ProcessorClass previous = tmv::vector::currentProcessorClass();
};
} // namespace tmvtest
