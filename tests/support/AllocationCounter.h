#pragma once
// Counts heap allocations and frees made on the current thread while a scope is open.
// Linking this replaces the program's global allocation functions (the object library
// zarn_allocation_counter); outside a scope they only pass through to malloc and free.

namespace zarn::test {

class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    int count() const; // allocations so far
    int frees() const; // frees of non-null pointers so far
};

} // namespace zarn::test
