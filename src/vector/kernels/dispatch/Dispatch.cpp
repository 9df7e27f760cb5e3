#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <atomic>
#include <cstring>

namespace tmv::vector
{
namespace detail
{
extern std::atomic<std::int32_t> classInForce;
} // namespace detail

namespace
{
// One static table of seven implementations per entry, indexed by the class in force; a class
// without its own implementation holds the pointer of the class its dispatch row names.
#define TMV_DISPATCH_TABLE(name, result, params, args, c0, c1, c2, c3, c4, c5, c6)                \
    using name##Function = result (*) params noexcept;                                            \
    const name##Function name##Table[numProcessorClasses] = { &class##c0::name, &class##c1::name, \
                                                              &class##c2::name, &class##c3::name, \
                                                              &class##c4::name, &class##c5::name, \
                                                              &class##c6::name };
TMV_VECTOR_ENTRIES (TMV_DISPATCH_TABLE)
#undef TMV_DISPATCH_TABLE
} // namespace

// One load of the class and a tail jump through the table; no test, no work of its own.
#define TMV_DISPATCH_ENTRY(name, result, params, args, c0, c1, c2, c3, c4, c5, c6) \
    result name params noexcept { return name##Table[detail::classInForce.load (std::memory_order_relaxed)] args; }
TMV_VECTOR_ENTRIES (TMV_DISPATCH_ENTRY)
#undef TMV_DISPATCH_ENTRY

namespace testing
{
const void* dispatchTarget (const char* entryName, ProcessorClass cls) noexcept
{
    if (entryName == nullptr || cls < 0 || cls >= numProcessorClasses)
        return nullptr;
#define TMV_DISPATCH_LOOKUP(name, result, params, args, c0, c1, c2, c3, c4, c5, c6) \
    if (std::strcmp (entryName, #name) == 0)                                        \
        return reinterpret_cast<const void*> (name##Table[cls]);
    TMV_VECTOR_ENTRIES (TMV_DISPATCH_LOOKUP)
#undef TMV_DISPATCH_LOOKUP
    return nullptr;
}
} // namespace testing
} // namespace tmv::vector
