#include "support/CountingAllocator.h"

#include <atomic>

namespace
{
std::atomic<std::size_t> g_Allocations{0};

void CountAllocation() noexcept
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// The replaced operator new and delete, shared with the test programs' counter.
#include "../../tests/support/GlobalNew.inl"

namespace BenchSupport
{
std::size_t AllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}
} // namespace BenchSupport
