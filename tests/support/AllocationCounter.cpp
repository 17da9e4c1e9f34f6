#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t t_Allocations = 0;
}

void* operator new(std::size_t size)
{
    ++t_Allocations;
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace TestSupport
{
AllocationCounter::AllocationCounter() : m_Start(t_Allocations) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::Count() const
{
    return t_Allocations - m_Start;
}
} // namespace TestSupport
