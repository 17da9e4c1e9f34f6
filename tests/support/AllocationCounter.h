#pragma once
// Counts heap allocations made on this thread while a counter is alive (global operator new
// is replaced in every test program).

#include <cstddef>

namespace TestSupport
{

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    std::size_t Count() const;

private:
    std::size_t m_Start;
};

} // namespace TestSupport
