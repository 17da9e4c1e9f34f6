/*
 * Keeps a running total of allocations per thread; a counter notes it when made, and Count returns
 * the growth since then.
 */
#include "support/AllocationCounter.h"

namespace
{
thread_local std::size_t t_Allocations = 0;

void CountAllocation() noexcept
{
    ++t_Allocations;
}
} // namespace

#include "support/GlobalNew.inl"

namespace TestSupport
{
AllocationCounter::AllocationCounter() : m_Start(t_Allocations) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::Count() const
{
    return t_Allocations - m_Start;
}
} // namespace TestSupport
