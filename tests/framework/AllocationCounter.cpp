/*
 * Replaces the global operator new and delete so that allocations on a thread are counted while an
 * AllocationScope is open there. Flag and counter are thread_local, so other threads' allocations
 * never add to a scope's count. Opening a scope zeroes the count, and closing one stops counting
 * on the thread, also for any scope still open around it.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // A zero-size request still gets a distinct non-null block, as operator new requires.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size == 0 ? 1 : size);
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

namespace zarn::test {

AllocationScope::AllocationScope()
{
    allocations = 0;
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

} // namespace zarn::test
