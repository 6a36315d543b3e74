/*
 * Replaces the global allocation and deallocation functions so that each thread counts its own
 * heap allocations and non-null frees while an AllocationScope is open. The counters are
 * thread_local, so allocations on other threads never reach a scope's counts.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int freeCount = 0;

void* allocate(std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    // A zero-byte request asks malloc for one byte, so a zero-size new still gets its own non-null
    // pointer.
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* p) noexcept
{
    if (counting && p != nullptr)
        ++freeCount;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Array new goes through scalar new, so each array allocation counts once.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

namespace zarn::test {

AllocationScope::AllocationScope()
{
    // Opening a scope zeroes both counters before counting starts.
    allocations = 0;
    freeCount = 0;
    counting = true;
}

AllocationScope::~AllocationScope()
{
    counting = false;
}

int AllocationScope::count() const
{
    return allocations;
}

int AllocationScope::frees() const
{
    return freeCount;
}

} // namespace zarn::test
