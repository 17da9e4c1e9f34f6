#pragma once
// Every benchmark program replaces the global operator new with a counting one (this folder's
// CountingAllocator.cpp), so that it can show that a path allocates nothing.

#include <cstddef>

namespace BenchSupport
{
// Heap allocations made so far by every thread of the program.
std::size_t AllocationCount();
} // namespace BenchSupport
