// Replacements of every form of the global operator new and delete, for the programs that count
// heap allocations (tests/support/AllocationCounter.cpp, bench/support/CountingAllocator.cpp).
// Every form is replaced, the nothrow, aligned and sized ones too: a form left to the standard
// library would allocate in its own way and then be freed here (or the other way round), which
// the address sanitizer reports as a mismatch.
//
// The including file defines, before the include:
//   void CountAllocation() noexcept;   // called once per allocation
// and includes this file once, at namespace scope, in one translation unit of the program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace GlobalNew
{
inline void* Allocate(std::size_t size, std::size_t alignment) noexcept
{
    CountAllocation();
    size = size ? size : 1;
    if (alignment <= alignof(std::max_align_t))
    {
        return std::malloc(size);
    }
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

inline void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* p = Allocate(size, alignment))
    {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace GlobalNew

// Kept out of line: GCC warns about mismatched new and delete when it can see both bodies.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    return GlobalNew::AllocateOrThrow(size, 0);
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
    return GlobalNew::AllocateOrThrow(size, 0);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNew::Allocate(size, 0);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNew::Allocate(size, 0);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align)
{
    return GlobalNew::AllocateOrThrow(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align)
{
    return GlobalNew::AllocateOrThrow(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return GlobalNew::Allocate(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align,
                                       const std::nothrow_t&) noexcept
{
    return GlobalNew::Allocate(size, static_cast<std::size_t>(align));
}

[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
